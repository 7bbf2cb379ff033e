// Whether an opened database file can be read whole, and what stands in the way when it cannot.
#pragma once

#include <QString>

namespace oa {

class OaDbReader;

// Why the tables of the opened file cannot all be read, or an empty text when nothing stands in
// the way: the open failed or left a warning (compression, string table, header fields, map); the
// data-table map or the string table is listed but was not read; a section lies beyond the end of
// the file; an object table's block cannot be read; or, once the object-table step has run,
// properties had to be passed over. Runs no decode step. A caller that rewrites or shows the file as a whole treats a non-empty
// answer as a failure: the file is damaged or cut short.
QString incompleteDecodeReason(const OaDbReader &reader);
// The same check on a reader that may have been opened without the object-table index (a
// technology read only for some of its lists): the index is built first, as the check needs it.
QString indexedIncompleteDecodeReason(OaDbReader &reader);

} // namespace oa
