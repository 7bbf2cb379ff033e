// Tests of the data-table map (both groups, fixed tables, fixed map) and the object-table index.
#include "ImageBuilder.h"

#include <diZedeLib/DecodeCompleteness.h>
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/TableView.h>

#include <gtest/gtest.h>

using namespace oa;
using namespace oatest;

TEST(DataTableMap, StoredDesignMapAnchoredOnTheWriterLayout)
{
    ImageBuilder b;
    const QByteArray img = b.build();
    OaDbReader r;
    ASSERT_TRUE(r.openImage(img));
    const auto &d = r.impl();
    const FileTocEntry *map = firstTocEntry(d.toc, 7);
    const FileTocEntry *fixed = firstTocEntry(d.toc, 31);
    EXPECT_EQ(map->size, 1172u);
    EXPECT_EQ(fixed->offset - b.headerOffset, 1304);
    EXPECT_EQ(fixed->size, 108u);
    ASSERT_TRUE(d.dataTblMapParsed);
    EXPECT_EQ(d.dataTblMap.value(0x0C), 0u);
    EXPECT_EQ(d.dataTblMap.value(0x18), 11u);
    EXPECT_EQ(d.dataTblMap.value(0x101), 12u);
    EXPECT_EQ(d.dataTblMap.value(0x13D), 72u);
    EXPECT_EQ(d.dataTblMap.value(0x142), 80u);
    EXPECT_EQ(d.dataTblMap.size(), 73 + 8);
}

TEST(DataTableMap, SecondGroupPackedAfterOddFirstGroup)
{
    for (bool swapped : {false, true}) {
        ImageBuilder b;
        b.swapped = swapped;
        b.second = {{0x24, 0xFFFFFFFFu}, {0x800000000000055eull, 0xFFFFFFFEu}, {~quint64(0), 5}, {0, 6}};
        OaDbReader r;
        ASSERT_TRUE(r.openImage(b.build()));
        const auto &m = r.impl().dataTblMap;
        EXPECT_EQ(m.value(0x24), 0xFFFFFFFFu);
        EXPECT_EQ(m.value(0x800000000000055eull), 0xFFFFFFFEu);
        EXPECT_FALSE(m.contains(0));
        EXPECT_FALSE(m.contains(~quint64(0)));
    }
}

TEST(DataTableMap, FixedTablesWinAndKeepZeroIds)
{
    ImageBuilder b;
    b.fixed = {{0x0C, 99}, {0, 7}};
    OaDbReader r;
    ASSERT_TRUE(r.openImage(b.build()));
    EXPECT_EQ(r.impl().dataTblMap.value(0x0C), 99u);
    EXPECT_EQ(r.impl().dataTblMap.value(0), 7u);
}

TEST(DataTableMap, ImplausibleCountsLeaveTheMapUnparsed)
{
    ImageBuilder b;
    QByteArray img = b.build();
    const qint64 map = b.headerOffset + 132;
    for (auto [primary, total] : {std::pair<quint32, quint32>{73, 1000001}, {98, 97}}) {
        QByteArray bad = img;
        putU32(bad, map, primary, false);
        putU32(bad, map + 4, total, false);
        OaDbReader r;
        ASSERT_TRUE(r.openImage(bad));
        EXPECT_FALSE(r.impl().dataTblMapParsed);
        EXPECT_TRUE(r.impl().objectTables.isEmpty());
    }
    // Equal counts: no second group.
    putU32(img, map + 4, 73, false);
    OaDbReader r;
    ASSERT_TRUE(r.openImage(img));
    EXPECT_TRUE(r.impl().dataTblMapParsed);
}

TEST(DataTableMap, FixedMapOfCompressedDesignsOfRevision100)
{
    ImageBuilder b;
    b.compressWhole = true;
    b.zFlags = 0x101;
    b.schemaRev = 100;
    b.primary = {{0x500, 3}}; // must be ignored
    OaDbReader r;
    ASSERT_TRUE(r.openImage(b.build())) << r.lastError().toStdString();
    const auto &m = r.impl().dataTblMap;
    EXPECT_TRUE(r.impl().dataTblMapParsed);
    EXPECT_EQ(m.value(0x101), 12u);
    EXPECT_EQ(m.value(24), 12u);
    EXPECT_EQ(m.value(84), 72u);
    EXPECT_FALSE(m.contains(85));
    EXPECT_FALSE(m.contains(0x500));
    // The same file as a technology database reads section 7 from the expanded body.
    b.dbType = 1;
    OaDbReader t;
    ASSERT_TRUE(t.openImage(b.build()));
    EXPECT_EQ(t.impl().dataTblMap.value(0x500), 3u);
}

namespace {

// Three tables: two whole ones and one too short for its block header.
QByteArray threeTableImage(bool swapped)
{
    ImageBuilder b;
    b.swapped = swapped;
    b.primary.append({0x150, 26});
    b.primary.append({0x151, 30});
    b.primary.append({0x152, 31});
    // The index reads usedSlots and member 3's value at blockStart + stored offset, that is the
    // last word of the column before, and the boxes from 4 bytes into the box column.
    Sink boxes(swapped);
    boxes.zeros(4);
    for (quint32 v : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
        boxes.u32(v);
    Sink three(swapped);
    three.u32(3);
    const QByteArray word(4, '\0');
    b.body.append({0x150, tableBlock(3, {{1, three.bytes}, {2, word}, {0x304, boxes.bytes}}, swapped)});
    b.body.append({0x151, tableBlock(6, {{0, word}, {1, word}, {2, three.bytes}, {3, word}, {0x107, word}, {0x104, word}}, swapped)});
    Sink zeroRows(swapped);
    zeroRows.u32(0); zeroRows.u32(0); zeroRows.u32(0); zeroRows.u32(0);
    b.body.append({0x152, zeroRows.bytes});
    return b.build();
}

} // namespace

TEST(DataTableMap, IndexEntries)
{
    for (bool swapped : {false, true}) {
        OaDbReader r;
        ASSERT_TRUE(r.openImage(threeTableImage(swapped)));
        const auto &idx = r.impl().objectTables;
        ASSERT_EQ(idx.size(), 3);
        EXPECT_TRUE(idx[0].complete);
        EXPECT_EQ(idx[0].usedSlots, 3u);
        ASSERT_EQ(idx[0].shapeBoxes.size(), 2);
        EXPECT_EQ(idx[0].shapeBoxes[1].x1, 5u);
        EXPECT_EQ(idx[0].shapeBoxes[1].y2, 8u);
        EXPECT_EQ(idx[1].members.list(), (QList<quint64>{0x104, 0x107}));
        EXPECT_EQ(idx[1].member3Value, 3u);
        EXPECT_EQ(idx[1].usedSlots, 0u);
        EXPECT_TRUE(idx[1].shapeBoxes.isEmpty());
        EXPECT_FALSE(idx[2].complete);
        EXPECT_TRUE(idx[2].members.isEmpty());
    }
}

// Opened without the index, a reader never calls its tables complete, and its report still lists them.
TEST(DataTableMap, OpensWithoutTheIndexLeaveTheTablesUnchecked)
{
    const QByteArray image = threeTableImage(false);
    OaDbReader indexed;
    ASSERT_TRUE(indexed.openImage(image));
    EXPECT_TRUE(incompleteDecodeReason(indexed).startsWith(QStringLiteral("table 0x152 ")));
    const ReportOptions options{false, false, true, false};
    const QString report = dumpText(indexed, options);
    ASSERT_TRUE(report.contains(QStringLiteral("Object tables : 3 present")));

    OaDbReader plain;
    plain.setIndexesObjectTables(false);
    for (int open = 0; open < 2; ++open) { // the setting holds for every open
        ASSERT_TRUE(plain.openImage(image));
        EXPECT_FALSE(plain.impl().objectTablesIndexed);
        EXPECT_TRUE(plain.impl().objectTables.isEmpty());
        EXPECT_EQ(incompleteDecodeReason(plain), QStringLiteral("object tables not checked (opened without their index)"));
    }
    EXPECT_EQ(dumpText(plain, options), report);
}

// A member listed twice counts with its last listing whose column lies in the file, in the index as
// in every decoder's view of the table.
TEST(DataTableMap, IndexTakesAMemberListedTwiceAsTheTableViewDoes)
{
    for (bool outside : {false, true}) {
        ImageBuilder b;
        b.primary.append({0x150, 30});
        Sink seven, nine;
        seven.u32(7);
        nine.u32(9);
        b.body.append({0x150, tableBlock(4, {{2, seven.bytes}, {0x104, seven.bytes}, {2, nine.bytes}}, false)});
        QByteArray img = b.build();
        OaDbReader probe;
        ASSERT_TRUE(probe.openImage(img));
        ASSERT_EQ(probe.impl().objectTables.size(), 1);
        const qint64 block = probe.impl().objectTables[0].offset;
        if (outside) {
            // The second listing's offset (third entry of the offset array) points past the file.
            const qint64 arrays = align8(block + qint64(ByteView(img, false).u32At(block))) + 16;
            putU64(img, arrays + 3 * 8 + 2 * 8, quint64(img.size()), false);
        }
        OaDbReader r;
        ASSERT_TRUE(r.openImage(img));
        const ObjectTableInfo &t = r.impl().objectTables[0];
        const std::optional<TableView> view = openTable(ByteView(img, false), block, img.size());
        ASSERT_TRUE(t.complete && view);
        // The index shows the word at the stored offset: before the second listing's column, the
        // 7 of the column before it; with that listing outside the file, the block's lead word.
        EXPECT_EQ(view->word(2), outside ? 7u : 9u);
        EXPECT_EQ(t.usedSlots, ByteView(img, false).u32At(view->storedAt(2)));
        EXPECT_EQ(t.usedSlots, outside ? ByteView(img, false).u32At(block) : 7u);
        EXPECT_EQ(t.members.list(), (QList<quint64>{0x104}));
    }
}

TEST(DataTableMap, HugeUsedSlotsReadsOnlyWhatTheImageHolds)
{
    ImageBuilder b;
    b.primary.append({0x150, 26});
    Sink used;
    used.u32(0xFFFFFFFFu);
    b.body.append({0x150, tableBlock(3, {{1, used.bytes}, {2, used.bytes}, {0x304, QByteArray(40, 0)}}, false)});
    OaDbReader r;
    ASSERT_TRUE(r.openImage(b.build()));
    const auto &idx = r.impl().objectTables;
    ASSERT_EQ(idx.size(), 1);
    EXPECT_TRUE(idx[0].complete);
    EXPECT_LT(idx[0].shapeBoxes.size(), r.impl().fileImage.size() / 16);
}
