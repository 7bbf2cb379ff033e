// Growable little-endian byte sink of one table block or column.
#include <diZedeLib/writer/ByteWriter.h>

#include <diZedeLib/LargePages.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace oa {

ByteWriter::ByteWriter(QByteArray bytes)
    : m_bytes(std::move(bytes)), m_capacity(m_bytes.size()), m_size(m_bytes.size()), m_at(m_bytes.data())
{
}

void ByteWriter::reserve(qsizetype n, qsizetype certain)
{
    if (n > m_capacity) {
        grow(n - m_size);
        // Only here: a buffer that doubles is moved by the system when it grows, which a hinted
        // part would prevent (it would be copied instead).
        adviseLargePages(m_at + m_size, m_capacity - m_size);
    }
    prefaultPages(m_at + m_size, std::min(certain, m_capacity - m_size));
}

void ByteWriter::grow(qsizetype n)
{
    const qsizetype wanted = std::max<qsizetype>({m_size + n, 2 * m_capacity, 64});
    m_bytes.resize(wanted);
    m_capacity = wanted;
    m_at = m_bytes.data();
}

void ByteWriter::uint(quint32 v, int width)
{
    if (width == 1)
        u8(quint8(v));
    else if (width == 2)
        u16(quint16(v));
    else
        u32(v);
}

void ByteWriter::uints(const quint32 *values, qsizetype n, int width)
{
    if (n <= 0)
        return;
    // One loop per width, so a run of a million values is one tight loop.
    if (width == 1) {
        char *p = room(n);
        for (qsizetype i = 0; i < n; ++i)
            p[i] = char(values[i] & 0xff);
    } else if (width == 2) {
        char *p = room(2 * n);
        for (qsizetype i = 0; i < n; ++i) {
            p[2 * i] = char(values[i] & 0xff);
            p[2 * i + 1] = char((values[i] >> 8) & 0xff);
        }
    } else {
        char *p = room(4 * n);
        for (qsizetype i = 0; i < n; ++i) {
            p[4 * i] = char(values[i] & 0xff);
            p[4 * i + 1] = char((values[i] >> 8) & 0xff);
            p[4 * i + 2] = char((values[i] >> 16) & 0xff);
            p[4 * i + 3] = char(values[i] >> 24);
        }
    }
}

void ByteWriter::zeros(qsizetype n)
{
    if (n > 0)
        std::memset(room(n), 0, size_t(n));
}

void ByteWriter::bytes(const char *p, qsizetype n)
{
    if (n > 0)
        std::memcpy(room(n), p, size_t(n));
}

void ByteWriter::padTo(qsizetype n)
{
    if (n > 0 && m_size % n)
        zeros(n - m_size % n);
}

void ByteWriter::patchU32(qsizetype pos, quint32 v)
{
    if (pos < 0 || pos > m_size - 4)
        return;
    m_at = m_bytes.data(); // a copy handed out by data() keeps its bytes
    char *p = m_at + pos;
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xff);
}

void ByteWriter::patchU64(qsizetype pos, quint64 v)
{
    if (pos < 0 || pos > m_size - 8)
        return;
    patchU32(pos, quint32(v));
    patchU32(pos + 4, quint32(v >> 32));
}

const QByteArray &ByteWriter::data() const
{
    // The room ahead goes; a later append makes it again (the array keeps its allocation).
    if (m_bytes.size() != m_size) {
        m_bytes.resize(m_size);
        m_capacity = m_size;
        m_at = m_bytes.data();
    }
    return m_bytes;
}

QByteArray ByteWriter::take()
{
    data();
    QByteArray out = std::move(m_bytes);
    m_bytes = QByteArray();
    m_capacity = m_size = 0;
    m_at = nullptr;
    return out;
}

QByteArray lastFour(const QByteArray &b)
{
    return b.size() < 4 ? QByteArray(4, '\0') : b.right(4);
}

quint32 lastFourWord(const QByteArray &b)
{
    if (b.size() < 4)
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData() + b.size() - 4);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

} // namespace oa
