// Stored alignment texts and the scan limits applied to stored settings.
#include "AlignmentMap.h"
#include "SemSettings.h"

#include <gtest/gtest.h>

using semview::AlignmentMap;

// Points follow the name as x then y, each with ten significant digits and no trailing zeros:
// 123456.7891234 becomes 123456.7891, 1e-12 stays as it is and 2e20 prints as 2e+20.
TEST(AlignmentMap, TextIsTheNameAndEveryCoordinateWithTenDigits)
{
    const QString text = semview::encodeAlignment(
        QStringLiteral("chip"), {QPointF(123456.7891234, -0.1), QPointF(12.5, -3.25), QPointF(1e-12, 2e20)});
    EXPECT_EQ(text, QStringLiteral("chip;123456.7891;-0.1;12.5;-3.25;1e-12;2e+20"));
}

TEST(AlignmentMap, ReadingNeedsANameAndFourPoints)
{
    const struct
    {
        const char *text;
        // A negative count means the text must leave the map empty.
        int points; // -1: ignored
    } cases[] = {
        {"top;1;2;3;4;5;6;7", -1},         // 8 parts
        {"top;1;2;3;4;5;6;7;8", 4},        // 9 parts
        {"top;1;2;3;4;5;6;7;8;9", 4},      // the unpaired ninth number is ignored
        {"top;1;2;3;4;5;6;7;8;9;10;11;12", 6},
        {"", -1},
        {";;;;;;;;", 4},                   // empty parts are kept: an empty name and zeros
    };
    // Traced: eight parts are one short of a name and four pairs, so nothing is read. Ten parts
    // give four points and drop the ninth number. Thirteen parts give six points.
    for (const auto &c : cases) {
        AlignmentMap map;
        semview::decodeAlignment(QString::fromLatin1(c.text), map);
        if (c.points < 0) {
            EXPECT_TRUE(map.isEmpty()) << c.text;
            continue;
        }
        // A readable text adds exactly one entry, keyed by its first part.
        ASSERT_EQ(map.size(), 1) << c.text;
        EXPECT_EQ(map.first().size(), c.points) << c.text;
    }
    AlignmentMap map;
    semview::decodeAlignment(QStringLiteral("top;1;2;3;4;5;6;7;8"), map);
    // Numbers pair in order after the name: parts 1 and 2 make the first point, 3 and 4 the
    // second.
    EXPECT_EQ(map.value(QStringLiteral("top")),
              (QList<QPointF>{QPointF(1, 2), QPointF(3, 4), QPointF(5, 6), QPointF(7, 8)}));
}

TEST(AlignmentMap, ALaterTextOfTheSameNameReplacesTheEarlier)
{
    // "a" is read twice, but the map keeps one entry for it, holding the third text's points, so
    // two keys remain.
    const AlignmentMap map = semview::decodeAlignmentMap(
        {QStringLiteral("a;1;1;1;1;1;1;1;1"), QStringLiteral("b;2;2;2;2;2;2;2;2"), QStringLiteral("a;3;3;3;3;3;3;3;3")});
    ASSERT_EQ(map.size(), 2);
    EXPECT_EQ(map.value(QStringLiteral("a")).first(), QPointF(3, 3));
    EXPECT_EQ(map.keys(), (QStringList{"a", "b"}));
}

TEST(AlignmentMap, NamesWithSeparatorsSurviveTheRoundTrip)
{
    const QList<QPointF> points{QPointF(1, 2), QPointF(3, 4), QPointF(5, 6), QPointF(7, 8)};
    AlignmentMap original;
    // These names hold ';' and '%'. ';' has to be escaped so the parts can still be counted, and
    // '%' as well, or a name spelled like an escape, such as "a%3Bb", would not read back
    // unchanged.
    for (const char *name : {"lib;cell;layout", "100%", "a%3Bb", "plain", "%", ";"})
        original.insert(QString::fromLatin1(name), points);
    const QStringList texts = semview::encodeAlignmentMap(original);
    for (const QString &text : texts)
        EXPECT_EQ(text.count(u';'), 8) << qPrintable(text);
    EXPECT_TRUE(texts.contains(QStringLiteral("lib%3Bcell%3Blayout;1;2;3;4;5;6;7;8")));
    EXPECT_TRUE(texts.contains(QStringLiteral("plain;1;2;3;4;5;6;7;8")));
    EXPECT_EQ(semview::decodeAlignmentMap(texts), original);
}

TEST(AlignmentMap, NumbersThatAreNotFiniteReadAsZero)
{
    AlignmentMap map;
    // nan, inf, -inf, the overflowing 1e999 and junk all read as 0, and numbers still pair by
    // position, so 6 becomes the third point's y.
    semview::decodeAlignment(QStringLiteral("x;nan;inf;-inf;1e999;junk;6;7;8"), map);
    EXPECT_EQ(map.value(QStringLiteral("x")),
              (QList<QPointF>{QPointF(0, 0), QPointF(0, 0), QPointF(0, 6), QPointF(7, 8)}));
}

TEST(UsableScan, StoredSizesAndDwellTimesTheMicroscopeCannotScanFallBack)
{
    const struct
    {
        // Frame time is size squared times the dwell in nanoseconds. 2048² × 1000 ns ≈ 4.2 s and
        // 8192² × 100 ns ≈ 6.7 s fall back to 512 and 500, while 3072² × 300 ns ≈ 2.8 s is kept. A
        // size outside 1..8192 falls back alone (8193 keeps dwell 1), and a dwell of 0 or less
        // becomes 500.
        int size, dwell, expectedSize, expectedDwell;
    } cases[] = {
        {512, 500, 512, 500},
        {1024, 2000, 1024, 2000},     // 2.1 s a frame
        {2048, 1000, 512, 500},       // 4.2 s a frame
        {8192, 100, 512, 500},        // 6.7 s a frame
        {3072, 300, 3072, 300},       // 2.8 s
        {0, 500, 512, 500},           // no image
        {-4, 500, 512, 500},
        {100000, 0, 512, 500},        // 40 GB of pixels at no dwell time
        {1024, 0, 1024, 500},
        {1024, -7, 1024, 500},
        {8193, 1, 512, 1},
        {1, 1, 1, 1},
    };
    for (const auto &c : cases) {
        const semview::ScanChoice scan = semview::usableScan(c.size, c.dwell);
        EXPECT_EQ(scan.imageSize, c.expectedSize) << c.size << " " << c.dwell;
        EXPECT_EQ(scan.dwellTime, c.expectedDwell) << c.size << " " << c.dwell;
    }
}
