// Path segments: a segment row names a segment style and a direction; its two end points follow
// from the row box, the style's width and the style's end extensions (no points are stored).
#include <diZedeLib/shapes/ShapeTableReader.h>

#include "ShapeBounds.h"

namespace oa {

using namespace shapes;

namespace {

// A style row: width, four words for the begin end (extension, two half widths, diagonal
// extension), four for the end end, then the begin and end styles.
constexpr qint64 kSegStyleStride = 44;
constexpr int kBeginExtWord = 1;
constexpr int kEndExtWord = 5;
constexpr int kBeginStyleWord = 9;
constexpr int kEndStyleWord = 10;
// End styles: 0 truncate, 1 extend, 2 variable, 3 chamfer, 4 custom.
constexpr quint32 kVariableStyle = 2;
constexpr quint32 kCustomStyle = 4;

// Columns of a table lie 4 bytes after its start plus their directory offset; a sub-table stored
// as a column starts 4 bytes after its own directory offset.
qint64 columnStart(qint64 blockStart, const TableColumnMap &layout, quint64 member)
{
    const qint64 o = columnOffset(layout, member);
    return o < 0 ? -1 : sadd(sadd(blockStart, 4), o);
}

// How far the stroke runs past an end point: nothing, half the width, or the stored extension.
qint64 extension(quint32 style, qint32 width, qint32 stored)
{
    if (style == 0)
        return 0;
    if (style == kVariableStyle || style == kCustomStyle)
        return stored;
    return width / 2;
}

} // namespace

void ShapeTableReader::decodeSegStyles(const Block &b)
{
    const qint64 col = columnStart(b.start, b.layout, 0x301);
    if (col < 0 || !fits(m_image, col, 4) || !topBits11(peekU32(m_image, col)))
        return;
    const qint64 end = qMin<qint64>(qMin(b.end, m_image.size()), sadd(col, extent(columnSize(b.layout, 0x301, 0))));
    const qint64 n = qMax<qint64>(0, end - col - 4) / kSegStyleStride;
    m_segStyles.resize(n);
    const bool sw = m_cursor.swapped;
    for (qint64 i = 0; i < n; ++i) {
        const char *p = m_image.constData() + col + 4 + kSegStyleStride * i;
        const auto word = [&](int k) { return loadU32(p + 4 * k, sw); };
        SegStyle &s = m_segStyles[i];
        s.width = qint32(word(0));
        s.beginStyle = word(kBeginStyleWord);
        s.endStyle = word(kEndStyleWord);
        s.beginExt = qint32(word(kBeginExtWord));
        s.endExt = qint32(word(kEndExtWord));
    }
}

void ShapeTableReader::loadPathSegSubTable(qint64 subStart, qint64 subEnd, PathSegCache &c)
{
    c = PathSegCache();
    c.valid = true;
    c.start = subStart;
    TableColumnMap sub;
    if (!probeTableLayout(subStart, subEnd, sub))
        return;
    const qint64 base = sadd(subStart, 4);
    const auto limit = [&](quint64 member, qint64 col) {
        return qMin<qint64>(qMin(subEnd, m_image.size()), sadd(col, extent(columnSize(sub, member, 0))));
    };
    const qint64 rowsAt = columnStart(base, sub, 2);
    if (rowsAt < 0 || !fits(m_image, rowsAt, 4))
        return;
    const qint64 rows = peekU32(m_image, rowsAt);
    const bool sw = m_cursor.swapped;

    // Style references and runs: ordinary column arrays of 1-, 2- or 4-byte elements.
    const auto readArray = [&](quint64 member, QList<quint32> &out) {
        const qint64 col = columnStart(base, sub, member);
        if (col < 0 || !fits(m_image, col, 8) || !topBits11(peekU32(m_image, col)))
            return;
        const quint32 w = peekU32(m_image, col + 4);
        if (w != 1 && w != 2 && w != 4)
            return;
        const qint64 n = qMin(rows, qMax<qint64>(0, limit(member, col) - col - 8) / w);
        out.resize(n);
        for (qint64 i = 0; i < n; ++i)
            out[i] = elementAt(m_image, col + 8, int(w), i);
    };
    readArray(0x302, c.styleRefs);
    readArray(0x400, c.runs);
    // Begin points: a marker word, then x and y per row.
    const qint64 pts = columnStart(base, sub, 0x401);
    if (pts >= 0 && fits(m_image, pts, 4) && topBits11(peekU32(m_image, pts))) {
        const qint64 n = qMin(rows, qMax<qint64>(0, limit(0x401, pts) - pts - 4) / 8);
        c.begins.resize(n);
        for (qint64 i = 0; i < n; ++i) {
            const char *p = m_image.constData() + pts + 4 + 8 * i;
            c.begins[i] = {qint32(loadU32(p, sw)), qint32(loadU32(p + 4, sw))};
        }
    }
    // Directions: a sized run (size word, two words, then one byte per row).
    const qint64 dirs = columnStart(base, sub, 0x300);
    if (dirs >= 0 && fits(m_image, dirs, 12)) {
        const qint64 n = qMin(rows, qMax<qint64>(0, limit(0x300, dirs) - dirs - 12));
        c.directions.resize(n);
        for (qint64 i = 0; i < n; ++i)
            c.directions[i] = byteAt(m_image, dirs + 12 + i);
    }
}

bool ShapeTableReader::decodePathSeg(ShapeRecord &r, qint64 tableStart, const TableColumnMap &map, qint64 row)
{
    // Bit 4 of the row's flag word marks a diagonal segment, kept in a sub-table of its own.
    const qint64 o100 = columnOffset(map, 0x100);
    const qint64 flagAt = sadd(tableStart, sadd(o100, 20 + 2 * row));
    const bool diagonal = o100 >= 0 && fits(m_image, flagAt, 2) && (peekU16(m_image, flagAt) & 0x10);
    const quint64 member = diagonal ? kDiagonalPathSegSubTable : kPathSegSubTable;
    const qint64 o = columnOffset(map, member);
    const qint32 gi = geometryIndex(map, tableStart, row);
    if (o < 0 || gi <= 0 || r.box.inverted())
        return false;
    const qint64 subStart = sadd(tableStart, o);
    PathSegCache &c = m_pathSegCaches[diagonal ? 1 : 0];
    if (!c.valid || c.start != subStart)
        loadPathSegSubTable(subStart, sadd(subStart, extent(columnSize(map, member, 64))), c);
    const qint64 g = qint64(gi) - 1;
    if (g >= c.styleRefs.size() || g >= c.directions.size() || c.directions[g] > 7)
        return false;
    const quint8 d = c.directions[g];
    const quint32 ref = c.styleRefs[g];
    if (ref == 0 || ref > quint32(m_segStyles.size()) || (d % 2 == 1) != diagonal)
        return false;
    const SegStyle &s = m_segStyles[ref - 1];
    if (s.width <= 0)
        return false;

    const Box &b = r.box;
    qint64 bx, by, ex, ey;
    if (!diagonal) {
        // Along an axis: the centre line halves the box across; the ends sit in by their extension.
        const qint64 extB = extension(s.beginStyle, s.width, s.beginExt);
        const qint64 extE = extension(s.endStyle, s.width, s.endExt);
        const bool alongX = d == 0 || d == 4;
        const bool forward = d == 0 || d == 2;
        const qint64 lo = alongX ? b.x1 : b.y1, hi = alongX ? b.x2 : b.y2;
        const qint64 mid = alongX ? (qint64(b.y1) + b.y2) / 2 : (qint64(b.x1) + b.x2) / 2;
        const qint64 from = forward ? lo + extB : hi - extB;
        const qint64 to = forward ? hi - extE : lo + extE;
        bx = alongX ? from : mid;
        by = alongX ? mid : from;
        ex = alongX ? to : mid;
        ey = alongX ? mid : to;
    } else {
        // At 45 degrees the begin point is stored and the run is the same along both axes.
        if (g >= c.begins.size() || g >= c.runs.size() || c.runs[g] == 0)
            return false;
        const qint64 run = qint64(c.runs[g]) - 1;
        bx = c.begins[g].x;
        by = c.begins[g].y;
        ex = bx + ((d == 1 || d == 7) ? run : -run);
        ey = by + ((d == 1 || d == 3) ? run : -run);
    }
    // A segment never leaves the stroke's box; a damaged row must not produce far-away points.
    const qint64 slack = s.width / 2;
    const auto inBox = [&](qint64 x, qint64 y) {
        return x >= b.x1 - slack && x <= b.x2 + slack && y >= b.y1 - slack && y <= b.y2 + slack;
    };
    if (!inBox(bx, by) || !inBox(ex, ey))
        return false;
    r.points = {{qint32(bx), qint32(by)}, {qint32(ex), qint32(ey)}};
    r.width = s.width;
    r.widthSet = true;
    // Truncate and extend mean the same for paths; the other end styles have no path style.
    if (s.beginStyle == s.endStyle && s.beginStyle <= 1)
        r.pathStyle = quint8(s.beginStyle);
    return true;
}

} // namespace oa
