// Outgoing message layout.
#include "SemMessage.h"

#include "SemProtocol.h"

#include <QtCore/QString>
#include <QtCore/QtEndian>

#include <cstring>

namespace sem {

namespace {
void appendU32(QByteArray &out, quint32 value)
{
    char le[4];
    qToLittleEndian(value, le);
    out.append(le, 4);
}
} // namespace

void SemMessage::begin(QByteArrayView name, quint8 flag)
{
    message.clear();
    // Every header byte starts as zero, so only the name, the flag and the body length need
    // writing.
    message.fill('\0', HeaderSize);
    const qsizetype n = qMin(name.size(), NameSize);
    memcpy(message.data(), name.data(), size_t(n));
    message[FlagOffset] = char(flag);
}

void SemMessage::addInt(qint32 value)
{
    appendU32(message, quint32(value));
}

void SemMessage::addFloat(double value)
{
    const QByteArray text = QString::number(value, 'e', 6).toLatin1();
    // The length covers the text, at least one zero byte and padding to a multiple of 4. For
    // example, "1.000000e-01" has 12 characters and (12 + 1 + 3) & ~3 = 16, so four zero bytes
    // follow. A 13-character negative value gives 17 & ~3 = 16, so three zero bytes follow.
    const quint32 length = quint32((text.size() + 1 + 3) & ~qsizetype(3));
    appendU32(message, length);
    message.append(text);
    message.append(qsizetype(length) - text.size(), '\0');
}

const QByteArray &SemMessage::finish()
{
    // Finishing without a begin still yields a well-formed message with an empty name, flag 0 and
    // an empty body.
    if (message.size() < HeaderSize)
        begin(QByteArrayView(), 0);
    qToLittleEndian(quint32(message.size() - HeaderSize), message.data() + BodyLengthOffset);
    return message;
}

} // namespace sem
