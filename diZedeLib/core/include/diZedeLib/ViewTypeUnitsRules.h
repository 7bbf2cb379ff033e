// What a technology's record of database units per view type holds and may hold: the reader takes a
// section for the record only when its entries keep these rules, and the writer refuses units the
// reader would not take back.
#pragma once

#include <QString>

namespace oa {

// Sections inside the header of a technology database that hold the record: the first four view
// types (maskLayout, schematic, schematicSymbol, netlist), then the hierarchical design, which later
// data models added in a section of its own.
constexpr quint64 kViewTypeUnitsSection = 0x100;
constexpr quint64 kHierViewTypeUnitsSection = 0x112;

constexpr quint32 kMaxViewTypes = 64;
constexpr quint32 kMaxDbuPerUserUnit = 1000000;

// A view type's name: not empty, printable ASCII without spaces.
inline bool isViewTypeName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return false;
    return true;
}

} // namespace oa
