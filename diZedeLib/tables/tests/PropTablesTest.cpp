// Prop tables and parameter rows: value texts, owner filtering (deep and cyclic chains), row order.
#include "TableFixture.h"

#include <cstring>

#include <gtest/gtest.h>

using namespace oa;
using namespace tabletest;

namespace {

// Copies n raw bytes of the object at p in host byte order, so the float and double payloads match
// what the decoder reads on an unswapped image.
QByteArray bytesOf(const void *p, int n) { return QByteArray(static_cast<const char *>(p), n); }

// One property per value type, each row with value index 0 into its sub-table.
struct ValueCase {
    quint16 kind;
    // Member number of the value sub-table column that this kind's row reads its value from.
    quint64 member;
    QByteArray payload;
    // Zero-based value index; the row stores it plus one in column 0x104.
    quint32 index;
    const char *expected;
};

} // namespace

TEST(PropTables, ValueTextsByType)
{
    const float tenth = 0.1f;
    const double third = 1.0 / 3.0;
    const quint8 bools[3] = {0, 0x20, 0}; // index 13: bit 5 of the second byte
    // Boolean payloads start with a zero word before the bit bytes, and the date case stores two
    // zero words, which prints the epoch; the double prints twelve significant digits.
    const ValueCase cases[] = {
        {0, 0x306, word(quint32(-42)), 0, "-42"},
        {2, 0x308, bytesOf(&tenth, 4), 0, "0.1"},
        {6, 0x30A, bytesOf(&third, 8), 0, "0.333333333333"},
        {8, 0x30F, word(0) + bytesOf(bools, 3), 13, "true"},
        {8, 0x30F, word(0) + bytesOf(bools, 3), 12, "false"},
        {10, 0x310, word(0) + word(0), 0, "Thu Jan  1 00:00:00 1970"},
        {9, 0x30E, QByteArray(), 5, "oaHierProp"},
    };
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(c.expected);
        // A fresh image per case, so "p" is the first string, gets key 0 and is stored as 1.
        TestImage img;
        const quint32 key = img.text("p");
        QList<Column> cols{{0x300, words({key + 1})}, {0x103, kinds({c.kind})}, {0x104, words({c.index + 1})}};
        // The kind-9 case has no payload and so no value column; its expected text comes from the
        // row's kind and index alone.
        if (!c.payload.isEmpty())
            cols.append({c.member, subTable(c.payload)});
        img.add(0x0C, 0, table(1, cols));
        const auto dec = img.decode(0);
        ASSERT_EQ(dec->results.properties.size(), 1);
        EXPECT_EQ(dec->results.properties[0].value, QString::fromLatin1(c.expected));
        // valueType keeps only the low four bits of the kind; every kind here is below 16, so it
        // equals the kind.
        EXPECT_EQ(dec->results.properties[0].valueType, quint8(c.kind & 0xF));
    }
}

TEST(PropTables, StringValuesAreQuotedAndRangesDropped)
{
    TestImage img;
    const quint32 name = img.text("p"), value = img.text("hello");
    // The string sub-table's value column: stored 1 reaches "hello", stored 0 at entry 1 means
    // entry -1, and 999 at entry 2 is not a key of the string table.
    const QByteArray strings = block(1, {{0x300, words({value + 1, 0, 999})}});
    // Kinds 4 are string values reading entries 0, 1 and 2; the two kind-1 rows differ only in
    // having value index 1 or none.
    img.add(0x0C, 0,
            table(5, {{0x300, words({name + 1, name + 1, name + 1, name + 1, name + 1})},
                      {0x103, kinds({4, 4, 4, 1, 1})},
                      {0x104, words({1, 2, 3, 1, 0})},
                      {0x30C, strings}}));
    const auto dec = img.decode(0);
    const auto &p = dec->results.properties;
    // Five rows give four records because row 4, an intRange with a value index, yields none.
    ASSERT_EQ(p.size(), 4);
    EXPECT_EQ(p[0].value, "\"hello\"");
    EXPECT_EQ(p[1].value, "\"\""); // entry -1
    EXPECT_EQ(p[2].value, "\"\""); // key not in the string table
    EXPECT_EQ(p[3].id, 5u);        // intRange without a value index is kept; with one it is dropped
    EXPECT_TRUE(p[3].value.isEmpty());
}

TEST(PropTables, OwnerChainsAndCyclesFilterRows)
{
    TestImage img;
    const quint32 n = img.text("n");
    // Rows: 0 and 1 own each other; 2 is a named top; 3 -> 4 -> 5 -> 2; 6 has no name; 7 -> 6.
    const QList<quint32> owners{2, 1, 0, 5, 6, 3, 0, 7};
    img.add(0x0C, 0,
            table(8, {{0x300, words({n + 1, n + 1, n + 1, n + 1, n + 1, n + 1, 0, n + 1})},
                      {0x301, words(owners)},
                      {0x302, words({1, 1, 1, 1, 1, 1, 1, 1})}}));
    const auto dec = img.decode(0);
    QList<quint32> ids;
    for (const PropRecord &p : dec->results.properties)
        ids << p.id;
    // Ids are one-based rows: rows 1 and 2 only reach each other, row 7 has no name and row 8
    // hangs under it, so all four drop; rows 4 to 6 reach the named top row 3 and stay.
    EXPECT_EQ(ids, (QList<quint32>{3, 4, 5, 6}));
    // Id 4 stores owner 5 and owner type 1; both come back one lower, as zero-based row 4 and type
    // 0.
    EXPECT_EQ(dec->results.properties[1].ownerIndex, 4);
    EXPECT_EQ(dec->results.properties[1].ownerType, 0);
}

TEST(PropTables, DeepChainAndLongCycleNeitherOverflowNorLoop)
{
    // A hundred thousand links deep, so a recursive walk per row would overflow the stack and an
    // unmarked cycle would never end.
    constexpr quint32 kRows = 100000;
    for (bool cycle : {false, true}) {
        SCOPED_TRACE(cycle ? "cycle" : "chain");
        TestImage img;
        const quint32 n = img.text("deep");
        QList<quint32> names(kRows, n + 1), owners(kRows), types(kRows, 1);
        // Row i hangs under row i + 1; the last row is the top, or hangs under row 0 to close a cycle.
        for (quint32 i = 0; i < kRows; ++i)
            owners[i] = i + 2;
        // Stored 0 makes the last row a top, keeping every row; stored 1 points it at row 0, so
        // every row lies on one cycle and none is kept.
        owners[kRows - 1] = cycle ? 1 : 0;
        img.add(0x0C, 0, table(kRows, {{0x300, words(names)}, {0x301, words(owners)}, {0x302, words(types)}}));
        const auto dec = img.decode(0);
        EXPECT_EQ(dec->results.properties.size(), cycle ? 0 : qsizetype(kRows));
    }
}

TEST(PropTables, KindBit15SkipsTheRow)
{
    TestImage img;
    const quint32 n = img.text("p");
    // Row 1 has bit 15 set in its kind and yields nothing; row 2 keeps its one-based id 2.
    img.add(0x0C, 0, table(2, {{0x300, words({n + 1, n + 1})}, {0x103, kinds({0x8000, 0})}}));
    const auto dec = img.decode(0);
    ASSERT_EQ(dec->results.properties.size(), 1);
    EXPECT_EQ(dec->results.properties[0].id, 2u);
    EXPECT_EQ(dec->results.properties[0].valueType, 0);
}

TEST(ParamTables, RowOrderFollowsTheChainOnce)
{
    struct Case {
        quint32 head;
        QList<quint32> next; // stored (value + 1, 0 = none)
        QList<quint32> order;
    };
    // Head 2 starts at id 3 and walks 3, 2, 1 to a stored 0; head 0 walks 1, 3, 2 and stops when
    // the next link returns to id 1; a head of 0xFFFFFFFF gives stored row order.
    const Case cases[] = {
        {2, {0, 1, 2}, {3, 2, 1}},
        {0, {3, 1, 2}, {1, 3, 2}},
        {0xFFFFFFFFu, {0, 1, 2}, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        TestImage img;
        const quint32 n = img.text("w");
        img.add(0x101, code(DesignCode::DesignParam),
                table(3, {{0x300, words({n + 1, n + 1, n + 1})}, {0x302, words(c.next)}, {0x303, word(c.head)},
                          {0x103, kinds({0x10, 0x20, 0x30})}}));
        const auto dec = img.decode(0);
        QList<quint32> ids;
        for (const ParamRecord &p : dec->results.params)
            ids << p.id;
        EXPECT_EQ(ids, c.order);
        // Checked after the order, so a missing or repeated row also shows in the id list.
        ASSERT_EQ(dec->results.params.size(), 3);
        for (const ParamRecord &p : dec->results.params)
            EXPECT_EQ(p.ownerType, p.id == 1 ? 16 : p.id == 2 ? 42 : -1);
    }
}
