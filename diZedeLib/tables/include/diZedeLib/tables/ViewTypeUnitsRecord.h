// The technology's record of database units per view type, found through the table of contents.
#pragma once

#include <diZedeLib/FileFormat.h>
#include <diZedeLib/ViewTypeUnitsRules.h>
#include <diZedeLib/tables/TechRecords.h>

#include <QByteArray>
#include <QList>

namespace oa {

// Decodes the record: a u32 count of view types, then per view type its name (a header string),
// its database units per user unit (u32, 1 to 1,000,000) and its user-unit code (u32, 0 micron,
// 1 millimetre, 2 centimetre, 3 metre, 4 mil, 5 inch); as many entries as the count gives and the
// section holds; then the hierarchical design's entry (name, units, code) when its section is
// there. Words in file order. Empty when the file has no such section or a present section does
// not decode as this record (a name that is empty or not printable, a value out of range, an
// entry cut short). Pure: the result depends only on the arguments, so callers may cache it per file.
QList<ViewTypeUnits> decodeViewTypeUnitsRecord(const QByteArray &image, bool swapped,
                                               const QList<FileTocEntry> &toc);

} // namespace oa
