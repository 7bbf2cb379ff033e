// Growable little-endian byte sink of one table block or column.
#pragma once

#include <QByteArray>

#include <cstdint>

namespace oa {

// Bytes only grow at the end; emitters append and may read size(). Only the code that wrote a
// word patches it later (patchU32/patchU64), so no appended byte ever moves.
class ByteWriter {
public:
    ByteWriter() = default;

    qsizetype size() const { return m_bytes.size(); }
    void reserve(qsizetype n) { m_bytes.reserve(n); }

    void u8(quint8 v) { m_bytes.append(char(v)); }
    void u16(quint16 v);
    void u32(quint32 v);
    void i32(qint32 v) { u32(quint32(v)); }
    void u64(quint64 v);
    // Appends v in the low `width` bytes (1, 2 or 4), lowest byte first.
    void uint(quint32 v, int width);
    void zeros(qsizetype n);
    void bytes(const QByteArray &b) { m_bytes.append(b); }
    void bytes(const char *p, qsizetype n) { m_bytes.append(p, n); }
    // Appends zero bytes until size() is a multiple of n (n > 0).
    void padTo(qsizetype n);

    // Overwrites a word this writer's owner appended earlier; ignored when out of range.
    void patchU32(qsizetype pos, quint32 v);
    void patchU64(qsizetype pos, quint64 v);

    const QByteArray &data() const { return m_bytes; }
    QByteArray take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
};

// The last 4 bytes of b, or 4 zero bytes when b is shorter.
QByteArray lastFour(const QByteArray &b);
// The last 4 bytes of b as a little-endian u32 (0 when b is shorter).
quint32 lastFourWord(const QByteArray &b);

} // namespace oa
