// The format's vocabulary in one place: section ids, object type codes, shape, instance and via
// kinds, orientations, parameter owners, property and parameter value types and member ids, each written
// once in a .def table of vocabulary/ and used by the reader, the writer and the report.
#pragma once

#include <QtGlobal>

namespace oa {

// Section identifiers named by the low byte of a dataID.
enum class SectionId : quint64 {
#define X(value, name) name = value,
#include <diZedeLib/vocabulary/SectionIds.def>
#undef X
};
constexpr quint64 id(SectionId s) { return quint64(s); }

// Shape kinds as stored in the flag word of a Shape-table row.
enum class ShapeKind : quint8 {
#define X(code, name) name = code,
#define DISPLAY(code, name) name = code,
#include <diZedeLib/vocabulary/ShapeKinds.def>
#undef X
};
constexpr quint8 code(ShapeKind k) { return quint8(k); }

// Instance kinds as stored in bits 0-1 of an instance row's kind word.
enum class InstKind : quint8 {
#define INST(code, name, text) name = code,
#include <diZedeLib/vocabulary/InstKinds.def>
};
constexpr quint8 code(InstKind k) { return quint8(k); }

// Via kinds as stored in bits 0-1 of a via row's kind word.
enum class ViaKind : quint8 {
#define VIA(code, name) name = code,
#include <diZedeLib/vocabulary/InstKinds.def>
};
constexpr quint8 code(ViaKind k) { return quint8(k); }

// Orientations as stored for instances, vias and texts (0..7).
enum class Orientation : quint8 {
#define X(code, name, text) name = code,
#include <diZedeLib/vocabulary/Orientations.def>
#undef X
};
constexpr quint8 code(Orientation o) { return quint8(o); }

// What owns a parameter row, as bits 4-5 of its kind word store it.
enum class ParamOwner : quint8 {
#define X(code, name) name = code,
#include <diZedeLib/vocabulary/ParamOwners.def>
#undef X
};
constexpr quint8 code(ParamOwner o) { return quint8(o); }

// Property value types as a property row stores them (0..12); a row of a damaged file may hold any
// other number, so switches over these answer that case after the switch.
enum class PropValueType : quint8 {
#define X(code, name, values, kindName, paramName) name = code,
#include <diZedeLib/vocabulary/PropValueTypes.def>
#undef X
};
constexpr quint8 code(PropValueType t) { return quint8(t); }
constexpr quint8 kPropValueTypeCount = 0
#define X(code, name, values, kindName, paramName) +1
#include <diZedeLib/vocabulary/PropValueTypes.def>
#undef X
    ;

// Parameter value types as a parameter row stores them (0..6).
enum class ParamValueType : quint8 {
#define X(code, name, values, propType, text) name = code,
#include <diZedeLib/vocabulary/ParamValueTypes.def>
#undef X
};
constexpr quint8 code(ParamValueType t) { return quint8(t); }
constexpr quint8 kParamValueTypeCount = 0
#define X(code, name, values, propType, text) +1
#include <diZedeLib/vocabulary/ParamValueTypes.def>
#undef X
    ;

// The property value type whose values take the form of a parameter's.
constexpr PropValueType propValueTypeOf(ParamValueType t)
{
    switch (t) {
#define X(code, name, values, propType, text)                                                                          \
    case ParamValueType::name:                                                                                         \
        return PropValueType::propType;
#include <diZedeLib/vocabulary/ParamValueTypes.def>
#undef X
    }
    return PropValueType::String;
}

// Object type codes: the shared ones, then each numbering from 12 on.
enum class CommonCode : quint32 {
#define COMMON(c, name) name = c,
#include <diZedeLib/vocabulary/ObjectCodes.def>
};
enum class DesignCode : quint32 {
#define DESIGN(c, name) name = c,
#include <diZedeLib/vocabulary/ObjectCodes.def>
};
enum class TechCode : quint32 {
#define TECH(c, name) name = c,
#include <diZedeLib/vocabulary/ObjectCodes.def>
};
enum class DmCode : quint32 {
#define DM(c, name) name = c,
#include <diZedeLib/vocabulary/ObjectCodes.def>
};
enum class DmDataCode : quint32 {
#define DMDATA(c, name) name = c,
#include <diZedeLib/vocabulary/ObjectCodes.def>
};
constexpr quint32 code(CommonCode c) { return quint32(c); }
constexpr quint32 code(DesignCode c) { return quint32(c); }
constexpr quint32 code(TechCode c) { return quint32(c); }

// The dataIDs the fixed map of design files gives the tables: the shared codes from section 12
// (PropTbl) on, the design codes from 0x101 on.
constexpr quint64 tableId(CommonCode c) { return 0x0C + quint64(c); }
constexpr quint64 tableId(DesignCode c) { return 0x101 + (quint64(c) - 12); }
// A header sub-section without an entry in the section names (4 bytes at the header's end).
constexpr quint64 kHeaderTrailerTable = 0x13E;

// Member dataIDs by table: member::Net::Name and so on.
namespace member {
#define MEMBER(table, name, id) namespace table { constexpr quint64 name = id; }
#include <diZedeLib/vocabulary/MemberIds.def>
#undef MEMBER
} // namespace member

// The member of a property table's value sub-table that holds values of the type.
constexpr quint64 valuesMember(PropValueType t)
{
    switch (t) {
#define X(code, name, values, kindName, paramName)                                                                     \
    case PropValueType::name:                                                                                          \
        return member::Prop::values;
#include <diZedeLib/vocabulary/PropValueTypes.def>
#undef X
    }
    return member::Prop::StringValues;
}

// The member of a parameter table's value sub-table that holds values of the type.
constexpr quint64 valuesMember(ParamValueType t)
{
    switch (t) {
#define X(code, name, values, propType, text)                                                                          \
    case ParamValueType::name:                                                                                         \
        return member::Param::values;
#include <diZedeLib/vocabulary/ParamValueTypes.def>
#undef X
    }
    return member::Param::StringValues;
}

} // namespace oa
