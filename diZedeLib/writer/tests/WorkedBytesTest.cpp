// The worked byte examples of the column encodings, reproduced byte for byte.
#include "TestBytes.h"

#include <diZedeLib/writer/ColumnForms.h>
#include <diZedeLib/writer/ShapeSubTables.h>
#include <diZedeLib/writer/WriterUtils.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace oa;
using testbytes::bytes;
using testbytes::emitBytes;
using testbytes::hex;

namespace {

// Each case has a name, a callable that makes its bytes only when the test runs it, and the
// expected bytes written in the notation that bytes() parses. One table then drives every
// comparison.
struct WorkedCase {
    const char *name;
    std::function<QByteArray()> produce;
    const char *expected;
};

// Writes one packed 4-byte integer on its own through emitBytes, which returns whatever the
// callback appended.
QByteArray packed(qint32 v)
{
    return emitBytes([v](ByteWriter &w) { encodePackedInt4(w, v); });
}

// The prefix handed to the clipped-array cases. Their expected output begins with this same
// notation string, so the prefix comes out ahead of the array.
const QByteArray kPrefix = bytes(QStringLiteral("w0xAABBCCDD"));

const QList<WorkedCase> &workedCases()
{
    // Built on first use and then kept for the process. Each case makes its bytes on its own, so
    // their order does not matter. The inline case of 300, 1, 2 checks the refusal inside its
    // callable and expects no bytes at all, so a refused array must leave the writer's output
    // empty.
    static const QList<WorkedCase> cases = {
        {"packed 0", [] { return packed(0); }, "b01"},
        {"packed 1", [] { return packed(1); }, "b20"},
        {"packed 5", [] { return packed(5); }, "bA0"},
        {"packed -5", [] { return packed(-5); }, "bB0"},
        {"packed 7", [] { return packed(7); }, "bE0"},
        {"packed 8", [] { return packed(8); }, "b02 b01"},
        {"packed 100", [] { return packed(100); }, "b21"},
        {"packed -300", [] { return packed(-300); }, "b71"},
        {"packed 700", [] { return packed(700); }, "bE1"},
        {"packed 800", [] { return packed(800); }, "b03 b01"},
        {"packed 150", [] { return packed(150); }, "bC2 b12"},
        {"packed 1000", [] { return packed(1000); }, "b43 b01"},
        {"packed 2047", [] { return packed(2047); }, "bE2 bFF"},
        {"packed 2048", [] { return packed(2048); }, "b04 b00 b01"},
        {"packed 12345", [] { return packed(12345); }, "b24 b07 b06"},
        {"packed -70000", [] { return packed(-70000); }, "b93 b57"},
        {"packed 2^27", [] { return packed(134217728); }, "b08 b00 b00 b00 b01"},
        {"packed max", [] { return packed(2147483647); }, "bE8 bFF bFF bFF b0F"},
        {"packed min", [] { return packed(-2147483647 - 1); }, "b18 b00 b00 b00 b10"},
        {"point list alternating",
         [] { return emitBytes([](ByteWriter &w) { encodePointList(w, {{0, 0}, {0, 1000}, {500, 1000}}, true, true); }); },
         "b01 b01 b43 b01 bA1"},
        {"point list column one row",
         [] { return emitBytes([](ByteWriter &w) { writePointListColumn(w, {{{0, 0}, {0, 1000}, {500, 1000}}}, 7); }); },
         "w7 M w1 b01 z3 w1 b10 z3 w64 w5 w0 w0 z1 z3 b01 b01 b43 b01 bA1"},
        {"point list column no rows", [] { return emitBytes([](ByteWriter &w) { writePointListColumn(w, {}, 7); }); },
         "w7 M w1 w1 w64 w0 w0 w0 z1 z3"},
        {"point list column one point", [] { return emitBytes([](ByteWriter &w) { writePointListColumn(w, {{{3, 4}}}, 0); }); },
         "w0 M w1 b01 z3 w1 b06 z3 w64 w2 w0 w0 z1 z3 b60 b80"},
        {"packUIntArray empty", [] { return emitBytes([](ByteWriter &w) { packUIntArray(w, {}); }); }, "M w1"},
        {"packUIntArray 256", [] { return emitBytes([](ByteWriter &w) { packUIntArray(w, {256, 1}); }); },
         "M w2 s256 s1"},
        {"inline 1 2 3", [] { return emitBytes([](ByteWriter &w) { packUIntArrayInline(w, {1, 2, 3}, 9); }); },
         "b01 b02 b03 b00 M w9"},
        {"inline 300 1", [] { return emitBytes([](ByteWriter &w) { packUIntArrayInline(w, {300, 1}, 9); }); },
         "b2C b01 b01 b00 M w9"},
        {"inline 300 1 2", [] { return emitBytes([](ByteWriter &w) { EXPECT_FALSE(packUIntArrayInline(w, {300, 1, 2}, 9)); }); },
         ""},
        {"flagged 70000", [] { return emitBytes([](ByteWriter &w) { packFlaggedUIntArray(w, {70000}); }); },
         "w0xFFFFFFFF M w70000"},
        // The padded array without its last 4 bytes; 5 stands in the next column's prefix.
        {"clipped 1..5", [] { return emitBytes([](ByteWriter &w) { packClippedUIntArray(w, {1, 2, 3, 4, 5}, kPrefix); }); },
         "w0xAABBCCDD M w1 b01 b02 b03 b04"},
        {"clipped bytes 1..6", [] { return emitBytes([](ByteWriter &w) { packClippedByteArray(w, {1, 2, 3, 4, 5, 6}, kPrefix); }); },
         "w0xAABBCCDD M b01 b02 b03 b04"},
        {"clipped 70000 1", [] { return emitBytes([](ByteWriter &w) { packClippedUIntArray(w, {70000, 1}, kPrefix); }); },
         "w0xAABBCCDD M w4 w70000"},
        {"empty box run", [] { return emitBytes([](ByteWriter &w) { writeEmptyBoxRun(w, 1); }); },
         "M w0x7FFFFFFF w0x7FFFFFFF w0x80000000 w0x80000000"},
        {"header and tail 1", [] { return emitBytes([](ByteWriter &w) { writeHeaderAndTemplateTail(w, 1, 0, QByteArray("AB")); }); },
         "w4 w16 w1 w2 z12 b41 b42"},
        {"header and tail 5 override", [] { return emitBytes([](ByteWriter &w) { writeHeaderAndTemplateTail(w, 5, 22, QByteArray()); }); },
         "w22 w24 w1 w2 z24"},
        {"text modes 6 6",
         [] { return emitBytes([](ByteWriter &w) { writeTextModeColumn(w, {6, 6}); }).left(40); },
         "w24 w1 w1 b06 b06 z2 z8 z12 w8"},
        {"aligned prefix 5", [] { return alignedPrefix(5, QByteArray("x")); }, "z11 b78"},
        {"aligned prefix 4", [] { return alignedPrefix(4, QByteArray("x")); }, "z4 b78"},
        {"aligned prefix 16", [] { return alignedPrefix(16, QByteArray("x")); }, "b78"},
    };
    return cases;
}

// Both sides go through hex(), so a mismatch prints as two readable strings. SCOPED_TRACE adds the
// case name to any failure raised inside produce() or by the comparison.
TEST(WorkedBytes, EveryExampleReproduces)
{
    for (const WorkedCase &c : workedCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hex(c.produce()), hex(bytes(QString::fromLatin1(c.expected))));
    }
}

// The width follows the largest value: up to 255 takes one byte, up to 65535 two, and 65536 needs
// four. An empty list still takes one.
TEST(WorkedBytes, ElementWidthSwitchesAtByteAndWordLimits)
{
    EXPECT_EQ(elementWidthFor(255), 1u);
    EXPECT_EQ(elementWidthFor(256), 2u);
    EXPECT_EQ(elementWidthFor(65535), 2u);
    EXPECT_EQ(elementWidthFor(65536), 4u);
    EXPECT_EQ(elementWidthOf({}), 1u);
}

// The worked case for modes 6 and 6 checks only the first 40 bytes, so here the whole column is
// sized. Two modes take 112 bytes and one takes 108, so the second mode adds 4.
TEST(WorkedBytes, TextModeColumnOfTwoIs112Bytes)
{
    EXPECT_EQ(emitBytes([](ByteWriter &w) { writeTextModeColumn(w, {6, 6}); }).size(), 112);
    EXPECT_EQ(emitBytes([](ByteWriter &w) { writeTextModeColumn(w, {6}); }).size(), 108);
}

TEST(WorkedBytes, WriterUtilities)
{
    // Capacities round up to a power of two, with 8 at least: 0 and 8 give 8, 9 gives 16, and 513
    // gives 1024. An exact power stays as it is, and the top value does not wrap to 0 but ends at
    // 0xFFFFFC00.
    const QList<QPair<quint32, quint32>> caps = {{0, 8}, {8, 8}, {9, 16}, {512, 512}, {513, 1024}, {1025, 2048},
                                                 {1024, 1024}, {0xFFFFFFFFu, 0xFFFFFC00u}};
    for (const auto &c : caps)
        EXPECT_EQ(roundCapacity(c.first), c.second) << c.first;
    // A first count of 126 fits and 127 does not. A fourth count of 127 fits only while the last
    // flag is false.
    EXPECT_TRUE(fitsByteCounts(126, 0, 0, 0, false));
    EXPECT_FALSE(fitsByteCounts(127, 0, 0, 0, false));
    EXPECT_FALSE(fitsByteCounts(0, 0, 0, 127, true));
    EXPECT_TRUE(fitsByteCounts(0, 0, 0, 127, false));
    // 2v + 2 must not wrap round to 0 and pass.
    EXPECT_FALSE(fitsByteCounts(0x7FFFFFFFu, 0, 0, 0, false));
    WriteInstRecord inst;
    inst.libName = QStringLiteral("a");
    inst.cellName = QStringLiteral("bc");
    inst.viewName = QStringLiteral("layout");
    // 12 is the 9 UTF-8 bytes of a, bc and layout plus 3. Two é characters take 4 bytes instead of
    // 2, so the length grows to 14.
    EXPECT_EQ(masterKeyLength(inst), 12);
    inst.cellName = QStringLiteral("\u00e9\u00e9"); // two 2-byte UTF-8 characters
    EXPECT_EQ(masterKeyLength(inst), 14);
    QByteArray b;
    appendU16(b, 0x0102);
    appendU32(b, 0x03040506);
    EXPECT_EQ(hex(b), hex(bytes(QStringLiteral("b02 b01 b06 b05 b04 b03"))));
    // The union takes the least low corner and the greatest high corner: x runs from -3 to 10 and
    // y from 5 to 30.
    EXPECT_EQ(unionBox({{0, 5, 10, 20}, {-3, 7, 4, 30}}), (ObjBox{-3, 5, 10, 30}));
}

} // namespace
