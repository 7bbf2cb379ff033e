// Packed integers and point lists: the encodings, truncation and wrap-around.
#include "ShapeImageBuilder.h"

#include <diZedeLib/OaError.h>
#include <diZedeLib/shapes/PackedInt.h>
#include <diZedeLib/shapes/ShapeGeometry.h>

#include <gtest/gtest.h>

#include <random>

using namespace oa;

namespace {
// Each int is cut to one byte, so the tables can be written as plain hex values.
QByteArray bytes(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v)
        b.append(char(x));
    return b;
}
} // namespace

// Each case pairs a byte string with the value decodePackedInt4 must give and the byte count it
// must report in len; the cases cover lengths of one, two, five and eight bytes, both signs, zero
// and 0x80000000.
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

// Starting at offset 1 the decoder names that offset in its truncation error; an offset at the end
// or before the start also throws.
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
    // The first two values are absolute and each later pair adds to the last point: (10, 20), then
    // +(5, 0) gives (15, 20), then +(0, -7) gives (15, 13).
    EXPECT_EQ(readPointList(plain, 0, 3, false, false), (QList<Point>{{10, 20}, {15, 20}, {15, 13}}));
    const QByteArray ortho = bytes({0x00, 0x00, 0x82, 0x0C, 0x42, 0x06, 0x92, 0x0C}); // 0,0,100,50,-100
    // With both flags set each value after the first point moves one axis in turn, starting with
    // y: 100 up, 50 across, 100 down.
    EXPECT_EQ(readPointList(ortho, 0, 4, true, true), (QList<Point>{{0, 0}, {0, 100}, {50, 100}, {50, 0}}));
    // The safe reader gives nothing for a count of one, for an image cut before the last value, or
    // for a count of 200000.
    EXPECT_TRUE(readPointsSafe(plain, 0, {1, false, false}).isEmpty());
    EXPECT_TRUE(readPointsSafe(plain.left(7), 0, {3, false, false}).isEmpty());
    EXPECT_TRUE(readPointsSafe(plain, 0, {200000, false, false}).isEmpty());
    EXPECT_EQ(pointsBoundingBox({{5, 1}, {-2, 7}, {3, 3}}), (Box{-2, 1, 5, 7}));
    // No points bound to the default box.
    EXPECT_EQ(pointsBoundingBox({}), Box());
}

// A list that runs past the image: readPointList names the value that does not read, readPointsSafe
// finds no list there.
TEST(PackedInt, PointListsCutShortSayWhere)
{
    const QByteArray plain = bytes({0x42, 0x01, 0x82, 0x02, 0xA0, 0x00, 0x00, 0xF0});
    const struct {
        QByteArray image;
        qint32 count;
        bool orthogonal;
        const char *error;
    } cases[] = {
        {plain.left(7), 3, false, "packedInt4 out of range at 7"},
        {plain.left(3), 2, false, "packedInt4 truncated at 2"},
        {plain.left(5), 3, true, "packedInt4 out of range at 5"},
        {QByteArray(), 2, false, "packedInt4 out of range at 0"},
    };
    for (const auto &c : cases) {
        try {
            readPointList(c.image, 0, c.count, c.orthogonal, false);
            // ADD_FAILURE rather than FAIL lets the loop go on to the remaining cuts.
            ADD_FAILURE() << c.error;
        } catch (const OaError &e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.error));
        }
        EXPECT_TRUE(readPointsSafe(c.image, 0, {c.count, c.orthogonal, false}).isEmpty()) << c.error;
    }
}

TEST(PackedInt, UncheckedReadGivesTheCheckedValueForEveryFirstByte)
{
    const quint8 tails[][7] = {{0, 0, 0, 0, 0, 0, 0},
                               {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                               {0x01, 0x80, 0x7F, 0xFE, 0x55, 0xAA, 0x10},
                               {0xFF, 0xFF, 0xFF, 0x1F, 0x00, 0xFF, 0x00}};
    // Eight bytes hold each encoding here, so the checked read must succeed, and the unchecked
    // read must give the same value and length for all 256 first bytes under each tail.
    for (int b0 = 0; b0 < 256; ++b0) {
        for (const auto &tail : tails) {
            quint8 bytes[8] = {quint8(b0)};
            std::copy(std::begin(tail), std::end(tail), bytes + 1);
            int checkedLength = 0, uncheckedLength = 0;
            const std::optional<qint32> v = packedInt4At(bytes, bytes + 8, checkedLength);
            ASSERT_TRUE(v.has_value());
            EXPECT_EQ(packedInt4Unchecked(bytes, uncheckedLength), *v) << b0;
            EXPECT_EQ(uncheckedLength, checkedLength) << b0;
        }
    }
}

namespace {

// What decodeMatching must give, from the plain list decode: the count points of the list read whole
// from the bytes before viewEnd, all inside the box (grown by the slack when tolerant), the box matching.
bool plainMatch(const QByteArray &image, qint64 viewEnd, qint64 pos, const PointListDescriptor &d, const Box &box,
                bool tolerant, QList<Point> &points)
{
    // Cutting the image at viewEnd makes a list that runs past the view come back short and fail
    // the count check.
    points = readPointsSafe(image.left(viewEnd), pos, d);
    if (points.size() != d.count)
        return false;
    const qint64 slack = tolerant ? kTolerantSlack : 0;
    for (const Point &p : points) {
        if (p.x < box.x1 - slack || p.x > box.x2 + slack || p.y < box.y1 - slack || p.y > box.y2 + slack)
            return false;
    }
    return boxMatches(points, box, tolerant);
}

} // namespace

// Lists of short and long values, ending anywhere near the end of the view, against boxes that fit
// them, miss them by one, or hold them with room to spare.
TEST(PackedInt, MatchingDecodeAgreesWithThePlainDecodeUpToTheViewEnd)
{
    // A fixed seed makes every run see the same 4000 images.
    std::mt19937 random(18);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    int matches = 0, checks = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray image;
        // Even rounds join encoded values, about a quarter of them scaled by 100; odd rounds are
        // random bytes that may not decode at all.
        if (round % 2 == 0) {
            for (int i = 0; i < 40; ++i)
                image += oa::testing::packedInt(pick(-300, 300) * (pick(0, 3) == 0 ? 100 : 1));
        } else {
            for (int i = 0; i < 80; ++i)
                image += char(pick(0, 255));
        }
        const PointListDescriptor d{pick(2, 9), pick(0, 1) == 1, pick(0, 1) == 1};
        const qint64 pos = pick(0, 6);
        const QList<Point> whole = readPointsSafe(image, pos, d);
        // With no list to read the box is fixed at -500..500; otherwise it bounds the points
        // exactly, then rounds 1 and 2 shrink it by one on one side and round 3 widens it by 100
        // all round.
        Box box = whole.isEmpty() ? Box{-500, -500, 500, 500} : pointsBoundingBox(whole);
        switch (round % 5) {
        case 1: box.x2 -= 1; break;
        case 2: box.y1 += 1; break;
        case 3: box = {box.x1 - 100, box.y1 - 100, box.x2 + 100, box.y2 + 100}; break;
        default: break;
        }
        // Views that end inside the list, exactly after it, or well past it.
        const qint64 viewEnd = pick(0, 2) == 0 ? image.size() : qMin<qint64>(image.size(), pos + pick(1, 40));
        const ByteView view = ByteView(image).until(viewEnd);
        for (bool tolerant : {false, true}) {
            QList<Point> expected;
            const bool match = plainMatch(image, viewEnd, pos, d, box, tolerant, expected);
            // out starts with a point so the test sees decodeMatching leave it empty when nothing
            // matches.
            PointList out{{7, 7}};
            ASSERT_EQ(decodeMatching(view, pos, d, box, tolerant, out), match) << round << " " << tolerant;
            EXPECT_EQ(out, match ? expected : QList<Point>()) << round;
            matches += match;
            ++checks;
        }
    }
    // The table reaches both answers often.
    EXPECT_GT(matches, checks / 10);
    EXPECT_LT(matches, checks * 9 / 10);
}
