// The compact shape builders: one layer-purpose pair, or two to four pairs of rectangles and ellipses.
#include <diZedeLib/writer/ShapeTables.h>

#include <diZedeLib/writer/ColumnForms.h>
#include <diZedeLib/writer/ShapeColumns.h>
#include <diZedeLib/writer/WriterUtils.h>

#include <QHash>

#include <algorithm>
#include <limits>

namespace oa {

namespace {

void setU32(QByteArray &b, qsizetype pos, quint32 v)
{
    // Writes v little-endian. A write that would fall outside b is dropped without notice.
    if (pos < 0 || pos + 4 > b.size())
        return;
    for (int i = 0; i < 4; ++i)
        b[pos + i] = char((v >> (8 * i)) & 0xff);
}

void setU16(QByteArray &b, qsizetype pos, quint16 v)
{
    // Uses the same bounds rule as setU32, for two bytes.
    if (pos < 0 || pos + 2 > b.size())
        return;
    b[pos] = char(v & 0xff);
    b[pos + 1] = char(v >> 8);
}

// n of the compact Shape 0x103 member.
quint32 compactCodeCount(quint32 figures)
{
    // For example, 1 figure gives 8, 3 give 2 * (2 - 1) + 6 = 8, 5 give 10 and 7 give 14.
    const quint64 half = (quint64(figures) + 1) / 2;
    const quint64 quarterOdd = ((quint64(figures) + 1) / 4) % 2;
    return quint32(2 * (half - quarterOdd) + 6);
}

QByteArray buildCompactShapeBlock(const QList<ObjBox> &boxes, const QList<quint8> &codes, const QList<quint32> &lppIndex)
{
    const quint32 figures = quint32(boxes.size());
    QList<quint16> values;
    values.reserve(boxes.size());
    for (qsizetype i = 0; i < boxes.size(); ++i)
        values.append(i < codes.size() ? codes[i] : 8);
    QList<BlockColumn> cols;
    cols << fixedColumn(0x104, QByteArray("\xFF\xFF\xFF\xFF\x00\x00\x00\xC8", 8));
    cols << fixedColumn(0x300, QByteArray("\x00\x00\x00\x00\x00\x00\x00\xC8", 8));
    cols << emitterColumn(0x302, [&](ByteWriter &w) {
        w.u32(0);
        w.u32(kArrayMarker);
        w.u32(1);
        writeLppGroupWords(w, lppIndex);
    });
    cols << tailColumn(0x304, [&](ByteWriter &w) { writeLastGroupAndBoxes(w, lppIndex, boxes); }, 0x100, 4);
    cols << emitterColumn(0x103, [&](ByteWriter &w) {
        // The first word is the figure count plus four. compactCodeCount sets how many codes are
        // written, and the codes past the figures are 0.
        writeShapeCodeColumn(w, figures + 4, figures, compactCodeCount(figures), values);
    });
    cols << emitterColumn(0x305, [](ByteWriter &w) { w.u32(0); });
    return writeColumnBlock(figures, cols, 34, 0, 0, false);
}

qint32 saturate(qint64 v)
{
    // Clamps to the qint32 range, so an extent grown past it stops at the limit.
    return qint32(std::clamp<qint64>(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

} // namespace

ShapeTables buildShapeTables(quint32 layer, quint32 purpose, const QList<ObjBox> &boxes, const QList<quint8> &codes)
{
    const ObjBox box = unionBox(boxes);
    const quint32 figures = quint32(boxes.size());
    // Generated rather than patched from a one-row image, so that the width words announcing the
    // layer and purpose values follow them (a layer of 255 or a purpose above 234 needs two bytes).
    CompactPairHeader pair;
    // Layer 3, purpose 2 and five boxes give layerValues {4}, purposeValues {23} and countValues
    // {6}. Purpose 0 stays 0.
    pair.layerValues = {layer + 1};
    pair.purposeValues = {purpose == 0 ? 0 : purpose + 21};
    pair.countValues = {figures + 1};
    pair.boxes = {box};
    pair.headerCount = 1;
    ShapeTables out;
    // The single-pair form adds four zero bytes after the LPP and layer headers;
    // buildMultiLppShapeTables adds none.
    out.lppHeader = buildCompactLppHeader(pair) + QByteArray(4, '\0');
    out.layerHeader = buildCompactLayerHeader(pair.layerValues, 1, 0) + QByteArray(4, '\0');
    // Every figure points to the one pair, index 1.
    out.shape = buildCompactShapeBlock(boxes, codes, QList<quint32>(boxes.size(), 1));
    return out;
}

ShapeTables buildMultiLppShapeTables(const QList<MultiLppRow> &rows, const QList<ObjBox> &boxes,
                                     const QList<quint8> &codes, const QList<quint32> &lppIndex)
{
    CompactPairHeader pairs;
    for (const MultiLppRow &r : rows) {
        pairs.layerValues.append(quint32(r.layer) + 1);
        // Here 21 is added to every purpose, 0 included.
        pairs.purposeValues.append(quint32(r.purpose) + 21);
        pairs.countValues.append(quint32(r.count) + 1);
        pairs.boxes.append(r.box);
    }
    pairs.headerCount = quint32(rows.size());
    ShapeTables out;
    out.lppHeader = buildCompactLppHeader(pairs);
    out.layerHeader = buildCompactLayerHeader(pairs.layerValues, quint32(rows.size()), 0);
    out.shape = buildCompactShapeBlock(boxes, codes, lppIndex);
    return out;
}

bool collectMultiLppShapes(const QList<WriteShapeRecord> &figures, ShapeTables &out)
{
    QList<MultiLppRow> rows;
    QHash<quint64, qsizetype> rowOf;
    QList<ObjBox> boxes;
    QList<quint8> codes;
    QList<quint32> lppIndex;
    for (const WriteShapeRecord &f : figures) {
        // Any figure with a net or a pin, or of any kind other than rectangle or ellipse, rejects
        // the whole set and leaves out untouched.
        const bool plain = f.net < 0 && f.pin < 0;
        const bool rectOrEllipse = f.kind == ShapeKind::Rect || f.kind == ShapeKind::Ellipse;
        if (!plain || !rectOrEllipse)
            return false;
        // The layer goes in the high half and the purpose in the low half, so each distinct pair
        // gets one row, in the order first seen.
        const quint64 key = (quint64(quint32(f.layer)) << 32) | quint32(f.purpose);
        auto it = rowOf.find(key);
        if (it == rowOf.end()) {
            // More than four pairs can never be taken; stop before collecting further.
            if (rows.size() == 4)
                return false;
            it = rowOf.insert(key, rows.size());
            // The row starts with this figure's box and a count of 0. The lines below unite the
            // box with itself and raise the count to 1.
            rows.append(MultiLppRow{f.layer, f.purpose, f.box, 0});
        }
        MultiLppRow &row = rows[*it];
        row.box = uniteBoxes(row.box, f.box);
        ++row.count;
        boxes.append(f.box);
        codes.append(code(f.kind));
        // This is the one-based row of the figure's pair: figures on pairs A, B, A give {1, 2, 1}.
        lppIndex.append(quint32(*it) + 1);
    }
    // An empty list or a single pair also returns false.
    if (rows.size() < 2 || rows.size() > 4)
        return false;
    out = buildMultiLppShapeTables(rows, boxes, codes, lppIndex);
    return true;
}

void adjustStoredPathStyle(ShapeTables &sections, quint8 pathStyle)
{
    // The size checks cover the highest byte touched in each section; shorter sections are left as
    // they are.
    if (sections.shape.size() < 1553 || sections.lppHeader.size() < 590)
        return;
    // The style byte is set for every style. Only styles 1 and 2 also rewrite the two words and
    // the 16-bit value after them, in both sections.
    sections.shape[1552] = char(pathStyle);
    if (pathStyle != 1 && pathStyle != 2)
        return;
    const qint32 low = pathStyle == 1 ? -200 : -133;
    const quint16 high = pathStyle == 1 ? 5200 : 5133;
    setU32(sections.shape, 892, quint32(low));
    setU32(sections.shape, 896, quint32(-200));
    setU16(sections.shape, 900, high);
    setU32(sections.lppHeader, 580, quint32(low));
    setU32(sections.lppHeader, 584, quint32(-200));
    setU16(sections.lppHeader, 588, high);
}

void adjustStoredSingleShape(ShapeTables &sections, const WriteShapeRecord &figure, const ObjBox &extent)
{
    // The LPP header must reach byte 594 to hold the last extent word. The layer header is patched
    // only when it reaches 756.
    if (sections.lppHeader.size() < 594)
        return;
    // Values are stored plus one and plus 21, as in buildMultiLppShapeTables.
    const quint32 layerValue = quint32(figure.layer) + 1, purposeValue = quint32(figure.purpose) + 21;
    // The words before each value announce its width.
    setU32(sections.lppHeader, 532, elementWidthFor(layerValue));
    setU32(sections.lppHeader, 536, layerValue);
    setU32(sections.lppHeader, 544, elementWidthFor(purposeValue));
    setU32(sections.lppHeader, 548, purposeValue);
    setU32(sections.lppHeader, 580, quint32(extent.x1));
    setU32(sections.lppHeader, 584, quint32(extent.y1));
    setU32(sections.lppHeader, 588, quint32(extent.x2));
    setU32(sections.lppHeader, 592, quint32(extent.y2));
    if (sections.layerHeader.size() >= 756) {
        setU32(sections.layerHeader, 748, elementWidthFor(layerValue));
        setU32(sections.layerHeader, 752, layerValue);
    }
}

ObjBox pointsBox(const QList<ObjPoint> &points)
{
    // No points give a default-constructed box.
    if (points.isEmpty())
        return {};
    ObjBox b{points.front().x, points.front().y, points.front().x, points.front().y};
    for (const ObjPoint &p : points) {
        b.x1 = std::min(b.x1, p.x);
        b.y1 = std::min(b.y1, p.y);
        b.x2 = std::max(b.x2, p.x);
        b.y2 = std::max(b.y2, p.y);
    }
    return b;
}

ObjBox pathExtent(const QList<ObjPoint> &points, qint32 width, quint8 pathStyle, qint32 beginExt, qint32 endExt)
{
    ObjBox b = pointsBox(points);
    // The margin is half the width, rounded down, so a width of 5 gives 2. Styles 1 and 3 widen it
    // to the larger extension: points (0,0) and (10,0) with width 4, style 1 and extensions of 5
    // give (-5,-5)-(15,5).
    qint64 h = width > 0 ? width / 2 : 0;
    if (pathStyle == 1 || pathStyle == 3)
        h = std::max<qint64>(h, std::max(beginExt, endExt));
    if (h > 0) {
        b.x1 = saturate(qint64(b.x1) - h);
        b.y1 = saturate(qint64(b.y1) - h);
        b.x2 = saturate(qint64(b.x2) + h);
        b.y2 = saturate(qint64(b.y2) + h);
    }
    return b;
}

} // namespace oa
