// Arcs, donuts and ellipses from their sub-tables and the row box, and the attributes of paths.
#include <diZedeLib/shapes/ShapeGeometry.h>
#include <diZedeLib/shapes/ShapeTableReader.h>

#include "ShapeBounds.h"

#include <cstring>

namespace oa {

using namespace shapes;

namespace {

// Column offsets (relative to the region) a sub-table without a readable directory may hold.
QList<qint64> guessSubTableColumns(const QByteArray &image, qint64 regionStart, qint64 regionEnd)
{
    QList<qint64> out;
    const qint64 length = regionEnd - regionStart;
    if (length < 96)
        return out;
    for (qint64 at = 80; at <= 176 && at + 4 <= length && fits(image, regionStart + at, 4); at += 4) {
        const quint32 v = peekU32(image, regionStart + at);
        if (v >= 24 && qint64(v) < length)
            out.append(v);
    }
    return out;
}

} // namespace

bool ShapeTableReader::readArcAngles(const TableColumnMap &map, qint64 tableStart, qint64 tableEnd, qint64 row,
                                     double &start, double &end)
{
    start = end = 0;
    const qint64 o = columnOffset(map, 0x306);
    if (o < 0)
        return false;
    const qint32 gi = geometryIndex(map, tableStart, row);
    const qint64 g = gi != 0 ? qint64(gi) - 1 : row;
    const qint64 regionStart = sadd(tableStart, o);
    const auto readDouble = [&](qint64 columnStart, double &out) {
        const qint64 pos = sadd(columnStart, 8 * g + 12);
        if (g < 0 || sadd(pos, 8) > tableEnd || !fits(m_image, pos, 8))
            return false;
        const quint64 bits = loadU64(m_image.constData() + pos, m_cursor.swapped);
        std::memcpy(&out, &bits, sizeof out);
        return true;
    };
    const auto fromColumns = [&](qint64 c1, qint64 c2) {
        return readDouble(sadd(regionStart, c1), start) && readDouble(sadd(regionStart, c2), end) && !(start == end);
    };
    TableColumnMap sub;
    if (probeTableLayout(regionStart, tableEnd, sub) && columnOffset(sub, 0x301) >= 0 && columnOffset(sub, 0x302) >= 0
        && fromColumns(columnOffset(sub, 0x301), columnOffset(sub, 0x302)))
        return true;
    const QList<qint64> guess = guessSubTableColumns(m_image, regionStart, tableEnd);
    return guess.size() >= 2 && fromColumns(guess[guess.size() - 2], guess.last());
}

void ShapeTableReader::decodeCurvedShape(ShapeRecord &r, const TableColumnMap &map, qint64 tableStart,
                                         qint64 tableEnd, qint64 row)
{
    if (r.kind == 3) {
        r.points = ellipsePoints(r.box, 32);
        return;
    }
    if (r.kind == 0) {
        double a0 = 0, a1 = 0;
        if (readArcAngles(map, tableStart, tableEnd, row, a0, a1))
            r.points = arcPoints(r.box, a0, a1, 16);
        return;
    }
    if (r.kind != 1)
        return;
    const qint64 o = columnOffset(map, 0x307);
    if (o < 0)
        return;
    const qint32 gi = geometryIndex(map, tableStart, row);
    const qint64 g = gi != 0 ? qint64(gi) - 1 : row;
    if (g < 0)
        return;
    const qint64 regionStart = sadd(tableStart, o);
    const auto tryColumns = [&](qint64 centre, qint64 holes, qint64 outers) {
        const qint64 cs = sadd(regionStart, centre);
        if (sadd(cs, 8 * g + 20) > tableEnd || !fits(m_image, sadd(cs, 8 * g + 12), 8))
            return false;
        const quint32 cx = peekU32(m_image, cs + 8 * g + 12);
        const quint32 cy = peekU32(m_image, cs + 8 * g + 16);
        const bool valid = validCoordinate(cx) && validCoordinate(cy);
        QList<qint32> hole, outer;
        const auto column = [&](qint64 at, QList<qint32> &out) {
            const qint64 s = sadd(regionStart, at);
            return valid ? readColumnArrayClamped(m_image, s, tableEnd, out) : readColumnLoose(m_image, s, tableEnd, out);
        };
        column(holes, hole);
        column(outers, outer);
        if (g >= hole.size() || g >= outer.size() || !(hole[g] < outer[g]))
            return false;
        r.points = donutPoints({qint32(cx), qint32(cy)}, quint32(outer[g]), quint32(hole[g]), 20);
        return true;
    };
    TableColumnMap sub;
    if (probeTableLayout(regionStart, tableEnd, sub) && columnOffset(sub, 0x300) >= 0 && columnOffset(sub, 0x301) >= 0
        && columnOffset(sub, 0x302) >= 0
        && tryColumns(columnOffset(sub, 0x300), columnOffset(sub, 0x301), columnOffset(sub, 0x302)))
        return;
    const QList<qint64> guess = guessSubTableColumns(m_image, regionStart, tableEnd);
    if (guess.size() > 2)
        tryColumns(guess[guess.size() - 3], guess[guess.size() - 2], guess.last());
}

QList<qint32> ShapeTableReader::readRowAttributeColumn(const TableColumnMap &sub, qint64 subStart, qint64 subEnd,
                                                       quint64 member) const
{
    QList<qint32> out;
    const qint64 off = columnOffset(sub, member);
    if (off < 0)
        return out;
    qint64 largest = 0;
    for (auto it = sub.offsets.cbegin(); it != sub.offsets.cend(); ++it)
        largest = qMax(largest, it.value());
    const qint64 colStart = sadd(subStart, off);
    // The column itself begins 8 bytes after colStart (sub-table start and directory base each
    // lie 4 bytes before what they point at), so its recorded size ends 8 bytes later too.
    const qint64 end1 = sub.sizes.contains(member) ? sadd(colStart, sadd(extent(columnSize(sub, member, 0)), 8))
                                                   : qMax(sadd(colStart, 64), subEnd);
    const qint64 end2 = sadd(colStart, qMax(extent(columnSize(sub, member, 64)), largest - off));
    if (readColumnArrayClamped(m_image, colStart, end1, out)
        || (end1 < end2 && readColumnArrayClamped(m_image, colStart, end2, out)))
        return out;
    if (readColumnLoose(m_image, colStart, end1, out) || (end1 < end2 && readColumnLoose(m_image, colStart, end2, out))) {
        for (qint32 &v : out)
            v = v == 0 ? 0 : qint32(quint32(v) - 1);
    }
    return out;
}

void ShapeTableReader::decodePathAttributes(ShapeRecord &r, qint64 tableStart, const TableColumnMap &map, qint64 row)
{
    const qint64 o = columnOffset(map, 0x30b);
    if (o < 0 || row < 0)
        return;
    const qint32 gi = geometryIndex(map, tableStart, row);
    const qint64 g = gi != 0 ? qint64(gi) - 1 : row;
    if (g < 0)
        return;
    const qint64 subStart = sadd(tableStart, o);
    PathCache &pc = m_pathCache;
    if (!pc.valid || pc.start != subStart) {
        pc = PathCache();
        pc.valid = true;
        pc.start = subStart;
        const qint64 subEnd = sadd(subStart, extent(columnSize(map, 0x30b, 64)));
        TableColumnMap sub;
        if (probeTableLayout(subStart, subEnd, sub)) {
            pc.widths = readRowAttributeColumn(sub, subStart, subEnd, 0x300);
            pc.beginExts = readRowAttributeColumn(sub, subStart, subEnd, 0x301);
            pc.endExts = readRowAttributeColumn(sub, subStart, subEnd, 0x302);
            const qint64 styleOff = columnOffset(sub, 0x303);
            if (styleOff >= 0) {
                const qint64 p = sadd(subStart, styleOff);
                const auto marked = [&](qint64 at) { return fits(m_image, at, 4) && topBits11(peekU32(m_image, at)); };
                // The column is a spare word, the marker, then the bytes: look for the marker
                // there first, since extension bytes of 192 and more before it look like one too.
                pc.styleBase = marked(p + 8) ? p + 12 : marked(p + 4) ? p + 8 : marked(p) ? p + 4 : sadd(p, 12);
                pc.styleEnd = qMin<qint64>(subEnd, m_image.size());
            }
        }
    }
    if (g < pc.widths.size()) {
        r.width = pc.widths[g];
        r.widthSet = true;
    }
    if (!r.widthSet && r.points.size() == 2) {
        const auto span = [](qint32 a, qint32 b) { return qint32(quint32(b) - quint32(a)); };
        const qint32 w = r.points[0].y == r.points[1].y ? span(r.box.y1, r.box.y2)
                       : r.points[0].x == r.points[1].x ? span(r.box.x1, r.box.x2)
                                                        : 0;
        if (w > 0) {
            r.width = w;
            r.widthSet = true;
        }
    }
    if (g < pc.beginExts.size())
        r.beginExt = quint8(qMin<quint32>(255, quint32(pc.beginExts[g])));
    if (g < pc.endExts.size())
        r.endExt = quint8(qMin<quint32>(255, quint32(pc.endExts[g])));
    if (pc.styleBase >= 0 && sadd(pc.styleBase, g) < pc.styleEnd) {
        const quint8 style = byteAt(m_image, pc.styleBase + g);
        if (style <= 3)
            r.pathStyle = style;
    }
}

} // namespace oa
