// Tests of table blocks: the column directory, its lookups and the column-array readers.
#include "ImageBuilder.h"

#include <diZedeLib/TableBlock.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace oa;
using namespace oatest;

TEST(TableBlock, DirectoryInBothByteOrders)
{
    for (bool swapped : {false, true}) {
        const QByteArray block = tableBlock(3, {{2, columnArray(4, {3})}, {0x104, columnArray(4, {7, 8, 9})}}, swapped);
        ByteReader r(block, swapped);
        TableColumnMap m;
        ASSERT_TRUE(readTableLayout(r, 0, block.size(), m));
        EXPECT_EQ(m.columnCount, 2u);
        EXPECT_EQ(m.members, (QList<quint64>{2, 0x104}));
        // The stored offset counts from blockStart + 4; the map counts from blockStart.
        const qint64 col = columnOffset(m, 0x104);
        QList<qint32> v;
        ASSERT_TRUE(readColumnWords(block, col, col + qint64(columnSize(m, 0x104, 0)), v));
        EXPECT_EQ(v, (QList<qint32>{7, 8, 9}));
    }
}

TEST(TableBlock, HeaderChecks)
{
    // The rows a header claims must fit the bytes from the block to the image end (2.5 MB here):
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
        ByteReader r(block);
        TableColumnMap m;
        EXPECT_EQ(readTableLayout(r, 0, block.size(), m), c.ok) << c.rows << " " << c.columns;
    }
    ByteReader r(QByteArray(3, '\0'));
    TableColumnMap m;
    EXPECT_FALSE(readTableLayout(r, 0, 3, m));
    EXPECT_FALSE(readTableLayout(r, -1, 3, m));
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
    ByteReader r(s.bytes);
    TableColumnMap m;
    // blockEnd only has to hold the 16 header bytes; the directory is bounded by the image.
    ASSERT_TRUE(readTableLayout(r, 0, 16, m));
    EXPECT_EQ(columnOffset(m, 0x200), 24);
}

TEST(TableBlock, ColumnsPastTheImageAreAbsent)
{
    // Offsets are file data: one past the image, or near 2^63, must not become a column start.
    for (const quint64 offset : {quint64(100), quint64(INT64_MAX) - 1, ~quint64(0) - 8}) {
        Sink s;
        s.u32(0);
        s.u32(0);
        s.u32(1);
        s.u32(1);
        s.u64(0x200);
        s.u64(offset);
        s.u64(8);
        ByteReader r(s.bytes);
        TableColumnMap m;
        ASSERT_TRUE(readTableLayout(r, 0, 16, m));
        EXPECT_EQ(columnOffset(m, 0x200), -1) << offset;
    }
}

TEST(TableBlock, DuplicateMembersAndLookups)
{
    TableColumnMap m;
    m.members = {0x07, 0x04, 0x07};
    m.offsets = {{0x07, 100}, {0x04, 40}, {0x30, 300}};
    m.sizes = {{0x07, 9}};
    EXPECT_EQ(columnOffset(m, 0x99), -1);
    EXPECT_EQ(columnSize(m, 0x99, 5), 5u);
    EXPECT_EQ(locateColumn(m, 0x407), 100); // low byte first
    m.offsets.remove(0x07);
    EXPECT_EQ(locateColumn(m, 0x407), 40); // then the second byte
    EXPECT_EQ(locateColumn(m, 0x300), -1); // low byte 0 is skipped, 0x03 absent
    EXPECT_EQ(locateColumn(m, 0x3000), 300);
    m.offsets = {{1, 100}, {2, 364}, {3, 300}, {4, 164}};
    EXPECT_EQ(columnExtent(m, 1, 7), 64u);
    EXPECT_EQ(columnExtent(m, 2, 7), 7u); // last column
    EXPECT_EQ(columnExtent(m, 9, 7), 7u);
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
    ASSERT_TRUE(readColumnArray(b, 0, b.size(), v));
    EXPECT_EQ(v, (QList<qint32>{4, 5}));         // offset 8, minus one
    ASSERT_TRUE(readColumnWords(b, 0, b.size(), v));
    EXPECT_EQ(v, (QList<qint32>{5, 6}));         // offset 8
    ASSERT_TRUE(readColumnIndexes(b, 0, b.size(), v));
    EXPECT_EQ(v.size(), 4);                      // offset 0: the second header is read as data
    ASSERT_TRUE(readColumnLoose(b, 0, b.size(), v));
    EXPECT_EQ(v.size(), 4);
}

TEST(TableBlock, WidthsAndConversions)
{
    QList<qint32> v;
    QByteArray w3 = columnArray(3, {1, 2});
    QByteArray padded = QByteArray(8, '\0') + w3;
    ASSERT_TRUE(readColumnValues(padded, 0, padded.size(), v));
    EXPECT_EQ(v, (QList<qint32>{0, 0}));
    ASSERT_TRUE(readColumnArray(padded, 0, padded.size(), v));
    EXPECT_EQ(v, (QList<qint32>{-1, -1}));

    QByteArray w8 = QByteArray(8, '\0') + columnArray(8, {});
    const quint64 element = (quint64(1) << 32) | 5;
    w8.append(reinterpret_cast<const char *>(&element), 8);
    ASSERT_TRUE(readColumnWords(w8, 0, w8.size(), v));
    EXPECT_EQ(v, (QList<qint32>{5}));
    ASSERT_TRUE(readColumnArray(w8, 0, w8.size(), v));
    EXPECT_EQ(v, (QList<qint32>{4}));

    QByteArray zero = QByteArray(8, '\0') + columnArray(4, {0, 1});
    ASSERT_TRUE(readColumnArray(zero, 0, zero.size(), v));
    EXPECT_EQ(v, (QList<qint32>{-1, 0}));
    ASSERT_TRUE(readColumnArrayClamped(zero, 0, zero.size(), v));
    EXPECT_EQ(v, (QList<qint32>{0, 0}));
}

TEST(TableBlock, ElementsNearTheImageEndAbandonTheProbe)
{
    // Width 1 elements: the last one lies within 3 bytes of the end, so its 4-byte read fails.
    QByteArray b = QByteArray(8, '\0') + columnArray(1, {});
    b.append(QByteArray(3, '\x02'));
    QList<qint32> v;
    EXPECT_FALSE(readColumnValues(b, 0, b.size(), v));
    EXPECT_TRUE(v.isEmpty());
}

TEST(TableBlock, ColumnsAreBoundByTheImageOnly)
{
    QByteArray b = QByteArray(8, '\0') + columnArray(1, {});
    b.append(QByteArray(2000001 + 3, '\x01'));
    const qint64 end = 16 + 2000001;
    QList<qint32> v;
    EXPECT_TRUE(readColumnValues(b, 0, end, v));
    EXPECT_EQ(v.size(), 2000001);
    // The loose reader probes offset 0 first (marker needed there), then 4, then 8.
    EXPECT_TRUE(readColumnLoose(b, 0, end, v));
    EXPECT_EQ(v.size(), 2000001);
}

TEST(TableBlock, HostileColumnStarts)
{
    const QByteArray b = twoHeaders();
    QList<qint32> v;
    for (qint64 start : {qint64(-1), qint64(b.size()), qint64(INT64_MAX - 4)})
        EXPECT_FALSE(readColumnArray(b, start, INT64_MAX, v)) << start;
    EXPECT_FALSE(readColumnLoose(b, 0, INT64_MAX, v) && v.size() > b.size());
}

TEST(TableBlock, FilledWidthsStayInsideTheImage)
{
    // Width 5 reads nothing, but its elements still have to lie inside the image.
    QByteArray b = QByteArray(8, '\0') + columnArray(5, {});
    b.append(QByteArray(10, '\0'));
    QList<qint32> v;
    EXPECT_FALSE(readColumnValues(b, 0, qint64(1) << 30, v));
    EXPECT_FALSE(readColumnLoose(b, 0, qint64(1) << 30, v));
    ASSERT_TRUE(readColumnValues(b, 0, b.size(), v));
    EXPECT_EQ(v, (QList<qint32>{0, 0}));
    ASSERT_TRUE(readColumnArray(b, 0, b.size(), v));
    EXPECT_EQ(v, (QList<qint32>{-1, -1}));
}
