// Outgoing messages, byte for byte.
#include "SemMessage.h"
#include "SemProtocol.h"

#include <gtest/gtest.h>

#include <QtCore/QtEndian>

#include <cmath>

using sem::SemMessage;

namespace {
// Reads the little-endian 32-bit value at a byte offset, as used for the body length and for
// integer arguments.
quint32 u32At(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
} // namespace

// A 15-character name fills bytes 0 to 14 and leaves byte 15 as its terminator.
TEST(SemMessage, FifteenCharacterNameGetsOneZeroAndAFullHeader)
{
    for (const char *name : {"DtEnumDetectors", "TcpGetSWVersion"}) {
        SemMessage m;
        m.begin(name, 0);
        const QByteArray bytes = m.finish();
        ASSERT_EQ(bytes.size(), 32) << name;
        EXPECT_EQ(bytes.left(15), QByteArray(name));
        EXPECT_EQ(bytes.at(15), '\0');
        EXPECT_EQ(bytes.mid(16), QByteArray(16, '\0')) << "body length 0, flag 0, rest zero";
    }
}

TEST(SemMessage, HeaderCarriesFlagAndBodyLength)
{
    SemMessage m;
    // The second argument of begin lands in byte 25 of the header.
    m.begin("ScScanXY", 9);
    // Nine integers of four bytes each: a 36-byte body.
    for (int v : {0, 512, 512, 0, 0, 511, 511, 0, 500})
        m.addInt(v);
    const QByteArray bytes = m.finish();
    ASSERT_EQ(bytes.size(), 32 + 36);
    EXPECT_EQ(u32At(bytes, 16), 36u);
    EXPECT_EQ(bytes.mid(20, 5), QByteArray(5, '\0'));
    EXPECT_EQ(quint8(bytes.at(25)), 9);
    EXPECT_EQ(bytes.mid(26, 6), QByteArray(6, '\0'));
    // Offset 36 is the second integer (512), offset 64 the ninth (500).
    EXPECT_EQ(u32At(bytes, 32 + 4), 512u);
    EXPECT_EQ(u32At(bytes, 32 + 32), 500u);
}

TEST(SemMessage, NegativeIntegersAreTwosComplement)
{
    SemMessage m;
    m.begin("DtSelect", 0);
    m.addInt(-2);
    EXPECT_EQ(m.finish().mid(32), QByteArray::fromHex("feffffff"));
}

// A number goes out as a 4-byte length L followed by its text in %e form, zero-padded to L bytes.
// The cases show L as the next multiple of four above the text length: 12 characters give 16, 13
// give 16, 3 give 4. The header's body length is then 4 + L.
TEST(SemMessage, NumberArgumentsAreZeroPaddedExponentTexts)
{
    struct Case
    {
        double value;
        QByteArray text;
        quint32 length;
    };
    const Case cases[] = {
        {0.1, "1.000000e-01", 16},    // twelve characters, four zero bytes
        {-0.1, "-1.000000e-01", 16},  // thirteen, three zeros
        {1e100, "1.000000e+100", 16}, // three-digit exponent
        {0.0, "0.000000e+00", 16},
        {12.5, "1.250000e+01", 16},
    };
    for (const Case &c : cases) {
        SemMessage m;
        m.begin("SetViewField", 0);
        m.addFloat(c.value);
        const QByteArray bytes = m.finish();
        EXPECT_EQ(u32At(bytes, 16), 4 + c.length) << c.text.constData();
        EXPECT_EQ(u32At(bytes, 32), c.length);
        // The text starts at 36: 32 header bytes plus the 4-byte length.
        EXPECT_EQ(bytes.mid(36, c.text.size()), c.text);
        EXPECT_EQ(bytes.mid(36 + c.text.size()), QByteArray(c.length - c.text.size(), '\0'));
    }
}

TEST(SemMessage, LengthFieldLeavesAtLeastOneZeroByte)
{
    // A text whose length is a multiple of 4 gets four zero bytes, never none.
    SemMessage m;
    m.begin("SetViewField", 0);
    m.addFloat(std::numeric_limits<double>::infinity()); // "inf": 3 characters, L = 4
    const QByteArray bytes = m.finish();
    EXPECT_EQ(u32At(bytes, 32), 4u);
    EXPECT_EQ(bytes.mid(36), QByteArray("inf\0", 4));
}

TEST(SemMessage, BeginClearsThePreviousMessage)
{
    SemMessage m;
    // Flag 9 and an integer argument, both of which the next begin must drop.
    m.begin("ScStopScan", 9);
    m.addInt(7);
    m.finish();
    m.begin("GetViewField", 0);
    const QByteArray bytes = m.finish();
    EXPECT_EQ(bytes.size(), 32);
    // The flag byte is zero again.
    EXPECT_EQ(bytes.at(25), '\0');
}

TEST(SemProtocol, NamesRoundTrip)
{
    // Every command from value 0 up to ScData maps to a name and back. Names stay within 15
    // characters so a terminating zero fits in the 16-byte field.
    for (int i = 0; i <= int(sem::Command::ScData); ++i) {
        const auto command = sem::Command(i);
        EXPECT_EQ(sem::commandFromName(sem::commandName(command)), command);
        EXPECT_LE(strlen(sem::commandName(command)), 15u);
    }
    // An unknown name and the empty name both evaluate as false.
    EXPECT_FALSE(sem::commandFromName("TcpRegDataPor"));
    EXPECT_FALSE(sem::commandFromName(""));
}
