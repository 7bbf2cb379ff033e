// Decoding of packed integers and point lists from a file image.
#include <diZedeLib/shapes/PackedInt.h>

#include <diZedeLib/OaError.h>

namespace oa {

std::optional<qint32> readPackedInt4(const ByteView &bytes, qint64 offset, int &length)
{
    if (!bytes.contains(offset, 1))
        return std::nullopt;
    const auto *p = reinterpret_cast<const quint8 *>(bytes.bytesAt(offset, 1));
    return packedInt4At(p, p + (bytes.end() - offset), length);
}

qint32 decodePackedInt4(const QByteArray &image, qint64 offset, int &length)
{
    const ByteView bytes(image);
    if (const std::optional<qint32> v = readPackedInt4(bytes, offset, length))
        return *v;
    if (!bytes.contains(offset, 1))
        throw OaError(QStringLiteral("packedInt4 out of range at %1").arg(offset));
    throw OaError(QStringLiteral("packedInt4 truncated at %1").arg(offset));
}

QList<Point> readPointList(const QByteArray &image, qint64 offset, qint32 count, bool orthogonal, bool verticalFirst)
{
    QList<Point> points;
    if (count <= 0)
        return points;
    int len = 0;
    auto next = [&]() {
        const qint32 v = decodePackedInt4(image, offset, len);
        offset += len;
        return quint32(v);
    };
    const quint32 x0 = next();
    const quint32 y0 = next();
    // Every value takes at least one byte, so no more points than bytes left can follow; and the
    // count is often a guess tried at several offsets, so a long list grows as it is read.
    constexpr qint64 kReservedPoints = 1024;
    points.reserve(int(qMin<qint64>(qMin<qint64>(count, image.size() - offset + 1), kReservedPoints)));
    points.append({qint32(x0), qint32(y0)});
    bool vertical = verticalFirst;
    for (qint32 i = 1; i < count; ++i) {
        const Point prev = points.last();
        if (orthogonal) {
            const quint32 d = next();
            if (vertical)
                points.append({prev.x, qint32(quint32(prev.y) + d)});
            else
                points.append({qint32(quint32(prev.x) + d), prev.y});
            vertical = !vertical;
        } else {
            const quint32 dx = next();
            const quint32 dy = next();
            points.append({qint32(quint32(prev.x) + dx), qint32(quint32(prev.y) + dy)});
        }
    }
    return points;
}

QList<Point> readPointsSafe(const QByteArray &image, qint64 offset, const PointListDescriptor &d)
{
    if (d.count < 2)
        return {};
    try {
        return readPointList(image, offset, d.count, d.orthogonal, d.verticalFirst);
    } catch (const OaError &) {
        return {};
    }
}

Box pointsBoundingBox(const QList<Point> &points)
{
    if (points.isEmpty())
        return {};
    Box b{points.first().x, points.first().y, points.first().x, points.first().y};
    for (const Point &p : points) {
        b.x1 = qMin(b.x1, p.x);
        b.y1 = qMin(b.y1, p.y);
        b.x2 = qMax(b.x2, p.x);
        b.y2 = qMax(b.y2, p.y);
    }
    return b;
}

} // namespace oa
