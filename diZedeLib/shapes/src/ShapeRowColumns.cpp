// Per-row columns of a table holding shapes: kinds, boxes, geometry indexes and associations.
#include <diZedeLib/shapes/ShapeTableReader.h>

#include "ShapeBounds.h"

namespace oa {

using namespace shapes;

QList<quint8> ShapeTableReader::readKinds(qint64 tableStart, const TableColumnMap &map, qint64 rows) const
{
    QList<quint8> kinds;
    const qint64 o100 = columnOffset(map, 0x100);
    if (o100 >= 0 && columnSize(map, 0x100, 0) != 0) {
        const qint64 base = sadd(tableStart, o100 + 20);
        // Only as many words as there are rows and as the image holds.
        const qint64 n = base < 0 ? 0 : qBound<qint64>(0, (m_image.size() - base) / 2, rows);
        kinds.resize(n);
        for (qint64 i = 0; i < n; ++i)
            kinds[i] = quint8(peekU16(m_image, base + 2 * i) & 0xF);
        if (!kinds.isEmpty())
            return kinds;
    }
    const qint64 o103 = columnOffset(map, 0x103);
    if (o103 >= 0) {
        const qint64 base = sadd(tableStart, o103 + 16);
        const qint64 n = base < 0 ? 0 : qBound<qint64>(0, (m_image.size() - base) / 2, rows);
        kinds.fill(0xFF, n);
        for (qint64 i = 0; i < n; ++i) {
            const quint16 v = peekU16(m_image, base + 2 * i);
            if (v <= 15)
                kinds[i] = quint8(v);
        }
    }
    return kinds;
}

TableRowCache &ShapeTableReader::rowCache(qint64 tableStart, const TableColumnMap &map)
{
    if (m_lastRowCache && m_lastRowCacheStart == tableStart)
        return *m_lastRowCache;
    TableRowCache &c = m_rowCaches[tableStart];
    m_lastRowCache = &c;
    m_lastRowCacheStart = tableStart;
    if (c.valid)
        return c;
    c.valid = true;
    c.rows = rowCount(tableStart, map);
    if (!isValidRowCount(c.rows, m_image.size() - tableStart))
        c.rows = 0;
    c.kinds = readKinds(tableStart, map, c.rows);

    const qint64 o304 = columnOffset(map, 0x304);
    if (o304 >= 0) {
        const qint64 col = sadd(tableStart, o304);
        const bool marker = fits(m_image, col, 4) && topBits11(peekU32(m_image, col));
        c.boxBase = sadd(col, marker ? 4 : 8);
    }

    const qint64 o104 = columnOffset(map, 0x104);
    c.indexColumn = o104;
    if (o104 >= 0) {
        const qint64 base = sadd(tableStart, o104);
        for (qint64 p : {4, 0, 8}) {
            const qint64 a = sadd(base, p);
            if (!fits(m_image, a, 8) || !topBits11(peekU32(m_image, a)))
                continue;
            const quint32 w = peekU32(m_image, a + 4);
            if (w == 1 || w == 2 || w == 4) {
                c.indexBase = a + 8;
                c.indexWidth = int(w);
                break;
            }
        }
    }
    return c;
}

Box ShapeTableReader::readRowBox(qint64 tableStart, const TableColumnMap &map, qint64 row)
{
    const TableRowCache &c = rowCache(tableStart, map);
    if (c.boxBase < 0 || row < 0)
        return Box();
    const qint64 pos = sadd(c.boxBase, 16 * row);
    if (!fits(m_image, pos, 16))
        return Box();
    const char *p = m_image.constData() + pos;
    const bool sw = m_cursor.swapped;
    return Box{qint32(loadU32(p, sw)), qint32(loadU32(p + 4, sw)), qint32(loadU32(p + 8, sw)),
               qint32(loadU32(p + 12, sw))};
}

qint32 ShapeTableReader::geometryIndex(const TableColumnMap &map, qint64 tableStart, qint64 row)
{
    if (row < 0)
        return 0;
    TableRowCache &c = rowCache(tableStart, map);
    const qint64 o104 = c.indexColumn;
    if (o104 < 0)
        return qint32(row + 1);
    if (c.indexBase >= 0 && fits(m_image, sadd(c.indexBase, c.indexWidth * row), c.indexWidth))
        return qint32(elementAt(m_image, c.indexBase, c.indexWidth, row));
    if (!c.indexLooseRead) {
        // Read once for the whole table rather than once per row.
        c.indexLooseRead = true;
        const qint64 base = sadd(tableStart, o104);
        const qint64 rows = qMax(c.rows, row + 1);
        const qint64 limit = sadd(base, qMax(extent(columnSize(map, 0x104, 32)), 4 * rows + 16));
        readColumnLoose(m_image, base, limit, c.indexLoose);
    }
    if (row < c.indexLoose.size())
        return c.indexLoose[row];
    return qint32(row + 1);
}

std::pair<quint8, qint32> ShapeTableReader::association(const TableColumnMap &map, qint64 tableStart,
                                                        qint64 tableEnd, qint64 row)
{
    const qint64 o100 = columnOffset(map, 0x100);
    if (o100 < 0)
        return {0, -1};
    const qint64 pos = sadd(tableStart, o100 + 20 + 2 * row);
    if (sadd(pos, 2) > tableEnd || !fits(m_image, pos, 2))
        return {0, -1};
    const quint8 t = quint8((peekU16(m_image, pos) >> 5) & 3);
    if (t == 0)
        return {0, -1};
    const qint64 o300 = columnOffset(map, 0x300);
    const bool flagColumn = columnSize(map, 0x100, 0) > 4;
    qint32 value = -1;
    if (flagColumn && o300 >= 0) {
        TableRowCache &c = rowCache(tableStart, map);
        if (!c.assocRead) {
            c.assocRead = true;
            const qint64 start = sadd(tableStart, o300);
            readColumnArrayClamped(m_image, start, qMin(tableEnd, sadd(start, extent(columnSize(map, 0x300, 64)))),
                                   c.assocValues);
        }
        if (row < c.assocValues.size() && c.assocValues[row] != -1)
            value = c.assocValues[row] + 1;
    } else if (o300 >= 0) {
        // Real files, whose member 0x100 is a single word, keep the id of the figure's net or pin
        // (0 none) in member 0x300: an array whose marker is the column's first word, 4 bytes past
        // the stored offset. Where the column has that form it is the only source.
        const qint64 col = sadd(tableStart, o300 + 4);
        const qint64 colEnd = qMin(tableEnd, sadd(col, qint64(columnSize(map, 0x300, 0))));
        const bool marked = sadd(col, 8) <= colEnd && fits(m_image, col, 8)
                            && (peekU32(m_image, col) & 0xC0000000u) == 0xC0000000u;
        const quint32 w = marked ? peekU32(m_image, col + 4) : 0;
        const qint64 cell = sadd(col + 8, qint64(w) * row);
        if ((w == 1 || w == 2 || w == 4) && sadd(cell, w) <= colEnd && fits(m_image, cell, w)) {
            const quint32 v = w == 1   ? quint8(m_image.at(cell))
                              : w == 2 ? peekU16(m_image, cell)
                                       : peekU32(m_image, cell);
            return {t, v == 0 || v > 0x7FFFFFFFu ? -1 : qint32(v)};
        }
    }
    const qint64 o302 = columnOffset(map, 0x302);
    if (value == -1 && row < 4 && o302 >= 0) {
        const qint64 word = sadd(tableStart, o302);
        if (sadd(word, 4) <= tableEnd && fits(m_image, word, 4)) {
            const quint32 b = (peekU32(m_image, word) >> (8 * row)) & 0xFF;
            if (b != 0)
                value = qint32(b);
        }
    }
    return {t, value};
}

} // namespace oa
