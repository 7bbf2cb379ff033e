// Growable little-endian byte sink of one table block or column.
#include <diZedeLib/writer/ByteWriter.h>

namespace oa {

void ByteWriter::u16(quint16 v)
{
    const char b[2] = {char(v & 0xff), char(v >> 8)};
    m_bytes.append(b, 2);
}

void ByteWriter::u32(quint32 v)
{
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
    m_bytes.append(b, 4);
}

void ByteWriter::u64(quint64 v)
{
    u32(quint32(v));
    u32(quint32(v >> 32));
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

void ByteWriter::zeros(qsizetype n)
{
    if (n > 0)
        m_bytes.append(n, '\0');
}

void ByteWriter::padTo(qsizetype n)
{
    if (n > 0 && m_bytes.size() % n)
        zeros(n - m_bytes.size() % n);
}

void ByteWriter::patchU32(qsizetype pos, quint32 v)
{
    if (pos < 0 || pos > m_bytes.size() - 4)
        return;
    char *p = m_bytes.data() + pos;
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xff);
}

void ByteWriter::patchU64(qsizetype pos, quint64 v)
{
    if (pos < 0 || pos > m_bytes.size() - 8)
        return;
    patchU32(pos, quint32(v));
    patchU32(pos + 4, quint32(v >> 32));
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
