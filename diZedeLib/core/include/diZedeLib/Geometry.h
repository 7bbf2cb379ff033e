// Points and boxes in database units: the geometry every layer of the reader and its consumers share.
#pragma once

#include <QtGlobal>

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

} // namespace oa
