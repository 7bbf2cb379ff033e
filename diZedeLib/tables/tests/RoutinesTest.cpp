// The shared table routines: row counts, name lookups, kind words, extents and row records.
#include "TableFixture.h"

#include <gtest/gtest.h>

using namespace oa;
using namespace tabletest;

namespace {

// The first table of img, on a decoder context (dbType 0).
TableView firstTable(const TableContext &ctx, const TestImage &img)
{
    const std::optional<TableView> t = openTable(ctx, img.toc.first());
    EXPECT_TRUE(t);
    return t.value_or(TableView());
}

} // namespace

TEST(TableRoutines, RowCountPrefersMemberTwo)
{
    struct Case {
        QList<Column> columns;
        quint32 expected;
    };
    const Column room{0x310, QByteArray(256, '\0')}; // a block holds at least a byte per row
    const Case cases[] = {
        {{{2, word(7)}, {3, word(0)}, room}, 7},
        {{{2, word(110)}, {3, word(3)}, room}, 110},    // member 3 holds another word in real files
        {{{2, word(0)}, {3, word(5)}, room}, 0},        // no rows in use
        {{{1, word(5)}, {3, word(9)}, room}, 5},        // no member 2: the capacity in member 1
        {{{3, word(2000001)}, {0x300, words({1})}}, 2}, // falls back to the column count
        {{{2, word(2000001)}, {0x300, QByteArray(2500000, '\0')}}, 2000001}, // no fixed cap
    };
    for (const Case &c : cases) {
        TestImage img;
        img.add(0x999, 77, block(8, c.columns), false);
        const auto dec = img.decode(0);
        EXPECT_EQ(firstTable(*dec, img).rows(), c.expected);
    }
}

TEST(TableRoutines, NameReferencesFallBack)
{
    // Keys in file order are searched in place, others through an index: the same answers.
    const QList<StringEntry> tables[] = {{{4, "four"}, {8, "eight"}, {0, "zero"}},
                                         {{0, "zero"}, {4, "four"}, {8, "eight"}}};
    for (const QList<StringEntry> &strings : tables) {
        TestImage img;
        img.strings = strings;
        img.add(0x999, 77, table(1, {}), false);
        auto dec = img.decode(5);
        EXPECT_EQ(resolveNameRef(*dec, 9), "eight"); // n - 1 before n >> 1
        EXPECT_EQ(resolveNameRef(*dec, 1), "zero");
        EXPECT_EQ(resolveNameRef(*dec, 0), "");
        EXPECT_EQ(resolveNameRef(*dec, 0xFFFFFFFFu), "");
        EXPECT_EQ(stringByKey(*dec, 4), "four");
        EXPECT_EQ(stringByKey(*dec, 5), "");
        EXPECT_EQ(stringByKey(*dec, 12), "");
    }
    for (const QList<StringEntry> &strings : {QList<StringEntry>{{4, "four"}, {4, "again"}, {6, "six"}},
                                              QList<StringEntry>{{6, "six"}, {4, "four"}, {4, "again"}}}) {
        TestImage img;
        img.strings = strings;
        img.add(0x999, 77, table(1, {}), false);
        const auto dec = img.decode(5);
        EXPECT_EQ(resolveNameRef(*dec, 9), "four"); // n >> 1; the first entry of a key wins
        EXPECT_EQ(stringByKey(*dec, 6), "six");
    }
}

TEST(TableRoutines, KindColumnRejectsBadHeaders)
{
    struct Case {
        quint32 n, w;
        bool ok;
    };
    for (const Case &c : {Case{1, 2, true}, Case{65, 2, false}, Case{1, 3, false}, Case{0, 1, false}}) {
        TestImage img;
        QByteArray col = word(0) + word(c.n) + word(c.w) + QByteArray(4 * 70, '\x05');
        img.add(0x999, 77, table(1, {{0x103, col}}), false);
        const auto dec = img.decode(0);
        const std::optional<quint16> k = kindWord(firstTable(*dec, img), 0);
        EXPECT_EQ(k.has_value(), c.ok);
        EXPECT_EQ(k.value_or(0), c.ok ? 0x0505 : 0);
    }
}

TEST(TableRoutines, ExtentsRowPairsAndLayerNumbers)
{
    TestImage img;
    const qint32 far = 100000000;
    QByteArray pairs = QByteArray(12, '\0') + word(1) + word(quint32(far));
    img.add(0x999, 77, table(1, {{0x300, QByteArray(40, '\0')}, {0x301, pairs}, {0x302, QByteArray(300, '\0')}}), false);
    const auto dec = img.decode(0);
    const TableView t = firstTable(*dec, img);
    EXPECT_EQ(t.columnExtent(0x300, 9), 40u);
    EXPECT_EQ(t.columnExtent(0x302, 9), 9u);
    const std::optional<Point> xy = rowPair(t, 0x301, 0); // e = 12 holds 100,000,000: e = 8 is taken
    ASSERT_TRUE(xy);
    EXPECT_EQ(xy->x, 0);
    EXPECT_EQ(xy->y, 1);
    EXPECT_EQ(layerNumberOf(*dec, 600), 0u);
    EXPECT_EQ(layerNumberOf(*dec, 7), 7u);
    EXPECT_EQ(layerNumberOf(*dec, 0), 0u);
}
