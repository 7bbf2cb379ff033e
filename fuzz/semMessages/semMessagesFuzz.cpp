// The microscope's message stream as the client reads it, arriving in pieces: on the command
// connection every whole message is decoded as an answer; on the data connection image messages are
// written into a small scan image. Input byte 0: bit 0 the data connection, bits 1-6 the scan size
// minus one; byte 1: the size of the pieces minus one; the rest is the stream.
#include "FuzzTarget.h"

#include "ScanImage.h"
#include "SemAnswer.h"
#include "SemFields.h"
#include "SemInput.h"
#include "SemProtocol.h"

namespace {

// A whole message as the input hands it out.
void checkMessage(const sem::MessageView &m)
{
    FUZZ_CHECK(m.header.size() == sem::HeaderSize && m.name.size() <= sem::NameSize);
    FUZZ_CHECK(m.body.size() == qsizetype(m.bodyLength));
}

// The command connection's loop: false once an oversized answer ends the session.
bool readAnswers(sem::SemInput &input, quint32 maxBody)
{
    sem::MessageView message;
    for (;;) {
        const sem::SemInput::Status status = input.take(message);
        if (status == sem::SemInput::Status::NeedMore)
            return true;
        if (status == sem::SemInput::Status::Oversized) {
            FUZZ_CHECK(message.bodyLength > maxBody);
            return false;
        }
        checkMessage(message);
        const sem::Answer answer = sem::decodeAnswer(message);
        FUZZ_CHECK(answer.bodyLength == message.bodyLength && answer.name == message.name.toByteArray());
    }
}

// The data connection's loop: false once a foreign or oversized header ends the batch for good.
bool readImages(sem::SemInput &input, sem::ScanImage &scan)
{
    sem::MessageView message;
    for (;;) {
        const sem::SemInput::Status status = input.peekHeader(message);
        if (status == sem::SemInput::Status::NeedMore)
            return true;
        if (message.name != QByteArrayView("ScData")) {
            input.clear();
            return true;
        }
        if (status == sem::SemInput::Status::Oversized || input.take(message) != sem::SemInput::Status::Ready)
            return status != sem::SemInput::Status::Oversized;
        checkMessage(message);
        const std::optional<sem::ImageChunk> chunk = sem::decodeImageChunk(message.body);
        if (!chunk)
            continue;
        FUZZ_CHECK(chunk->pixels.size() == message.body.size() - sem::ImagePixelsOffset);
        const bool written =
            scan.write(chunk->firstPixel, reinterpret_cast<const uchar *>(chunk->pixels.data()), chunk->pixels.size());
        FUZZ_CHECK(written == (chunk->firstPixel < quint32(scan.size() * scan.size())));
        FUZZ_CHECK(scan.cursorX() >= 0 && scan.cursorX() < scan.size() && scan.cursorY() >= 0
                   && scan.cursorY() < scan.size());
    }
}

} // namespace

PLANDREL_FUZZ_TARGET(semMessages)
{
    fuzzing::InputCursor in(data, size);
    const quint8 mode = in.u8();
    const bool dataConnection = mode & 1;
    const qsizetype piece = qsizetype(in.u8()) + 1;
    const QByteArray stream = in.rest();
    // The real limits: a header announcing more is refused before its body arrives.
    const quint32 maxBody = dataConnection ? sem::MaxImageBody : sem::MaxCommandBody;
    sem::SemInput input(maxBody);
    sem::ScanImage scan(1 + ((mode >> 1) & 63));
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        const QByteArrayView bytes = QByteArrayView(stream).sliced(at, std::min(piece, stream.size() - at));
        if (at / piece % 2) {
            input.append(bytes);
        } else {
            // The socket path: room for more than arrives, then what arrived is kept.
            std::memcpy(input.reserveAppend(bytes.size() + 16), bytes.data(), size_t(bytes.size()));
            input.commitAppend(bytes.size());
        }
        if (!(dataConnection ? readImages(input, scan) : readAnswers(input, maxBody)))
            return 0;
        input.compact();
        FUZZ_CHECK(input.held() <= 2 * input.pending());
    }
    return 0;
}
