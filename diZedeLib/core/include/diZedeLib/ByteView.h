// A bounded, byte-order-aware window on a database file image: the one way the decoders read bytes.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

namespace oa {

// Far beyond any image, yet far from overflowing when small amounts are added again.
constexpr qint64 kFarOffset = INT64_MAX / 4;

// a + b for positions and sizes read from a file: saturates at +-kFarOffset instead of overflowing.
inline qint64 addOffset(qint64 a, qint64 b)
{
    qint64 r;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? kFarOffset : -kFarOffset;
    return r > kFarOffset ? kFarOffset : r < -kFarOffset ? -kFarOffset : r;
}
// A stored unsigned size as a signed extent, capped at kFarOffset.
inline qint64 extentOf(quint64 size) { return size > quint64(kFarOffset) ? kFarOffset : qint64(size); }
// a + size for an unsigned size read from a file, saturating like addOffset.
inline qint64 addSize(qint64 a, quint64 size) { return addOffset(a, extentOf(size)); }

// Round v up to a multiple of 8 or 4; saturate instead of overflowing on hostile values.
inline qint64 align8(qint64 v) { return v > INT64_MAX - 7 ? (INT64_MAX & ~qint64(7)) : (v + 7) & ~qint64(7); }
inline qint64 align4(qint64 v) { return v > INT64_MAX - 3 ? (INT64_MAX & ~qint64(3)) : (v + 3) & ~qint64(3); }

quint16 swap16(quint16 v);
quint32 swap32(quint32 v);
quint64 swap64(quint64 v);

// The bytes [begin, end) of an image, read in the file's byte order. Positions are file offsets: a
// narrower view only limits which of them may be read, so positions computed from a directory stay
// valid in every view of the same file. A view does not own its image, which must outlive it.
//
// tryRead and the try* accessors answer nothing (absent) when a value does not lie wholly inside the
// view; the *At accessors throw OaError instead. Nothing is ever read outside [begin, end).
class ByteView {
public:
    ByteView() = default;
    // The whole image.
    explicit ByteView(const QByteArray &image, bool swapped = false)
        : m_data(image.constData()), m_end(image.size()), m_swapped(swapped)
    {
    }

    qint64 begin() const { return m_begin; }
    qint64 end() const { return m_end; }
    qint64 size() const { return m_end - m_begin; }
    bool isEmpty() const { return m_end <= m_begin; }
    bool swapped() const { return m_swapped; }

    // [pos, pos + n) lies inside the view (no overflow for any pos and n).
    bool contains(qint64 pos, qint64 n = 1) const { return pos >= m_begin && n >= 0 && pos <= m_end - n; }
    // The view [pos, pos + n) clipped to this one; an empty view when they do not meet.
    ByteView sub(qint64 pos, qint64 n) const;
    // [pos, end) of this view, clipped likewise.
    ByteView from(qint64 pos) const { return sub(pos, m_end - pos); }
    // [begin, pos) of this view, clipped likewise.
    ByteView until(qint64 pos) const { return sub(m_begin, pos - m_begin); }

    // The value of type T (quint8/16/32/64, qint32, float or double) at pos, in file order.
    template <class T> std::optional<T> tryRead(qint64 pos) const
    {
        static_assert(std::is_arithmetic_v<T>, "plain values only");
        if (!contains(pos, qint64(sizeof(T))))
            return std::nullopt;
        return load<T>(pos);
    }
    std::optional<quint8> tryU8(qint64 pos) const { return tryRead<quint8>(pos); }
    std::optional<quint16> tryU16(qint64 pos) const { return tryRead<quint16>(pos); }
    std::optional<quint32> tryU32(qint64 pos) const { return tryRead<quint32>(pos); }
    // The text at pos up to its terminating NUL (not included); absent when no NUL ends it inside the view.
    std::optional<QByteArray> tryCString(qint64 pos) const;
    // Element index of an array of width 1, 2 or 4 bytes starting at base; absent for other widths.
    std::optional<quint32> tryElement(qint64 base, qint64 width, qint64 index) const;

    // The same reads, throwing OaError "read past end of view (need n at pos, view begin..end)".
    quint8 u8At(qint64 pos) const { return checked<quint8>(pos); }
    quint16 u16At(qint64 pos) const { return checked<quint16>(pos); }
    quint32 u32At(qint64 pos) const { return checked<quint32>(pos); }
    quint64 u64At(qint64 pos) const { return checked<quint64>(pos); }
    double f64At(qint64 pos) const { return checked<double>(pos); }

    // n bytes at pos as stored (no byte order applies), for texts and byte runs; throws like u32At.
    const char *bytesAt(qint64 pos, qint64 n) const;

    // The value of type T stored at p in a file of this byte order: for long runs taken in one go
    // with bytesAt, whose elements are then decoded without a check each. p is not checked.
    template <class T> static T decode(const char *p, bool swapped)
    {
        static_assert(std::is_arithmetic_v<T>, "plain values only");
        using U = std::conditional_t<sizeof(T) == 8, quint64,
                                     std::conditional_t<sizeof(T) == 4, quint32,
                                                        std::conditional_t<sizeof(T) == 2, quint16, quint8>>>;
        U u;
        std::memcpy(&u, p, sizeof u);
        if (swapped && sizeof u > 1)
            u = swapU(u);
        T v;
        std::memcpy(&v, &u, sizeof v);
        return v;
    }
    template <class T> T decode(const char *p) const { return decode<T>(p, m_swapped); }

private:
    template <class T> T load(qint64 pos) const { return decode<T>(m_data + pos, m_swapped); }
    template <class T> T checked(qint64 pos) const
    {
        if (!contains(pos, qint64(sizeof(T))))
            throwPastEnd(pos, qint64(sizeof(T)));
        return load<T>(pos);
    }
    static quint8 swapU(quint8 v) { return v; }
    static quint16 swapU(quint16 v) { return swap16(v); }
    static quint32 swapU(quint32 v) { return swap32(v); }
    static quint64 swapU(quint64 v) { return swap64(v); }
    [[noreturn]] void throwPastEnd(qint64 pos, qint64 n) const;

    const char *m_data = nullptr;
    qint64 m_begin = 0;
    qint64 m_end = 0;
    bool m_swapped = false;
};

inline std::optional<quint32> ByteView::tryElement(qint64 base, qint64 width, qint64 index) const
{
    if (index < 0 || index > kFarOffset / 4)
        return std::nullopt;
    const qint64 pos = addOffset(base, width * index);
    switch (width) {
    case 1: return tryRead<quint8>(pos);
    case 2: return tryRead<quint16>(pos);
    case 4: return tryRead<quint32>(pos);
    default: return std::nullopt;
    }
}

// Writes a u64 at p in file order, for in-place rewrites; the caller has checked the bounds.
void storeU64(char *p, quint64 v, bool swapped);

// The word that opens a column array: its top two bits are set.
inline bool isArrayMarker(quint32 word) { return (word & 0xC0000000u) == 0xC0000000u; }

} // namespace oa
