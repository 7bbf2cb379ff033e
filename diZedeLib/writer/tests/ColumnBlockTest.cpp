// Table-block layout: directory, members 1 to 4, slack, phase, tails and parts.
#include "TestBytes.h"

#include <diZedeLib/writer/ColumnBlock.h>
#include <diZedeLib/writer/ColumnForms.h>

#include <gtest/gtest.h>

using namespace oa;
using namespace testbytes;

namespace {

// The bytes run 1 to n, so the column's content never looks like zero padding.
BlockColumn bytesColumn(quint64 id, int n)
{
    return emitterColumn(id, [n](ByteWriter &w) {
        for (int i = 0; i < n; ++i)
            w.u8(quint8(i + 1));
    });
}

// With no columns only the four fixed members remain. The header runs from 8 to 8 + 16 + 4 × 24,
// and member 2 holds the row capacity 8 even for zero rows.
TEST(ColumnBlock, EmptyBlockHasFourMembersAndNoSlack)
{
    const QByteArray b = writeColumnBlock(0, {}, 0, 0, 0, false);
    const Directory d = readDirectory(b);
    EXPECT_EQ(d.headerPos, 8u);
    EXPECT_EQ(d.headerSize, 8u + 16 + 96);
    EXPECT_EQ(d.capacity, 4u);
    EXPECT_EQ(d.count, 4u);
    EXPECT_EQ(u32At(b, 0), 4u);
    EXPECT_EQ(d.ids, (QList<quint64>{1, 2, 3, 4}));
    EXPECT_EQ(d.members[1].pos, d.headerSize);
    EXPECT_EQ(u32At(b, qsizetype(d.members[2].pos)), 8u); // row capacity for 0 rows
    EXPECT_EQ(b.size(), qsizetype(d.headerSize + 16));
}

// The cases follow roundCapacity, and member 3 holds the row count itself. The fourth argument,
// 512, replaces the rounded capacity.
TEST(ColumnBlock, RowCapacity)
{
    const QList<QPair<quint32, quint32>> cases = {{0, 8}, {8, 8}, {9, 16}, {1000, 1024}, {1024, 1024}, {1025, 2048}};
    for (const auto &c : cases) {
        const QByteArray b = writeColumnBlock(c.first, {}, 0, 0, 0, false);
        const Directory d = readDirectory(b);
        EXPECT_EQ(u32At(b, qsizetype(d.members[2].pos)), c.second) << c.first;
        EXPECT_EQ(u32At(b, qsizetype(d.members[3].pos)), c.first);
    }
    const QByteArray own = writeColumnBlock(3, {}, 0, 512, 0, false);
    EXPECT_EQ(u32At(own, qsizetype(readDirectory(own).members[2].pos)), 512u);
}

// Six columns and the four fixed members make ten entries. Capacity 34 leaves 572 zero bytes
// between the tenth entry and the header's end.
TEST(ColumnBlock, SlackAfterTheDirectory)
{
    QList<BlockColumn> cols;
    for (int i = 0; i < 6; ++i)
        cols << bytesColumn(0x300 + i, 4);
    const QByteArray b = writeColumnBlock(1, cols, 34, 0, 0, false);
    const Directory d = readDirectory(b);
    EXPECT_EQ(d.count, 10u);
    EXPECT_EQ(d.capacity, 34u);
    const quint64 arraysEnd = d.headerPos + 16 + 24 * 10;
    EXPECT_EQ(d.headerSize - arraysEnd, 572u);
    EXPECT_EQ(b.mid(qsizetype(arraysEnd), 572), QByteArray(572, '\0'));
}

// Phase 4 moves the header to offset 4, and the word there holds its end, 4 + 16 + 96.
TEST(ColumnBlock, PhaseMovesTheHeader)
{
    const QByteArray b4 = writeColumnBlock(0, {}, 0, 0, 4, false);
    EXPECT_EQ(u64At(b4, 4), 4u + 16 + 96);
    EXPECT_EQ(readDirectory(b4, 4).headerPos, 4u);
}

// The tail column's last 4 of 24 bytes become member 0x100, right after the 20 bytes the column
// keeps.
TEST(ColumnBlock, TailAndPadding)
{
    const QByteArray b = writeColumnBlock(1, {tailColumn(0x304, [](ByteWriter &w) { w.zeros(24); }, 0x100, 4),
                                              bytesColumn(0x305, 5)},
                                          0, 0, 0, false);
    const Directory d = readDirectory(b);
    EXPECT_EQ(d.ids, (QList<quint64>{1, 2, 3, 4, 0x304, 0x100, 0x305}));
    EXPECT_EQ(d.members[0x304].size, 20u);
    EXPECT_EQ(d.members[0x100].pos, d.members[0x304].pos + 20);
    EXPECT_EQ(d.members[0x100].size, 4u);
    // 5 bytes are padded to 8, and the padding is the column's own.
    EXPECT_EQ(d.members[0x305].size, 8u);
    EXPECT_EQ(d.members[0x305].pos % 4, 0u);
}

// The final argument moves each member's offset 4 bytes earlier.
TEST(ColumnBlock, OffsetsAfterLead)
{
    const QByteArray plain = writeColumnBlock(1, {bytesColumn(0x300, 4)}, 0, 0, 0, false);
    const QByteArray after = writeColumnBlock(1, {bytesColumn(0x300, 4)}, 0, 0, 0, true);
    EXPECT_EQ(readDirectory(after).members[0x300].pos + 4, readDirectory(plain).members[0x300].pos);
}

// Member 0x300 keeps only the 4 bytes before its parts. The 13 bytes pad to 16, so 0x303 starts 16
// bytes after 0x300.
TEST(ColumnBlock, PartsAreMeasuredFromWhatWasWritten)
{
    // 4 + 3 + 6 = 13 bytes; the parts keep their sizes and the padding stays behind them.
    const BlockColumn c = partsColumn(0x300, [](ByteWriter &w) {
        w.u32(0);
        w.bytes("abc", 3);
        w.bytes("defghi", 6);
    }, {0x301, 0x302}, {3, 6});
    const QByteArray b = writeColumnBlock(1, {c, bytesColumn(0x303, 4)}, 0, 0, 0, false);
    const Directory d = readDirectory(b);
    EXPECT_EQ(d.members[0x300].size, 4u);
    EXPECT_EQ(d.column(b, 0x301), QByteArray("abc"));
    EXPECT_EQ(d.column(b, 0x302), QByteArray("defghi"));
    EXPECT_EQ(d.members[0x303].pos, d.members[0x300].pos + 16);
}

// The parts claim 100 bytes each from a 4-byte column, yet every member must end inside the block.
TEST(ColumnBlock, PartsLongerThanTheColumnAreClipped)
{
    const BlockColumn c = partsColumn(0x300, [](ByteWriter &w) { w.u32(7); }, {0x301, 0x302}, {100, 100});
    const QByteArray b = writeColumnBlock(1, {c}, 0, 0, 0, false);
    const Directory d = readDirectory(b);
    for (quint64 id : {0x300ull, 0x301ull, 0x302ull})
        EXPECT_LE(d.members[id].pos + d.members[id].size, quint64(b.size())) << id;
}

} // namespace
