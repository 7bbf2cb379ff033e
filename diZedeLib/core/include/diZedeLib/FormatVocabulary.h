// Names of the small enumerations stored in database files, and the outline of a boundary.
#pragma once

#include <diZedeLib/Geometry.h>
#include <diZedeLib/Vocabulary.h>

#include <QList>
#include <QString>

namespace oa {

// Each takes the code (u8 functions look at its low 8 bits only) and never fails.
QString orientationName(quint32 code);
// The first code 0..7 whose name equals text exactly, else 0.
quint8 orientationCode(const QString &text);
QString shapeKindName(quint32 code);
QString netKindName(quint32 code);
QString termKindName(quint32 code);
QString instKindName(quint32 code);
QString instTermKindName(quint32 code);
inline QString orientationName(Orientation o) { return orientationName(code(o)); }
inline QString shapeKindName(ShapeKind kind) { return shapeKindName(code(kind)); }
inline QString instKindName(InstKind kind) { return instKindName(code(kind)); }
QString sigTypeName(quint32 code);
QString termTypeName(quint32 code);
QString boundaryKindName(quint32 code);
QString hierFlatName(qint32 code);
QString valueTypeName(quint32 code);
QString propKindName(quint32 code);
QString paramKindName(quint32 code);
QString techValueTypeName(quint32 code);

// The boundary kind of a PR boundary.
constexpr quint8 kPrBoundaryKind = 1;
inline bool isPrBoundaryKind(quint8 kind) { return kind == kPrBoundaryKind; }

// The outline of a boundary: its points when it has some, else the four corners of its box
// ((x1,y1), (x1,y2), (x2,y2), (x2,y1)) when the box is set, else nothing.
QList<Point> shapeOutlinePoints(const Box &box, bool boxSet, const QList<Point> &points, bool hasPoints);

// The same on any boundary record with the fields kind, box, boxSet, points and hasPoints.
template <class Boundary> bool isPrBoundary(const Boundary &b) { return isPrBoundaryKind(b.kind); }
template <class Boundary> QList<Point> shapeOutlinePoints(const Boundary &b)
{
    return shapeOutlinePoints(b.box, b.boxSet, b.points, b.hasPoints);
}

} // namespace oa
