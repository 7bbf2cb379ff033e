// Name tables of the stored enumerations and the boundary outline.
#include <diZedeLib/FormatVocabulary.h>

#include <iterator>

namespace oa {

namespace {

// A name from a dense table starting at code 0, or other.
template <size_t N> QString pick(const char *const (&names)[N], quint32 code, const char *other)
{
    // Looks the code up directly as an index, so each table's row order must match its codes. A
    // code past the table gets the fallback instead, e.g. code 4 in the four-row net table gives
    // "net".
    return QString::fromLatin1(code < N ? names[code] : other);
}

// One row per X entry of Orientations.def, in file order; the static_assert below checks that this
// order runs 0, 1, 2, ...
const char *const kOrientations[] = {
#define X(code, name, text) text,
#include <diZedeLib/vocabulary/Orientations.def>
#undef X
};
// Shared by netKindName and termKindName, which differ only in the name given for a code past the
// table.
const char *const kNetKinds[] = {"bundle", "bus", "busBit", "scalar"};
const char *const kInstKinds[] = {
#define INST(code, name, text) text,
#include <diZedeLib/vocabulary/InstKinds.def>
};
const char *const kInstTermKinds[] = {"ref", "pos", "multiBitRef", "multiBitPos"};
const char *const kSigTypes[] = {"signal", "power", "ground", "clock",  "tieoff",
                                 "tieHi",  "tieLo", "analog", "scan",   "reset"};
const char *const kTermTypes[] = {"input", "output", "inputOutput", "switch", "jumper", "unused", "tristate"};
const char *const kBoundaryKinds[] = {"area", "pr", "snap", "cluster"};
const char *const kHierFlat[] = {"flat", "hier", "set"};
const char *const kValueTypes[] = {
#define X(code, name, values, propType, text) text,
#include <diZedeLib/vocabulary/ParamValueTypes.def>
#undef X
};
const char *const kPropKinds[] = {
#define X(code, name, values, kindName, paramName) kindName,
#include <diZedeLib/vocabulary/PropValueTypes.def>
#undef X
};
// Built from the same PropValueTypes.def rows as kPropKinds but from another column, so the same
// code indexes both tables.
const char *const kParamKinds[] = {
#define X(code, name, values, kindName, paramName) paramName,
#include <diZedeLib/vocabulary/PropValueTypes.def>
#undef X
};
// Filled by hand rather than from a .def file, so no static_assert covers its order: each name's
// position is its code.
const char *const kTechValueTypes[] = {
    "boolean",  "int",        "float",          "layerArray",      "int1D",           "float1D",
    "int2D",    "float2D",    "intFloat",       "floatIntFloat",   "dualInt",         "dualInt1D",
    "boxArray", "valueArray", "viaDefArray",    "layer",           "antennaRatio",    "antennaRatioArray",
    "viaDef2D", "uint8",      "intDualIntArray", "intRange",       "uint8Range",      "purpose",
    "viaTopologyArray", "viaTopology2D", "string", "intRangeArray", "intRangeArray1D", "intRangeArray2D"};

// Only the low byte of a stored code selects a name, e.g. 0x105 is read as 5.
quint32 u8(quint32 code) { return code & 0xffu; }

// The name tables are indexed by code: their rows must run 0, 1, 2, ... in order.
template <size_t N> constexpr bool dense(const quint8 (&codes)[N])
{
    // Row i must hold code i; codes {0, 1, 3} fail at i = 2, since name index 2 would then answer
    // for code 3.
    for (size_t i = 0; i < N; ++i)
        if (codes[i] != i)
            return false;
    return true;
}
constexpr quint8 kOrientationCodes[] = {
#define X(code, name, text) code,
#include <diZedeLib/vocabulary/Orientations.def>
#undef X
};
constexpr quint8 kInstKindCodes[] = {
#define INST(code, name, text) code,
#include <diZedeLib/vocabulary/InstKinds.def>
};
constexpr quint8 kPropValueTypeCodes[] = {
#define X(code, name, values, kindName, paramName) code,
#include <diZedeLib/vocabulary/PropValueTypes.def>
#undef X
};
constexpr quint8 kParamValueTypeCodes[] = {
#define X(code, name, values, propType, text) code,
#include <diZedeLib/vocabulary/ParamValueTypes.def>
#undef X
};
// A .def row that is missing, duplicated or out of order stops the build instead of shifting every
// later name.
static_assert(dense(kOrientationCodes) && dense(kInstKindCodes) &&
                  dense(kPropValueTypeCodes) && dense(kParamValueTypeCodes),
              "a name table's rows run from code 0 without a gap");

} // namespace

QString orientationName(quint32 code) { return pick(kOrientations, u8(code), ""); }

quint8 orientationCode(const QString &text)
{
    // Returns the index of the first matching name; text that matches no name gives 0, the same
    // result as the first orientation's own name.
    for (quint8 c = 0; c < std::size(kOrientations); ++c) {
        if (text == QLatin1String(kOrientations[c]))
            return c;
    }
    return 0;
}

// Text displays have no name of their own here: like a code no kind has, they are "Shape".
QString shapeKindName(quint32 code)
{
    // The cases come from ShapeKinds.def: X rows return their own name, while DISPLAY rows break
    // out. A code with no case also falls through to "Shape".
    switch (ShapeKind(u8(code))) {
#define X(code, name) \
    case ShapeKind::name: return QStringLiteral(#name);
#define DISPLAY(code, name) \
    case ShapeKind::name: break;
#include <diZedeLib/vocabulary/ShapeKinds.def>
#undef X
    }
    return QStringLiteral("Shape");
}
QString netKindName(quint32 code) { return pick(kNetKinds, u8(code), "net"); }
QString termKindName(quint32 code) { return pick(kNetKinds, u8(code), "term"); }
QString instKindName(quint32 code) { return pick(kInstKinds, u8(code), "inst"); }
QString instTermKindName(quint32 code) { return pick(kInstTermKinds, u8(code), "instTerm"); }
QString sigTypeName(quint32 code) { return pick(kSigTypes, u8(code), "sigType"); }
QString termTypeName(quint32 code) { return pick(kTermTypes, u8(code), "termType"); }
QString boundaryKindName(quint32 code) { return pick(kBoundaryKinds, u8(code), ""); }
QString valueTypeName(quint32 code) { return pick(kValueTypes, u8(code), ""); }
QString propKindName(quint32 code) { return pick(kPropKinds, u8(code), ""); }
QString paramKindName(quint32 code) { return pick(kParamKinds, u8(code), ""); }

QString hierFlatName(qint32 code)
{
    // -1 gives an empty string, 0 to 2 give a name, and any other value is written as its number,
    // e.g. 5 gives "5".
    if (code == -1)
        return QString();
    if (code >= 0 && code < qint32(std::size(kHierFlat)))
        return QString::fromLatin1(kHierFlat[code]);
    return QString::number(code);
}

QString techValueTypeName(quint32 code)
{
    const quint32 c = u8(code);
    if (c < std::size(kTechValueTypes))
        return QString::fromLatin1(kTechValueTypes[c]);
    // A code past the table keeps its number in the text: 0x123 keeps its low byte 35, which is
    // past the 30 names, so it gives "valueSubType#35".
    return QStringLiteral("valueSubType#%1").arg(c);
}

QList<Point> shapeOutlinePoints(const Box &box, bool boxSet, const QList<Point> &points, bool hasPoints)
{
    // A non-empty point list wins even when a box is set; hasPoints with an empty list falls back
    // to the box.
    if (hasPoints && !points.isEmpty())
        return points;
    if (!boxSet)
        return {};
    // Walks the box corners in order, e.g. box (0,0)-(10,5) gives (0,0), (0,5), (10,5), (10,0).
    return {{box.x1, box.y1}, {box.x1, box.y2}, {box.x2, box.y2}, {box.x2, box.y1}};
}

} // namespace oa
