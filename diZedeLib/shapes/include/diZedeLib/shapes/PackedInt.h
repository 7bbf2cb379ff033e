// Variable-length packed integers and the point lists stored with them.
#pragma once

#include <diZedeLib/ByteView.h>
#include <diZedeLib/shapes/ShapeRecord.h>

#include <QByteArray>
#include <QList>

namespace oa {

// What a geometry row says about its stored point list.
struct PointListDescriptor {
    qint32 count = 0;
    bool orthogonal = false;
    bool verticalFirst = false;
};

// The packed integer at offset; length gets its size in bytes (1..8). Absent when it does not lie
// wholly inside the view.
std::optional<qint32> readPackedInt4(const ByteView &bytes, qint64 offset, int &length);
// The same, throwing OaError "packedInt4 out of range at %1" or "packedInt4 truncated at %1".
qint32 decodePackedInt4(const QByteArray &image, qint64 offset, int &length);

// count points from offset: the first absolute, the others as deltas (one value per point along
// alternating axes when orthogonal). Throws what decodePackedInt4 throws; keeps nothing then.
QList<Point> readPointList(const QByteArray &image, qint64 offset, qint32 count, bool orthogonal, bool verticalFirst);

// readPointList that never throws: empty for a count below 2 or a list that runs past the image.
QList<Point> readPointsSafe(const QByteArray &image, qint64 offset, const PointListDescriptor &d);

// Smallest box holding the points; (0, 0, 0, 0) for none.
Box pointsBoundingBox(const QList<Point> &points);

} // namespace oa
