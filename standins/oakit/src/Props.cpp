// Objects and their properties.
#include "KitState.h"

#include <cstring>

namespace OpenAccess_4 {

// The destructor drops the object's Tcl handle from the kit's table, so a Tcl value that still
// names that handle no longer finds an object; a handle of zero means none was ever given.
oaObject::~oaObject()
{
    if (tclHandle)
        oakit::kit().tclHandles.remove(tclHandle);
}

// Creates the list on first use, so an object that never gets a property holds only an empty
// pointer. Read-only paths such as getProps, hasProp and find test the pointer instead of calling
// this.
oakit::PropList &oaObject::propList()
{
    if (!props)
        props = std::make_unique<oakit::PropList>();
    return *props;
}

oaCollection<oaProp> oaObject::getProps() const
{
    oakit::kitCall();
    // With no list yet, this gives an empty collection rather than creating one.
    return props ? oaCollection<oaProp>(&props->items) : oaCollection<oaProp>();
}

oaBoolean oaObject::hasProp() const
{
    oakit::kitCall();
    return props && oaCollection<oaProp>(&props->items).getCount() > 0;
}

// For int, float, double, boolean and application kinds the text is rebuilt from the typed field,
// so it follows that field even if textValue says otherwise. Every other kind gives textValue as
// stored. For example, a float holding 0.1f prints with 8 significant digits as "0.1".
void oaProp::getValue(oaString &out) const
{
    oakit::kitCall();
    switch (kind) {
    case oacIntPropType: out = oaString(QByteArray::number(intValue)); break;
    case oacFloatPropType: out = oaString(QByteArray::number(double(floatValue), 'g', 8)); break;
    case oacDoublePropType: out = oaString(QByteArray::number(doubleValue, 'g', 12)); break;
    case oacBooleanPropType: out = oaString(boolValue ? "true" : "false"); break;
    case oacAppPropType: out = oaString(appBytes); break;
    default: out = textValue; break;
    }
}

void oaProp::destroy()
{
    oakit::kitCall();
    if (!isValid())
        oakit::fail(QStringLiteral("property \"%1\" was destroyed already").arg(name.text()));
    // Stays in its owner's list (passed over from now on), so a walk over the properties that
    // destroys some of them sees every other one.
    markDead();
}

namespace oakit {

// owned holds ownership and items holds plain pointers in the same order. Collections walk items,
// so both grow together, and nothing is ever removed from either.
oaProp *PropList::add(std::unique_ptr<oaProp> prop)
{
    oaProp *p = prop.get();
    owned.push_back(std::move(prop));
    items.push_back(p);
    return p;
}

// Searches linearly in insertion order and skips destroyed properties. Names are compared byte for
// byte, so "W" and "w" differ.
oaProp *PropList::find(const QByteArray &name) const
{
    for (oaProp *p : items)
        if (p->isValid() && p->name.bytes() == name)
            return p;
    return nullptr;
}

namespace {

// A new property of that kind on object; a second property of the same name is refused.
template <class P>
P *newProp(oaObject *object, const oaString &name, oaTypeEnum kind)
{
    kitCall();
    // Every refusal happens before anything is created: a null or invalid owner, an empty name, or
    // a live property of the same name.
    if (!object || !object->isValid())
        fail(QStringLiteral("cannot add property \"%1\" to an object that is no longer valid").arg(name.text()));
    if (name.isEmpty())
        fail(QStringLiteral("a property needs a name"));
    if (object->propList().find(name.bytes()))
        fail(QStringLiteral("a property named \"%1\" exists already on this %2")
                 .arg(name.text(), object->getType().getName().text()));
    // Only the common fields are set here; each create method fills in its value fields after this
    // returns.
    auto prop = std::unique_ptr<P>(new P);
    prop->name = name;
    prop->kind = kind;
    prop->owner = object;
    // The cast is sound because add returns the very pointer it was given, which was made as a P.
    return static_cast<P *>(object->propList().add(std::move(prop)));
}

// The class used by newPropOfKind for kinds it has no case for, such as float, hierarchical, time
// and enum.
struct PlainProp : oaProp
{
};

// A property read from a file is an object of its kind's class, as one a program creates, so the
// kind's own find and casts hold for it.
std::unique_ptr<oaProp> newPropOfKind(oaTypeEnum kind)
{
    switch (kind) {
    case oacStringPropType: return std::make_unique<oaStringProp>();
    case oacIntPropType: return std::make_unique<oaIntProp>();
    case oacDoublePropType: return std::make_unique<oaDoubleProp>();
    case oacBooleanPropType: return std::make_unique<oaBooleanProp>();
    case oacAppPropType: return std::make_unique<oaAppProp>();
    default: return std::make_unique<PlainProp>();
    }
}

} // namespace

// Unlike newProp, this makes no kitCall and no validity, name or duplicate checks, and owner must
// not be null. For example, int text "42" gives intValue 42, and text "abc" gives 0.
oaProp *addProp(oaObject *owner, oaTypeEnum kind, const QString &name, const QString &text)
{
    std::unique_ptr<oaProp> prop = newPropOfKind(kind);
    prop->name = toKitString(name);
    prop->kind = kind;
    prop->owner = owner;
    prop->textValue = toKitString(text);
    switch (kind) {
    case oacIntPropType: prop->intValue = text.toInt(); break;
    case oacDoublePropType: prop->doubleValue = text.toDouble(); break;
    case oacFloatPropType: prop->floatValue = text.toFloat(); break;
    // Only "true" and "1" count as true, so "TRUE" or "yes" give false.
    case oacBooleanPropType: prop->boolValue = text == QLatin1String("true") || text == QLatin1String("1"); break;
    case oacAppPropType:
        // The reader gives an application value's bytes one character each; its type is not read.
        prop->appBytes = text.toLatin1();
        break;
    default: break;
    }
    return owner->propList().add(std::move(prop));
}

} // namespace oakit

oaStringProp *oaStringProp::create(oaObject *object, const oaString &name, const oaString &value)
{
    oaStringProp *p = oakit::newProp<oaStringProp>(object, name, oacStringPropType);
    p->textValue = value;
    return p;
}

oaStringProp *oaStringProp::find(const oaObject *object, const oaString &name)
{
    oakit::kitCall();
    // A null object or one with no list gives null without creating a list. A live property of
    // this name but of another kind also gives null.
    const oakit::PropList *list = object ? object->propListIfAny() : nullptr;
    oaProp *p = list ? list->find(name.bytes()) : nullptr;
    return p && p->kind == oacStringPropType ? static_cast<oaStringProp *>(p) : nullptr;
}

oaIntProp *oaIntProp::create(oaObject *object, const oaString &name, oaInt4 value)
{
    oaIntProp *p = oakit::newProp<oaIntProp>(object, name, oacIntPropType);
    p->intValue = value;
    // Keeps the text in step with the value, so 7 is stored as "7".
    p->textValue = oaString(QByteArray::number(value));
    return p;
}

oaDoubleProp *oaDoubleProp::create(oaObject *object, const oaString &name, oaDouble value)
{
    oaDoubleProp *p = oakit::newProp<oaDoubleProp>(object, name, oacDoublePropType);
    p->doubleValue = value;
    // Uses the same 12 significant digits that getValue prints with.
    p->textValue = oaString(QByteArray::number(value, 'g', 12));
    return p;
}

oaBooleanProp *oaBooleanProp::create(oaObject *object, const oaString &name, oaBoolean value)
{
    oaBooleanProp *p = oakit::newProp<oaBooleanProp>(object, name, oacBooleanPropType);
    p->boolValue = value;
    p->textValue = oaString(value ? "true" : "false");
    return p;
}

oaAppProp *oaAppProp::create(oaObject *object, const oaString &name, const oaString &appType, const oaByte *value,
                             oaUInt4 size)
{
    oaAppProp *p = oakit::newProp<oaAppProp>(object, name, oacAppPropType);
    p->appType = appType;
    // A null value gives no bytes whatever size says; otherwise exactly size bytes are copied from
    // value.
    p->appBytes = QByteArray(reinterpret_cast<const char *>(value), value ? qsizetype(size) : 0);
    p->textValue = oaString(p->appBytes);
    return p;
}

void oaAppProp::getValue(oaByte *out) const
{
    oakit::kitCall();
    // Copies every stored byte, so the caller's buffer must hold the full stored size.
    if (out && !appBytes.isEmpty())
        std::memcpy(out, appBytes.constData(), std::size_t(appBytes.size()));
}

oaHierProp *oaHierProp::create(oaObject *object, const oaString &name)
{
    oaHierProp *p = oakit::newProp<oaHierProp>(object, name, oacHierPropType);
    // A hierarchical property has no value of its own; its text is the class name.
    p->textValue = oaString("oaHierProp");
    return p;
}

} // namespace OpenAccess_4
