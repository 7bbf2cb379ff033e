// Objects, their type numbers, collections with iterators, and properties.
#pragma once

#include <oakit/oaNames.h>

#include <memory>
#include <vector>

namespace OpenAccess_4 {

// Type numbers of the kit's objects. The link plug-in compares some of them (shapes 11..26, vias
// 43 and 44, array instances 49, nets 57, terminals 60 and 62, via definitions 188 and 189,
// library-definition members 250 and 251); they are the same in every release.
enum oaTypeEnum {
    oacInvalidType = 0,
    oacLibType = 1,
    oacCellType = 2,
    oacViewType = 3,
    oacCellViewType = 4,
    oacDMFileType = 5,
    oacLibDMDataType = 6,
    oacCellDMDataType = 7,
    oacCellViewDMDataType = 8,
    oacDesignType = 9,
    oacBlockType = 10,
    oacArcType = 11,
    oacDonutType = 12,
    oacDotType = 13,
    oacEllipseType = 14,
    oacLineType = 15,
    oacPathType = 16,
    oacPathSegType = 17,
    oacPolygonType = 18,
    oacRectType = 19,
    oacTextType = 20,
    oacEvalTextType = 21,
    oacPropDisplayType = 22,
    oacAttrDisplayType = 23,
    oacTextOverrideType = 24,
    oacInstPropDisplayType = 25,
    oacInstAttrDisplayType = 26,
    oacPRBoundaryType = 30,
    oacSnapBoundaryType = 31,
    oacAreaBoundaryType = 32,
    oacClusterBoundaryType = 33,
    oacStdViaType = 43,
    oacCustomViaType = 44,
    oacCustomViaHeaderType = 45,
    oacStdViaHeaderType = 46,
    oacScalarInstType = 47,
    oacVectorInstBitType = 48,
    oacArrayInstType = 49,
    oacVectorInstType = 50,
    oacVectorInstDefType = 51,
    oacInstTermType = 52,
    oacScalarNetType = 57,
    oacBusNetBitType = 58,
    oacBusNetType = 59,
    oacBusTermType = 60,
    oacBusTermBitType = 61,
    oacScalarTermType = 62,
    oacBundleNetType = 63,
    oacBundleTermType = 64,
    oacPinType = 65,
    oacGroupType = 70,
    oacIntPropType = 80,
    oacFloatPropType = 81,
    oacStringPropType = 82,
    oacAppPropType = 83,
    oacDoublePropType = 84,
    oacBooleanPropType = 85,
    oacHierPropType = 86,
    oacTimePropType = 87,
    oacEnumPropType = 88,
    oacTechType = 100,
    oacPhysicalLayerType = 101,
    oacDerivedLayerType = 102,
    oacPurposeType = 103,
    oacConstraintGroupType = 105,
    oacLayerConstraintType = 106,
    oacIntValueType = 107,
    oacStdViaDefType = 188,
    oacCustomViaDefType = 189,
    oacLibDefType = 250,
    oacLibDefListRefType = 251,
    oacLibDefListType = 252,
};

class oaType
{
public:
    oaType(oaTypeEnum value = oacInvalidType) : v(value) {}
    operator oaTypeEnum() const { return v; }
    oaTypeEnum value() const { return v; }
    // The kit's name of the type ("Rect", "ScalarNet", "StringProp", ...).
    oaString getName() const;

private:
    oaTypeEnum v;
};

class oaProp;
class oaObject;

namespace oakit {
struct PropList;
}

// A read-only view of a list of objects. Objects destroyed while a collection or an iterator over
// it is in use stay allocated (they are freed when their container closes) and are passed over.
template <class T>
class oaCollection
{
public:
    oaCollection() = default;
    // Over a list the container keeps (objects may be appended while iterating).
    explicit oaCollection(const std::vector<T *> *live) : list(live) {}
    // Over a list of its own.
    explicit oaCollection(std::vector<T *> snapshot)
        : owned(std::make_shared<std::vector<T *>>(std::move(snapshot))), list(owned.get())
    {
    }
    oaUInt4 getCount() const;
    oaBoolean isEmpty() const { return getCount() == 0; }
    oaBoolean includes(const T *object) const;

    const std::vector<T *> *items() const { return list; }

private:
    std::shared_ptr<std::vector<T *>> owned;
    const std::vector<T *> *list = nullptr;
};

template <class T>
class oaIter
{
public:
    explicit oaIter(const oaCollection<T> &collection) : coll(collection) {}
    // The next live object, or null at the end.
    T *getNext();
    void reset() { next = 0; }

private:
    oaCollection<T> coll;
    std::size_t next = 0;
};

class oaObject
{
public:
    virtual ~oaObject();
    oaObject(const oaObject &) = delete;
    oaObject &operator=(const oaObject &) = delete;

    virtual oaType getType() const = 0;
    // False once the object was destroyed or its container was closed.
    oaBoolean isValid() const { return !dead; }
    oaCollection<oaProp> getProps() const;
    oaBoolean hasProp() const;

    // Kit side.
    oakit::PropList &propList();
    const oakit::PropList *propListIfAny() const { return props.get(); }
    void markDead() { dead = true; }
    quint32 tclHandle = 0; // the handle a Tcl value of this object carries, 0 when none

protected:
    oaObject() = default;

private:
    std::unique_ptr<oakit::PropList> props;
    bool dead = false;
};

template <class T>
oaUInt4 oaCollection<T>::getCount() const
{
    oaUInt4 n = 0;
    if (list)
        for (T *o : *list)
            if (o && o->isValid())
                ++n;
    return n;
}

template <class T>
oaBoolean oaCollection<T>::includes(const T *object) const
{
    if (list)
        for (T *o : *list)
            if (o == object && o->isValid())
                return true;
    return false;
}

template <class T>
T *oaIter<T>::getNext()
{
    const std::vector<T *> *list = coll.items();
    while (list && next < list->size()) {
        T *o = (*list)[next++];
        if (o && o->isValid())
            return o;
    }
    return nullptr;
}

// A named value attached to an object. Values read as text in getValue; each kind has its own getter.
class oaProp : public oaObject
{
public:
    oaType getType() const override { return kind; }
    void getName(oaString &out) const { out = name; }
    // The value as text: decimal numbers, "true"/"false", strings as they are.
    void getValue(oaString &out) const;
    oaObject *getOwner() const { return owner; }
    void destroy();

    // Kit side.
    oaString name;
    oaString textValue;   // strings, enums, app values, and the text of every other kind
    oaString appType;     // application properties
    QByteArray appBytes;  // application properties
    oaInt4 intValue = 0;
    oaFloat floatValue = 0.0f;
    oaDouble doubleValue = 0.0;
    oaBoolean boolValue = false;
    oaTypeEnum kind = oacStringPropType;
    oaObject *owner = nullptr;

protected:
    friend struct oakit::PropList;
    oaProp() = default;
};

class oaStringProp : public oaProp
{
public:
    static oaStringProp *create(oaObject *object, const oaString &name, const oaString &value);
    static oaStringProp *find(const oaObject *object, const oaString &name);
    void getValue(oaString &out) const { out = textValue; }
    void setValue(const oaString &value) { textValue = value; }
};

class oaIntProp : public oaProp
{
public:
    static oaIntProp *create(oaObject *object, const oaString &name, oaInt4 value);
    oaInt4 getValue() const { return intValue; }
};

class oaDoubleProp : public oaProp
{
public:
    static oaDoubleProp *create(oaObject *object, const oaString &name, oaDouble value);
    oaDouble getValue() const { return doubleValue; }
};

class oaBooleanProp : public oaProp
{
public:
    static oaBooleanProp *create(oaObject *object, const oaString &name, oaBoolean value);
    oaBoolean getValue() const { return boolValue; }
};

class oaAppProp : public oaProp
{
public:
    static oaAppProp *create(oaObject *object, const oaString &name, const oaString &appType, const oaByte *value,
                             oaUInt4 size);
    void getAppType(oaString &out) const { out = appType; }
    oaUInt4 getSize() const { return oaUInt4(appBytes.size()); }
    void getValue(oaByte *out) const;
};

class oaHierProp : public oaProp
{
public:
    static oaHierProp *create(oaObject *object, const oaString &name);
};

// The properties of one object, in creation order (kit side).
namespace oakit {
struct PropList
{
    std::vector<oaProp *> items;
    std::vector<std::unique_ptr<oaProp>> owned;

    oaProp *add(std::unique_ptr<oaProp> prop);
    oaProp *find(const QByteArray &name) const;
};
// A property made by the kit itself (reading a file): no duplicate check, no fault point.
oaProp *addProp(oaObject *owner, oaTypeEnum kind, const QString &name, const QString &text);
} // namespace oakit

} // namespace OpenAccess_4
