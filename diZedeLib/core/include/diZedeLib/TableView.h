// Object-table blocks: the column directory, the one table view with its row-count rule, the ways a
// block's directory is found, and the column-array readers.
#pragma once

#include <diZedeLib/ByteView.h>

#include <QHash>
#include <QList>

#include <optional>

namespace oa {

// A row count read from a file is believed up to one row per byte of what its table spans (its
// bytes, clipped to the file): real tables spend ten bytes and more on each row. There is no fixed
// cap that a large cell could pass, and work done per row stays linear in the file.
constexpr bool isValidRowCount(qint64 rows, qint64 tableBytes) { return rows >= 1 && rows <= tableBytes; }
// A directory that was searched for (no row word to check) is believed up to this many columns.
constexpr quint32 kMaxSearchedColumns = 100000;

// One column of a directory as stored: its member id, its stored offset (-1 when the column is
// absent: it would lie outside the file, or a later listing of the member replaces it) and its
// stored size.
struct ColumnEntry {
    quint64 member = 0;
    qint64 offset = -1;
    quint64 size = 0;
};

// The column directory of one table block: member dataIDs with their offsets and sizes as stored.
// A member's column starts 4 bytes past the block start plus its stored offset. A member listed
// twice has the column of its last listing that lies in the file, and the size of its last listing.
// Real directories hold a dozen or two columns: they are kept as stored and searched in place (a
// table costs no index); only wide ones get an index.
class ColumnDirectory {
public:
    ColumnDirectory() = default;
    // entries in directory order; withSizes false when the directory stores no sizes.
    ColumnDirectory(QList<ColumnEntry> entries, bool withSizes);

    quint32 columnCount() const { return quint32(m_entries.size()); }
    // In directory order, duplicates kept; the offsets as they count (see ColumnEntry).
    const QList<ColumnEntry> &entries() const { return m_entries; }
    QList<quint64> members() const;
    bool withSizes() const { return m_withSizes; }

    // The stored offset, -1 when absent.
    qint64 offset(quint64 member) const
    {
        const qsizetype i = find(member, true);
        return i < 0 ? -1 : m_entries[i].offset;
    }
    bool hasSize(quint64 member) const { return m_withSizes && find(member, false) >= 0; }
    quint64 size(quint64 member, quint64 fallback) const
    {
        const qsizetype i = m_withSizes ? find(member, false) : -1;
        return i < 0 ? fallback : m_entries[i].size;
    }
    // offset() with fall-backs to the low byte and then the second byte of ids from 256 on.
    qint64 locate(quint64 member) const;
    // The distance from a stored offset to the next larger one, else fallback.
    quint64 extentFrom(qint64 storedOffset, quint64 fallback) const;
    // The largest stored offset of a column, 0 without columns.
    qint64 largestOffset() const;

private:
    // The entry of the member's last listing (withColumn: the one whose column counts), -1 if none.
    qsizetype find(quint64 member, bool withColumn) const;

    QList<ColumnEntry> m_entries;
    bool m_withSizes = false;
    // Wide directories only: member -> the entry of its column (or -1) and of its last listing.
    QHash<quint64, std::pair<qsizetype, qsizetype>> m_index;
};

// One table block of a file and its directory: the one way the decoders see a table.
class TableView {
public:
    TableView() = default;
    // The block [start, end) of file (clipped to it) with its directory.
    TableView(const ByteView &file, qint64 start, qint64 end, ColumnDirectory directory)
        : m_file(file), m_bytes(file.sub(start, end - start)), m_directory(std::move(directory))
    {
    }

    // The block's bytes, and the whole file the block lies in (for what a table keeps outside itself).
    const ByteView &bytes() const { return m_bytes; }
    const ByteView &file() const { return m_file; }
    qint64 start() const { return m_bytes.begin(); }
    qint64 end() const { return m_bytes.end(); }
    const ColumnDirectory &directory() const { return m_directory; }

    bool has(quint64 member) const { return m_directory.offset(member) >= 0; }
    // Where the member's column starts, -1 when absent.
    qint64 column(quint64 member) const { return at(m_directory.offset(member)); }
    // column() with the low-byte fall-backs of ColumnDirectory::locate.
    qint64 locate(quint64 member) const { return at(m_directory.locate(member)); }
    // Start plus the member's offset as stored, 4 bytes before its column (-1 when absent): where the
    // shape and instance decoders' column probes count from.
    qint64 storedAt(quint64 member) const
    {
        const qint64 stored = m_directory.offset(member);
        return stored < 0 ? -1 : addOffset(start(), stored);
    }
    quint64 columnSize(quint64 member, quint64 fallback) const { return m_directory.size(member, fallback); }
    // Distance from the member's column to the next column, else fallback (also for an absent member).
    quint64 columnExtent(quint64 member, quint64 fallback) const;
    // from + size, clipped to the table's end: a column stored past the end, or claiming more than is
    // left, ends there (never an overflow, whatever the stored values).
    qint64 endOf(qint64 from, quint64 size) const { return qMin(addSize(from, size), end()); }
    // The first word of the member's column, absent when the member or the word is not in the table.
    std::optional<quint32> word(quint64 member) const;

    // The number of rows in use: member 2's word (0 for an empty table); a table without member 2
    // has the capacity word of member 1, else one row per column. Absent when the count cannot be
    // believed: more rows than the block has bytes (every row takes at least a byte), or member 2's
    // word outside the file.
    std::optional<quint32> rows() const;

    // The table nested in the member's column, up to end: openTable at the column; absent when none.
    std::optional<TableView> nested(quint64 member, qint64 end) const;

private:
    qint64 at(qint64 stored) const { return stored < 0 ? -1 : addOffset(start(), addOffset(4, stored)); }

    ByteView m_file;
    ByteView m_bytes;
    ColumnDirectory m_directory;
};

// A directory where it lies in the file, its header checked: what a look at every table of a file
// (an index, a completeness check) reads, a few words of each, without copying each directory.
// It points into the file's bytes and is valid while they are.
class DirectoryInPlace {
public:
    // count columns whose arrays start at arrays; the caller has checked that they lie in file.
    DirectoryInPlace(const ByteView &file, qint64 blockStart, qint64 arrays, quint32 count, bool withSizes);

    quint32 columnCount() const { return m_count; }
    // Where the member ids lie in the file (8 bytes each, in directory order).
    qint64 idsAt() const { return m_at; }
    // The member id of column j (0 <= j < columnCount()), in directory order.
    quint64 memberAt(quint32 j) const { return word(j); }
    // Column j's stored offset, -1 when its column would lie outside the file (see ColumnEntry).
    qint64 offsetAt(quint32 j) const;
    ColumnDirectory read() const;

private:
    quint64 word(qint64 i) const;

    const char *m_arrays = nullptr;
    bool m_swapped = false;
    qint64 m_at = 0, m_room = 0;
    quint32 m_count = 0;
    bool m_withSizes = false;
};

// openTable's directory of the block [start, end), not read.
std::optional<DirectoryInPlace> findOwnDirectory(const ByteView &file, qint64 start, qint64 end);

// The three ways to a block's directory, each given the whole file and the block [start, end):
// the header-offset word at start leads to the directory header (a file's own tables). The header
// must lie inside the block; the directory arrays only inside the file.
std::optional<TableView> openTable(const ByteView &file, qint64 start, qint64 end);
// openTable's header first, then headers 4 to 16 bytes into the block; no row check (shape tables).
// The table found starts at its lead word: start, or the word after it (a spare word before a
// nested table) when that is the word leading to the header.
std::optional<TableView> probeTable(const ByteView &file, qint64 start, qint64 end);
// A header searched for near start; at least four columns, no sizes (instance and via tables).
std::optional<TableView> searchTable(const ByteView &file, qint64 start, qint64 end);

// Column-array readers: find the array at one of the reader's probe offsets from columnStart and
// decode (end - (P + 8)) / step elements; elements may be read up to the end of the view. out is
// cleared; false when no probe works. Never throw.
bool readColumnArray(const ByteView &file, qint64 columnStart, qint64 end, QList<qint32> &out);
bool readColumnIndexes(const ByteView &file, qint64 columnStart, qint64 end, QList<qint32> &out);
bool readColumnValues(const ByteView &file, qint64 columnStart, qint64 end, QList<qint32> &out);
bool readColumnWords(const ByteView &file, qint64 columnStart, qint64 end, QList<qint32> &out);
bool readColumnLoose(const ByteView &file, qint64 columnStart, qint64 end, QList<qint32> &out);
bool readColumnArrayClamped(const ByteView &file, qint64 columnStart, qint64 end, QList<qint32> &out);
// Where a column-array reader finds a column's elements, to read them one at a time: a decoder that
// needs only the elements its rows index (a column read up to the end of its table can hold ten
// times as many) need not decode and hold them all.
class ColumnRun {
public:
    // Where a column's array lies: its first element, the step between elements, their count and width.
    struct Place {
        qint64 first = 0, step = 0, count = 0;
        quint32 width = 0;
    };
    qint64 size() const { return m_place.count; }
    // Element i (0 <= i < size()): the value the reader of the same name decodes there.
    qint32 at(const ByteView &file, qint64 i) const;

private:
    friend struct ColumnRunAccess;
    Place m_place;
    quint8 m_reader = 0;
};
// The runs readColumnLoose, readColumnArrayClamped and readColumnArray decode; false (an empty run)
// where they fail.
bool locateColumnLoose(const ByteView &file, qint64 columnStart, qint64 end, ColumnRun &out);
bool locateColumnArrayClamped(const ByteView &file, qint64 columnStart, qint64 end, ColumnRun &out);
bool locateColumnArray(const ByteView &file, qint64 columnStart, qint64 end, ColumnRun &out);

// The first limit elements of what the reader of the same name decodes (the same probe, the same
// values): a table's decoders read a column only up to its rows, not to the end of the table.
bool readColumnIndexes(const ByteView &file, qint64 columnStart, qint64 end, qint64 limit, QList<qint32> &out);
bool readColumnWords(const ByteView &file, qint64 columnStart, qint64 end, qint64 limit, QList<qint32> &out);
bool readColumnLoose(const ByteView &file, qint64 columnStart, qint64 end, qint64 limit, QList<qint32> &out);

} // namespace oa
