// The compact shape builders: one layer-purpose pair, or two to four pairs of rectangles and ellipses.
#pragma once

#include <diZedeLib/writer/WriteRecords.h>

#include <QByteArray>
#include <QList>

namespace oa {

// The three shape sections, appended to the file in this order.
struct ShapeTables {
    QByteArray lppHeader;   // 0x10d
    QByteArray layerHeader; // 0x10e
    QByteArray shape;       // 0x10f
};

// One layer-purpose pair: the union of its figures' boxes and their number.
struct MultiLppRow {
    qint32 layer = 0;
    qint32 purpose = 0;
    ObjBox box;
    qint32 count = 0;
};

// Figures on one pair (non-empty lists of equal length; a missing code counts as a rectangle).
ShapeTables buildShapeTables(quint32 layer, quint32 purpose, const QList<ObjBox> &boxes, const QList<quint8> &codes);

// Rectangles and ellipses without net or pin on two to four pairs; false for anything else.
bool collectMultiLppShapes(const QList<WriteShapeRecord> &figures, ShapeTables &out);
ShapeTables buildMultiLppShapeTables(const QList<MultiLppRow> &rows, const QList<ObjBox> &boxes,
                                     const QList<quint8> &codes, const QList<quint32> &lppIndex);

// In-place edits of stored section images; images shorter than the edited places stay as they are.
void adjustStoredPathStyle(ShapeTables &sections, quint8 pathStyle);
void adjustStoredSingleShape(ShapeTables &sections, const WriteShapeRecord &figure, const ObjBox &extent);

// Box of the points grown by half the width (or the larger extension for styles 1 and 3).
// Coordinates saturate at the 32-bit limits instead of wrapping.
ObjBox pathExtent(const QList<ObjPoint> &points, qint32 width, quint8 pathStyle, qint32 beginExt, qint32 endExt);
// Smallest and largest x and y of the points; (0, 0, 0, 0) for an empty list.
ObjBox pointsBox(const QList<ObjPoint> &points);
// The box a figure contributes to its pair and writes into its row: a path's extent, the points' box of a
// polygon or line, else its own box. Inline: it is asked for every figure, three times per write.
inline ObjBox figureExtent(const WriteShapeRecord &f)
{
    if (f.kind == ShapeKind::Path && !f.points.isEmpty())
        return pathExtent(f.points, f.width, f.pathStyle, f.beginExt, f.endExt);
    if ((f.kind == ShapeKind::Polygon || f.kind == ShapeKind::Line) && !f.points.isEmpty())
        return pointsBox(f.points);
    return f.box;
}

} // namespace oa
