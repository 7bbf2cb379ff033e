// Per-row columns of a table holding shapes: kinds, boxes, geometry indexes and associations.
#include <diZedeLib/shapes/ShapeTableReader.h>

#include <limits>

namespace oa {

QList<quint8> ShapeTableReader::readKinds(const TableView &t, qint64 rows) const
{
    QList<quint8> kinds;
    // The kind is the low nibble of each row's flag word.
    const qint64 flags = t.storedAt(member::Shape::Flags);
    if (flags >= 0 && t.columnSize(member::Shape::Flags, 0) != 0) {
        const qint64 base = addOffset(flags, 20);
        // Only as many words as there are rows and as the image holds.
        const qint64 n = base < 0 ? 0 : qBound<qint64>(0, (m_file.end() - base) / 2, rows);
        kinds.resize(n);
        for (qint64 i = 0; i < n; ++i)
            kinds[i] = quint8(m_file.u16At(base + 2 * i) & 0xF);
        if (!kinds.isEmpty())
            return kinds;
    }
    // Tables without flag words keep their kinds in a column of their own (15 at most).
    const qint64 column = t.storedAt(member::Shape::Kinds);
    if (column >= 0) {
        const qint64 base = addOffset(column, 16);
        const qint64 n = base < 0 ? 0 : qBound<qint64>(0, (m_file.end() - base) / 2, rows);
        kinds.fill(0xFF, n);
        for (qint64 i = 0; i < n; ++i) {
            const quint16 v = m_file.u16At(base + 2 * i);
            if (v <= 15)
                kinds[i] = quint8(v);
        }
    }
    return kinds;
}

TableRowCache &ShapeTableReader::rowCache(const TableView &t)
{
    if (m_lastRowCache && m_lastRowCacheStart == t.start())
        return *m_lastRowCache;
    TableRowCache &c = m_rowCaches[t.start()];
    m_lastRowCache = &c;
    m_lastRowCacheStart = t.start();
    if (c.valid)
        return c;
    c.valid = true;
    c.rows = t.rows().value_or(0);
    c.kinds = readKinds(t, c.rows);
    c.flags = t.storedAt(member::Shape::Flags);
    c.flagsSize = t.columnSize(member::Shape::Flags, 0);
    c.links = t.storedAt(member::Shape::Links);
    c.linksSize = t.columnSize(member::Shape::Links, 0);

    // The boxes follow the column's marker word, or a spare word and the marker.
    if (const qint64 col = t.storedAt(member::Shape::Boxes); col >= 0)
        c.boxBase = addOffset(col, isArrayMarker(m_file.tryU32(col).value_or(0)) ? 4 : 8);

    const qint64 index = t.storedAt(member::Shape::GeometryRows);
    c.indexColumn = index < 0 ? -1 : index - t.start();
    if (index >= 0) {
        for (qint64 p : {4, 0, 8}) {
            const qint64 a = addOffset(index, p);
            if (!m_file.contains(a, 8) || !isArrayMarker(m_file.u32At(a)))
                continue;
            const quint32 w = m_file.u32At(a + 4);
            if (w == 1 || w == 2 || w == 4) {
                c.indexBase = a + 8;
                c.indexWidth = int(w);
                break;
            }
        }
    }
    return c;
}

Box ShapeTableReader::readRowBox(const TableView &t, qint64 row)
{
    const TableRowCache &c = rowCache(t);
    if (c.boxBase < 0 || row < 0)
        return Box();
    const qint64 pos = addOffset(c.boxBase, 16 * row);
    if (!m_file.contains(pos, 16))
        return Box();
    return Box{qint32(m_file.u32At(pos)), qint32(m_file.u32At(pos + 4)), qint32(m_file.u32At(pos + 8)),
               qint32(m_file.u32At(pos + 12))};
}

qint32 ShapeTableReader::geometryIndex(const TableView &t, qint64 row)
{
    if (row < 0)
        return 0;
    TableRowCache &c = rowCache(t);
    if (c.indexColumn < 0)
        return qint32(row + 1);
    if (c.indexBase >= 0) {
        if (const std::optional<quint32> v = m_file.tryElement(c.indexBase, c.indexWidth, row))
            return qint32(*v);
    }
    if (!c.indexLooseRead) {
        // Read once for the whole table rather than once per row.
        c.indexLooseRead = true;
        const qint64 base = t.storedAt(member::Shape::GeometryRows);
        const qint64 rows = qMax(c.rows, row + 1);
        const qint64 limit =
            addOffset(base, qMax(extentOf(t.columnSize(member::Shape::GeometryRows, 32)), 4 * rows + 16));
        readColumnLoose(m_file, base, limit, c.indexLoose);
    }
    if (row < c.indexLoose.size())
        return c.indexLoose[row];
    return qint32(row + 1);
}

std::pair<quint8, qint32> ShapeTableReader::association(const TableView &t, qint64 row)
{
    // Bits 5 and 6 of the row's flag word: 1 net, 2 route, 3 pin.
    TableRowCache &c = rowCache(t);
    const qint64 flags = c.flags;
    const std::optional<quint16> word =
        flags < 0 ? std::nullopt : t.bytes().tryU16(addOffset(flags, 20 + 2 * row));
    const quint8 kind = quint8((word.value_or(0) >> 5) & 3);
    if (kind == 0)
        return {0, -1};
    const qint64 links = c.links;
    qint32 value = -1;
    if (c.flagsSize > 4 && links >= 0) {
        // Written files with a longer flag member keep the links as an index array.
        if (!c.assocRead) {
            c.assocRead = true;
            const qint64 end = qMin(t.end(), addSize(links, t.columnSize(member::Shape::Links, 64)));
            readColumnArrayClamped(m_file, links, end, c.assocValues);
        }
        // The column keeps the value minus one: -1 is none, and the largest int has no value to name.
        if (row < c.assocValues.size() && c.assocValues[row] != -1
            && c.assocValues[row] != std::numeric_limits<qint32>::max())
            value = c.assocValues[row] + 1;
    } else if (links >= 0) {
        // Real files, whose member 0x100 is a single word, keep the id of the figure's net or pin
        // (0 none) in member 0x300: an array whose marker is the column's first word, 4 bytes past
        // the stored offset. Where the column has that form it is the only source.
        const ByteView column = t.bytes().sub(links + 4, qint64(c.linksSize));
        const quint32 w = isArrayMarker(column.tryU32(links + 4).value_or(0)) ? column.tryU32(links + 8).value_or(0) : 0;
        if (const std::optional<quint32> v = column.tryElement(links + 12, w, row))
            return {kind, *v == 0 || *v > 0x7FFFFFFFu ? -1 : qint32(*v)};
    }
    // Small tables keep the links of their first four rows as the bytes of one word.
    const qint64 lpp = t.storedAt(member::Shape::LppRefs);
    if (value == -1 && row < 4 && lpp >= 0) {
        const quint32 b = (t.bytes().tryU32(lpp).value_or(0) >> (8 * row)) & 0xFF;
        if (b != 0)
            value = qint32(b);
    }
    return {kind, value};
}

} // namespace oa
