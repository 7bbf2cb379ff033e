// The pass order and dispatch of the object-table step, technology tables, structure tables, and
// hostile images.
#include "TableFixture.h"

#include <diZedeLib/OaError.h>

#include <QRandomGenerator>

#include <cstring>

#include <gtest/gtest.h>

using namespace oa;
using namespace tabletest;

TEST(Dispatch, DeferredTablesRunAfterThePassInFixedOrder)
{
    // Tables are added in TOC order: nets, an occurrence copy of nets, instance terminals, block,
    // module and two vector-instance tables.
    TestImage img;
    const quint32 n = img.text("top");
    img.add(0x101, code(DesignCode::Net), table(1, {}));
    // Had this two-row table been read, the single-row net table would not give one net.
    img.add(0x4000000000000101ull, code(DesignCode::Net), table(2, {})); // occurrence data: not decoded
    img.add(0x109, code(DesignCode::InstTerm), table(1, {}));
    // Name columns here store the string key plus one.
    img.add(0x132, code(DesignCode::Block), table(1, {{0x300, words({n + 1})}}));
    img.add(0x133, code(DesignCode::Module), table(1, {{0x301, words({n + 1})}}));
    // Two entries carry the vector-instance code, yet only one record results.
    img.add(31, code(DesignCode::VectorInstDef), table(1, {{0x301, words({3})}}));
    img.add(0x113, code(DesignCode::VectorInstDef), table(1, {{0x301, words({3})}}));
    const auto dec = img.decode(0);
    const auto &r = dec->results;
    EXPECT_EQ(r.nets.size(), 1);
    EXPECT_EQ(r.instTerms.size(), 1);
    ASSERT_EQ(r.modules.size(), 1);
    EXPECT_TRUE(r.modules[0].top);
    ASSERT_EQ(r.blocks.size(), 1);
    EXPECT_TRUE(r.blocks[0].visibleToModule); // the module table, later in the TOC, was decoded first
    EXPECT_EQ(r.blocks[0].eeqMaster, "top");
    ASSERT_EQ(r.vectorInstDefs.size(), 1);
    // The stored 3 reads as start 2.
    EXPECT_EQ(r.vectorInstDefs[0].start, 2);
}

// Decodes keep no state between images: an empty image yields no properties, and the free function
// gives the same count as TestImage::decode.
TEST(Dispatch, EachDecodeStandsAlone)
{
    TestImage img;
    const quint32 n = img.text("p");
    img.add(0x0C, 0, table(1, {{0x300, words({n + 1})}}));
    EXPECT_EQ(img.decode(0)->results.properties.size(), 1);
    TestImage empty;
    EXPECT_TRUE(empty.decode(0)->results.properties.isEmpty());
    EXPECT_EQ(decodeObjectTables(img.image, false, 0, img.map, img.toc, img.strings).properties.size(), 1);
}

TEST(Dispatch, LibraryFilesDecodeOnlyCommonTables)
{
    // Decoded as type 2, a table with code 77 yields a group definition and one with code 18
    // yields none.
    for (quint32 code : {18u, 77u}) {
        TestImage img;
        const quint32 n = img.text("g");
        img.add(0x200, code, table(1, {{0x200, words({n + 1})}}));
        const auto dec = img.decode(2);
        EXPECT_EQ(dec->results.groupDefs.size(), code == 77 ? 1 : 0);
    }
}

TEST(Dispatch, StepEntryHonoursTheFlags)
{
    ObjectTableLists out;
    TestImage img;
    const quint32 n = img.text("p");
    img.add(0x0C, 0, table(1, {{0x300, words({n + 1})}}));
    // Flags 0x40000 alone make the step return false and decode nothing.
    EXPECT_FALSE(runObjectTableStep(0x40000, img.image, false, 0, img.map, img.toc, img.strings, out));
    EXPECT_TRUE(out.properties.isEmpty());
    for (quint32 flags : {0x8fbe0u, 0x30000u, 0x80u}) {
        EXPECT_TRUE(runObjectTableStep(flags, img.image, false, 0, img.map, img.toc, img.strings, out));
        // out is reused across the loop and still holds one property, so each run replaces the
        // lists rather than adding to them.
        EXPECT_EQ(out.properties.size(), 1);
    }
}

TEST(TechTables, LayersPurposesAndValueTypes)
{
    TestImage img;
    const quint32 m1 = img.text("Metal1"), m2 = img.text("Metal2"), draw = img.text("drawing");
    const quint32 minWidth = img.text("minWidth");
    // Layer numbers 5 and 31 (stored + 1); Metal2 has a kind word with bit 0 set: no layer record.
    img.add(0x101, code(TechCode::Layer),
            table(2, {{0x300, words({6, 32})}, {0x301, words({m1 + 1, m2 + 1})}, {0x103, kinds({4, 1})}}));
    img.add(0x102, code(TechCode::Purpose), table(1, {{0x300, words({20})}, {0x301, words({draw + 1})}}));
    // Members 0x200 store the string key as is, unlike the name columns at 0x301.
    img.add(0x105, code(CommonCode::ConstraintDef), table(1, {{0x200, words({minWidth})}}));
    // Value 1 is an int (stored sub-type 2) whose slot 0 holds 140.
    img.add(0x106, code(CommonCode::Value),
            table(1, {{0x104, words({2})}, {0x202, words({1}) + QByteArray(24, '\0')},
                      {0x203, QByteArray(8, '\0')}}));
    img.add(0x107, code(CommonCode::Constraint), table(1, {{0x200, words({m1})}, {0x201, words({2})}, {0x202, words({2})}}));
    const auto dec = img.decode(1);
    const auto &r = dec->results;
    // layerNames keeps both rows; techLayers only the row whose kind word has bit 0 clear.
    ASSERT_EQ(r.layerNames.size(), 2);
    ASSERT_EQ(r.techLayers.size(), 1);
    EXPECT_EQ(r.techLayers[0].name, "Metal1");
    EXPECT_EQ(r.techLayers[0].number, 5u);
    ASSERT_EQ(r.purposeNames.size(), 1);
    EXPECT_EQ(r.purposeNames[0].number, 0xFFFFFFFFu); // drawing, -1
    ASSERT_EQ(r.values.size(), 1);
    EXPECT_EQ(r.values[0].subType, 1);
    // No header section: no view-type units at all.
    EXPECT_TRUE(r.viewTypeUnits.isEmpty());
    // Id 2 is Metal2, which has no techLayers record, so the number comes from layerNames.
    EXPECT_EQ(layerNumberOf(*dec, 2), 31u); // by id
}

TEST(TechTables, ViewTypeUnitsFromTheHeaderOrDefaults)
{
    TestImage img;
    QByteArray header(64, '\0');
    header.replace(3, 9, "schematic"); // "schematic" ends at 12: aligned, word 250 follows
    quint32 v = 250;
    memcpy(header.data() + 12, &v, 4);
    img.add(1, 999, header, false);
    const auto dec = img.decode(1);
    ASSERT_EQ(dec->results.viewTypeUnits.size(), 1);
    EXPECT_EQ(dec->results.viewTypeUnits[0].viewType, "schematic");
    EXPECT_EQ(dec->results.viewTypeUnits[0].dbuPerUserUnit, 250u);
    EXPECT_FALSE(dec->results.viewTypeUnits[0].assumed);

    TestImage plain;
    plain.add(1, 999, QByteArray(64, '\0'), false);
    const auto defaults = plain.decode(1);
    // An all-zero header yields five assumed entries in place of a stored one.
    ASSERT_EQ(defaults->results.viewTypeUnits.size(), 5);
    EXPECT_EQ(defaults->results.viewTypeUnits[1].viewType, "oaHierDesign");
    EXPECT_EQ(defaults->results.viewTypeUnits[2].dbuPerUserUnit, 160u);
    // Stand-ins, not the technology's own values: the loaders warn about them.
    for (const ViewTypeUnits &u : defaults->results.viewTypeUnits)
        EXPECT_TRUE(u.assumed) << u.viewType.toStdString();
}

TEST(StructureTables, BoundariesGuidesAndBlockages)
{
    TestImage img;
    auto box = [](qint32 a, qint32 b, qint32 c, qint32 d) {
        return word(quint32(a)) + word(quint32(b)) + word(quint32(c)) + word(quint32(d));
    };
    // Three boundaries: column 0x302 names row 2 as the PR boundary; row 1's box is inverted.
    img.add(0x130, code(DesignCode::Boundary),
            table(3, {{0x301, word(0) + box(0, 0, 10, 20) + box(5, 5, 0, 0) + box(1, 1, 2, 2)},
                      {0x302, word(7) + word(2)}}));
    img.add(0x131, code(DesignCode::Guide),
            table(2, {{0x302, word(0) + box(0, 0, 10, 20) + box(0, 0, 10, 20)}, {0x303, words({1, 1})},
                      {0x103, kinds({0x08, 0x08})}}));
    img.add(0x134, code(DesignCode::Blockage), table(2, {{0x104, words({1, 6})}}));
    const auto dec = img.decode(0);
    const auto &b = dec->results.boundaries;
    ASSERT_EQ(b.size(), 3);
    // Row 0's box also supplies four points, none of them stored.
    EXPECT_TRUE(b[0].boxSet && b[0].hasPoints && !b[0].pointsStored);
    EXPECT_EQ(b[0].points.size(), 4);
    // The inverted box (5, 5, 0, 0) gives neither box nor points.
    EXPECT_FALSE(b[1].boxSet || b[1].hasPoints);
    // Only the row that column 0x302 names reads kind 1; the others read 0.
    EXPECT_EQ(b[2].kind, 1);
    EXPECT_EQ(b[0].kind, 0);
    const auto &g = dec->results.guides;
    ASSERT_EQ(g.size(), 1); // the second row repeats the endpoints
    EXPECT_EQ(g[0].beginPoint, (Point{10, 0}));
    EXPECT_EQ(g[0].endPoint, (Point{0, 20}));
    EXPECT_EQ(g[0].net, 1);
    ASSERT_EQ(dec->results.blockages.size(), 2);
    EXPECT_EQ(dec->results.blockages[0].subtype, 0);
    // Blockage subtypes are stored one higher: 1 and 6 read as 0 and 5.
    EXPECT_EQ(dec->results.blockages[1].subtype, 5);
}

TEST(Robustness, MangledImagesNeverCrash)
{
    // Real-shaped tables of every decoded kind, then random bytes written over them.
    TestImage img;
    const quint32 n = img.text("x");
    const QList<Column> cols{{0x300, words({n + 1, 2, 3})}, {0x301, words({1, 2, 3})}, {0x302, words({3, 1, 2})},
                             {0x103, kinds({1, 2, 3})}, {0x104, words({1, 1, 1})}, {0x305, subTable(words({1}))}};
    // Each of 22 object codes gets a three-row table at data id 0x1000 plus the code, all with the
    // same columns.
    for (quint32 code : {0u, 1u, 2u, 12u, 14u, 19u, 20u, 21u, 23u, 28u, 30u, 37u, 51u, 52u, 61u, 62u, 71u, 73u,
                         74u, 75u, 76u, 77u})
        img.add(0x1000 + code, code, table(3, cols));
    // A fixed seed makes the damage the same on every run.
    QRandomGenerator rng(7);
    for (int round = 0; round < 200; ++round) {
        QByteArray bad = img.image;
        for (int k = 0; k < 40; ++k)
            bad[int(rng.bounded(quint32(bad.size())))] = char(rng.bounded(256));
        if (round % 3 == 0)
            bad.truncate(int(rng.bounded(quint32(bad.size()))));
        // Each damaged image is decoded as type 0 and as type 1, byte-swapped on odd rounds.
        for (quint16 type : {quint16(0), quint16(1)}) {
            // Damage never throws: what a table does not hold is left out, and no table yields more
            // rows than its block has bytes, each once and in order.
            const ObjectTableLists lists = decodeObjectTables(bad, round % 2 == 1, type, img.map, img.toc, img.strings);
            quint32 last = 0;
            for (const PropRecord &p : lists.properties) {
                // Property ids must strictly increase and stay within the image's byte count.
                EXPECT_GT(p.id, last);
                EXPECT_LE(p.id, quint32(bad.size()));
                last = p.id;
            }
        }
    }
}
