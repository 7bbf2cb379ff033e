// Packed integers and point lists: the encodings, truncation and wrap-around.
#include <diZedeLib/OaError.h>
#include <diZedeLib/shapes/PackedInt.h>

#include <gtest/gtest.h>

using namespace oa;

namespace {
QByteArray bytes(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v)
        b.append(char(x));
    return b;
}
} // namespace

TEST(PackedInt, DecodesTableOfEncodings)
{
    struct Case {
        QByteArray in;
        qint32 value;
        int length;
    } cases[] = {
        {bytes({0xA0}), 5, 1},      {bytes({0xB0}), -5, 1},   {bytes({0xA1}), 500, 1},
        {bytes({0x02, 0x7D}), 1000, 2}, {bytes({0x12, 0x7D}), -1000, 2}, {bytes({0x00}), 0, 1},
        {bytes({0x08, 0, 0, 0, 0x10}), qint32(0x80000000u), 5},
        {bytes({0x0E, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0}), -8, 8},
    };
    for (const Case &c : cases) {
        int len = 0;
        EXPECT_EQ(decodePackedInt4(c.in, 0, len), c.value) << c.in.toHex().toStdString();
        EXPECT_EQ(len, c.length);
    }
}

TEST(PackedInt, RejectsOutOfRangeAndTruncated)
{
    int len = 0;
    const QByteArray lone = bytes({0xA0, 0x02});
    try {
        decodePackedInt4(lone, 1, len);
        FAIL();
    } catch (const OaError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("packedInt4 truncated at 1"));
    }
    EXPECT_THROW(decodePackedInt4(lone, 2, len), OaError);
    EXPECT_THROW(decodePackedInt4(lone, -1, len), OaError);
}

TEST(PackedInt, PointListsPlainAndOrthogonal)
{
    const QByteArray plain = bytes({0x42, 0x01, 0x82, 0x02, 0xA0, 0x00, 0x00, 0xF0}); // 10,20,(5,0),(0,-7)
    EXPECT_EQ(readPointList(plain, 0, 3, false, false), (QList<Point>{{10, 20}, {15, 20}, {15, 13}}));
    const QByteArray ortho = bytes({0x00, 0x00, 0x82, 0x0C, 0x42, 0x06, 0x92, 0x0C}); // 0,0,100,50,-100
    EXPECT_EQ(readPointList(ortho, 0, 4, true, true), (QList<Point>{{0, 0}, {0, 100}, {50, 100}, {50, 0}}));
    EXPECT_TRUE(readPointsSafe(plain, 0, {1, false, false}).isEmpty());
    EXPECT_TRUE(readPointsSafe(plain.left(7), 0, {3, false, false}).isEmpty());
    EXPECT_TRUE(readPointsSafe(plain, 0, {200000, false, false}).isEmpty());
    EXPECT_EQ(pointsBoundingBox({{5, 1}, {-2, 7}, {3, 3}}), (Box{-2, 1, 5, 7}));
    EXPECT_EQ(pointsBoundingBox({}), Box());
}
