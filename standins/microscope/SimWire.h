// The server's side of the remote-control message layout: splitting received bytes into messages,
// reading their arguments, building answers. Written apart from the client's code on purpose, so a test
// of the two against each other checks the wire and not one routine against itself.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>

namespace semsim {

constexpr int WireHeaderSize = 32;

struct WireMessage
{
    QByteArray name;   // header bytes 0-15 up to the first zero byte
    quint32 bodyLength = 0;
    quint8 flag = 0;   // header byte 25
    QByteArray header; // all 32 header bytes
    QByteArray body;
};

enum class Take { Message, Incomplete, TooLong };

// Copies the whole message at `offset` of `buffer` into `out` and moves `offset` past it. TooLong when its
// header announces more than `maxBody` bytes (`offset` then stays). The caller drops the bytes before
// `offset` once per batch.
Take takeMessage(const QByteArray &buffer, qsizetype &offset, WireMessage &out, quint32 maxBody);

// The body read as 4-byte little-endian integers (a trailing part shorter than 4 bytes is ignored).
QList<qint32> integerArguments(const QByteArray &body);
// The body read as number texts, each a length field and that many bytes of zero-padded text.
// Stops at the first field that runs past the body.
QList<double> numberArguments(const QByteArray &body);

// One message written by the server.
class Answer
{
public:
    explicit Answer(const QByteArray &name);
    Answer &integer(quint32 value);
    // A text field: the length (text plus at least one zero byte, a multiple of 4), the text, zeros.
    Answer &text(const QByteArray &value);
    // Raw bytes in the body, e.g. a field whose length field lies.
    Answer &raw(const QByteArray &bytes);
    // The message; `announcedLength` replaces the true body length in the header when given.
    QByteArray bytes() const;
    QByteArray bytesAnnouncing(quint32 announcedLength) const;

private:
    QByteArray name;
    QByteArray body;
};

// A 4-byte little-endian integer.
QByteArray le32(quint32 value);

} // namespace semsim
