// The shared core: table choice, directory search, name references, column routines, via blocks.
#include "InstImage.h"

#include <diZedeLib/OaError.h>
#include <diZedeLib/insts/InstanceTableReader.h>

#include <gtest/gtest.h>

using namespace oa;
using namespace insttest;

TEST(FindTocEntry, PrefersDefaultIdThenLargestOfAtLeast64Bytes)
{
    struct Case {
        const char *what;
        QList<FileTocEntry> toc;
        qint64 wantOffset; // -1: none
    };
    const QHash<quint64, quint32> map{{0x107, 18}, {0x200, 18}, {0x201, 18}, {0x300, 5}};
    const Case cases[] = {
        {"default id wins over a larger one", {{0x200, 1000, 5000}, {0x107, 2000, 100}}, 2000},
        {"small entries only", {{0x200, 1000, 63}, {0x201, 2000, 10}}, -1},
        {"tie keeps the earlier", {{0x200, 1000, 80}, {0x201, 2000, 80}}, 1000},
        {"other codes and empty entries ignored", {{0x300, 10, 900}, {0x201, 30, 900, true}, {0x200, 20, 70}}, 20},
    };
    for (const Case &c : cases) {
        const FileTocEntry *e = InstanceTableReader::findTocEntry(map, c.toc, 18, 0x107);
        EXPECT_EQ(e ? e->offset : -1, c.wantOffset) << c.what;
    }
}

TEST(NameReferences, GeneratedNamesStringFallbackAndNameIndex)
{
    InstanceTableReader r;
    r.setStrings(QList<StringEntry>{{4, QStringLiteral("four")}, {10, QStringLiteral("ten")}});
    // Entry 22 is 2 × 10 + 2, so index position 1 names the key 10 string, "ten".
    r.setNameIndex({0, 2 * 10 + 2});
    // Odd 7 means position 3, which is past the two-entry index, so a generated name built from 3
    // comes back.
    EXPECT_EQ(r.instanceNameRef(7), QStringLiteral("I__3"));
    EXPECT_EQ(r.instanceNameRef(0), QString());
    EXPECT_EQ(r.instanceNameRef(0xFFFFFFFFu), QString());
    EXPECT_EQ(r.instanceNameRef(2), QStringLiteral("ten")); // nameIndex[1]
    // String ids are keys plus one: 5 finds key 4, while 6 would need key 5, which does not exist.
    EXPECT_EQ(r.stringById(5), QStringLiteral("four"));
    EXPECT_EQ(r.stringById(6), QString());
    EXPECT_EQ(r.nameIndexText(1), QStringLiteral("ten"));
    EXPECT_EQ(r.nameOrResolve(10), QStringLiteral("ten"));
    EXPECT_EQ(r.resolveName(9), QStringLiteral("I__4"));
}

TEST(FindColumnDirectory, AcceptsLargeCapacitiesRejectsFewColumnsAndFindsShiftedHeaders)
{
    const QList<Column> four = countColumns(1);
    struct Case {
        const char *what;
        QByteArray bytes;
        bool found;
    };
    QByteArray zeroFirst = block(four, false);
    zeroFirst.replace(0, 4, QByteArray(4, '\0')); // distances 4.. are tried
    const Case cases[] = {
        {"capacity 65 (real tables reach 35; blocks allow 100,000)", block(four, false, 65), true},
        {"capacity 100,001", block(four, false, 100001), false},
        {"three columns", block(four.mid(0, 3), false), false},
        {"first word 0", zeroFirst, true},
        {"opposite-endian directory", [&] {
             const OppositeOrder order(true);
             // The guard makes countColumns' words follow the swapped directory.
             return block(countColumns(1), true);
         }(), true},
    };
    for (const Case &c : cases) {
        InstanceTableReader r;
        // Only the case whose name mentions "opposite" is read with the swapped flag.
        r.setImage(c.bytes, QByteArray(c.what).contains("opposite"));
        const std::optional<TableView> t = r.table(0, c.bytes.size());
        EXPECT_EQ(t.has_value(), c.found) << c.what;
        if (t) {
            EXPECT_EQ(t->directory().columnCount(), 4u) << c.what;
            EXPECT_FALSE(t->directory().withSizes()) << c.what;
            // countColumns(1) puts 1 in the count columns, and block's directory carries no
            // per-column sizes.
            EXPECT_EQ(t->rows(), 1u) << c.what;
        }
    }
}

TEST(FindColumnDirectory, FirstWordOutsideTheImageIsNoTable)
{
    InstanceTableReader r;
    // From offset 4, a 6-byte image has only two bytes for the first word.
    r.setImage(QByteArray(6, '\0'), false);
    EXPECT_FALSE(r.table(4, 100));
    EXPECT_FALSE(r.table(-1, 100));
}

TEST(ColumnRoutines, LookupNearIndexAndSubTableRowDefaults)
{
    // The marker is at 0, the width at 4, elements 11, 22 and 33 at 8, 12 and 16, the slack word
    // at 20, then eight zero bytes.
    const QByteArray image = columnArray(4, {11, 22, 33}) + QByteArray(8, '\0');
    InstanceTableReader r;
    r.setImage(image, false);
    qint32 v = -7;
    EXPECT_TRUE(r.lookupNearIndex(0, 20, 3, v)); // past the end: the last element
    EXPECT_EQ(v, 33);
    EXPECT_FALSE(r.lookupNearIndex(0, 20, -1, v));
    EXPECT_EQ(v, 0);
    // Without a sub-table column, subTableRow gives row + 1 and gives 0 for −1.
    const ColumnDirectory none({{0x300, 0, 0}}, false);
    const TableView t(r.file(), 0, image.size(), none);
    EXPECT_EQ(r.subTableRow(t, 5), 6u);
    EXPECT_EQ(r.subTableRow(t, -1), 0u);
}

TEST(StdViaParams, ReadMergeAndGeometry)
{
    QList<quint32> w;
    // 22 words make exactly one 88-byte block. The values 1 to 22 show which word each field comes
    // from: cutWidth is the 17th word and overrideMask the last.
    for (quint32 k = 0; k < 22; ++k)
        w.append(k + 1);
    const QByteArray image = words(w);
    StdViaParams p;
    EXPECT_TRUE(readStdViaParams(image, 0, false, p));
    EXPECT_EQ(p.cutWidth, 17);
    EXPECT_EQ(p.overrideMask, 22u);
    EXPECT_FALSE(readStdViaParams(image, 1, false, p)); // 87 bytes before the end
    EXPECT_FALSE(readStdViaParams(image, -4, false, p));
    StdViaParams swapped;
    QList<quint32> sw;
    for (quint32 v : w)
        sw.append(swap32(v));
    // Swapped words read with the swapped flag must equal the plainly read block.
    EXPECT_TRUE(readStdViaParams(words(sw), 0, true, swapped));
    EXPECT_EQ(swapped, p);

    StdViaParams via, def;
    via.cutWidth = 5;
    via.cutHeight = 6;
    via.cutRows = 0;
    // Only the cutWidth bit is clear, so cutWidth stays the via's own and cutHeight and layer1Enc
    // come from def. The zero cutRows comes out as 1, and the mask is left as it was.
    via.overrideMask = ~quint32(kOverrideCutWidth); // only cutWidth is the via's own
    def.cutWidth = 50;
    def.cutHeight = 60;
    def.cutRows = 0;
    def.layer1Enc[0] = 9;
    mergeStdViaParams(via, def);
    EXPECT_EQ(via.cutWidth, 5);
    EXPECT_EQ(via.cutHeight, 60);
    EXPECT_EQ(via.layer1Enc[0], 9);
    EXPECT_EQ(via.cutRows, 1u);
    EXPECT_EQ(via.overrideMask, ~quint32(kOverrideCutWidth));

    StdViaParams one;
    one.cutWidth = 3;
    one.cutHeight = 3;
    one.cutColumns = 0;
    one.cutRows = 0;
    // A 3 × 3 single cut centred on the origin spans −1..2. Two columns at spacing 4 are 3 + 4 + 3
    // = 10 wide, which gives −5..5.
    EXPECT_EQ(stdViaCutBox(one), (ViaBox{-1, -1, 2, 2}));
    one.cutColumns = 2;
    one.cutSpacing[0] = 4;
    EXPECT_EQ(stdViaCutBox(one), (ViaBox{-5, -1, 5, 2}));
    const qint32 grow[2] = {1, 2}, shift[2] = {5, 0};
    // x becomes 0 − 1 + 5 = 4 to 10 + 1 + 5 = 16, and y becomes 0 − 2 = −2 to 10 + 2 = 12.
    EXPECT_EQ(growBox(ViaBox{0, 0, 10, 10}, grow, shift), (ViaBox{4, -2, 16, 12}));
}
