// Small helpers of the instance and via decoders: overflow-safe positions and checked peeks.
#pragma once

#include <diZedeLib/ByteReader.h>

#include <QByteArray>

#include <cstdint>

namespace oa::instdetail {

// Far beyond any image, yet far from overflowing when small amounts are added again.
constexpr qint64 kFar = INT64_MAX / 4;

// a + b, saturated at +-kFar: offsets come from the file and may be anything.
inline qint64 addSat(qint64 a, qint64 b)
{
    qint64 r;
    if (__builtin_add_overflow(a, b, &r) || r > kFar)
        return kFar;
    return r < -kFar ? -kFar : r;
}
inline qint64 addSatU(qint64 a, quint64 b) { return addSat(a, b > quint64(kFar) ? kFar : qint64(b)); }

// True when [at, at + n) lies inside the image.
inline bool inImage(const QByteArray &image, qint64 at, qint64 n)
{
    return at >= 0 && n >= 0 && at <= image.size() - n;
}

// The native u32 at, when inside the image.
inline bool tryPeekU32(const QByteArray &image, qint64 at, quint32 &v)
{
    if (!inImage(image, at, 4))
        return false;
    v = peekU32(image, at);
    return true;
}

inline bool hasMarker(quint32 word) { return (word & 0xC0000000u) == 0xC0000000u; }

} // namespace oa::instdetail
