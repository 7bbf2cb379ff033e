// Bounds-checked read cursor over a database file image.
#include <diZedeLib/ByteReader.h>
#include <diZedeLib/OaError.h>

#include <cstring>

namespace oa {

// memcpy reads a word that may be unaligned, and swapped reverses its bytes. There is no bounds
// check here; readU32 gets p from readBytes, which calls require.
quint32 loadU32(const char *p, bool swapped)
{
    quint32 v;
    std::memcpy(&v, p, 4);
    return swapped ? swap32(v) : v;
}

quint64 loadU64(const char *p, bool swapped)
{
    quint64 v;
    std::memcpy(&v, p, 8);
    return swapped ? swap64(v) : v;
}

void storeU64(char *p, quint64 v, bool swapped)
{
    if (swapped)
        v = swap64(v);
    std::memcpy(p, &v, 8);
}

// A pos below 0 or past the end fails even for n of 0, while n of 0 exactly at the end passes.
void ByteReader::require(qint64 n) const
{
    // Compare against what is left rather than adding, so huge n cannot overflow.
    if (pos < 0 || n < 0 || pos > size() || n > size() - pos)
        throw OaError(QStringLiteral("read past end of file (need %1 at %2 of %3)").arg(n).arg(pos).arg(size()));
}

// Checks count elements of width bytes without moving pos. Dividing what is left avoids the
// overflow that count times width could reach, and the message caps the need at INT64_MAX. width
// must be above 0.
void ByteReader::requireArray(quint64 count, qint64 width) const
{
    const quint64 room = quint64(remaining()) / quint64(width);
    if (count > room) {
        const qint64 need = count > quint64(INT64_MAX) / quint64(width) ? INT64_MAX : qint64(count) * width;
        throw OaError(QStringLiteral("read past end of file (need %1 at %2 of %3)").arg(need).arg(pos).arg(size()));
    }
}

const char *ByteReader::readBytes(qint64 n)
{
    require(n);
    const char *p = image.constData() + pos;
    pos += n;
    return p;
}

quint16 ByteReader::readU16()
{
    quint16 v;
    std::memcpy(&v, readBytes(2), 2);
    return swapped ? swap16(v) : v;
}

quint32 ByteReader::readU32() { return loadU32(readBytes(4), swapped); }

quint64 ByteReader::readU64() { return loadU64(readBytes(8), swapped); }

// Aligns pos with align8 before the read. A negative pos is left as it is for require to reject.
quint64 ByteReader::readU64Aligned()
{
    if (pos >= 0)
        pos = align8(pos);
    return readU64();
}

// The cursor skips the string and its NUL, padded to 8 bytes: length 3 gives (3+8)&~7 = 8, and
// length 8 gives 16. Without a NUL, pos moves to the end, so later reads fail too.
QString ByteReader::readCString()
{
    const qint64 start = pos;
    if (start < 0 || start >= size())
        throw OaError(QStringLiteral("unterminated string at offset %1").arg(start));
    const char *base = image.constData();
    const void *nul = std::memchr(base + start, 0, size_t(size() - start));
    if (!nul) {
        pos = size();
        throw OaError(QStringLiteral("unterminated string at offset %1").arg(start));
    }
    const qint64 length = static_cast<const char *>(nul) - (base + start);
    pos = start + ((length + 8) & ~qint64(7));
    return QString::fromUtf8(base + start, length);
}

// Written as offset > size - width so that offset + width cannot overflow. Peeks never move a
// cursor.
static void requirePeek(const QByteArray &image, qint64 offset, qint64 width)
{
    if (offset < 0 || offset > image.size() - width)
        throw OaError(QStringLiteral("peek past end of file"));
}

// Peeks return the bytes in the image's stored order and never swap them.
quint16 peekU16(const QByteArray &image, qint64 offset)
{
    requirePeek(image, offset, 2);
    quint16 v;
    std::memcpy(&v, image.constData() + offset, 2);
    return v;
}

quint32 peekU32(const QByteArray &image, qint64 offset)
{
    requirePeek(image, offset, 4);
    quint32 v;
    std::memcpy(&v, image.constData() + offset, 4);
    return v;
}

} // namespace oa
