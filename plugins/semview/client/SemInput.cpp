// Message framing over a growing byte buffer.
#include "SemInput.h"

#include "SemProtocol.h"

#include <QtCore/QtEndian>

#include <cstring>

namespace sem {

void SemInput::append(QByteArrayView bytes)
{
    memcpy(reserveAppend(bytes.size()), bytes.data(), size_t(bytes.size()));
    commitAppend(bytes.size());
}

char *SemInput::reserveAppend(qsizetype count)
{
    reservedFrom = buffer.size();
    buffer.resize(reservedFrom + count);
    return buffer.data() + reservedFrom;
}

void SemInput::commitAppend(qsizetype used)
{
    if (reservedFrom < 0)
        return;
    buffer.resize(reservedFrom + qBound(qsizetype(0), used, buffer.size() - reservedFrom));
    reservedFrom = -1;
}

SemInput::Status SemInput::peekHeader(MessageView &out) const
{
    // A header is complete at 32 bytes: a message with an empty body is exactly that long.
    if (pending() < HeaderSize)
        return Status::NeedMore;
    const char *head = buffer.constData() + position;
    const char *nameEnd = static_cast<const char *>(memchr(head, 0, size_t(NameSize)));
    out.name = QByteArrayView(head, nameEnd ? nameEnd - head : NameSize);
    out.bodyLength = qFromLittleEndian<quint32>(head + BodyLengthOffset);
    out.header = QByteArrayView(head, HeaderSize);
    out.body = QByteArrayView();
    return out.bodyLength > maxBody ? Status::Oversized : Status::Ready;
}

SemInput::Status SemInput::take(MessageView &out)
{
    const Status status = peekHeader(out);
    if (status != Status::Ready)
        return status;
    // The body length is checked against the limit, so the sum cannot overflow.
    const qsizetype total = HeaderSize + qsizetype(out.bodyLength);
    if (pending() < total)
        return Status::NeedMore;
    out.body = QByteArrayView(buffer.constData() + position + HeaderSize, out.bodyLength);
    position += total;
    return Status::Ready;
}

void SemInput::compact()
{
    if (position == 0)
        return;
    if (position >= buffer.size()) {
        buffer.resize(0); // keeps the capacity for the next read
        position = 0;
        return;
    }
    // Moving the remainder costs its size: do it once at least as much has been taken, which also
    // keeps the buffer under twice what is pending.
    if (position < buffer.size() - position)
        return;
    buffer.remove(0, position);
    position = 0;
}

void SemInput::clear()
{
    buffer.clear();
    position = 0;
    reservedFrom = -1;
}

} // namespace sem
