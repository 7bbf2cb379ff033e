// The bounded, byte-order-aware view on a file image.
#include <diZedeLib/ByteView.h>
#include <diZedeLib/OaError.h>

#include <algorithm>
#include <cstring>

namespace oa {

// Swaps the two bytes of a 16-bit word.
quint16 swap16(quint16 v) { return quint16((v >> 8) | (v << 8)); }
quint32 swap32(quint32 v)
{
    return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}
// Reverses each 32-bit half and exchanges the halves, so the low word, reversed, becomes the high
// word.
quint64 swap64(quint64 v) { return (quint64(swap32(quint32(v))) << 32) | swap32(quint32(v >> 32)); }

// Writes v as 8 raw bytes at p, reversed first when the view's byte order is swapped; memcpy lets
// p be unaligned.
void storeU64(char *p, quint64 v, bool swapped)
{
    if (swapped)
        v = swap64(v);
    std::memcpy(p, &v, 8);
}

// Returns a copy narrowed to pos..pos+n and never widened: the start is clamped into
// m_begin..m_end and the end into start..m_end, while a negative n gives an empty view. E.g. on
// view 0x10..0x40, sub(0x30, 0x20) gives 0x30..0x40.
ByteView ByteView::sub(qint64 pos, qint64 n) const
{
    ByteView v = *this;
    const qint64 b = std::clamp(pos, m_begin, m_end);
    const qint64 e = n < 0 ? b : std::clamp(addOffset(pos, n), b, m_end);
    v.m_begin = b;
    v.m_end = e;
    return v;
}

// Returns the bytes from pos up to, but not including, the first NUL inside the view. Gives
// nullopt when pos lies outside the view or no NUL comes before m_end.
std::optional<QByteArray> ByteView::tryCString(qint64 pos) const
{
    if (!contains(pos, 1))
        return std::nullopt;
    const void *nul = std::memchr(m_data + pos, 0, size_t(m_end - pos));
    if (!nul)
        return std::nullopt;
    return QByteArray(m_data + pos, static_cast<const char *>(nul) - (m_data + pos));
}

const char *ByteView::bytesAt(qint64 pos, qint64 n) const
{
    if (!contains(pos, n))
        throwPastEnd(pos, n);
    return m_data + pos;
}

void ByteView::throwPastEnd(qint64 pos, qint64 n) const
{
    throw OaError(QStringLiteral("read past end of view (need %1 at 0x%2, view 0x%3..0x%4)")
                      .arg(n)
                      .arg(QString::number(pos, 16), QString::number(m_begin, 16), QString::number(m_end, 16)));
}

} // namespace oa
