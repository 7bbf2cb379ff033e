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

// The packed integer whose first byte is at p and whose bytes must end by end; length gets its size
// in bytes (1..8). Absent when it runs past end. Inline: point lists are thousands of these.
inline std::optional<qint32> packedInt4At(const quint8 *p, const quint8 *end, int &length)
{
    if (p >= end)
        return std::nullopt;
    const quint8 b0 = *p;
    const int len = ((b0 >> 1) & 7) + 1;
    length = len;
    if (end - p < len)
        return std::nullopt;
    // Three bits of the first byte, then eight of each further byte; bytes past the fifth add nothing.
    quint64 m = b0 >> 5;
    switch (len < 5 ? len : 5) {
    case 5: m |= quint64(p[4]) << 27; [[fallthrough]];
    case 4: m |= quint64(p[3]) << 19; [[fallthrough]];
    case 3: m |= quint64(p[2]) << 11; [[fallthrough]];
    case 2: m |= quint64(p[1]) << 3; [[fallthrough]];
    default: break;
    }
    quint64 v = (b0 & 0x10) ? quint64(0) - m : m;
    if (b0 & 1)
        v *= 100u;
    return qint32(quint32(v & 0xffffffffu));
}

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
