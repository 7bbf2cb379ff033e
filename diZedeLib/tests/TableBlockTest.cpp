// Tests of table blocks: the column directory, the table view, its row-count rule and the column-array readers.
#include "ImageBuilder.h"

#include <diZedeLib/TableView.h>

#include <vector>

#include <gtest/gtest.h>

#include <cstring>

using namespace oa;
using namespace oatest;

TEST(TableBlock, DirectoryInBothByteOrders)
{
    for (bool swapped : {false, true}) {
        const QByteArray block =
            tableBlock(3, {{2, columnArray(4, {3}, swapped)}, {0x104, columnArray(4, {7, 8, 9}, swapped)}}, swapped);
        const ByteView file(block, swapped);
        const std::optional<TableView> t = openTable(file, 0, block.size());
        ASSERT_TRUE(t);
        EXPECT_EQ(t->directory().columnCount(), 2u);
        EXPECT_EQ(t->directory().members(), (QList<quint64>{2, 0x104}));
        // The stored offset counts from blockStart + 4; the view's column is where the column starts.
        const qint64 col = t->column(0x104);
        EXPECT_EQ(col, t->directory().offset(0x104) + 4);
        QList<qint32> v;
        ASSERT_TRUE(readColumnWords(ByteView(file), col, col + qint64(t->columnSize(0x104, 0)), v));
        EXPECT_EQ(v, (QList<qint32>{7, 8, 9}));
    }
}

TEST(TableBlock, HeaderChecks)
{
    // The rows a header claims must fit the bytes from the block to the file's end (2.5 MB here):
    // far more than two million rows are believed, one more than the bytes is not.
    const QByteArray room(2500000, '\0');
    const quint32 most = quint32(tableBlock(1, {{0x100, columnArray(4, {1})}}, false).size() + room.size());
    struct Case { quint32 rows; int columns; bool ok; };
    for (Case c : {Case{0, 1, false}, Case{most + 1, 1, false}, Case{1, 2, false}, Case{2, 2, true},
                   Case{2400000, 1, true}, Case{most, 1, true}}) {
        QList<Column> cols;
        for (int i = 0; i < c.columns; ++i)
            cols.append({quint64(0x100 + i), columnArray(4, {1})});
        const QByteArray block = tableBlock(c.rows, cols, false) + room;
        EXPECT_EQ(openTable(ByteView(block), 0, block.size()).has_value(), c.ok) << c.rows << " " << c.columns;
    }
    const QByteArray tiny(3, '\0');
    EXPECT_FALSE(openTable(ByteView(tiny), 0, 3));
    EXPECT_FALSE(openTable(ByteView(tiny), -1, 3));
}

TEST(TableBlock, HeaderOffsetZeroAndDirectoryPastBlockEnd)
{
    Sink s;
    s.u32(0); // header at blockStart itself
    s.u32(0);
    s.u32(1);
    s.u32(1);
    s.u64(0x200);
    s.u64(20);
    s.u64(8);
    // blockEnd only has to hold the 16 header bytes; the directory is bounded by the image.
    const std::optional<TableView> t = openTable(ByteView(s.bytes), 0, 16);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->column(0x200), 24);
}

TEST(TableBlock, ColumnsPastTheFileAreAbsent)
{
    // Offsets are file data: one past the file, or near 2^63, must not become a column start.
    for (const quint64 offset : {quint64(100), quint64(INT64_MAX) - 1, ~quint64(0) - 8}) {
        Sink s;
        s.u32(0);
        s.u32(0);
        s.u32(1);
        s.u32(1);
        s.u64(0x200);
        s.u64(offset);
        s.u64(8);
        const ByteView file(s.bytes);
        const std::optional<TableView> t = openTable(file, 0, 16);
        ASSERT_TRUE(t);
        EXPECT_FALSE(t->has(0x200)) << offset;
        EXPECT_EQ(t->column(0x200), -1) << offset;
    }
}

TEST(TableBlock, ColumnEndsStayInsideTheTable)
{
    // A column that starts past the table's end, or claims more than is left, ends at the table's end
    // (a start past the end plus a huge stored size once overflowed).
    Sink s;
    s.u32(0);
    s.u32(0);
    s.u32(1);
    s.u32(1);
    s.u64(0x200);
    s.u64(0);
    s.u64(8);
    const std::optional<TableView> t = openTable(ByteView(s.bytes), 0, 16);
    ASSERT_TRUE(t);
    for (const qint64 start : {t->end() + 100, qint64(INT64_MAX - 4)})
        for (const quint64 size : {quint64(8), quint64(INT64_MAX), ~quint64(0)})
            EXPECT_EQ(t->endOf(start, size), t->end()) << start << " " << size;
    EXPECT_EQ(t->endOf(4, 8), 12);
    EXPECT_EQ(t->endOf(4, ~quint64(0)), t->end());
}

// One rule for every table: member 2's used-row word (0 for an empty table); without member 2 the
// capacity word of member 1, else one row per column; never above the block's size.
TEST(TableView, RowCountRule)
{
    const auto word = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    const Column room{0x300, QByteArray(1024, '\0')};
    struct Case {
        const char *what;
        QList<Column> columns;
        std::optional<quint32> rows;
    };
    const Case cases[] = {
        {"used rows", {{1, word(512)}, {2, word(302)}, room}, 302},
        {"no rows in use", {{1, word(8)}, {2, word(0)}, room}, 0},
        {"no member 2: the capacity", {{1, word(8)}, room}, 8},
        {"neither: the column count", {{1, word(0)}, {3, word(5)}, room}, 3},
        {"more rows than bytes", {{2, word(2000)}, room}, std::nullopt},
    };
    for (const Case &c : cases) {
        const QByteArray block = tableBlock(8, c.columns, false);
        const std::optional<TableView> t = openTable(ByteView(block), 0, block.size());
        ASSERT_TRUE(t) << c.what;
        EXPECT_EQ(t->rows(), c.rows) << c.what;
    }
    // A block of 2.5 MB holds more than two million rows: no fixed cap drops them.
    const QByteArray big = tableBlock(8, {{2, word(2000001)}, {0x300, QByteArray(2500000, '\0')}}, false);
    const std::optional<TableView> bigTable = openTable(ByteView(big), 0, big.size());
    ASSERT_TRUE(bigTable);
    EXPECT_EQ(bigTable->rows(), 2000001u);
    // Member 2's word outside the file: no count.
    const QByteArray cut = tableBlock(8, {{1, word(3)}, {2, word(3)}}, false);
    const TableView outside(ByteView(cut), 0, cut.size(), openTable(ByteView(cut), 0, cut.size())->directory());
    EXPECT_EQ(outside.rows(), 3u);
    QList<ColumnEntry> farEntries = outside.directory().entries();
    for (ColumnEntry &e : farEntries)
        if (e.member == 2)
            e.offset = 1 << 20;
    EXPECT_FALSE(TableView(ByteView(cut), 0, cut.size(), ColumnDirectory(farEntries, true)).rows());
}

TEST(TableBlock, DuplicateMembersAndLookups)
{
    // A member listed again: its last listing with a column counts for the offset, its last
    // listing for the size; an earlier column of it no longer bounds its neighbours' extents.
    const ColumnDirectory m({{0x07, 50, 1}, {0x04, 40, 2}, {0x07, 100, 9}, {0x30, 300, 3}, {0x07, -1, 11}}, true);
    EXPECT_EQ(m.offset(0x07), 100);
    EXPECT_EQ(m.size(0x07, 5), 11u);
    EXPECT_EQ(m.offset(0x99), -1);
    EXPECT_EQ(m.size(0x99, 5), 5u);
    EXPECT_FALSE(m.hasSize(0x99));
    EXPECT_EQ(m.extentFrom(40, 7), 60u);
    EXPECT_EQ(m.largestOffset(), 300);
    EXPECT_EQ(m.locate(0x407), 100); // low byte first
    const ColumnDirectory without07({{0x04, 40, 0}, {0x07, -1, 0}, {0x30, 300, 0}}, false);
    EXPECT_EQ(without07.locate(0x407), 40); // then the second byte
    EXPECT_EQ(without07.locate(0x300), -1); // low byte 0 is skipped, 0x03 absent
    EXPECT_EQ(without07.locate(0x3000), 300);
    EXPECT_FALSE(without07.hasSize(0x04));
    // Ids apart only in high bits are two members, each keeping its column.
    const ColumnDirectory apart({{0x07, 8, 0}, {0x07 | (quint64(1) << 40), 16, 0}, {0x07, 24, 0}}, false);
    EXPECT_EQ(apart.offset(0x07), 24);
    EXPECT_EQ(apart.offset(0x07 | (quint64(1) << 40)), 16);
    EXPECT_EQ(apart.entries().first().offset, -1);
    // A wide directory (indexed) answers as a narrow one.
    QList<ColumnEntry> wide;
    for (quint64 k = 0; k < 100; ++k)
        wide.append({0x1000 + k, qint64(8 * k), k});
    wide.append({0x1005, -1, 77});
    wide.append({0x1003, 2000, 5});
    const ColumnDirectory w(wide, true);
    EXPECT_EQ(w.offset(0x1005), 40);
    EXPECT_EQ(w.size(0x1005, 0), 77u);
    EXPECT_EQ(w.offset(0x1003), 2000);
    EXPECT_EQ(w.extentFrom(16, 0), 16u); // 24 (0x1003's first column) no longer counts
    EXPECT_EQ(w.offset(0x2000), -1);
    const ColumnDirectory extents({{1, 100, 0}, {2, 364, 0}, {3, 300, 0}, {4, 164, 0}}, false);
    const QByteArray image(512, '\0');
    const TableView t(ByteView(image), 0, image.size(), extents);
    EXPECT_EQ(t.columnExtent(1, 7), 64u);
    EXPECT_EQ(t.columnExtent(2, 7), 7u); // last column
    EXPECT_EQ(t.columnExtent(9, 7), 7u);
    EXPECT_EQ(t.column(1), 104);         // 4 bytes past the stored offset
    EXPECT_EQ(t.storedAt(1), 100);
}

// A column whose array header appears both at offset 0 and at offset 8.
static QByteArray twoHeaders()
{
    QByteArray b = columnArray(4, {});
    b.append(columnArray(4, {5, 6}));
    return b;
}

TEST(TableBlock, ProbeOrderPerReader)
{
    const QByteArray b = twoHeaders();
    QList<qint32> v;
    ASSERT_TRUE(readColumnArray(ByteView(b), 0, b.size(), v));
    EXPECT_EQ(v, (QList<qint32>{4, 5}));         // offset 8, minus one
    ASSERT_TRUE(readColumnWords(ByteView(b), 0, b.size(), v));
    EXPECT_EQ(v, (QList<qint32>{5, 6}));         // offset 8
    ASSERT_TRUE(readColumnIndexes(ByteView(b), 0, b.size(), v));
    EXPECT_EQ(v.size(), 4);                      // offset 0: the second header is read as data
    ASSERT_TRUE(readColumnLoose(ByteView(b), 0, b.size(), v));
    EXPECT_EQ(v.size(), 4);
}

TEST(TableBlock, WidthsAndConversions)
{
    QList<qint32> v;
    QByteArray w3 = columnArray(3, {1, 2});
    QByteArray padded = QByteArray(8, '\0') + w3;
    ASSERT_TRUE(readColumnValues(ByteView(padded), 0, padded.size(), v));
    EXPECT_EQ(v, (QList<qint32>{0, 0}));
    ASSERT_TRUE(readColumnArray(ByteView(padded), 0, padded.size(), v));
    EXPECT_EQ(v, (QList<qint32>{-1, -1}));

    QByteArray w8 = QByteArray(8, '\0') + columnArray(8, {});
    const quint64 element = (quint64(1) << 32) | 5;
    w8.append(reinterpret_cast<const char *>(&element), 8);
    ASSERT_TRUE(readColumnWords(ByteView(w8), 0, w8.size(), v));
    EXPECT_EQ(v, (QList<qint32>{5}));
    ASSERT_TRUE(readColumnArray(ByteView(w8), 0, w8.size(), v));
    EXPECT_EQ(v, (QList<qint32>{4}));

    QByteArray zero = QByteArray(8, '\0') + columnArray(4, {0, 1});
    ASSERT_TRUE(readColumnArray(ByteView(zero), 0, zero.size(), v));
    EXPECT_EQ(v, (QList<qint32>{-1, 0}));
    ASSERT_TRUE(readColumnArrayClamped(ByteView(zero), 0, zero.size(), v));
    EXPECT_EQ(v, (QList<qint32>{0, 0}));
}

// A column may end at the image's last byte (a table that ends a file): each element needs only its
// own bytes there, an 8-byte one only its low word. An element the image cuts short, wherever the
// caller's end lies, abandons the probe.
TEST(TableBlock, ElementsAtTheImageEndTakeOnlyTheirOwnBytes)
{
    const QByteArray head = QByteArray(8, '\0');
    const quint64 wide = (quint64(1) << 32) | 5;
    const struct {
        const char *what;
        QByteArray bytes;
        qint64 endBeyondImage; // the caller's end past the image's end
        QList<qint32> values;  // as readColumnValues reads them; none when no probe works
    } cases[] = {
        {"width 1", head + columnArray(1, {}) + QByteArray("\x02\x03\x04", 3), 0, {2, 3, 4}},
        {"width 2", head + columnArray(2, {}) + QByteArray("\x02\x00\x03\x01", 4), 0, {2, 259}},
        {"width 4", head + columnArray(4, {7, 8}), 0, {7, 8}},
        {"width 8, the last cut to its low word",
         head + columnArray(8, {}) + QByteArray(reinterpret_cast<const char *>(&wide), 4), 4, {5}},
        {"width 2, the last cut short", head + columnArray(2, {}) + QByteArray("\x02\x00\x03", 3), 1, {}},
        {"width 4, the last cut short", head + columnArray(4, {7}) + QByteArray(3, '\x01'), 1, {}},
    };
    for (const auto &c : cases) {
        QList<qint32> v;
        EXPECT_EQ(readColumnValues(ByteView(c.bytes), 0, c.bytes.size() + c.endBeyondImage, v), !c.values.isEmpty())
            << c.what;
        EXPECT_EQ(std::vector<qint32>(v.cbegin(), v.cend()), std::vector<qint32>(c.values.cbegin(), c.values.cend()))
            << c.what;
    }
}

TEST(TableBlock, ColumnsAreBoundByTheFileOnly)
{
    QByteArray b = QByteArray(8, '\0') + columnArray(1, {});
    b.append(QByteArray(2000001 + 3, '\x01'));
    const qint64 end = 16 + 2000001;
    QList<qint32> v;
    EXPECT_TRUE(readColumnValues(ByteView(b), 0, end, v));
    EXPECT_EQ(v.size(), 2000001);
    // The loose reader probes offset 0 first (marker needed there), then 4, then 8.
    EXPECT_TRUE(readColumnLoose(ByteView(b), 0, end, v));
    EXPECT_EQ(v.size(), 2000001);
}

TEST(TableBlock, HostileColumnStarts)
{
    const QByteArray b = twoHeaders();
    QList<qint32> v;
    for (qint64 start : {qint64(-1), qint64(b.size()), qint64(INT64_MAX - 4)})
        EXPECT_FALSE(readColumnArray(ByteView(b), start, INT64_MAX, v)) << start;
    EXPECT_FALSE(readColumnLoose(ByteView(b), 0, INT64_MAX, v) && v.size() > b.size());
}

TEST(TableBlock, FilledWidthsStayInsideTheImage)
{
    // Width 5 reads nothing, but its elements still have to lie inside the image.
    QByteArray b = QByteArray(8, '\0') + columnArray(5, {});
    b.append(QByteArray(10, '\0'));
    QList<qint32> v;
    EXPECT_FALSE(readColumnValues(ByteView(b), 0, qint64(1) << 30, v));
    EXPECT_FALSE(readColumnLoose(ByteView(b), 0, qint64(1) << 30, v));
    ASSERT_TRUE(readColumnValues(ByteView(b), 0, b.size(), v));
    EXPECT_EQ(v, (QList<qint32>{0, 0}));
    ASSERT_TRUE(readColumnArray(ByteView(b), 0, b.size(), v));
    EXPECT_EQ(v, (QList<qint32>{-1, -1}));
}

TEST(TableBlock, ColumnReadUpToARowLimitIsThePrefixOfTheWholeRead)
{
    using Limited = bool (*)(const ByteView &, qint64, qint64, qint64, QList<qint32> &);
    using Whole = bool (*)(const ByteView &, qint64, qint64, QList<qint32> &);
    QByteArray w8 = QByteArray(8, '\0') + columnArray(8, {});
    for (quint64 e : {(quint64(1) << 32) | 5, quint64(7)})
        w8.append(reinterpret_cast<const char *>(&e), 8);
    // Width 1 elements up to the image's last byte.
    QByteArray nearEnd = QByteArray(8, '\0') + columnArray(1, {});
    nearEnd.append(QByteArray(3, '\x03'));
    const struct {
        const char *what;
        QByteArray bytes;
    } columns[] = {
        {"the first probe reads a second header as data", twoHeaders()},
        {"8-byte elements", w8},
        {"elements up to the image's end", nearEnd},
        {"a long column", QByteArray(8, '\0') + columnArray(4, {1, 2, 3, 4, 5, 6, 7, 8, 9})},
    };
    const std::pair<Limited, Whole> readers[] = {{readColumnIndexes, readColumnIndexes},
                                                 {readColumnWords, readColumnWords},
                                                 {readColumnLoose, readColumnLoose}};
    for (const auto &c : columns) {
        const ByteView file(c.bytes);
        for (const auto &[limited, whole] : readers) {
            QList<qint32> all;
            const bool found = whole(file, 0, c.bytes.size(), all);
            for (qint64 limit : {qint64(0), qint64(1), qint64(2), qint64(3), qint64(100)}) {
                QList<qint32> part{42};
                EXPECT_EQ(limited(file, 0, c.bytes.size(), limit, part), found) << c.what << limit;
                // As plain vectors: Qt's list comparison hands memcmp a null pointer for an empty list.
                const QList<qint32> prefix = all.mid(0, limit);
                EXPECT_EQ(std::vector<qint32>(part.cbegin(), part.cend()),
                          std::vector<qint32>(prefix.cbegin(), prefix.cend()))
                    << c.what << limit;
            }
        }
    }
}

// Element by element, a located column gives what the whole read of the same reader gives, for
// every width, in both byte orders, and with an 8-byte element cut short at the end.
TEST(TableBlock, AColumnReadByElementIsTheWholeRead)
{
    using Whole = bool (*)(const ByteView &, qint64, qint64, QList<qint32> &);
    using Locate = bool (*)(const ByteView &, qint64, qint64, ColumnRun &);
    const std::pair<Whole, Locate> readers[] = {{readColumnLoose, locateColumnLoose},
                                                {readColumnArrayClamped, locateColumnArrayClamped},
                                                {readColumnArray, locateColumnArray}};
    for (bool swapped : {false, true}) {
        QByteArray w8 = QByteArray(8, '\0') + columnArray(8, {}, swapped);
        for (quint64 e : {(quint64(1) << 32) | 5, quint64(0), quint64(0xFFFFFFFF00000001)})
            w8.append(reinterpret_cast<const char *>(&e), 8);
        const struct {
            const char *what;
            QByteArray bytes;
            qint64 end;
        } columns[] = {
            {"width 1", QByteArray(8, '\0') + columnArray(1, {0, 1, 200, 7}, swapped) + QByteArray(3, '\0'), -1},
            {"width 2", QByteArray(8, '\0') + columnArray(2, {0, 1, 60000, 9}, swapped) + QByteArray(2, '\0'), -1},
            {"width 4", QByteArray(8, '\0') + columnArray(4, {0, 1, 0xFFFFFFFF, 12}, swapped), -1},
            {"width 5 (filled)", QByteArray(8, '\0') + columnArray(5, {}, swapped) + QByteArray(10, '\0'), -1},
            {"width 8", w8, -1},
            {"width 8, the last cut short", w8.left(w8.size() - 4), w8.size()},
            {"a second header read as data", twoHeaders(), -1},
            {"no column", QByteArray(12, '\0'), -1},
        };
        for (const auto &c : columns) {
            const ByteView file(c.bytes, swapped);
            const qint64 end = c.end < 0 ? c.bytes.size() : c.end;
            for (const auto &[whole, locate] : readers) {
                QList<qint32> all;
                ColumnRun run;
                const bool found = whole(file, 0, end, all);
                ASSERT_EQ(locate(file, 0, end, run), found) << c.what << swapped;
                ASSERT_EQ(run.size(), all.size()) << c.what << swapped;
                for (qint64 i = 0; i < run.size(); ++i)
                    EXPECT_EQ(run.at(file, i), all[i]) << c.what << swapped << i;
            }
        }
    }
}
