// Builds small database images holding layer, layer-purpose and Shape tables for the tests and the benchmark.
#pragma once

#include <diZedeLib/FileFormat.h>
#include <diZedeLib/StringTable.h>
#include <diZedeLib/shapes/ShapeRecord.h>

#include <QByteArray>
#include <QHash>
#include <QList>

namespace oa::testing {

QByteArray u32le(quint32 v);
QByteArray u16le(quint16 v);
// A column array: 4 bytes of padding, the marker, the element width and the elements.
QByteArray columnArray(const QList<qint32> &values, int width = 4);
// A table block: header at 8, directory, then the columns (offsets stored as block positions).
QByteArray tableBlock(const QList<std::pair<quint64, QByteArray>> &columns);
// Index arrays of a geometry column followed by the packed point data of each row (empty = none).
QByteArray geometryColumn(const QList<QList<Point>> &rows);
// Packed-integer encoding of one value and of a non-orthogonal point list.
QByteArray packedInt(qint32 v);
QByteArray packedPoints(const QList<Point> &points);

// One shape row as the builder lays it out.
struct RowSpec {
    quint8 kind = 8;
    Box box;
    qint32 lpp = 1;            // 1-based LPP entry, 0 none
    bool unused = false;
    QList<Point> points;       // lines, paths, polygons
    QString text;              // texts
    Point origin;
    qint32 height = 0;         // as meant (stored + 1)
    quint8 alignment = 0, orientation = 0, font = 5;
    // Text displays (kinds 11..15) keep these in their kind's own sub-table, laid out as real files
    // lay it out; origin, text and height above go to the plain-text sub-table as for every row.
    Point displayOrigin;
    qint32 displayHeight = 0;    // as meant (stored + 1)
    qint32 shownObject = 0;      // 1-based row
    qint32 shownObjectType = -1; // as meant (stored + 1)
    qint32 shownAttribute = -1;  // as meant (stored + 1)
    quint8 displayFormat = 1;
};

struct LppSpec {
    qint32 layer = 0;   // layer number
    qint32 purpose = 0; // purpose number; -1 = reserved (drawing)
};

// A whole image with the three tables and the matching TOC, map and strings.
struct ShapeImage {
    QByteArray image;
    QList<FileTocEntry> toc;
    QHash<quint64, quint32> map;
    QList<StringEntry> strings;
    qint64 shapeBlockStart = 0;
};

ShapeImage buildShapeImage(const QList<LppSpec> &lpps, const QList<RowSpec> &rows);

} // namespace oa::testing
