// Writing grey bytes into the live image: cursor, wrapping, refused indexes, sizes.
#include "ScanImage.h"
#include "SemProtocol.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>

using sem::ScanImage;

namespace {
QRgb grey(int g)
{
    return qRgb(g, g, g);
}
} // namespace

TEST(ScanImage, StartsOpaqueGrey100)
{
    ScanImage scan(4);
    EXPECT_EQ(scan.image().format(), QImage::Format_RGB32);
    EXPECT_EQ(scan.image().size(), QSize(4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(scan.image().pixel(x, y), grey(100));
}

// With a size of 512, index 1000 is row 1 (1000 / 512) and column 488 (1000 - 512). The three
// bytes land on columns 488 to 490, and the cursor is left one past the last written pixel.
TEST(ScanImage, FirstPixelIndexSetsTheCursor)
{
    ScanImage scan(512);
    const uchar bytes[] = {7, 8, 9};
    ASSERT_TRUE(scan.write(1000, bytes, 3));
    EXPECT_EQ(scan.image().pixel(488, 1), grey(7));
    EXPECT_EQ(scan.image().pixel(490, 1), grey(9));
    EXPECT_EQ(scan.cursorX(), 491);
    EXPECT_EQ(scan.cursorY(), 1);
}

// The image is 4 by 4, so index 14 is column 2 of row 3. Two bytes fill the end of that last row.
// The remaining four wrap around and fill row 0, and the cursor stops at (0, 1).
TEST(ScanImage, BytesPastTheLastRowContinueAtRowZero)
{
    ScanImage scan(4);
    QByteArray bytes;
    for (int i = 0; i < 6; ++i)
        bytes.append(char(200 + i));
    ASSERT_TRUE(scan.write(14, reinterpret_cast<const uchar *>(bytes.constData()), bytes.size()));
    EXPECT_EQ(scan.image().pixel(2, 3), grey(200));
    EXPECT_EQ(scan.image().pixel(3, 3), grey(201));
    EXPECT_EQ(scan.image().pixel(0, 0), grey(202));
    EXPECT_EQ(scan.image().pixel(3, 0), grey(205));
    // Only six bytes were written, so row 1 still holds the starting grey.
    EXPECT_EQ(scan.image().pixel(0, 1), grey(100));
    EXPECT_EQ(scan.cursorX(), 0);
    EXPECT_EQ(scan.cursorY(), 1);
}

TEST(ScanImage, IndexAtOrBeyondTheLastPixelWritesNothing)
{
    ScanImage scan(4);
    const uchar bytes[] = {1, 2};
    // A 4 by 4 image has 16 pixels, so 16 is the first index refused. The two largest 32-bit
    // values must be refused as well.
    for (quint32 index : {16u, 17u, 0x7fffffffu, 0xffffffffu})
        EXPECT_FALSE(scan.write(index, bytes, 2)) << index;
    // Index 15 is the last pixel, so it is still accepted. Its second byte wraps around to pixel
    // (0, 0).
    EXPECT_TRUE(scan.write(15, bytes, 2));
    EXPECT_EQ(scan.image().pixel(3, 3), grey(1));
    EXPECT_EQ(scan.image().pixel(0, 0), grey(2));
}

TEST(ScanImage, SizesOutsideTheRangeFallBackTo512)
{
    // Zero, negative values and anything above sem::MaxImageSize all give DefaultSize. A size of 1
    // is the smallest accepted.
    for (int size : {0, -1, -512, sem::MaxImageSize + 1, 1 << 30})
        EXPECT_EQ(ScanImage(size).size(), ScanImage::DefaultSize) << size;
    EXPECT_EQ(ScanImage(1).size(), 1);
    ScanImage one(1);
    const uchar bytes[] = {3, 4, 5};
    // With a single pixel, each byte wraps back onto (0, 0), so only the last byte, 5, remains.
    EXPECT_TRUE(one.write(0, bytes, 3));
    EXPECT_EQ(one.image().pixel(0, 0), grey(5));
}

TEST(ScanImage, ASharedCopyIsNotChanged)
{
    ScanImage scan(4);
    // The image is taken before the write. The write must leave this earlier copy at its old
    // value.
    const QImage held = scan.image();
    const uchar bytes[] = {0};
    scan.write(0, bytes, 1);
    EXPECT_EQ(held.pixel(0, 0), grey(100));
    EXPECT_EQ(scan.image().pixel(0, 0), grey(0));
}
