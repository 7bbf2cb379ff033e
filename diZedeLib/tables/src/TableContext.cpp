// The shared state of the object-table decoders and the routines they all read through.
#include "TableContext.h"

#include <diZedeLib/shapes/ShapeTableReader.h>

#include <algorithm>
#include <initializer_list>

namespace oa {

TableContext::TableContext(const QByteArray &img, bool swapped, quint16 type, const QHash<quint64, quint32> &map,
                           const QList<FileTocEntry> &tocEntries, const StringIndex &strings)
    : image(img), file(image, swapped), dbType(type), dataTblMap(map), toc(tocEntries), stringIndex(strings)
{
}

TableContext::~TableContext() = default;

std::optional<quint32> objectCode(const TableContext &ctx, const FileTocEntry &entry)
{
    // The map is looked up by the entry's dataID; an entry not in the map has no code.
    const auto it = ctx.dataTblMap.constFind(entry.dataID);
    return it == ctx.dataTblMap.cend() ? std::nullopt : std::optional<quint32>(it.value());
}

size_t qHash(const TableContext::ColumnKey &key, size_t seed)
{
    // The reader's address, start and end are hashed together, the same three fields operator==
    // compares.
    return qHashMulti(seed, reinterpret_cast<quintptr>(key.reader), key.start, key.end);
}

const std::optional<TableView> &openTable(const TableContext &ctx, qint64 start, qint64 end)
{
    const auto key = std::pair(start, end);
    // The first call for a byte range opens the table and stores the result, a failure too, so
    // later calls for that range return the stored entry without reopening.
    auto it = ctx.openedTables.constFind(key);
    if (it == ctx.openedTables.cend())
        it = ctx.openedTables.insert(key, openTable(ctx.file, start, end));
    return *it;
}

const std::optional<QList<qint32>> &readColumn(const TableContext &ctx, TableContext::ColumnReader read, qint64 start,
                                               qint64 end)
{
    const TableContext::ColumnKey key{read, start, end};
    auto it = ctx.readColumns.constFind(key);
    if (it == ctx.readColumns.cend()) {
        // The reader fills this list; when it fails, nullopt is stored instead, so a failing read
        // is not run again for the same key.
        QList<qint32> list;
        it = ctx.readColumns.insert(key, read(ctx.file, start, end, list) ? std::optional(std::move(list))
                                                                            : std::nullopt);
    }
    return *it;
}

std::optional<TableView> openTable(const TableContext &ctx, const FileTocEntry &entry)
{
    // A negative offset, or one past the file's end, gives no table.
    if (entry.offset < 0 || entry.offset > ctx.file.end())
        return std::nullopt;
    // Nothing of a table lies past the file: a block claiming more ends where the file ends.
    return openTable(ctx, entry.offset, std::min(addSize(entry.offset, entry.size), ctx.file.end()));
}

std::optional<RowTable> openRowTable(const TableContext &ctx, const FileTocEntry &entry)
{
    std::optional<TableView> t = openTable(ctx, entry);
    if (!t)
        return std::nullopt;
    const std::optional<quint32> rows = t->rows();
    // A table with zero rows is treated like a missing one.
    if (!rows || *rows == 0)
        return std::nullopt;
    // The kind words are found before the view is moved into the RowTable; KindWords keeps its own
    // ByteView.
    const KindWords kinds(*t);
    return RowTable{std::move(*t), *rows, kinds};
}

namespace {

using LimitedReader = bool (*)(const ByteView &, qint64, qint64, qint64, QList<qint32> &);

// The member's column read by the first reader that works, its first limit elements; empty when
// none works.
QList<qint32> memberColumn(const TableView &t, quint64 member, qint64 limit,
                           std::initializer_list<LimitedReader> readers)
{
    QList<qint32> out;
    const qint64 c = t.column(member);
    // Readers are tried in the order given, and the first one that returns true ends the search.
    if (c >= 0)
        for (LimitedReader read : readers)
            if (read(t.file(), c, t.end(), limit, out))
                break;
    return out;
}

} // namespace

QList<qint32> indexColumn(const TableView &t, quint64 member, qint64 rows)
{
    return memberColumn(t, member, rows, {readColumnIndexes});
}
QList<qint32> wordColumn(const TableView &t, quint64 member, qint64 rows)
{
    return memberColumn(t, member, rows, {readColumnWords});
}
QList<qint32> wordsElseIndexes(const TableView &t, quint64 member, qint64 rows)
{
    return memberColumn(t, member, rows, {readColumnWords, readColumnIndexes});
}

QString stringByKey(const TableContext &ctx, quint32 key)
{
    // 0xFFFFFFFF is the "no key" value; a -1 read from a column arrives here as this value.
    if (key == 0xFFFFFFFFu)
        return QString();
    // The first entry of a key wins, as a linear scan would find it.
    const StringEntry *e = ctx.stringIndex.first(quint64(key));
    return e ? e->text : QString();
}

QString resolveNameRef(const TableContext &ctx, quint32 n)
{
    if (n == 0 || n == 0xFFFFFFFFu)
        return QString();
    // Candidate keys are tried in order and the first non-empty text wins: for n = 10 the keys are
    // 10, 9 and 5, then 4 below; for n = 1 the keys are 1, 0 and 0, and nothing more.
    for (quint32 k : {n, n - 1, n >> 1}) {
        QString s = stringByKey(ctx, k);
        if (!s.isEmpty())
            return s;
    }
    return n >= 2 ? stringByKey(ctx, (n - 1) >> 1) : QString();
}

std::optional<QString> nameTableLookup(const TableContext &ctx, qint32 value)
{
    const quint32 v = quint32(value);
    // Odd values and -1 name no entry; value 6 names entry 3.
    if (v == 0xFFFFFFFFu || (v & 1))
        return std::nullopt;
    return ctx.results.nameTable.lookup(v / 2, [&ctx](quint64 key) { return stringByKey(ctx, quint32(key)); });
}

KindWords::KindWords(const TableView &t) : m_bytes(t.bytes())
{
    const qint64 c = t.column(member::Any::KindWords);
    // Every check that fails returns with m_width left at 0.
    if (c < 0 || c + 8 > t.end())
        return;
    const std::optional<quint32> n = t.file().tryU32(c + 4);
    // The element count must be between 1 and 64, and the width word must be 1 or 2.
    if (!n || *n < 1 || *n > 64)
        return;
    const std::optional<quint32> w = t.file().tryU32(c + 8);
    if (!w || (*w != 1 && *w != 2))
        return;
    // The elements start 4·n bytes past the width word, so a count of 3 puts them at c + 20.
    m_first = c + 8 + 4 * qint64(*n);
    m_width = *w;
}

std::optional<Box> boxAt(const ByteView &file, qint64 pos)
{
    // All 16 bytes must lie within the view.
    if (!file.contains(pos, 16))
        return std::nullopt;
    return Box{qint32(file.u32At(pos)), qint32(file.u32At(pos + 4)), qint32(file.u32At(pos + 8)),
               qint32(file.u32At(pos + 12))};
}

std::optional<Box> rowQuad(const TableView &t, quint64 member, quint32 row)
{
    const qint64 c = t.column(member);
    if (c < 0)
        return std::nullopt;
    // The row's 16-byte slot is tried at offsets 4, 8 and 12; the first one whose bytes lie in the
    // view wins, and the values themselves are not checked.
    for (qint64 e : {4, 8, 12}) {
        if (std::optional<Box> b = boxAt(t.bytes(), c + e + 16 * qint64(row)))
            return b;
    }
    return std::nullopt;
}

std::optional<Point> rowPair(const TableView &t, quint64 member, quint32 row)
{
    const qint64 c = t.column(member);
    if (c < 0)
        return std::nullopt;
    // Rows are 8 bytes apart; offsets 12, 8 and 4 are tried in turn, and the first pair with both
    // values within ±99999999 is taken.
    for (qint64 e : {12, 8, 4}) {
        const qint64 p = c + 8 * qint64(row) + e;
        if (!t.bytes().contains(p, 8))
            continue;
        const qint32 x = qint32(t.bytes().u32At(p));
        const qint32 y = qint32(t.bytes().u32At(p + 4));
        if (qAbs(qint64(x)) <= 99999999 && qAbs(qint64(y)) <= 99999999)
            return Point{x, y};
    }
    return std::nullopt;
}

std::optional<ColumnSpan> nestedColumn(const TableContext &ctx, const TableView &t, quint64 member, quint64 inner)
{
    const qint64 s = t.column(member);
    if (s < 0)
        return std::nullopt;
    // The outer column's size is bounded by what is left of the table, with a negative remainder
    // clamped to 0.
    const quint64 size = t.columnSize(member, quint64(std::max<qint64>(0, t.end() - s)));
    const qint64 e = t.endOf(s, size);
    const std::optional<TableView> &sub = openTable(ctx, s, e);
    if (!sub || !sub->has(inner))
        return std::nullopt;
    const qint64 start = sub->column(inner);
    const quint64 innerSize = sub->columnSize(inner, quint64(std::max<qint64>(0, e - start)));
    // The inner column ends at the outer end e when it starts past e or its size would run beyond
    // it.
    const qint64 end = (start > e || innerSize > quint64(e - start)) ? e : start + qint64(innerSize);
    // At least 8 bytes must lie between start and end.
    if (start + 8 > end)
        return std::nullopt;
    return ColumnSpan{start, end};
}

namespace {

void indexNamedRows(TableContext &ctx)
{
    for (auto [list, index] : {std::pair{&ctx.results.layerNames, &ctx.layerIndex},
                               std::pair{&ctx.results.purposeNames, &ctx.purposeIndex}}) {
        // indexed counts the rows already indexed, so each call only adds rows appended since the
        // last one.
        for (; index->indexed < list->size(); ++index->indexed) {
            const NamedTechRow &r = list->at(index->indexed);
            // value(key, indexed) keeps an existing entry, so the earliest position for each id
            // and each number wins.
            index->byId.insert(r.id, index->byId.value(r.id, index->indexed));
            index->byNumber.insert(r.number, index->byNumber.value(r.number, index->indexed));
        }
    }
}

} // namespace

qint64 firstNamedRow(TableContext &ctx, const QList<NamedTechRow> &rows, quint32 v)
{
    indexNamedRows(ctx);
    // The index is chosen by which list was passed; any list other than layerNames uses the
    // purpose index.
    const TableContext::NamedIndex &ix = &rows == &ctx.results.layerNames ? ctx.layerIndex : ctx.purposeIndex;
    const qint64 a = ix.byId.value(v, -1);
    const qint64 b = ix.byNumber.value(v, -1);
    if (a < 0)
        return b;
    // The earlier of the id match and the number match is returned.
    return b < 0 ? a : std::min(a, b);
}

quint32 layerNumberOf(TableContext &ctx, quint32 r)
{
    // References 0 and 0xFFFFFFFF give layer 0.
    if (r == 0 || r == 0xFFFFFFFFu)
        return 0;
    const qint64 i = firstNamedRow(ctx, ctx.results.layerNames, r);
    if (i >= 0)
        return ctx.results.layerNames.at(i).number;
    // A reference equal to a technology layer's number is returned unchanged.
    for (const TechLayerRecord &l : ctx.results.techLayers) {
        if (l.number == r)
            return r;
    }
    // Otherwise a reference below 512 is taken as the number itself, and any larger one gives 0.
    return r < 512 ? r : 0;
}

} // namespace oa
