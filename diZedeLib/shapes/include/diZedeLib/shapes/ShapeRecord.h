// Plain records of the shape step: shapes, layer-purpose header rows and layer header rows.
#pragma once

#include <QList>
#include <QString>

namespace oa {

// A point in database units.
struct Point {
    qint32 x = 0;
    qint32 y = 0;
    friend bool operator==(const Point &a, const Point &b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const Point &a, const Point &b) { return !(a == b); }
};

// A box (x1, y1, x2, y2); x2 < x1 or y2 < y1 means no box.
struct Box {
    qint32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool inverted() const { return x1 > x2 || y1 > y2; }
    friend bool operator==(const Box &a, const Box &b)
    {
        return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
    }
    friend bool operator!=(const Box &a, const Box &b) { return !(a == b); }
};

// One kept row of the Shape table with its decoded geometry and text.
struct ShapeRecord {
    qint32 row = -1;     // Shape-table row (0-based)
    quint8 kind = 0;     // shapeKindName(); PathSeg rows come out as Path
    Box box;
    QList<Point> points; // outline, centre line or generated curve; empty for Rect, Dot and texts
    qint32 layer = 0;
    qint32 purpose = 0;
    bool hasLpp = false;
    bool reservedPurpose = false;
    quint8 assocKind = 0; // 1..3, 0 none
    qint32 assocValue1 = -1;
    qint32 assocValue3 = -1;
    qint32 assocValue2 = -1;
    QString text;
    Point origin;
    qint32 height = 0;
    quint8 alignment = 0; // 0..8: column = alignment / 3 (left, centre, right), row = alignment % 3
    bool alignmentSet = false;
    quint8 orientation = 0; // orientationName()
    qint32 width = 0;
    bool widthSet = false;
    quint8 pathStyle = 0;
    quint8 beginExt = 0;
    quint8 endExt = 0;
    QString fontName;
    bool overbar = false;
    bool visible = true;
    bool drafting = true;
};

// One row of the layer-purpose header table.
struct LppRow {
    qint32 lppIndex = 0; // position + 1
    qint32 layer = 0;
    qint32 purpose = 0;
    qint32 layerHeaderIndex = -1;
    bool reservedPurpose = false;
};

// One row of the layer header table, values as stored.
struct LayerHeaderRow {
    qint32 index = 0;
    qint32 layerValue = 0;
    qint32 maskValue = 0;
};

} // namespace oa

// Records are moved as bytes when a list of them grows: a large cell's list is not rebuilt
// record by record.
Q_DECLARE_TYPEINFO(oa::ShapeRecord, Q_RELOCATABLE_TYPE);
