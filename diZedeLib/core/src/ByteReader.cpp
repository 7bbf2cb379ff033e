// Bounds-checked read cursor over a database file image.
#include <diZedeLib/ByteReader.h>
#include <diZedeLib/OaError.h>

#include <cstring>

namespace oa {

// Throws OaError when the n bytes from pos do not lie in the image; pos itself is not moved.
void ByteReader::require(qint64 n) const
{
    if (!view().contains(pos, n))
        throw OaError(QStringLiteral("read past end of file (need %1 at %2 of %3)").arg(n).arg(pos).arg(size()));
}

void ByteReader::requireArray(quint64 count, qint64 width) const
{
    // Dividing the bytes left by width avoids multiplying count by width, which could overflow: 10
    // bytes left at width 4 allow 2 elements.
    const quint64 room = quint64(remaining()) / quint64(width);
    if (count > room) {
        // The size in the message saturates at INT64_MAX where count * width would overflow.
        const qint64 need = count > quint64(INT64_MAX) / quint64(width) ? INT64_MAX : qint64(count) * width;
        throw OaError(QStringLiteral("read past end of file (need %1 at %2 of %3)").arg(need).arg(pos).arg(size()));
    }
}

// The check runs before pos moves; the result is the offset where the n bytes start.
qint64 ByteReader::take(qint64 n)
{
    require(n);
    pos += n;
    return pos - n;
}

const char *ByteReader::readBytes(qint64 n)
{
    const qint64 at = take(n);
    return view().bytesAt(at, n);
}

// The cursor's checked reads, decoded by the byte view of the image.
quint16 ByteReader::readU16() { return view().u16At(take(2)); }

quint32 ByteReader::readU32() { return view().u32At(take(4)); }

quint64 ByteReader::readU64() { return view().u64At(take(8)); }

quint64 ByteReader::readU64Aligned()
{
    // A negative pos is not aligned; readU64's check then sees it as it is.
    if (pos >= 0)
        pos = align8(pos);
    return readU64();
}

QString ByteReader::readCString()
{
    const qint64 start = pos;
    if (!view().contains(start, 1))
        throw OaError(QStringLiteral("unterminated string at offset %1").arg(start));
    const char *base = image.constData();
    const void *nul = std::memchr(base + start, 0, size_t(size() - start));
    if (!nul) {
        // Without a NUL, the cursor is moved to the image's end before throwing.
        pos = size();
        throw OaError(QStringLiteral("unterminated string at offset %1").arg(start));
    }
    const qint64 length = static_cast<const char *>(nul) - (base + start);
    // Skips the text, its NUL and padding to a multiple of 8 counted from start: length 5 takes 8
    // bytes, length 8 takes 16.
    pos = start + ((length + 8) & ~qint64(7));
    return QString::fromUtf8(base + start, length);
}

} // namespace oa
