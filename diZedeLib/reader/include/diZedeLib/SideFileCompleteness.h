// Whether a data side file was read whole, so that writing it anew from what was read loses nothing.
#pragma once

#include <QString>

namespace oa {

class OaDbReader;

// Why the opened side file, its properties decoded, cannot be shown to have been read whole, or an
// empty text when it can. It can when the file read whole (incompleteDecodeReason) and every byte of
// it is accounted for: the table of contents, then the sections a side file's reading takes in (the
// header with what lies in it, the string table, property tables, the end marker; in a side file
// written as a design, also the name table and the design's occurrence, block and module), each
// listed once, lying where its offset and size put it without overlapping another, apart only by
// fewer than 8 zero bytes of padding, the last ending at the file's end; the string table's text
// fills its section up to such padding and ends its last string; and the properties found are as
// many as the property tables claim, each read as written. A section of any other kind (a table of
// another object type, an id the map does not know) would be dropped by a rewrite, so it is a
// reason too, as is a compressed file.
QString sideFileShortfall(const OaDbReader &reader);

} // namespace oa
