// Arc angles and donuts from their sub-tables, and the attributes of paths.
#include <diZedeLib/shapes/ShapeGeometry.h>
#include <diZedeLib/shapes/ShapeTableReader.h>

#include <cstring>

namespace oa {

namespace {

// Column offsets (relative to the region) a sub-table without a readable directory may hold.
QList<qint64> guessSubTableColumns(const ByteView &file, qint64 regionStart, qint64 regionEnd)
{
    QList<qint64> out;
    const qint64 length = regionEnd - regionStart;
    if (length < 96)
        return out;
    for (qint64 at = 80; at <= 176 && at + 4 <= length && file.contains(regionStart + at, 4); at += 4) {
        const quint32 v = file.u32At(regionStart + at);
        if (v >= 24 && qint64(v) < length)
            out.append(v);
    }
    return out;
}

} // namespace

const CurveColumns &ShapeTableReader::curveColumns(const TableView &table)
{
    CurveColumns &cc = m_curveColumns;
    if (cc.valid && cc.start == table.start())
        return cc;
    cc = CurveColumns();
    cc.valid = true;
    cc.start = table.start();
    if (const qint64 arcs = table.storedAt(member::Shape::Arcs); arcs >= 0) {
        if (const std::optional<NestedTable> sub = nestedTable(table, member::Shape::Arcs, table.end())) {
            cc.arcStarts = sub->base(member::ShapeArc::Starts);
            cc.arcStops = sub->base(member::ShapeArc::Stops);
        }
        const QList<qint64> guess = guessSubTableColumns(m_file, arcs, table.end());
        if (guess.size() >= 2) {
            cc.arcGuessStarts = arcs + guess[guess.size() - 2];
            cc.arcGuessStops = arcs + guess.last();
        }
    }
    if (const qint64 donuts = table.storedAt(member::Shape::Donuts); donuts >= 0) {
        const std::optional<NestedTable> sub = nestedTable(table, member::Shape::Donuts, table.end());
        if (sub && sub->table.has(member::ShapeDonut::Centres) && sub->table.has(member::ShapeDonut::Holes)
            && sub->table.has(member::ShapeDonut::Radii)) {
            const auto relative = [&](quint64 m) { return sub->base(m) - donuts; };
            cc.donutColumns = std::array<qint64, 3>{relative(member::ShapeDonut::Centres),
                                                    relative(member::ShapeDonut::Holes),
                                                    relative(member::ShapeDonut::Radii)};
        }
        const QList<qint64> guess = guessSubTableColumns(m_file, donuts, table.end());
        if (guess.size() > 2)
            cc.donutGuess = std::array<qint64, 3>{guess[guess.size() - 3], guess[guess.size() - 2], guess.last()};
    }
    return cc;
}

bool ShapeTableReader::readArcAngles(const TableView &table, qint64 row, double &start, double &end)
{
    start = end = 0;
    if (table.storedAt(member::Shape::Arcs) < 0)
        return false;
    const qint32 gi = geometryIndex(table, row);
    const qint64 g = gi != 0 ? qint64(gi) - 1 : row;
    // The angles are 8-byte values, 12 bytes into their columns; only the table's own bytes are read.
    const auto readDouble = [&](qint64 columnStart, double &out) {
        const std::optional<double> v = g < 0 ? std::nullopt : table.bytes().tryRead<double>(addOffset(columnStart, 8 * g + 12));
        out = v.value_or(out);
        return v.has_value();
    };
    const auto fromColumns = [&](qint64 c1, qint64 c2) {
        return c1 >= 0 && c2 >= 0 && readDouble(c1, start) && readDouble(c2, end) && !(start == end);
    };
    const CurveColumns &cc = curveColumns(table);
    return fromColumns(cc.arcStarts, cc.arcStops) || fromColumns(cc.arcGuessStarts, cc.arcGuessStops);
}

// A donut from the columns of its sub-table: a centre per row (8 bytes, 12 into the column), and
// the hole and outer radii as column arrays.
bool ShapeTableReader::readDonut(ShapeRecord &r, qint64 regionStart, qint64 tableEnd, qint64 g, qint64 centre,
                                 qint64 holes, qint64 outers) const
{
    const qint64 cs = addOffset(regionStart, centre);
    if (addOffset(cs, 8 * g + 20) > tableEnd || !m_file.contains(addOffset(cs, 8 * g + 12), 8))
        return false;
    const quint32 cx = m_file.u32At(cs + 8 * g + 12);
    const quint32 cy = m_file.u32At(cs + 8 * g + 16);
    const bool valid = validCoordinate(cx) && validCoordinate(cy);
    // Only element g of each radius column is wanted: the columns run to the table's end, and a
    // table of many donuts would otherwise decode them whole once per donut.
    ColumnRun hole, outer;
    const auto column = [&](qint64 at, ColumnRun &out) {
        const qint64 s = addOffset(regionStart, at);
        return valid ? locateColumnArrayClamped(m_file, s, tableEnd, out) : locateColumnLoose(m_file, s, tableEnd, out);
    };
    column(holes, hole);
    column(outers, outer);
    if (g >= hole.size() || g >= outer.size())
        return false;
    const qint32 holeRadius = hole.at(m_file, g), outerRadius = outer.at(m_file, g);
    if (!(holeRadius < outerRadius))
        return false;
    r.points = donutPoints({qint32(cx), qint32(cy)}, quint32(outerRadius), quint32(holeRadius), 20);
    return true;
}

void ShapeTableReader::decodeDonut(ShapeRecord &r, const TableView &table, qint64 row)
{
    const qint64 regionStart = table.storedAt(member::Shape::Donuts);
    if (regionStart < 0)
        return;
    const qint32 gi = geometryIndex(table, row);
    const qint64 g = gi != 0 ? qint64(gi) - 1 : row;
    if (g < 0)
        return;
    // Column positions relative to the region: from the sub-table's directory, else guessed.
    const CurveColumns &cc = curveColumns(table);
    if (cc.donutColumns) {
        const auto &[centres, holes, radii] = *cc.donutColumns;
        if (readDonut(r, regionStart, table.end(), g, centres, holes, radii))
            return;
    }
    if (cc.donutGuess) {
        const auto &[centres, holes, radii] = *cc.donutGuess;
        readDonut(r, regionStart, table.end(), g, centres, holes, radii);
    }
}

RowAttributeColumn ShapeTableReader::rowAttributeColumn(const NestedTable &sub, qint64 subEnd, quint64 m) const
{
    RowAttributeColumn out;
    const qint64 colStart = sub.base(m);
    if (colStart < 0)
        return out;
    const ColumnDirectory &d = sub.table.directory();
    const qint64 largest = d.largestOffset();
    const qint64 off = d.offset(m);
    // The column itself begins 8 bytes after colStart, so its recorded size ends 8 bytes later too.
    const qint64 end1 = d.hasSize(m) ? addOffset(colStart, addOffset(extentOf(d.size(m, 0)), 8))
                                            : qMax(addOffset(colStart, 64), subEnd);
    const qint64 end2 = addOffset(colStart, qMax(extentOf(d.size(m, 64)), largest - off));
    if (locateColumnArrayClamped(m_file, colStart, end1, out.run)
        || (end1 < end2 && locateColumnArrayClamped(m_file, colStart, end2, out.run)))
        return out;
    out.loose = locateColumnLoose(m_file, colStart, end1, out.run)
                || (end1 < end2 && locateColumnLoose(m_file, colStart, end2, out.run));
    return out;
}

// The path sub-table's width, extension and style columns, read once per table.
void ShapeTableReader::loadPathSubTable(const TableView &table)
{
    PathCache &pc = m_pathCache;
    const qint64 subStart = table.storedAt(member::Shape::Paths);
    if (pc.valid && pc.start == subStart)
        return;
    pc = PathCache();
    pc.valid = true;
    pc.start = subStart;
    const qint64 subEnd = addOffset(subStart, extentOf(table.columnSize(member::Shape::Paths, 64)));
    const std::optional<NestedTable> sub = nestedTable(table, member::Shape::Paths, subEnd);
    if (!sub)
        return;
    pc.widths = rowAttributeColumn(*sub, subEnd, member::ShapePath::Widths);
    pc.beginExts = rowAttributeColumn(*sub, subEnd, member::ShapePath::BeginExts);
    pc.endExts = rowAttributeColumn(*sub, subEnd, member::ShapePath::EndExts);
    const qint64 p = sub->base(member::ShapePath::Styles);
    if (p >= 0) {
        const auto marked = [&](qint64 at) { return isArrayMarker(m_file.tryU32(at).value_or(0)); };
        // The column is a spare word, the marker, then the bytes: look for the marker there first,
        // since extension bytes of 192 and more before it look like one too.
        pc.styleBase = marked(p + 8) ? p + 12 : marked(p + 4) ? p + 8 : marked(p) ? p + 4 : addOffset(p, 12);
        pc.styleEnd = qMin<qint64>(subEnd, m_file.end());
    }
}

void ShapeTableReader::decodePathAttributes(ShapeRecord &r, const TableView &table, qint64 row)
{
    if (!table.has(member::Shape::Paths) || row < 0)
        return;
    const qint32 gi = geometryIndex(table, row);
    const qint64 g = gi != 0 ? qint64(gi) - 1 : row;
    if (g < 0)
        return;
    loadPathSubTable(table);
    const PathCache &pc = m_pathCache;
    if (g < pc.widths.size()) {
        r.width = pc.widths.at(m_file, g);
        r.widthSet = true;
    }
    // Without a stored width, a straight path is as wide as its box across.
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
        r.beginExt = quint8(qMin<quint32>(255, quint32(pc.beginExts.at(m_file, g))));
    if (g < pc.endExts.size())
        r.endExt = quint8(qMin<quint32>(255, quint32(pc.endExts.at(m_file, g))));
    if (pc.styleBase >= 0 && addOffset(pc.styleBase, g) < pc.styleEnd) {
        const quint8 style = m_file.u8At(pc.styleBase + g);
        if (style <= 3)
            r.pathStyle = style;
    }
}

} // namespace oa
