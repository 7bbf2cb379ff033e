// Answer fields: texts, the stage position's five fields, image data; fields running past the body.
#include "ScanImage.h"
#include "SemAnswer.h"
#include "SemFields.h"

#include <gtest/gtest.h>

#include <QtCore/QtEndian>

#include <cmath>

namespace {

// Writes four bytes with the least significant byte first.
QByteArray le32(quint32 v)
{
    QByteArray out(4, '\0');
    qToLittleEndian(v, out.data());
    return out;
}

// A well-formed text field: length (text + zeros, a multiple of 4), text, zeros.
QByteArray field(const QByteArray &text)
{
    // The length is rounded up so that at least one zero follows the text: 6 characters give
    // (6+4)/4*4 = 8, 4 characters give 8 with four zeros, and 3 give 4.
    const quint32 length = quint32((text.size() + 4) / 4 * 4);
    return le32(length) + text + QByteArray(length - text.size(), '\0');
}

} // namespace

TEST(SemFields, TextEndsAtItsFirstZeroAndTheNextFieldFollowsTheLength)
{
    // The field is 12 bytes long, and its text stops at the zero after "ab". The next field still
    // starts at 4 + 12 = 16, past "cdefghijk".
    const QByteArray body = le32(12) + QByteArray("ab\0cdefghijk", 12) + field("second");
    sem::FieldReader reader(body);
    EXPECT_EQ(reader.text(), QByteArray("ab"));
    EXPECT_EQ(reader.offset(), 16);
    EXPECT_EQ(reader.text(), QByteArray("second"));
    // With nothing left, text() returns an empty result that tests false.
    EXPECT_FALSE(reader.text()) << "the body is used up";
}

TEST(SemFields, TextWithoutZeroStaysInsideItsField)
{
    // "abcd" fills its 4-byte field with no zero, and reading stops at the field's end instead of
    // running into the next length.
    const QByteArray body = le32(4) + "abcd" + field("x");
    sem::FieldReader reader(body);
    EXPECT_EQ(reader.text(), QByteArray("abcd"));
    EXPECT_EQ(reader.text(), QByteArray("x"));
}

TEST(SemFields, LengthsPastTheBodyAreMalformed)
{
    // 0xffffffff plus the 4-byte length field would wrap to 3 in 32 bits, which must not pass as
    // fitting. 0x7ffffffc simply exceeds the empty remainder.
    const QByteArray cases[] = {
        le32(1000) + "12.5",       // length beyond the body
        le32(0xffffffffu) + "0.5", // would wrap a 32-bit sum
        le32(0x7ffffffcu),
        QByteArray("\x04\0", 2),   // not even a whole length field
        QByteArray(),
    };
    // Every decoder rejects each case instead of reading past the body.
    for (const QByteArray &body : cases) {
        EXPECT_FALSE(sem::decodeText(body)) << body.toHex().constData();
        EXPECT_FALSE(sem::decodeStagePosition(body));
        EXPECT_FALSE(sem::decodeTextPair(body));
    }
}

TEST(SemFields, StagePositionReadsTiltWithoutItsLengthField)
{
    // The tilt's own length field says 1000; the text after it is read to its zero byte anyway.
    const QByteArray body = field("1.5") + field("-2.25") + field("10") + field("90") + le32(1000) +
                            QByteArray("0.75\0\0\0\0", 8);
    // The tilt text starts right after its length field and ends at its first zero, and the 1000
    // is not checked against the body.
    const auto position = sem::decodeStagePosition(body);
    ASSERT_TRUE(position);
    EXPECT_DOUBLE_EQ(position->x, 1.5);
    EXPECT_DOUBLE_EQ(position->y, -2.25);
    EXPECT_DOUBLE_EQ(position->z, 10);
    EXPECT_DOUBLE_EQ(position->rotation, 90);
    EXPECT_DOUBLE_EQ(position->tilt, 0.75);

    // Tilt text running to the body's end without a zero byte still ends there.
    const auto unterminated = sem::decodeStagePosition(field("1") + field("2") + field("3") + field("4") +
                                                       le32(8) + "5.5");
    ASSERT_TRUE(unterminated);
    // Here the tilt text has no zero byte and ends at the body's end, which gives 5.5.
    EXPECT_DOUBLE_EQ(unterminated->tilt, 5.5);
}

TEST(SemFields, StagePositionWithoutRoomForTiltIsMalformed)
{
    const QByteArray four = field("1") + field("2") + field("3") + field("4");
    EXPECT_FALSE(sem::decodeStagePosition(four));
    // Three bytes cannot hold the tilt's length field. Four zero bytes can, and the tilt text
    // after them is empty.
    EXPECT_FALSE(sem::decodeStagePosition(four + QByteArray(3, '\0')));
    EXPECT_TRUE(sem::decodeStagePosition(four + QByteArray(4, '\0'))) << "empty tilt text reads as 0";
}

TEST(SemFields, NumbersThatAreNoFiniteNumbersReadAsZero)
{
    // Unparsable, empty and non-finite texts give 0, including 1e999, which overflows a double.
    // Spaces around the number are accepted.
    EXPECT_EQ(sem::numberFromText("abc"), 0.0);
    EXPECT_EQ(sem::numberFromText(""), 0.0);
    EXPECT_EQ(sem::numberFromText("nan"), 0.0);
    EXPECT_EQ(sem::numberFromText("inf"), 0.0);
    EXPECT_EQ(sem::numberFromText("1e999"), 0.0);
    EXPECT_DOUBLE_EQ(sem::numberFromText("1.000000e-01"), 0.1);
    EXPECT_DOUBLE_EQ(sem::numberFromText(" 2.5 "), 2.5);
}

TEST(SemFields, ImageChunkNeedsItsIndex)
{
    // A chunk needs five 32-bit words before its pixels, and the third word, little-endian, is the
    // index of the first pixel.
    for (int size : {0, 8, 12, 19})
        EXPECT_FALSE(sem::decodeImageChunk(QByteArray(size, '\1'))) << size;
    const QByteArray body = le32(0) + le32(0) + le32(1000) + le32(0) + le32(0) + "\x01\x02\x03";
    const auto chunk = sem::decodeImageChunk(body);
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->firstPixel, 1000u);
    EXPECT_EQ(chunk->pixels.toByteArray(), QByteArray("\x01\x02\x03"));
    // Exactly 20 bytes give a chunk with no pixels.
    const auto empty = sem::decodeImageChunk(body.left(20));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->pixels.isEmpty());
}

TEST(SemAnswer, NameSelectsTheDecoder)
{
    using Kind = sem::Answer::Kind;
    const QByteArray stage = field("1") + field("2") + field("3") + field("4") + field("5");
    struct Case
    {
        QByteArray name;
        QByteArray body;
        Kind kind;
        QByteArray text;
        double number;
    };
    // text is set only for text answers, and number only for ViewField and WD. DtGetGainBlack
    // needs two fields and keeps the first, and TcpRegDataPort is recognised even with an empty
    // body.
    const Case cases[] = {
        {"TcpRegDataPort", le32(0), Kind::DataPortRegistered, "", 0},
        {"TcpRegDataPort", QByteArray(), Kind::DataPortRegistered, "", 0}, // its integer is not read
        {"DtEnumDetectors", field("a.name=SE\na=0"), Kind::DetectorList, "a.name=SE\na=0", 0},
        {"TcpGetVersion", field("1.0"), Kind::Version, "1.0", 0},
        {"TcpGetSWVersion", field("2.0"), Kind::SoftwareVersion, "2.0", 0},
        {"StgGetPosition", stage, Kind::StagePosition, "", 0},
        {"GetViewField", field("1.5e-01"), Kind::ViewField, "", 0.15},
        {"GetWD", field("10.5"), Kind::WorkingDistance, "", 10.5},
        {"DtGetGainBlack", field("42") + field("17"), Kind::GainBlack, "42", 0},
        {"ScScanXY", le32(0), Kind::ScanStarted, "", 0},
        {"ScStopScan", QByteArray(), Kind::Unsupported, "", 0}, // sent, never answered
        {"NoSuchName", QByteArray(12, 'x'), Kind::Unsupported, "", 0},
        {"DtEnumDetectors", le32(99) + "SE", Kind::Malformed, "", 0},
        {"StgGetPosition", stage.left(stage.size() - 8), Kind::Malformed, "", 0},
        {"GetViewField", QByteArray(), Kind::Malformed, "", 0},
        {"DtGetGainBlack", field("42"), Kind::Malformed, "", 0},
    };
    for (const Case &c : cases) {
        sem::MessageView view;
        view.name = c.name;
        view.body = c.body;
        // bodyLength mirrors the body's real size, as it would for a whole message.
        view.bodyLength = quint32(c.body.size());
        const sem::Answer answer = sem::decodeAnswer(view);
        EXPECT_EQ(answer.kind, c.kind) << c.name.constData() << " " << c.body.toHex().constData();
        EXPECT_EQ(answer.name, c.name);
        EXPECT_EQ(answer.text, c.text) << c.name.constData();
        EXPECT_DOUBLE_EQ(answer.number, c.number) << c.name.constData();
    }
}

TEST(SemAnswer, MangledStreamsStayInsideTheirBuffers)
{
    // Valid answers with bytes flipped, cut and repeated, split at random: every read must stay in bounds
    // (the sanitizer build checks), and the input must never hold more than the limit plus one append.
    const QByteArray stage = field("1") + field("2") + field("3") + field("4") + field("5");
    QByteArray valid;
    for (const auto &[name, body] : {std::pair<QByteArray, QByteArray>{"StgGetPosition", stage},
                                     {"DtGetGainBlack", field("42") + field("17")},
                                     {"TcpGetVersion", field("1.0")},
                                     {"ScData", QByteArray(20, '\0') + QByteArray(64, '\x80')}}) {
        // Each message is a 32-byte header followed by its body. The header holds the name
        // zero-padded to 16 bytes, the body length little-endian and 12 zero bytes.
        QByteArray header = name + QByteArray(16 - name.size(), '\0') + le32(quint32(body.size())) +
                            QByteArray(12, '\0');
        valid += header + body;
    }
    quint32 seed = 12345;
    // A linear congruential generator with a fixed seed, so every run mangles the stream the same
    // way.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    sem::ScanImage scan(8);
    for (int round = 0; round < 3000; ++round) {
        QByteArray stream = valid;
        // Up to seven random byte overwrites, then a cut at a random length from 0 to the whole
        // stream.
        for (int flips = int(next() % 8); flips > 0; --flips)
            stream[qsizetype(next() % stream.size())] = char(next() >> 24);
        stream.truncate(qsizetype(next() % (stream.size() + 1)));
        sem::SemInput input(256);
        qsizetype at = 0;
        while (at < stream.size()) {
            // Pieces of 1 to 40 bytes, so messages are split at arbitrary points.
            const qsizetype piece = qMin<qsizetype>(1 + next() % 40, stream.size() - at);
            input.append(QByteArrayView(stream).sliced(at, piece));
            at += piece;
            sem::MessageView m;
            sem::SemInput::Status status;
            // Every complete message is decoded both as an answer and as an image chunk, so
            // flipped first-pixel indices reach scan.write for the 8-wide image.
            while ((status = input.take(m)) == sem::SemInput::Status::Ready) {
                sem::decodeAnswer(m);
                if (const auto chunk = sem::decodeImageChunk(m.body))
                    scan.write(chunk->firstPixel, reinterpret_cast<const uchar *>(chunk->pixels.data()),
                               chunk->pixels.size());
            }
            // An oversized announcement ends this round's feeding.
            if (status == sem::SemInput::Status::Oversized)
                break;
            input.compact();
            // The bound is 2 × (32 header + 256 limit + 40 largest piece) bytes, and compact()
            // must keep the input below it.
            ASSERT_LE(input.held(), 2 * (32 + 256 + 40));
        }
    }
}
