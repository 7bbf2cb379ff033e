// The unparsed bytes of one connection, split into whole messages. Works on plain byte buffers, without
// sockets, so the readers can be driven from tests and fuzzers.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

namespace sem {

// One received message, viewing the input's storage: valid until the input is appended to, compacted
// or cleared.
struct MessageView
{
    QByteArrayView name;    // header bytes 0-15 up to the first zero byte
    quint32 bodyLength = 0; // header bytes 16-19
    QByteArrayView header;  // the 32 header bytes
    QByteArrayView body;    // empty until the whole message is in
};

class SemInput
{
public:
    // maxBody: the largest body length accepted; a header announcing more is refused (Oversized).
    explicit SemInput(quint32 maxBody) : maxBody(maxBody) {}

    enum class Status { Ready, NeedMore, Oversized };

    void append(QByteArrayView bytes);
    // Room for `count` more bytes at the end; `commitAppend` then keeps the `used` bytes written there.
    char *reserveAppend(qsizetype count);
    void commitAppend(qsizetype used);

    // The header of the next message (name, body length, header bytes; no body). Ready needs
    // 32 bytes; Oversized when the body length is above the limit.
    Status peekHeader(MessageView &out) const;
    // The next whole message; on Ready the input moves past it.
    Status take(MessageView &out);

    // Drops the bytes already taken (call after a batch, so a batch moves the remainder once).
    void compact();
    // Forgets everything, parsed or not.
    void clear();

    // Bytes not yet taken.
    qsizetype pending() const { return buffer.size() - position; }
    // Bytes held, taken or not (what the input costs in memory beyond its capacity).
    qsizetype held() const { return buffer.size(); }

private:
    QByteArray buffer;
    qsizetype position = 0;
    qsizetype reservedFrom = -1;
    quint32 maxBody;
};

} // namespace sem
