// The string table of a database file: names referred to by their byte offset.
#pragma once

#include <diZedeLib/ByteReader.h>
#include <diZedeLib/FileFormat.h>

#include <QList>
#include <QString>

namespace oa {

// One non-empty text and its byte offset in the string data.
struct StringEntry {
    quint64 offset = 0;
    QString text;
};

// What the reader handle keeps of the string table.
struct StringTable {
    QList<StringEntry> strings;
    quint64 stringDataSize = 0;
    bool stringTableParsed = false;
};

constexpr qint64 kStringPageSize = 131072;

// Entries of the page table (each a u32 index word plus one byte) in front of the string data
// of a non-empty table: capacity / kStringPageSize + 1.
quint64 stringPageCount(quint64 capacity);

// One attempt at the section [sectionStart, sectionEnd) in the 32-bit or (wide) 64-bit layout.
// True and table filled when the layout fits; false when a check fails. Throws on a short image.
bool parseStringTable(ByteReader &reader, qint64 sectionStart, qint64 sectionEnd, bool wide, StringTable &table);

// Locates the table (StringTbl, else PreDM5StringTbl) and parses it. A compressed body that was not
// expanded sets warning and returns. Throws OaError "string table layout does not match ..." when
// neither layout fits.
void checkStringTable(ByteReader &reader, const DbHeader &header, bool bodyExpanded, StringTable &table,
                      QString &warning);

// Splits NUL-separated string data into the non-empty texts with their offsets.
QList<StringEntry> splitStringData(const char *data, qint64 size);

// The texts of a list by their offsets, for the decoders' look-ups. A list in offset order (as
// splitStringData makes it) is shared as it is, so a look-up costs a binary search and no table of
// its own; any other list is sorted once, equal offsets kept in list order.
class StringIndex {
public:
    StringIndex() = default;
    explicit StringIndex(const QList<StringEntry> &strings);
    // The first or the last entry of the list with this offset; null when none has it.
    const StringEntry *first(quint64 offset) const;
    const StringEntry *last(quint64 offset) const;
    const QList<StringEntry> &entries() const { return m_entries; }

private:
    QList<StringEntry> m_entries;
};

} // namespace oa
