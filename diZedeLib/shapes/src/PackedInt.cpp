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

namespace {

// Why the packed integer at offset does not read.
[[noreturn]] void throwUnreadable(const ByteView &bytes, qint64 offset)
{
    if (!bytes.contains(offset, 1))
        throw OaError(QStringLiteral("packedInt4 out of range at %1").arg(offset));
    throw OaError(QStringLiteral("packedInt4 truncated at %1").arg(offset));
}

// count points from offset (see readPointList); none when a value does not lie wholly inside the
// image, with offset left at that value.
std::optional<QList<Point>> pointsAt(const QByteArray &image, qint64 &offset, qint32 count, bool orthogonal,
                                     bool verticalFirst)
{
    QList<Point> points;
    if (count <= 0)
        return points;
    const ByteView bytes(image);
    int len = 0;
    auto next = [&]() -> std::optional<quint32> {
        const std::optional<qint32> v = readPackedInt4(bytes, offset, len);
        if (!v)
            return std::nullopt;
        offset += len;
        return quint32(*v);
    };
    const std::optional<quint32> x0 = next();
    const std::optional<quint32> y0 = x0 ? next() : std::nullopt;
    if (!y0)
        return std::nullopt;
    // Every value takes at least one byte, so no more points than bytes left can follow; and the
    // count is often a guess tried at several offsets, so a long list grows as it is read.
    constexpr qint64 kReservedPoints = 1024;
    points.reserve(int(qMin<qint64>(qMin<qint64>(count, image.size() - offset + 1), kReservedPoints)));
    points.append({qint32(*x0), qint32(*y0)});
    bool vertical = verticalFirst;
    for (qint32 i = 1; i < count; ++i) {
        const Point prev = points.last();
        if (orthogonal) {
            const std::optional<quint32> d = next();
            if (!d)
                return std::nullopt;
            if (vertical)
                points.append({prev.x, qint32(quint32(prev.y) + *d)});
            else
                points.append({qint32(quint32(prev.x) + *d), prev.y});
            vertical = !vertical;
        } else {
            const std::optional<quint32> dx = next();
            const std::optional<quint32> dy = dx ? next() : std::nullopt;
            if (!dy)
                return std::nullopt;
            points.append({qint32(quint32(prev.x) + *dx), qint32(quint32(prev.y) + *dy)});
        }
    }
    return points;
}

} // namespace

qint32 decodePackedInt4(const QByteArray &image, qint64 offset, int &length)
{
    const ByteView bytes(image);
    if (const std::optional<qint32> v = readPackedInt4(bytes, offset, length))
        return *v;
    throwUnreadable(bytes, offset);
}

QList<Point> readPointList(const QByteArray &image, qint64 offset, qint32 count, bool orthogonal, bool verticalFirst)
{
    if (std::optional<QList<Point>> points = pointsAt(image, offset, count, orthogonal, verticalFirst))
        return *std::move(points);
    throwUnreadable(ByteView(image), offset);
}

QList<Point> readPointsSafe(const QByteArray &image, qint64 offset, const PointListDescriptor &d)
{
    // A list that runs past the image is no list at that place.
    if (d.count < 2)
        return {};
    return pointsAt(image, offset, d.count, d.orthogonal, d.verticalFirst).value_or(QList<Point>());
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
