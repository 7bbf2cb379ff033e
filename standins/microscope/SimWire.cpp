// Server-side message layout.
#include "SimWire.h"

#include <QtCore/QtEndian>

namespace semsim {

QByteArray le32(quint32 value)
{
    QByteArray out(4, '\0');
    qToLittleEndian(value, out.data());
    return out;
}

// Reads the body length from header bytes 16–19. An oversized length is rejected before checking
// whether the body has arrived, so a huge announced body never waits for more input. On Incomplete
// or TooLong, `offset` is unchanged. Example: 40 bytes available with length 8 gives Message and
// offset + 40; with length 9 it gives Incomplete.
Take takeMessage(const QByteArray &buffer, qsizetype &offset, WireMessage &out, quint32 maxBody)
{
    const qsizetype available = buffer.size() - offset;
    if (available < WireHeaderSize)
        return Take::Incomplete;
    const char *head = buffer.constData() + offset;
    const quint32 length = qFromLittleEndian<quint32>(head + 16);
    if (length > maxBody)
        return Take::TooLong;
    if (available - WireHeaderSize < qsizetype(length))
        return Take::Incomplete;
    out.header = QByteArray(head, WireHeaderSize);
    const int zero = out.header.left(16).indexOf('\0');
    // Without a zero byte, the name is all 16 bytes.
    out.name = out.header.left(zero < 0 ? 16 : zero);
    out.bodyLength = length;
    out.flag = quint8(out.header.at(25));
    out.body = QByteArray(head + WireHeaderSize, length);
    offset += WireHeaderSize + length;
    return Take::Message;
}

QList<qint32> integerArguments(const QByteArray &body)
{
    QList<qint32> values;
    // A 10-byte body gives two values; the last 2 bytes are ignored.
    for (qsizetype at = 0; at + 4 <= body.size(); at += 4)
        values.append(qFromLittleEndian<qint32>(body.constData() + at));
    return values;
}

QList<double> numberArguments(const QByteArray &body)
{
    QList<double> values;
    qsizetype at = 0;
    while (body.size() - at >= 4) {
        const quint32 length = qFromLittleEndian<quint32>(body.constData() + at);
        at += 4;
        // The comparison is done in 64 bits so a length near 2^32 cannot wrap; a field longer than
        // the rest of the body ends the list.
        if (length > quint64(body.size() - at))
            break;
        QByteArray field = body.mid(at, length);
        const int zero = field.indexOf('\0');
        values.append((zero < 0 ? field : field.left(zero)).toDouble());
        at += length;
    }
    return values;
}

Answer::Answer(const QByteArray &name) : name(name.left(16)) {}

Answer &Answer::integer(quint32 value)
{
    body += le32(value);
    return *this;
}

Answer &Answer::text(const QByteArray &value)
{
    // The length rounds up to a multiple of 4 with room for at least one zero. A 3-byte value gets
    // length 4 and one zero byte; a 4-byte value gets length 8 and four zeros.
    const quint32 length = quint32((value.size() + 4) / 4 * 4);
    body += le32(length);
    body += value;
    body += QByteArray(length - value.size(), '\0');
    return *this;
}

Answer &Answer::raw(const QByteArray &bytes)
{
    body += bytes;
    return *this;
}

QByteArray Answer::bytes() const
{
    return bytesAnnouncing(quint32(body.size()));
}

// Header layout is the name zero-padded to 16 bytes, the length at bytes 16–19, then 12 zero
// bytes, 32 bytes in all. The constructor cuts the name to 16 bytes, so the padding count is never
// negative.
QByteArray Answer::bytesAnnouncing(quint32 announcedLength) const
{
    QByteArray out = name;
    out.append(16 - name.size(), '\0');
    out += le32(announcedLength);
    out.append(12, '\0');
    return out + body;
}

} // namespace semsim
