// Splitting received bytes into messages: partial reads, several messages per read, limits.
#include "SemInput.h"
#include "SemProtocol.h"

#include <gtest/gtest.h>

#include <QtCore/QList>
#include <QtCore/QtEndian>

using sem::MessageView;
using sem::SemInput;

namespace {

// Builds one raw message: the name cut or zero-padded to 16 bytes, the announced body length as a
// little-endian 32-bit value at offset 16, twelve zero bytes that finish the 32-byte header, then
// the body. The announced length need not match the body, so a header can claim bytes that never
// arrive; for example name "X" with a 16-byte body gives 16 + 4 + 12 + 16 = 48 bytes.
QByteArray message(const QByteArray &name, const QByteArray &body, quint32 announced)
{
    // A 16-character name fills the field with no zero byte; a longer name loses its tail.
    QByteArray out = name.left(16);
    out.append(16 - out.size(), '\0');
    char le[4];
    qToLittleEndian(announced, le);
    out.append(le, 4);
    out.append(12, '\0');
    return out + body;
}

// Announces the true body size.
QByteArray message(const QByteArray &name, const QByteArray &body)
{
    return message(name, body, quint32(body.size()));
}

// Feeds `stream` in pieces of `piece` bytes and collects (name, body) of every message taken.
QList<QPair<QByteArray, QByteArray>> feed(SemInput &input, const QByteArray &stream, qsizetype piece)
{
    QList<QPair<QByteArray, QByteArray>> out;
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        // The last piece may be shorter. The stream used below is 444 bytes (44 + 36 + 32 + 332),
        // so pieces of 100 arrive as 100, 100, 100, 100 and 44.
        input.append(QByteArrayView(stream).sliced(at, qMin(piece, stream.size() - at)));
        MessageView m;
        // Drains every complete message before the next append, because one piece can hold several
        // messages. Name and body are copied into owned arrays at once, so the collected pairs do
        // not point into the input's buffer.
        while (input.take(m) == SemInput::Status::Ready)
            out.append({m.name.toByteArray(), m.body.toByteArray()});
        // Compacting after every piece checks that it keeps a partly received message in place.
        input.compact();
    }
    return out;
}

} // namespace

TEST(SemInput, SplitsAStreamHoweverItArrives)
{
    // The length is given explicitly because the literal holds zero bytes and would otherwise stop
    // at the first one.
    const QByteArray stream = message("TcpGetVersion", QByteArray("\x08\0\0\0v1.2\0\0\0\0", 12)) +
                              message("ScScanXY", QByteArray(4, '\0')) + message("GetViewField", QByteArray()) +
                              message("DtEnumDetectors", QByteArray(300, 'd'));
    // Sizes 1 and 2 split every header; 31, 32 and 33 fall just around the first header's end; 100
    // and the whole stream bring several messages in one append.
    for (qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(31), qsizetype(32), qsizetype(33), qsizetype(100),
                            stream.size()}) {
        // The limit must admit the 300-byte detector body, or the fourth message would not be
        // Ready.
        SemInput input(sem::MaxCommandBody);
        const auto got = feed(input, stream, piece);
        ASSERT_EQ(got.size(), 4) << "piece " << piece;
        EXPECT_EQ(got[0].first, "TcpGetVersion");
        EXPECT_EQ(got[0].second.size(), 12);
        EXPECT_EQ(got[1].first, "ScScanXY");
        EXPECT_EQ(got[2].first, "GetViewField");
        EXPECT_TRUE(got[2].second.isEmpty());
        EXPECT_EQ(got[3].second, QByteArray(300, 'd'));
        // After the last compact nothing of the 444 bytes remains.
        EXPECT_EQ(input.pending(), 0);
    }
}

TEST(SemInput, AHeaderOfExactlyThirtyTwoBytesIsAWholeMessage)
{
    // The argument is the largest body length accepted.
    SemInput input(16);
    input.append(message("ScStopScan", QByteArray()));
    MessageView m;
    ASSERT_EQ(input.take(m), SemInput::Status::Ready);
    // The name view stops at the first zero byte: 10 characters, although the field is 16 bytes.
    EXPECT_EQ(m.name, QByteArrayView("ScStopScan"));
    // The 32 bytes were the whole message; an empty buffer asks for more.
    EXPECT_EQ(input.take(m), SemInput::Status::NeedMore);
}

TEST(SemInput, NameWithoutZeroByteTakesAllSixteen)
{
    SemInput input(16);
    input.append(message("ABCDEFGHIJKLMNOP", QByteArray()));
    MessageView m;
    ASSERT_EQ(input.take(m), SemInput::Status::Ready);
    EXPECT_EQ(m.name.size(), 16);
}

TEST(SemInput, BodyLengthAboveTheLimitIsRefusedAtTheHeader)
{
    // 17 is one above the limit. 0xffffffe0 plus the 32-byte header is exactly 2^32, and
    // 0xffffffff goes past it, so a check that added the header first would wrap around.
    for (quint32 announced : {17u, 0x7fffffffu, 0xffffffe0u, 0xffffffffu}) {
        SemInput input(16);
        input.append(message("TcpGetVersion", QByteArray(8, 'x'), announced));
        MessageView m;
        // The header alone is enough to refuse, and the announced length is still reported.
        EXPECT_EQ(input.peekHeader(m), SemInput::Status::Oversized) << announced;
        EXPECT_EQ(m.bodyLength, announced);
        EXPECT_EQ(input.take(m), SemInput::Status::Oversized);
        // 32 header bytes plus the 8 body bytes actually sent stay unconsumed.
        EXPECT_EQ(input.pending(), 40) << "nothing is consumed";
    }
    SemInput atLimit(16);
    // A body of exactly the limit is accepted: the bound is inclusive.
    atLimit.append(message("X", QByteArray(16, 'x')));
    MessageView m;
    EXPECT_EQ(atLimit.take(m), SemInput::Status::Ready);
}

TEST(SemInput, PartialMessageWaitsAndCompactKeepsIt)
{
    SemInput input(1024);
    // 32 + 40 = 72 bytes; the first 50 are the header and 18 body bytes.
    const QByteArray whole = message("StgGetPosition", QByteArray(40, 's'));
    input.append(whole.left(50));
    MessageView m;
    EXPECT_EQ(input.take(m), SemInput::Status::NeedMore);
    input.compact();
    EXPECT_EQ(input.pending(), 50);
    input.append(whole.mid(50));
    ASSERT_EQ(input.take(m), SemInput::Status::Ready);
    EXPECT_EQ(m.body.size(), 40);
}

TEST(SemInput, ClearForgetsAPartialMessage)
{
    SemInput input(1024);
    // Only 20 bytes arrive, less than a header.
    input.append(message("StgGetPosition", QByteArray(40, 's')).left(20));
    // Without this the next message would be read from behind the 20 stale bytes.
    input.clear();
    input.append(message("GetViewField", QByteArray("\x04\0\0\0" "0.5\0", 8)));
    MessageView m;
    ASSERT_EQ(input.take(m), SemInput::Status::Ready);
    EXPECT_EQ(m.name, QByteArrayView("GetViewField"));
}

TEST(SemInput, ReservedAppendKeepsOnlyWhatWasWritten)
{
    SemInput input(1024);
    const QByteArray whole = message("GetViewField", QByteArray());
    // Room for 4096 bytes is offered but only 32 are written; commitAppend counts just those.
    char *room = input.reserveAppend(4096);
    memcpy(room, whole.constData(), size_t(whole.size()));
    input.commitAppend(whole.size());
    EXPECT_EQ(input.pending(), 32);
    MessageView m;
    EXPECT_EQ(input.take(m), SemInput::Status::Ready);
}
