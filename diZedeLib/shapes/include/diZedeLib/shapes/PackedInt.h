// Variable-length packed integers and the point lists stored with them.
#pragma once

#include <diZedeLib/ByteView.h>
#include <diZedeLib/shapes/ShapeRecord.h>

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <cstring>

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

// What the first byte of a packed integer says: its length, and how the following bytes turn into
// the value (all in 32-bit arithmetic, as the value is kept to 32 bits). The value is
// sign * scale * (b0 >> 5 | rest << 3), where rest holds the bytes 2..5 that the length covers:
// low is the first byte's part, step the factor of rest.
struct PackedIntHead {
    quint32 low;
    quint32 step;
    quint32 restMask;
    quint32 length;
};

constexpr PackedIntHead packedIntHead(quint8 b0)
{
    const quint32 length = ((b0 >> 1) & 7) + 1;
    const quint32 restBytes = length < 5 ? length - 1 : 4;
    const quint32 factor = (b0 & 1) ? 100u : 1u;
    const quint32 sign = (b0 & 0x10) ? ~0u : 1u; // -1 or 1, modulo 2^32
    return {sign * factor * quint32(b0 >> 5), sign * factor * 8u,
            restBytes == 4 ? ~0u : (quint32(1) << (8 * restBytes)) - 1, length};
}

struct PackedIntHeads {
    PackedIntHead byFirstByte[256];
};

constexpr PackedIntHeads makePackedIntHeads()
{
    PackedIntHeads t{};
    for (int b = 0; b < 256; ++b)
        t.byFirstByte[b] = packedIntHead(quint8(b));
    return t;
}

inline constexpr PackedIntHeads kPackedIntHeads = makePackedIntHeads();

// At least this many bytes from p on let packedInt4Unchecked read a value at p.
constexpr qint64 kPackedIntReadAhead = 8;

// packedInt4At without the bounds checks, for a p with kPackedIntReadAhead bytes readable from it: the
// same value and length, with one table look-up and no branch.
inline qint32 packedInt4Unchecked(const quint8 *p, int &length)
{
    const PackedIntHead &h = kPackedIntHeads.byFirstByte[*p];
    quint32 rest;
    std::memcpy(&rest, p + 1, 4);
    rest = qFromLittleEndian(rest);
    length = int(h.length);
    return qint32(h.low + h.step * (rest & h.restMask));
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
