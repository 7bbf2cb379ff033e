// Overflow-safe position arithmetic and bounded native reads shared by the shape decoders.
#pragma once

#include <diZedeLib/ByteReader.h>

#include <QByteArray>

#include <cstdint>

namespace oa::shapes {

// a + b, saturating instead of overflowing (offsets and sizes come from the file).
inline qint64 sadd(qint64 a, qint64 b)
{
    if (b > 0 && a > INT64_MAX - b)
        return INT64_MAX;
    if (b < 0 && a < INT64_MIN - b)
        return INT64_MIN;
    return a + b;
}
// A stored unsigned size as a signed extent, capped far beyond any image.
inline qint64 extent(quint64 size) { return size > quint64(INT64_MAX / 4) ? INT64_MAX / 4 : qint64(size); }
// [pos, pos + n) lies inside the image.
inline bool fits(const QByteArray &image, qint64 pos, qint64 n)
{
    return pos >= 0 && n >= 0 && pos <= qint64(image.size()) - n;
}
inline bool topBits11(quint32 v) { return (v & 0xC0000000u) == 0xC0000000u; }
inline quint8 byteAt(const QByteArray &image, qint64 pos) { return quint8(image.constData()[pos]); }
// Element i of width w (1, 2 or 4) at base; the caller has checked the bounds.
inline quint32 elementAt(const QByteArray &image, qint64 base, int w, qint64 i)
{
    if (w == 1)
        return byteAt(image, base + i);
    if (w == 2)
        return peekU16(image, base + 2 * i);
    return peekU32(image, base + 4 * i);
}
// A value that may be a coordinate (not the absent marker, within +-1,999,999,999).
inline bool validCoordinate(quint32 v)
{
    const qint32 s = qint32(v);
    return v != 0xC8000000u && s >= -1999999999 && s <= 1999999999;
}

} // namespace oa::shapes
