// The kit's value types: byte strings, exceptions, geometry and the small enumerations with names.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <vector>

// The kit release a client is built against (2262, 2260 or 2204). A client that does not define it
// sees only the calls that every release offers.
#if defined(OA_KIT_RELEASE)
#if OA_KIT_RELEASE == 2262
#define oacAPIMajorRevNumber 6
#define oacAPIMinorRevNumber 684
#elif OA_KIT_RELEASE == 2260
#define oacAPIMajorRevNumber 6
#define oacAPIMinorRevNumber 607
#elif OA_KIT_RELEASE == 2204
#define oacAPIMajorRevNumber 4
#define oacAPIMinorRevNumber 39
#else
#error "OA_KIT_RELEASE must be 2262, 2260 or 2204"
#endif
#endif

namespace OpenAccess_4 {

using oaBoolean = bool;
using oaChar = char;
using oaByte = std::uint8_t;
using oaInt4 = std::int32_t;
using oaUInt4 = std::uint32_t;
using oaInt8 = std::int64_t;
using oaUInt8 = std::uint64_t;
using oaFloat = float;
using oaDouble = double;
using oaCoord = std::int32_t;
using oaDist = std::uint32_t;
using oaLayerNum = std::uint32_t;
using oaPurposeNum = std::uint32_t;

// A byte string. Texts the kit reads back from files are UTF-8; a byte sequence that is not valid
// UTF-8 counts as Latin-1, so a name a client hands over in Latin-1 names the same file.
class oaString
{
public:
    oaString() = default;
    oaString(const oaChar *text);
    oaString(const oaChar *text, oaUInt4 length);
    explicit oaString(QByteArray bytes) : data(std::move(bytes)) {}

    operator const oaChar *() const { return data.constData(); }
    oaUInt4 getLength() const { return oaUInt4(data.size()); }
    oaBoolean isEmpty() const { return data.isEmpty(); }
    oaBoolean operator==(const oaString &other) const { return data == other.data; }
    oaBoolean operator!=(const oaString &other) const { return data != other.data; }

    const QByteArray &bytes() const { return data; }
    // The text as the kit understands it (see above).
    QString text() const;

private:
    QByteArray data;
};

// Every kit failure. getMsg is the whole message; getMsgId a number of the kit's own.
class oaException
{
public:
    explicit oaException(const oaString &message, oaUInt4 id = 0) : msg(message), msgId(id) {}
    virtual ~oaException() = default;
    const oaString &getMsg() const { return msg; }
    oaUInt4 getMsgId() const { return msgId; }

private:
    oaString msg;
    oaUInt4 msgId = 0;
};

// A failure of the kit's Tcl binding.
class oaLangException : public oaException
{
public:
    using oaException::oaException;
};

class oaPoint
{
public:
    oaPoint() = default;
    oaPoint(oaCoord xIn, oaCoord yIn) : px(xIn), py(yIn) {}
    oaCoord x() const { return px; }
    oaCoord y() const { return py; }
    oaCoord &x() { return px; }
    oaCoord &y() { return py; }
    oaBoolean operator==(const oaPoint &o) const { return px == o.px && py == o.py; }
    oaBoolean operator!=(const oaPoint &o) const { return !(*this == o); }

private:
    oaCoord px = 0;
    oaCoord py = 0;
};

class oaVector
{
public:
    oaVector() = default;
    oaVector(oaCoord xIn, oaCoord yIn) : vx(xIn), vy(yIn) {}
    oaCoord x() const { return vx; }
    oaCoord y() const { return vy; }
    oaBoolean operator==(const oaVector &o) const { return vx == o.vx && vy == o.vy; }

private:
    oaCoord vx = 0;
    oaCoord vy = 0;
};

class oaBox
{
public:
    oaBox() = default;
    oaBox(oaCoord left, oaCoord bottom, oaCoord right, oaCoord top) : ll(left, bottom), ur(right, top) {}
    oaBox(const oaPoint &lowerLeftIn, const oaPoint &upperRightIn) : ll(lowerLeftIn), ur(upperRightIn) {}
    oaCoord left() const { return ll.x(); }
    oaCoord bottom() const { return ll.y(); }
    oaCoord right() const { return ur.x(); }
    oaCoord top() const { return ur.y(); }
    const oaPoint &lowerLeft() const { return ll; }
    const oaPoint &upperRight() const { return ur; }
    oaDist getWidth() const { return oaDist(std::int64_t(ur.x()) - ll.x()); }
    oaDist getHeight() const { return oaDist(std::int64_t(ur.y()) - ll.y()); }
    // The centre, each coordinate (low + high) / 2 truncated toward zero.
    oaPoint getCenter() const;
    oaBoolean operator==(const oaBox &o) const { return ll == o.ll && ur == o.ur; }

private:
    oaPoint ll;
    oaPoint ur;
};

class oaPointArray
{
public:
    oaPointArray() = default;
    explicit oaPointArray(oaUInt4 size) { points.reserve(size); }
    oaUInt4 getNumElements() const { return oaUInt4(points.size()); }
    void setNumElements(oaUInt4 n) { points.resize(n); }
    const oaPoint &operator[](oaUInt4 i) const { return points[i]; }
    oaPoint &operator[](oaUInt4 i) { return points[i]; }
    void append(const oaPoint &p) { points.push_back(p); }
    oaBoolean operator==(const oaPointArray &o) const { return points == o.points; }
    // The bounding box; an empty array gives the empty box at the origin.
    oaBox getBBox() const;

private:
    std::vector<oaPoint> points;
};

// A named enumeration value: the kit's enum classes share this form.
template <class Traits>
class oaNamedEnum
{
public:
    oaNamedEnum(int value = Traits::defaultValue) : v(value) {}
    operator int() const { return v; }
    int value() const { return v; }
    // The kit's name of the value; a value outside the table names itself in decimal.
    oaString getName() const;

private:
    int v;
};

namespace oakitdetail {
oaString enumName(const char *const *names, int count, int value);
}

template <class Traits>
oaString oaNamedEnum<Traits>::getName() const
{
    return oakitdetail::enumName(Traits::names, Traits::count, v);
}

#define OAKIT_ENUM_TRAITS(Name, Default, ...)                                                            \
    struct Name##Traits                                                                                  \
    {                                                                                                    \
        static constexpr int defaultValue = Default;                                                     \
        static constexpr const char *names[] = {__VA_ARGS__};                                            \
        static constexpr int count = int(sizeof(names) / sizeof(names[0]));                              \
    };                                                                                                   \
    using Name = oaNamedEnum<Name##Traits>

// Orientations: R0, R90, R180, R270, MY, MYR90, MX, MXR90 (codes 0..7).
OAKIT_ENUM_TRAITS(oaOrient, 0, "R0", "R90", "R180", "R270", "MY", "MYR90", "MX", "MXR90");
OAKIT_ENUM_TRAITS(oaTextAlign, 0, "upperLeft", "centerLeft", "lowerLeft", "upperCenter", "centerCenter",
                  "lowerCenter", "upperRight", "centerRight", "lowerRight");
OAKIT_ENUM_TRAITS(oaFont, 3, "euroStyle", "gothic", "math", "roman", "script", "stick", "fixed", "swedish",
                  "milSpec");
OAKIT_ENUM_TRAITS(oaTextDisplayFormat, 0, "name", "value", "nameValue");
OAKIT_ENUM_TRAITS(oaSigType, 0, "signal", "power", "ground", "clock", "tieoff", "tieHi", "tieLo", "analog",
                  "scan", "reset");
OAKIT_ENUM_TRAITS(oaTermType, 2, "input", "output", "inputOutput", "switch", "jumper", "unused", "tristate");
OAKIT_ENUM_TRAITS(oaBlockDomainVisibility, 0, "inheritFromTopBlock", "excludeFromTopBlock");
OAKIT_ENUM_TRAITS(oaPlacementStatus, 0, "none", "unplaced", "placed", "fixed", "locked", "firm", "cover");
OAKIT_ENUM_TRAITS(oaPathStyle, 0, "truncate", "extend", "round", "variable");
OAKIT_ENUM_TRAITS(oaEndStyle, 0, "truncate", "extend", "variable", "chamfer", "custom");
OAKIT_ENUM_TRAITS(oaUserUnitsType, 0, "micron", "millimeter", "centimeter", "meter", "mil", "inch", "nanometer");
OAKIT_ENUM_TRAITS(oaMaterial, 0, "other", "nWell", "pWell", "nDiff", "pDiff", "nImplant", "pImplant", "poly",
                  "cut", "metal", "contactlessMetal", "diffusion", "recognition");
OAKIT_ENUM_TRAITS(oaPrefRoutingDir, 1, "notApplicable", "none", "horizontal", "vertical", "leftDiag",
                  "rightDiag");
OAKIT_ENUM_TRAITS(oaReservedViewType, 0, "maskLayout", "schematic", "schematicSymbol", "netlist");
OAKIT_ENUM_TRAITS(oaLibAccessLevel, 0, "none", "read", "write");
OAKIT_ENUM_TRAITS(oaParamType, 0, "int", "float", "string", "app", "double", "boolean", "time");

enum oaTextAlignEnum {
    oacUpperLeftTextAlign = 0,
    oacCenterLeftTextAlign,
    oacLowerLeftTextAlign,
    oacUpperCenterTextAlign,
    oacCenterCenterTextAlign,
    oacLowerCenterTextAlign,
    oacUpperRightTextAlign,
    oacCenterRightTextAlign,
    oacLowerRightTextAlign
};
enum oaOrientEnum { oacR0 = 0, oacR90, oacR180, oacR270, oacMY, oacMYR90, oacMX, oacMXR90 };
enum oaLibAccessLevelEnum { oacNoneLibAccessLevel = 0, oacReadLibAccessLevel, oacWriteLibAccessLevel };

// A placement: offset, then orientation.
class oaTransform
{
public:
    oaTransform() = default;
    oaTransform(const oaPoint &offsetIn, const oaOrient &orientIn = oaOrient(0)) : off(offsetIn), ori(orientIn) {}
    oaTransform(oaCoord x, oaCoord y, const oaOrient &orientIn = oaOrient(0)) : off(x, y), ori(orientIn) {}
    const oaPoint &offset() const { return off; }
    oaOrient orient() const { return ori; }
    oaCoord xOffset() const { return off.x(); }
    oaCoord yOffset() const { return off.y(); }

private:
    oaPoint off;
    oaOrient ori;
};

// Library access asked for with oaLib::getAccess: "read" (0) or "write" (1).
class oaLibAccess
{
public:
    oaLibAccess(int value = 0) : v(value) {}
    explicit oaLibAccess(const oaString &name);
    operator int() const { return v; }
    oaString getName() const;

private:
    int v;
};

enum oaLibAccessEnum { oacReadLibAccess = 0, oacWriteLibAccess = 1 };

} // namespace OpenAccess_4
