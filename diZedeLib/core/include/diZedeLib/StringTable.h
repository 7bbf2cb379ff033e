// The string table of a database file: names referred to by their byte offset.
#pragma once

#include <diZedeLib/ByteReader.h>
#include <diZedeLib/FileFormat.h>

#include <QHash>
#include <QList>
#include <QString>

#include <deque>
#include <initializer_list>

namespace oa {

// One non-empty text and its byte offset in the string data.
struct StringEntry {
    quint64 offset = 0;
    QString text;
};

// The texts of a string table by their offsets, for the decoders' look-ups. Made from a file's
// string data, a text is converted when it is first looked up: a load looks up about one text in
// eight. Made from a list, a list in offset order (as splitStringData makes it) is shared as it is,
// so a look-up costs a binary search and no table of its own; any other list is also kept sorted,
// equal offsets in list order. A copy keeps its own converted texts; look-ups keep what they
// convert, so one index serves one thread at a time.
class StringIndex {
public:
    StringIndex() = default;
    StringIndex(const QList<StringEntry> &strings); // implicit: tests and tools hand decoders lists
    // The texts of the NUL-separated string data at [at, at + size) of image, split as
    // splitStringData splits them; the range must lie inside image.
    static StringIndex ofData(const QByteArray &image, qint64 at, qint64 size);

    // The first or the last entry of this offset; null when none has it. The entry stays valid as
    // long as the index does.
    const StringEntry *first(quint64 offset) const;
    const StringEntry *last(quint64 offset) const;
    // Every entry: the list as given, or the string data split whole on the first call.
    const QList<StringEntry> &entries() const;
    // The first text in offset order equal to one of names (ASCII); null when none is.
    const StringEntry *firstOf(std::initializer_list<QLatin1String> names) const;
    // Whether a text starts at offset, the empty one (a NUL) included: inside the string data, at its
    // first byte or after a NUL. Made from a list, the index knows only the texts listed.
    bool startsText(quint64 offset) const;

private:
    // The text that starts at offset of the string data, converted on its first look-up.
    const StringEntry *textAt(quint64 offset) const;

    // The texts of string data converted so far. Each is a view of a shared block of room, as the
    // texts of a split table are: a text costs no allocation of its own. A copy converts anew.
    struct Converted {
        Converted() = default;
        Converted(const Converted &) {}
        Converted(Converted &&) = default;
        Converted &operator=(const Converted &other);
        Converted &operator=(Converted &&) = default;
        std::deque<StringEntry> entries;     // stays in place as it grows
        QHash<quint64, qsizetype> byOffset;  // -> entries
        QString room;                        // the block the next texts are converted into
        char16_t *free = nullptr;            // its first unused unit
        qsizetype left = 0;                  // its units from free on
    };

    mutable QList<StringEntry> m_entries; // the list as given, or the string data split
    QList<StringEntry> m_byOffset;        // a given list not in offset order, sorted
    QByteArray m_image;
    qint64 m_at = 0, m_size = 0;
    bool m_fromData = false;
    mutable bool m_split = false;
    mutable Converted m_converted;
};

// What the reader handle keeps of the string table.
struct StringTable {
    StringIndex strings;
    quint64 stringDataSize = 0;
    bool stringTableParsed = false;
};

constexpr qint64 kStringPageSize = 131072;

// Entries of the page table (each a u32 index word plus one byte) in front of the string data
// of a non-empty table: capacity / kStringPageSize + 1.
quint64 stringPageCount(quint64 capacity);
// Where the string data of a non-empty table begins: after its page table, which follows the
// table's words (ending at wordsEnd), at the next multiple of 4.
inline qint64 stringDataStart(qint64 wordsEnd, quint64 capacity)
{
    return align4(addSize(wordsEnd, 5 * stringPageCount(capacity)));
}

// The string table an open reads: the first StringTbl entry unless it is empty, else the first
// PreDM5StringTbl entry; null when neither is there.
const FileTocEntry *stringTableEntry(const QList<FileTocEntry> &toc);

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

} // namespace oa
