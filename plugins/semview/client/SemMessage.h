// Builds one outgoing message: the 32-byte header, then integer and number arguments.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

namespace sem {

class SemMessage
{
public:
    // Starts a new message: the name, Latin-1, zero padded to 16 bytes (cut at 16), and the header
    // flag at byte 25; every other header byte is zero.
    void begin(QByteArrayView name, quint8 flag);
    // Appends a 32-bit little-endian integer (negative values in two's complement).
    void addInt(qint32 value);
    // Appends a number as text: a length field L (u32 LE), the text in exponent form with six digits
    // ("1.000000e-01"), zero bytes up to L; L is the text length plus one, rounded up to 4.
    void addFloat(double value);
    // Writes the body length into the header and returns the whole message.
    const QByteArray &finish();

    const QByteArray &bytes() const { return message; }

private:
    QByteArray message;
};

} // namespace sem
