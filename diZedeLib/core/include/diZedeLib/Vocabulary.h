// The format's vocabulary in one place: section ids, object type codes, shape, instance and via
// kinds, orientations, parameter owners and member ids, each written once in a .def table of vocabulary/ and used by the reader, the writer and the report.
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

} // namespace oa
