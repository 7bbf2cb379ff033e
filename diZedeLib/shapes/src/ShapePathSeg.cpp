// Path segments: a segment row names a segment style and a direction; its two end points follow
// from the row box, the style's width and the style's end extensions (no points are stored).
#include <diZedeLib/shapes/ShapeTableReader.h>

namespace oa {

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

void ShapeTableReader::decodeSegStyles(const TableView &t)
{
    const qint64 col = t.column(member::SegStyle::Styles);
    if (col < 0 || !isArrayMarker(m_file.tryU32(col).value_or(0)))
        return;
    const qint64 end = qMin<qint64>(t.end(), addSize(col, t.columnSize(member::SegStyle::Styles, 0)));
    const qint64 n = qMax<qint64>(0, end - col - 4) / kSegStyleStride;
    m_segStyles.resize(n);
    for (qint64 i = 0; i < n; ++i) {
        const qint64 p = col + 4 + kSegStyleStride * i;
        const auto word = [&](int k) { return m_file.u32At(p + 4 * k); };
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
    const std::optional<TableView> found = probeTable(m_file, subStart, subEnd);
    const std::optional<quint32> tableRows = found ? found->rows() : std::nullopt;
    if (!tableRows)
        return;
    // The columns lie 8 bytes past their bases (the spare word, then the offset as stored).
    const NestedTable nested{subStart, *found};
    const TableView *sub = &nested.table;
    const auto column = [&](quint64 m) {
        const qint64 b = nested.base(m);
        return b < 0 ? -1 : addOffset(b, 8);
    };
    const qint64 rows = *tableRows;
    const auto limit = [&](quint64 m, qint64 col) {
        return qMin<qint64>(qMin(subEnd, m_file.end()), addSize(col, sub->columnSize(m, 0)));
    };
    // Style references and runs: ordinary column arrays of 1-, 2- or 4-byte elements.
    const auto readArray = [&](quint64 m, QList<quint32> &out) {
        const qint64 col = column(m);
        const quint32 w = col >= 0 && isArrayMarker(m_file.tryU32(col).value_or(0)) ? m_file.tryU32(col + 4).value_or(0) : 0;
        if (w != 1 && w != 2 && w != 4)
            return;
        const qint64 n = qMin(rows, qMax<qint64>(0, limit(m, col) - col - 8) / w);
        out.resize(n);
        for (qint64 i = 0; i < n; ++i)
            out[i] = *m_file.tryElement(col + 8, w, i);
    };
    readArray(member::ShapePathSeg::StyleRefs, c.styleRefs);
    readArray(member::ShapePathSeg::Runs, c.runs);
    // Begin points: a marker word, then x and y per row.
    const qint64 pts = column(member::ShapePathSeg::Begins);
    if (pts >= 0 && isArrayMarker(m_file.tryU32(pts).value_or(0))) {
        const qint64 n = qMin(rows, qMax<qint64>(0, limit(member::ShapePathSeg::Begins, pts) - pts - 4) / 8);
        c.begins.resize(n);
        for (qint64 i = 0; i < n; ++i) {
            const qint64 p = pts + 4 + 8 * i;
            c.begins[i] = {qint32(m_file.u32At(p)), qint32(m_file.u32At(p + 4))};
        }
    }
    // Directions: a sized run (size word, two words, then one byte per row).
    const qint64 dirs = column(member::ShapePathSeg::Directions);
    if (dirs >= 0 && m_file.contains(dirs, 12)) {
        const qint64 n = qMin(rows, qMax<qint64>(0, limit(member::ShapePathSeg::Directions, dirs) - dirs - 12));
        c.directions.resize(n);
        for (qint64 i = 0; i < n; ++i)
            c.directions[i] = m_file.u8At(dirs + 12 + i);
    }
}

namespace {

// The two ends of a segment along an axis: the centre line halves the box across; the ends sit in
// by their extension.
void axisSegmentEnds(const Box &b, quint8 d, const SegStyle &s, qint64 &bx, qint64 &by, qint64 &ex, qint64 &ey)
{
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
}

} // namespace

bool ShapeTableReader::decodePathSeg(ShapeRecord &r, const TableView &table, qint64 row)
{
    // Bit 4 of the row's flag word marks a diagonal segment, kept in a sub-table of its own.
    const qint64 flags = rowCache(table).flags;
    const bool diagonal =
        flags >= 0 && (m_file.tryU16(addOffset(flags, addOffset(20, 2 * row))).value_or(0) & 0x10);
    const quint64 m = diagonal ? member::Shape::DiagonalPathSegs : member::Shape::PathSegs;
    const qint64 subStart = table.storedAt(m);
    const qint32 gi = geometryIndex(table, row);
    if (subStart < 0 || gi <= 0 || r.box.inverted())
        return false;
    PathSegCache &c = m_pathSegCaches[diagonal ? 1 : 0];
    if (!c.valid || c.start != subStart)
        loadPathSegSubTable(subStart, addOffset(subStart, extentOf(table.columnSize(m, 64))), c);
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
        axisSegmentEnds(b, d, s, bx, by, ex, ey);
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
