// Tests of the bounds-checked byte reader and the byte view.
#include <diZedeLib/ByteReader.h>
#include <diZedeLib/ByteView.h>
#include <diZedeLib/OaError.h>

#include <gtest/gtest.h>

using namespace oa;

// Runs f and returns the message of any OaError it throws, or an empty string when nothing is
// thrown. Exceptions of other types are not caught.
static QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const OaError &e) {
        return e.message();
    }
    return QString();
}

TEST(ByteReader, CStringAdvancesToLengthPlusEightRoundedDown)
{
    struct Case { int length; qint64 next; };
    // The reader starts at 8 and the next position is 8 + ((length + 8) & ~7). For length 3 that
    // is 8 + 8 = 16, for length 8 it is 8 + 16 = 24, and for length 17 it is 8 + 24 = 32. The 32
    // trailing zeros provide the NUL and the padding.
    for (Case c : {Case{3, 16}, Case{7, 16}, Case{8, 24}, Case{17, 32}}) {
        QByteArray img(8, 'x');
        img.append(QByteArray(c.length, 'a'));
        img.append(QByteArray(32, '\0'));
        ByteReader r(img);
        r.pos = 8;
        EXPECT_EQ(r.readCString(), QString(c.length, QLatin1Char('a')));
        EXPECT_EQ(r.pos, c.next) << c.length;
    }
}

TEST(ByteReader, RequireReportsNeedPositionAndSize)
{
    ByteReader r(QByteArray(12, '\0'));
    r.pos = 10;
    EXPECT_EQ(errorOf([&] { r.require(4); }), "read past end of file (need 4 at 10 of 12)");
    r.pos = -1;
    // A negative position is reported as it stands rather than clamped to zero.
    EXPECT_EQ(errorOf([&] { r.require(1); }), "read past end of file (need 1 at -1 of 12)");
    r.pos = 0;
    // The element count times 24 overflows 64 bits, so only the message prefix is checked. The
    // test pins down that the overflow still counts as a read past the end.
    EXPECT_EQ(errorOf([&] { r.requireArray(quint64(1) << 62, 24); }).left(27), "read past end of file (need");
}

TEST(ByteReader, UnterminatedStringNamesItsStart)
{
    ByteReader r(QByteArray("abcdef", 6));
    r.pos = 2;
    // The error reports where the string began (2), not where the image ran out.
    EXPECT_EQ(errorOf([&] { r.readCString(); }), "unterminated string at offset 2");
}

TEST(ByteReader, SwappedReadsReverseEveryWord)
{
    const QByteArray img = QByteArray::fromHex("01234567" "89abcdef" "0011223344556677" "0102");
    ByteReader r(img, true);
    // With swapped set, each read gives the bytes in file order as a big-endian number. Unswapped,
    // the same four bytes read little-endian, as the last check shows.
    EXPECT_EQ(r.readU32(), 0x01234567u);
    EXPECT_EQ(r.readU32(), 0x89abcdefu);
    // The position is already 8 after two words, so the aligned read skips nothing.
    EXPECT_EQ(r.readU64Aligned(), 0x0011223344556677ull);
    EXPECT_EQ(r.readU16(), 0x0102);
    ByteReader n(img, false);
    EXPECT_EQ(n.readU32(), 0x67452301u);
}

TEST(ByteReader, AlignedReadSkipsPadding)
{
    QByteArray img(16, '\0');
    img[8] = 5;
    ByteReader r(img);
    r.pos = 1;
    // From position 1 the aligned read first moves up to 8, reads the word there, and ends at 16.
    EXPECT_EQ(r.readU64Aligned(), 5u);
    EXPECT_EQ(r.pos, 16);
}

TEST(ByteView, ReadsOnlyInsideItsWindowInFileOrder)
{
    const QByteArray img = QByteArray::fromHex("0102030405060708090a0b0c");
    const ByteView whole(img), swapped(img, true);
    EXPECT_EQ(whole.tryU32(0), 0x04030201u);
    EXPECT_EQ(swapped.tryU32(0), 0x01020304u);
    EXPECT_EQ(swapped.tryU16(2), 0x0304u);
    EXPECT_EQ(whole.tryRead<quint64>(4), 0x0c0b0a0908070605ull);
    // sub(4, 4) is the window 4..8.
    const ByteView mid = whole.sub(4, 4); // positions stay file offsets
    EXPECT_EQ(mid.begin(), 4);
    EXPECT_EQ(mid.tryU32(4), 0x08070605u);
    // An offset of 5 needs bytes up to 9, which runs past the window end at 8. The U8 reads at 3
    // and 8 fall just outside either end.
    EXPECT_FALSE(mid.tryU32(5));
    EXPECT_FALSE(mid.tryU8(3));
    EXPECT_FALSE(mid.tryU8(8));
    // The checked read throws rather than failing quietly, and it states the offset and the window
    // in hex.
    EXPECT_EQ(errorOf([&] { mid.u32At(6); }), "read past end of view (need 4 at 0x6, view 0x4..0x8)");
}

// A text ends at its NUL inside the view; one whose NUL lies outside the view, or none, is no text.
TEST(ByteView, CStringsEndInsideTheView)
{
    const QByteArray img("ab\0cd\0ef", 8);
    const ByteView whole(img);
    EXPECT_EQ(whole.tryCString(0), QByteArray("ab"));
    // Offset 2 is the NUL itself, so the result is a valid empty text, distinct from a failure.
    EXPECT_EQ(whole.tryCString(2), QByteArray());
    EXPECT_EQ(whole.tryCString(3), QByteArray("cd"));
    EXPECT_FALSE(whole.tryCString(7));           // "ef" runs to the end of the image
    // The window 3..5 holds "cd", but its NUL at 5 lies outside the window.
    EXPECT_FALSE(whole.sub(3, 2).tryCString(3)); // its NUL lies past the view
    EXPECT_FALSE(whole.tryCString(8));
    EXPECT_FALSE(whole.tryCString(-1));
}

TEST(ByteView, HostilePositionsAndSizesNeverOverflow)
{
    const QByteArray img(16, '\x11');
    const ByteView v(img);
    // None of these positions may wrap when the 4-byte read length is added. INT64_MAX - 2 would
    // overflow if the end were computed naively.
    for (qint64 pos : {qint64(-1), qint64(16), qint64(INT64_MAX), qint64(INT64_MIN), qint64(INT64_MAX - 2)})
        EXPECT_FALSE(v.tryU32(pos)) << pos;
    EXPECT_FALSE(v.contains(8, INT64_MAX));
    EXPECT_FALSE(v.contains(8, -1));
    EXPECT_TRUE(v.sub(INT64_MAX - 3, 100).isEmpty());
    EXPECT_TRUE(v.sub(-100, 50).isEmpty());
    // A window reaching back before 0 is clipped: -100 + 104 ends at 4, leaving bytes 0..4.
    EXPECT_EQ(v.sub(-100, 104).size(), 4);    // clipped to the window
    EXPECT_EQ(v.sub(12, INT64_MAX).size(), 4);
    // The offset and size helpers saturate at ±kFarOffset instead of wrapping.
    EXPECT_EQ(addOffset(INT64_MAX, 5), kFarOffset);
    EXPECT_EQ(addOffset(INT64_MIN, -5), -kFarOffset);
    EXPECT_EQ(addSize(10, ~quint64(0)), kFarOffset);
}

TEST(ByteView, ElementsOfWidthOneTwoFour)
{
    const QByteArray img = QByteArray::fromHex("0102030405060708");
    const ByteView v(img);
    // tryElement(base, width, index) reads width bytes at base + index * width, in the view's byte
    // order. Index 3 of width 1 is byte 3 (0x04), and index 1 of width 2 is bytes 2..3 (0x0403).
    EXPECT_EQ(v.tryElement(0, 1, 3), 0x04u);
    EXPECT_EQ(v.tryElement(0, 2, 1), 0x0403u);
    EXPECT_EQ(v.tryElement(0, 4, 1), 0x08070605u);
    // Index 2 of width 4 needs bytes 8..11, past the 8-byte image.
    EXPECT_FALSE(v.tryElement(0, 4, 2));
    // Only the widths 1, 2 and 4 are accepted, and negative or overflowing indexes fail.
    EXPECT_FALSE(v.tryElement(0, 3, 0));
    EXPECT_FALSE(v.tryElement(0, 1, -1));
    EXPECT_FALSE(v.tryElement(0, 4, INT64_MAX));
}
