// What the object-table decoders of one file share (the file, its map and strings, the lists made so
// far) and the small routines every decoder reads through: tables, names, kind words, boxes.
#pragma once

#include <diZedeLib/FileFormat.h>
#include <diZedeLib/StringTable.h>
#include <diZedeLib/TableView.h>
#include <diZedeLib/tables/ObjectTables.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace oa {

class ShapeTableReader;

struct TableContext {
    TableContext(const QByteArray &image, bool swapped, quint16 dbType, const QHash<quint64, quint32> &dataTblMap,
                 const QList<FileTocEntry> &toc, const StringIndex &strings);
    ~TableContext();
    TableContext(const TableContext &) = delete;
    TableContext &operator=(const TableContext &) = delete;

    bool design() const { return dbType == quint16(DbType::Design); }
    bool tech() const { return dbType == quint16(DbType::Tech); }

    QByteArray image; // the bytes file reads: kept alive here
    ByteView file;
    quint16 dbType = 0;
    QHash<quint64, quint32> dataTblMap;
    QList<FileTocEntry> toc;
    StringIndex stringIndex; // the texts by key
    ObjectLists lists = ObjectList::All;  // the lists to decode (with those they rest on)
    bool layerRecords = true;             // the Layer table's whole records, not only its names
    ObjectTableLists results;

    // Loaded sub-tables of the first Value table, by value sub-type.
    QHash<quint8, ValueSubTable> valueSubTables;
    // Lookups over results.layerNames and purposeNames: value -> first position by id and by number.
    struct NamedIndex {
        qsizetype indexed = 0;
        QHash<quint32, qsizetype> byId, byNumber;
    };
    NamedIndex layerIndex, purposeIndex;
    // Reads boundary points the way shape rows are read; made on first use.
    std::unique_ptr<ShapeTableReader> boundaryGeometry;

    // Tables and columns read so far, by their bytes: the decoders of one file open most tables more
    // than once (the application definitions are looked for in every table, row counts are taken
    // from others) and read a property's value sub-table at every row that names one.
    using ColumnReader = bool (*)(const ByteView &, qint64, qint64, QList<qint32> &);
    struct ColumnKey {
        ColumnReader reader;
        qint64 start, end;
        bool operator==(const ColumnKey &o) const { return reader == o.reader && start == o.start && end == o.end; }
    };
    mutable QHash<std::pair<qint64, qint64>, std::optional<TableView>> openedTables;
    mutable QHash<ColumnKey, std::optional<QList<qint32>>> readColumns;
};

size_t qHash(const TableContext::ColumnKey &key, size_t seed = 0);

// The object type code the map gives entry, if any.
std::optional<quint32> objectCode(const TableContext &ctx, const FileTocEntry &entry);
// The table entry points at (its block ends at the file's end at the latest); absent without a directory.
std::optional<TableView> openTable(const TableContext &ctx, const FileTocEntry &entry);
// The kind words of a table's rows (member 0x103: a word, the element count, the width 1 or 2,
// then the array), the column found once for all rows.
class KindWords {
public:
    explicit KindWords(const TableView &t);
    std::optional<quint16> at(quint32 row) const
    {
        const std::optional<quint32> v = m_bytes.tryElement(m_first, m_width, row);
        return v ? std::optional<quint16>(quint16(*v)) : std::nullopt;
    }

private:
    ByteView m_bytes;
    qint64 m_first = 0;
    qint64 m_width = 0; // 0: the table has no readable kind words
};
// A row's kind word, for a single row.
inline std::optional<quint16> kindWord(const TableView &t, quint32 row) { return KindWords(t).at(row); }

// A table with its rows (TableView::rows) and their kind words; absent when either of the first two
// is missing or the table has no rows.
struct RowTable {
    TableView t;
    quint32 rows = 0;
    KindWords kinds;
};
std::optional<RowTable> openRowTable(const TableContext &ctx, const FileTocEntry &entry);
// openTable(ctx.file, start, end), read once per context.
const std::optional<TableView> &openTable(const TableContext &ctx, qint64 start, qint64 end);
// read(ctx.file, start, end, list), read once per context: the list, absent when read fails.
const std::optional<QList<qint32>> &readColumn(const TableContext &ctx, TableContext::ColumnReader read, qint64 start,
                                               qint64 end);

// Element i of a decoded column, or the fallback when the column is shorter.
inline qint32 at(const QList<qint32> &list, quint32 i, qint32 fallback = -1)
{
    return i < quint32(list.size()) ? list.at(i) : fallback;
}

// A member's column read as an index array (stored values minus one), as words, or as words when
// that reading works and as indexes otherwise; empty when the member is absent or unreadable.
// A column runs on to the end of its table: with rows, only its first rows elements are decoded,
// for a decoder that reads no element past the table's rows (the list is then no longer).
QList<qint32> indexColumn(const TableView &t, quint64 member, qint64 rows = kFarOffset);
QList<qint32> wordColumn(const TableView &t, quint64 member, qint64 rows = kFarOffset);
QList<qint32> wordsElseIndexes(const TableView &t, quint64 member, qint64 rows = kFarOffset);

// The text of a string key (the first entry of the key; -1 gives none).
QString stringByKey(const TableContext &ctx, quint32 key);
// A name reference: the key n, n - 1, n / 2, then (n - 1) / 2.
QString resolveNameRef(const TableContext &ctx, quint32 ref);
// An even name-table value names name-table entry value / 2 (entry 0 too): what the name table says
// of that entry (NameTable::lookup); absent when the value names no entry or one without a text.
std::optional<QString> nameTableLookup(const TableContext &ctx, qint32 value);
// Its text, empty when there is none.
inline QString nameTableText(const TableContext &ctx, qint32 value)
{
    return nameTableLookup(ctx, value).value_or(QString());
}

// Four words at pos of the file, in file order.
std::optional<Box> boxAt(const ByteView &file, qint64 pos);
// A row's four words of a box column, at the first of three column layouts that holds them.
std::optional<Box> rowQuad(const TableView &t, quint64 member, quint32 row);
// A row's two words of a point column whose values look like coordinates.
std::optional<Point> rowPair(const TableView &t, quint64 member, quint32 row);
// The column inner of the table nested in member (start, end), when at least one word fits.
struct ColumnSpan {
    qint64 start = 0, end = 0;
};
std::optional<ColumnSpan> nestedColumn(const TableContext &ctx, const TableView &t, quint64 member, quint64 inner);

// The layer number a layer reference names (by id or number of the decoded layer names).
quint32 layerNumberOf(TableContext &ctx, quint32 ref);
// Position of the first layer-name (or purpose-name) row whose id or number equals v, -1 if none.
qint64 firstNamedRow(TableContext &ctx, const QList<NamedTechRow> &rows, quint32 v);

} // namespace oa
