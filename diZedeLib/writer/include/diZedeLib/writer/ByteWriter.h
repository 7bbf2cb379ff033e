// Growable little-endian byte sink of one table block or column.
#pragma once

#include <QByteArray>

#include <cstdint>

namespace oa {

// Bytes only grow at the end; emitters append and may read size(). Only the code that wrote a
// word patches it later (patchU32/patchU64), so no appended byte ever moves.
//
// A shape table of a million rows is written a word at a time: words go straight into room the
// sink keeps ahead of its size (doubling), and the byte array takes the size when it is read.
class ByteWriter {
public:
    ByteWriter() = default;
    // Goes on writing after the bytes given (take() hands them back with what was added, uncopied).
    explicit ByteWriter(QByteArray bytes);
    ByteWriter(const ByteWriter &) = delete;
    ByteWriter &operator=(const ByteWriter &) = delete;

    qsizetype size() const { return m_size; }
    // Room for n bytes in all; a large room is backed by huge pages where the system allows. The
    // pages of the first `certain` bytes still to come are made at once (see prefaultPages).
    void reserve(qsizetype n, qsizetype certain = 0);

    void u8(quint8 v) { *room(1) = char(v); }
    void u16(quint16 v)
    {
        char *p = room(2);
        p[0] = char(v & 0xff);
        p[1] = char(v >> 8);
    }
    void u32(quint32 v)
    {
        char *p = room(4);
        p[0] = char(v & 0xff);
        p[1] = char((v >> 8) & 0xff);
        p[2] = char((v >> 16) & 0xff);
        p[3] = char(v >> 24);
    }
    void i32(qint32 v) { u32(quint32(v)); }
    void u64(quint64 v)
    {
        u32(quint32(v));
        u32(quint32(v >> 32));
    }
    // Appends v in the low `width` bytes (1, 2 or 4), lowest byte first.
    void uint(quint32 v, int width);
    // The same for n values in a row.
    void uints(const quint32 *values, qsizetype n, int width);
    void zeros(qsizetype n);
    void bytes(const QByteArray &b) { bytes(b.constData(), b.size()); }
    void bytes(const char *p, qsizetype n);
    // Appends zero bytes until size() is a multiple of n (n > 0).
    void padTo(qsizetype n);

    // Overwrites a word this writer's owner appended earlier; ignored when out of range.
    void patchU32(qsizetype pos, quint32 v);
    void patchU64(qsizetype pos, quint64 v);

    const QByteArray &data() const;
    QByteArray take();

private:
    char *room(qsizetype n)
    {
        if (m_capacity - m_size < n)
            grow(n);
        char *p = m_at + m_size;
        m_size += n;
        return p;
    }
    void grow(qsizetype n);

    // m_bytes holds m_capacity bytes of which the first m_size are written; m_at is its data.
    mutable QByteArray m_bytes;
    mutable qsizetype m_capacity = 0;
    qsizetype m_size = 0;
    mutable char *m_at = nullptr;
};

// The last 4 bytes of b, or 4 zero bytes when b is shorter.
QByteArray lastFour(const QByteArray &b);
// The last 4 bytes of b as a little-endian u32 (0 when b is shorter).
quint32 lastFourWord(const QByteArray &b);

} // namespace oa
