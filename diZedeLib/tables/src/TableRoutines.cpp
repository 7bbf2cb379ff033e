// Small routines every object-table decoder shares: row counts, names, kind words, member columns.
#include <diZedeLib/OaError.h>
#include <diZedeLib/tables/OaTableDecoder.h>

#include <algorithm>
#include <cstring>

namespace oa {

namespace {

// A row count is believed only up to one row per byte of its block (real tables spend ten bytes
// and more on each row): else a few KB of file could claim millions of rows in table after table.
quint32 rowsTheBlockCanHold(quint32 rows, const TableSpan &t)
{
    // Clamps the claimed count to the block's byte length, and to 0 when end lies before start.
    // For example, a claim of 5,000,000 rows in a 4,000-byte block gives 4,000.
    return quint32(std::min<qint64>(rows, std::max<qint64>(t.end - t.start, 0)));
}

} // namespace

// Gives the file position of a member's column: the map's offset added to the span start. Gives -1
// when the map yields a negative offset.
qint64 TableSpan::column(quint64 member) const
{
    const qint64 o = columnOffset(map, member);
    return o < 0 ? -1 : start + o;
}

// Sets span.start before the range check, so on a false return span.start holds the entry offset
// while span.end and span.map are unchanged.
bool OaTableDecoder::openTable(const FileTocEntry &entry, TableSpan &span)
{
    span.start = entry.offset;
    if (entry.offset < 0 || entry.offset > image.size())
        return false;
    // Adding a size above INT64_MAX minus the offset would overflow the signed sum, so the end
    // saturates at INT64_MAX. The clamp below then brings it back to the image size.
    span.end = entry.size > quint64(INT64_MAX - entry.offset) ? INT64_MAX : entry.offset + qint64(entry.size);
    // Nothing of a table lies past the image: a block claiming more ends where the image ends.
    span.end = std::min<qint64>(span.end, image.size());
    return readTableLayout(reader, span.start, span.end, span.map);
}

// Sets rows even when the count fails isValidRowCount, so callers must rely on the return value
// and not on rows alone.
bool OaTableDecoder::openRowTable(const FileTocEntry &entry, TableSpan &span, quint32 &rows)
{
    if (!openTable(entry, span))
        return false;
    rows = tableRowCount(span);
    return isValidRowCount(rows);
}

// Accepts the first member word in 1..2,000,000 and caps it at one row per byte of the block. When
// member 2 is absent, unreadable or out of range, member 3 is tried. When neither fits, the map's
// column count is used.
quint32 OaTableDecoder::tableRowCount(const TableSpan &t) const
{
    // Member 2 holds the used-row count in real files; member 3 holds a smaller unrelated word
    // there (3 in a net table of 110 rows), so member 2 is consulted first.
    for (quint64 member : {quint64(2), quint64(3)}) {
        const qint64 o = columnOffset(t.map, member);
        // This check bounds the word by the image, not by the span, so a row-count word may lie
        // past t.end.
        if (o < 0 || t.start + o + 4 > image.size())
            continue;
        const quint32 v = peekU32(image, t.start + o);
        if (v >= 1 && v <= 2000000)
            return rowsTheBlockCanHold(v, t);
    }
    return t.map.columnCount;
}

// Unlike tableRowCount, this takes the member-2 word without a range check, so a stored 0 gives 0
// rows. It moves reader.pos, which is why it is not const.
quint32 OaTableDecoder::fileOrderRowCount(const TableSpan &t)
{
    const qint64 c = t.column(2);
    if (c < 0)
        return t.map.columnCount;
    reader.pos = c;
    return rowsTheBlockCanHold(reader.readU32(), t);
}

QString OaTableDecoder::stringByKey(quint32 key) const
{
    // An all-ones key means no string. Any other key missing from stringsByKey yields an empty
    // QString from value().
    if (key == 0xFFFFFFFFu)
        return QString();
    return stringsByKey.value(quint64(key));
}

QString OaTableDecoder::resolveNameRef(quint32 n) const
{
    if (n == 0 || n == 0xFFFFFFFFu)
        return QString();
    // Tries the reference itself, one less, and half. If all are empty, it tries (n-1)>>1. For n =
    // 7 the keys are 7, 6, 3, then 3 again; for n = 1 the final step is skipped because key 0
    // would be looked up.
    for (quint32 k : {n, n - 1, n >> 1}) {
        QString s = stringByKey(k);
        if (!s.isEmpty())
            return s;
    }
    return n >= 2 ? stringByKey((n - 1) >> 1) : QString();
}

QString OaTableDecoder::nameTableText(qint32 value) const
{
    const quint32 v = quint32(value);
    // Only even, nonzero, non-all-ones values whose half indexes into nameTable are accepted. For
    // example, value 6 reads entry 3, and an entry of 9 then looks up key (9-1)>>1 = 4.
    if (v == 0 || v == 0xFFFFFFFFu || (v & 1) || v / 2 >= quint32(results.nameTable.size()))
        return QString();
    const quint32 h = results.nameTable.at(v / 2);
    return h == 0 ? QString() : stringByKey((h - 1) >> 1);
}

bool OaTableDecoder::readKindColumn(const TableSpan &t, quint32 row, quint16 &out) const
{
    out = 0;
    const qint64 c = t.column(0x103);
    // Requires only c+8 inside the span. The words read at c+4 and c+8 are bounded by peekU32, and
    // its OaError is turned into a false return below.
    if (c < 0 || c + 8 > t.end)
        return false;
    try {
        const quint32 n = peekU32(image, c + 4);
        if (n < 1 || n > 64)
            return false;
        const quint32 w = peekU32(image, c + 8);
        if (w != 1 && w != 2)
            return false;
        // Entries start after n four-byte words that follow c+8, and each entry is w bytes wide.
        // For example, with n = 2, w = 2 and row 5, e = c+8+8+10 = c+26.
        const qint64 e = c + 8 + 4 * qint64(n) + qint64(w) * row;
        if (e + w > t.end || e + w > image.size())
            return false;
        out = w == 1 ? quint8(image.at(e)) : peekU16(image, e);
        return true;
    } catch (const OaError &) {
        out = 0;
        return false;
    }
}

bool OaTableDecoder::openSubTableColumn(const TableSpan &t, quint64 member, quint64 inner, qint64 &start,
                                        qint64 &end)
{
    const qint64 s = t.column(member);
    if (s < 0)
        return false;
    // The member's size defaults to the span left after its column, and a larger size is clamped
    // to t.end. The nested layout is then read only over that range.
    const quint64 size = columnSize(t.map, member, quint64(std::max<qint64>(0, t.end - s)));
    const qint64 e = size > quint64(t.end - s) ? t.end : s + qint64(size);
    TableColumnMap sub;
    if (!readTableLayout(reader, s, e, sub))
        return false;
    const qint64 io = columnOffset(sub, inner);
    if (io < 0)
        return false;
    start = s + io;
    const quint64 size2 = columnSize(sub, inner, quint64(std::max<qint64>(0, e - start)));
    // An inner column starting past e gets end = e, which then fails the 8-byte minimum below.
    end = (start > e || size2 > quint64(e - start)) ? e : start + qint64(size2);
    return start + 8 <= end;
}

// Measures the distance from the member's offset to the nearest strictly larger offset in the map.
// If the member is absent or holds the largest offset, defaultSize is returned. For example, with
// offsets 0x10, 0x28 and 0x40, the member at 0x10 spans 0x18.
quint64 OaTableDecoder::memberExtent(const TableColumnMap &map, quint64 member, quint64 defaultSize)
{
    const qint64 own = columnOffset(map, member);
    if (own < 0)
        return defaultSize;
    bool found = false;
    quint64 best = 0;
    for (auto it = map.offsets.cbegin(); it != map.offsets.cend(); ++it) {
        if (quint64(it.value()) > quint64(own)) {
            const quint64 d = quint64(it.value()) - quint64(own);
            if (!found || d < best)
                best = d;
            found = true;
        }
    }
    return found ? best : defaultSize;
}

QList<qint32> OaTableDecoder::columnIndexes(const TableSpan &t, quint64 member) const
{
    QList<qint32> out;
    const qint64 c = t.column(member);
    if (c >= 0)
        readColumnIndexes(image, c, t.end, out);
    return out;
}

QList<qint32> OaTableDecoder::columnWordsElseIndexes(const TableSpan &t, quint64 member) const
{
    QList<qint32> out;
    readMemberWordsOrIndexes(t, member, out);
    return out;
}

bool OaTableDecoder::readMemberColumn(const TableSpan &t, quint64 member, QList<qint32> &out) const
{
    // Cleared first, so a caller sees an empty list when the member is absent.
    out.clear();
    const qint64 c = t.column(member);
    return c >= 0 && readColumnWords(image, c, t.end, out);
}

bool OaTableDecoder::readMemberWordsOrIndexes(const TableSpan &t, quint64 member, QList<qint32> &out) const
{
    out.clear();
    const qint64 c = t.column(member);
    if (c < 0)
        return false;
    // Tries the word form first, then reads the same position again as an index array.
    return readColumnWords(image, c, t.end, out) || readColumnIndexes(image, c, t.end, out);
}

bool OaTableDecoder::readRowQuad(const TableSpan &t, quint64 member, quint32 row, qint32 (&out)[4])
{
    const qint64 c = t.column(member);
    if (c < 0)
        return false;
    // Rows are 16 bytes wide after a skipped header, and the first skip whose row fits in both
    // span and image is taken without a plausibility check. For example, row 2 with skip 4 reads
    // from c+36.
    for (qint64 e : {4, 8, 12}) {
        const qint64 p = c + e + 16 * qint64(row);
        if (p + 16 > t.end || p + 16 > image.size())
            continue;
        reader.pos = p;
        for (qint32 &v : out)
            v = qint32(reader.readU32());
        return true;
    }
    return false;
}

bool OaTableDecoder::readRowPair(const TableSpan &t, quint64 member, quint32 row, qint32 (&out)[2])
{
    const qint64 c = t.column(member);
    if (c < 0)
        return false;
    // Rows are 8 bytes wide, and the larger header skip is tried first. A pair is accepted only
    // when both words lie within ±99,999,999; otherwise a smaller skip is tried. For example, row
    // 3 tries c+36, then c+32, then c+28.
    for (qint64 e : {12, 8, 4}) {
        const qint64 p = c + 8 * qint64(row) + e;
        if (p + 8 > t.end || p + 8 > image.size())
            continue;
        reader.pos = p;
        const qint32 x = qint32(reader.readU32());
        const qint32 y = qint32(reader.readU32());
        if (qAbs(qint64(x)) <= 99999999 && qAbs(qint64(y)) <= 99999999) {
            out[0] = x;
            out[1] = y;
            return true;
        }
    }
    return false;
}

double OaTableDecoder::readFileDouble(qint64 position)
{
    if (position < 0 || position + 8 > image.size())
        throw OaError(QStringLiteral("peek past end of file"));
    // The 8 bytes are assembled in the file's byte order, and memcpy then reinterprets the bit
    // pattern as a double without breaking aliasing rules.
    const quint64 bits = loadU64(image.constData() + position, reader.swapped);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

void OaTableDecoder::indexNamedRows()
{
    for (auto [list, index] : {std::pair{&results.layerNames, &layerIndex},
                               std::pair{&results.purposeNames, &purposeIndex}}) {
        // indexed records how many rows of each list are already in its index, so rows appended by
        // later tables are added on the next call without a rescan.
        for (; index->indexed < list->size(); ++index->indexed) {
            const NamedTechRow &r = list->at(index->indexed);
            // value() returns the stored position when the id is already present, so the first row
            // with a given id or number keeps its entry.
            index->byId.insert(r.id, index->byId.value(r.id, index->indexed));
            index->byNumber.insert(r.number, index->byNumber.value(r.number, index->indexed));
        }
    }
}

qint64 OaTableDecoder::firstNamedRow(const QList<NamedTechRow> &rows, quint32 v) const
{
    // The index is a lazily filled cache, so this const lookup refreshes it through a const_cast.
    const_cast<OaTableDecoder *>(this)->indexNamedRows();
    // Chosen by list identity: any list other than results.layerNames is looked up in the purpose
    // index.
    const NamedIndex &ix = &rows == &results.layerNames ? layerIndex : purposeIndex;
    const qint64 a = ix.byId.value(v, -1);
    const qint64 b = ix.byNumber.value(v, -1);
    if (a < 0)
        return b;
    // v is matched both as an id and as a number, and the earlier position wins. For example, an
    // id match at row 5 and a number match at row 2 give 2; no match gives -1.
    return b < 0 ? a : std::min(a, b);
}

quint32 OaTableDecoder::layerNumberOf(quint32 r) const
{
    if (r == 0 || r == 0xFFFFFFFFu)
        return 0;
    const qint64 i = firstNamedRow(results.layerNames, r);
    if (i >= 0)
        return results.layerNames.at(i).number;
    for (const TechLayerRecord &l : results.techLayers) {
        if (l.number == r)
            return r;
    }
    // An unknown reference below 512 is taken as a layer number itself. For example, r = 40 gives
    // 40, while r = 700 gives 0.
    return r < 512 ? r : 0;
}

quint8 OaTableDecoder::netSignalType(const TableSpan &t, quint32 row, quint8 variant)
{
    // Variants above 3 use member 0x304.
    const quint64 member = 0x301 + std::min<quint8>(variant, 3);
    const qint64 s = t.column(member);
    if (s < 0)
        return 0;
    // The nested table's extent reaches the next member offset, or 512 bytes when the member is
    // last.
    const quint64 ext = memberExtent(t.map, member, 512);
    const qint64 nestedEnd = ext > quint64(t.end - s) ? t.end : s + qint64(ext);
    TableColumnMap nested;
    if (!readTableLayout(reader, s, nestedEnd, nested))
        return 0;
    const qint64 rowMap = t.column(0x104);
    if (rowMap >= 0) {
        QList<qint32> entries;
        // A row-map entry other than -1 replaces the row before the nested column is read.
        if (readColumnIndexes(image, rowMap, t.end, entries) && entries.size() > qsizetype(row)
            && entries.at(row) != -1)
            row = quint32(entries.at(row));
    }
    const qint64 o = columnOffset(nested, 0x300);
    if (o < 0)
        return 0;
    const qint64 c = s + o;
    const quint64 g = memberExtent(nested, 0x300, 256);
    const qint64 end = g > quint64(std::max<qint64>(0, nestedEnd - c)) ? nestedEnd : c + qint64(g);
    try {
        for (qint64 probe : {8, 4, 0, 12, 16}) {
            const qint64 p = c + probe;
            // A probe is accepted only when its first word has both top bits set and its second
            // word is 1. The per-row byte follows these 8 bytes.
            if (p + 8 > end || (peekU32(image, p) & 0xC0000000u) != 0xC0000000u || peekU32(image, p + 4) != 1)
                continue;
            if (p + 9 + qint64(row) > end || p + 8 + qint64(row) >= image.size())
                continue;
            const quint8 v = quint8(image.at(p + 8 + row));
            // A byte of 10 or more rejects this probe, and the remaining offsets are still tried.
            if (v < 10)
                return v;
        }
    } catch (const OaError &) {
        // Words outside the image: fall through to the column array.
    }
    QList<qint32> values;
    if (readColumnIndexes(image, c, end, values) && values.size() > qsizetype(row)) {
        const qint32 v = values.at(row);
        if (v >= 0 && v <= 9)
            return quint8(v);
        // Outside 0..9, a stored 10 maps to 9 and any other value to 0.
        return v == 10 ? 9 : 0;
    }
    return 0;
}

} // namespace oa
