// Anchors the test image builder on fixed byte facts, so builder and reader cannot share a misreading.
#include "ImageBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace oatest;

TEST(ImageBuilder, WriterLayoutNumbers)
{
    ImageBuilder b;
    const QByteArray img = b.build();
    // The file starts with the byte-order word, the design type and schema 99, little-endian.
    EXPECT_EQ(img.left(8).toHex(), "6745230100006300");
    EXPECT_EQ(b.headerSize, 1416);
    EXPECT_EQ(b.headerOffset % 8, 4);
    EXPECT_EQ(dataTblMapSection(designPrimaryMap(), QList<MapPair>(24, {0, 0}), false).size(), 1172);
    EXPECT_EQ(fixedMapSection(QList<MapPair>(8, {1, 2}), false).size(), 108);
    // "22.62.024" takes 16 bytes; a 30-byte text 32.
    Sink s;
    s.cstring("22.62.024");
    EXPECT_EQ(s.size(), 16);
    Sink t;
    t.cstring(QByteArray(30, 'p'));
    EXPECT_EQ(t.size(), 32);
    // A 32-bit string table of 128/90: one page, data at 20.
    EXPECT_EQ(stringTableSection({QByteArray(89, 'a')}, false, 38).indexOf('a'), 20);
}

TEST(ImageBuilder, StringDataStartsWhereStoredFilesPutIt)
{
    // Capacity -> offset of the first text from the section start, as read from stored layouts
    // (2,048 from a small cell; 131,072, 147,456 and 1,179,648 from the large mask and breakout cells).
    const struct {
        quint32 capacity;
        int dataStart;
    } cases[] = {{2048, 20}, {131071, 20}, {131072, 24}, {147456, 24}, {262144, 28}, {1179648, 64}};
    for (const auto &c : cases) {
        const QByteArray s = stringTableSection({QByteArray(89, 'a')}, false, c.capacity - 90);
        EXPECT_EQ(s.indexOf('a'), c.dataStart) << c.capacity;
        EXPECT_EQ(s.size(), c.dataStart + 90) << c.capacity;
    }
}

TEST(ImageBuilder, SwappedTwinReversesEveryWord)
{
    ImageBuilder little, big;
    big.swapped = true;
    const QByteArray a = little.build(), b = big.build();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(b.left(8).toHex(), "0123456700000063");
    QByteArray capacity = b.mid(16, 4);
    std::reverse(capacity.begin(), capacity.end());
    EXPECT_EQ(capacity, a.mid(16, 4));
}
