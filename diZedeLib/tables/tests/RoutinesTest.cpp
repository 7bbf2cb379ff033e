// The shared table routines: row counts, name lookups, kind words, extents and row records.
#include "TableFixture.h"

#include <gtest/gtest.h>

using namespace oa;
using namespace tabletest;

namespace {

// A decoder set up on img (dbType 0), and the span of its first table.
TableSpan firstTable(OaTableDecoder &dec, const TestImage &img)
{
    img.decode(dec, 0);
    TableSpan t;
    EXPECT_TRUE(dec.openTable(img.toc.first(), t));
    return t;
}

} // namespace

TEST(TableRoutines, RowCountPrefersMemberTwo)
{
    struct Case {
        QList<Column> columns;
        quint32 expected;
    };
    const Case cases[] = {
        {{{2, word(7)}, {3, word(0)}}, 7},
        {{{2, word(40)}, {3, word(3)}}, 40},
        {{{2, word(0)}, {3, word(5)}}, 5},
        {{{3, word(2000001)}, {0x300, words({1})}}, 2}, // falls back to the column count
    };
    for (const Case &c : cases) {
        TestImage img;
        img.add(0x999, 77, block(8, c.columns), false);
        OaTableDecoder dec;
        const TableSpan t = firstTable(dec, img);
        EXPECT_EQ(dec.tableRowCount(t), c.expected);
    }
}

TEST(TableRoutines, RowCountIsBoundedByTheBlock)
{
    // Some 80 bytes cannot hold 100,000 rows: a count is believed up to one row per byte.
    TestImage img;
    img.add(0x999, 77, block(8, {{2, word(100000)}}), false);
    OaTableDecoder dec;
    const TableSpan t = firstTable(dec, img);
    EXPECT_EQ(dec.tableRowCount(t), quint32(t.end - t.start));
    EXPECT_EQ(dec.fileOrderRowCount(t), quint32(t.end - t.start));
}

TEST(TableRoutines, NameReferencesFallBack)
{
    OaTableDecoder dec;
    TestImage img;
    img.strings = {{4, "four"}, {8, "eight"}, {0, "zero"}};
    img.add(0x999, 77, table(1, {}), false);
    img.decode(dec, 5);
    EXPECT_EQ(dec.resolveNameRef(9), "eight"); // n - 1 before n >> 1
    EXPECT_EQ(dec.resolveNameRef(1), "zero");
    EXPECT_EQ(dec.resolveNameRef(0), "");
    EXPECT_EQ(dec.resolveNameRef(0xFFFFFFFFu), "");
    EXPECT_EQ(dec.stringByKey(4), "four");
    img.strings = {{4, "four"}, {4, "again"}};
    dec.decodeObjectTables(img.image, false, 5, img.map, img.toc, img.strings);
    EXPECT_EQ(dec.resolveNameRef(9), "four"); // n >> 1; the first entry of a key wins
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
        OaTableDecoder dec;
        const TableSpan t = firstTable(dec, img);
        quint16 k = 99;
        EXPECT_EQ(dec.readKindColumn(t, 0, k), c.ok);
        EXPECT_EQ(k, c.ok ? 0x0505 : 0);
    }
}

TEST(TableRoutines, ExtentsRowPairsAndLayerNumbers)
{
    TestImage img;
    const qint32 far = 100000000;
    QByteArray pairs = QByteArray(12, '\0') + word(1) + word(quint32(far));
    img.add(0x999, 77, table(1, {{0x300, QByteArray(40, '\0')}, {0x301, pairs}, {0x302, QByteArray(300, '\0')}}), false);
    OaTableDecoder dec;
    const TableSpan t = firstTable(dec, img);
    EXPECT_EQ(OaTableDecoder::memberExtent(t.map, 0x300, 9), 40u);
    EXPECT_EQ(OaTableDecoder::memberExtent(t.map, 0x302, 9), 9u);
    qint32 xy[2] = {0, 0};
    ASSERT_TRUE(dec.readRowPair(t, 0x301, 0, xy)); // e = 12 holds 100,000,000: e = 8 is taken
    EXPECT_EQ(xy[0], 0);
    EXPECT_EQ(xy[1], 1);
    EXPECT_EQ(dec.layerNumberOf(600), 0u);
    EXPECT_EQ(dec.layerNumberOf(7), 7u);
    EXPECT_EQ(dec.layerNumberOf(0), 0u);
}
