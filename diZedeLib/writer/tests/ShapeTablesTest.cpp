// Shape sections and sub-tables: the compact builders, the general builder and the nested blocks.
#include "TestBytes.h"

#include <diZedeLib/writer/ColumnForms.h>
#include <diZedeLib/writer/GeneralShapeTables.h>
#include <diZedeLib/writer/ShapeColumns.h>
#include <diZedeLib/writer/ShapeSubTables.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace oa;
using namespace testbytes;

namespace {

// Sets only layer, purpose and box; kind and every other field keep their defaults.
WriteShapeRecord rect(qint32 layer, qint32 purpose, ObjBox box)
{
    WriteShapeRecord s;
    s.layer = layer;
    s.purpose = purpose;
    s.box = box;
    return s;
}

WriteShapeRecord polygon(QList<ObjPoint> points)
{
    WriteShapeRecord s;
    s.kind = WriteShapeKind::Polygon;
    s.points = std::move(points);
    return s;
}

// Fails the current test with the builder's error text when the build is refused, but returns the
// tables either way.
GeneralShapeTables general(const QList<WriteShapeRecord> &figures, const QList<quint64> &offsets = {})
{
    GeneralShapeTables t;
    QString error;
    EXPECT_TRUE(buildGeneralShapeTables(figures, offsets, t, error)) << error.toStdString();
    return t;
}

// Finds the member through the block's own directory and returns its bytes as hex, so mismatches
// print readably.
std::string col(const QByteArray &block, quint64 id) { return hex(readDirectory(block).column(block, id)); }
// A nested sub-table built for `phase`: the block after its spare leading word.
QByteArray inner(const QByteArray &nested) { return nested.mid(4); }
// Dropping the spare leading word shifts every offset by 4, so the directory is read at phase
// (phase + 4) % 8: phase 0 becomes 4, and phase 4 becomes 0.
std::string subCol(const QByteArray &nested, quint64 id, quint32 phase = 0)
{
    const QByteArray b = inner(nested);
    return hex(readDirectory(b, (phase + 4) % 8).column(b, id));
}
// Turns byte-spec text into bytes and then into hex, so it compares directly with col and subCol.
std::string spec(const char *s) { return hex(bytes(QString::fromLatin1(s))); }

// One rectangle on layer 5, purpose 0. The two headers come out at fixed sizes of 848 and 1208
// bytes.
TEST(ShapeTables, OneRectangleOnOnePair)
{
    const ShapeTables t = buildShapeTables(5, 0, {{0, 0, 10, 20}}, {8});
    ASSERT_EQ(t.lppHeader.size(), 848);
    ASSERT_EQ(t.layerHeader.size(), 1208);
    // These positions are member value words, as the next test shows. Word 536 holds the layer
    // plus one (5 gives 6), and 752 in the layer header holds the same value. Words 580–592 hold
    // the box, with x2 = 10 and y2 = 20 at 588 and 592.
    const QList<QPair<qsizetype, quint32>> words = {{536, 6}, {548, 0}, {556, 1}, {560, 2},
                                                    {580, 0}, {584, 0}, {588, 10}, {592, 20}};
    for (const auto &w : words)
        EXPECT_EQ(u32At(t.lppHeader, w.first), w.second) << w.first;
    EXPECT_EQ(u32At(t.layerHeader, 752), 6u);
    EXPECT_EQ(col(t.shape, 0x302), spec("w0 M w1"));
    EXPECT_EQ(col(t.shape, 0x304), spec("w1 M w0 w0 w10"));
    EXPECT_EQ(col(t.shape, 0x100), spec("w20"));
    EXPECT_EQ(col(t.shape, 0x103), hex(bytes(QStringLiteral("w5 w16 w1 w2 s8 s0 s0 s0 s0 s0 s0 s0")) + shapeTailBlock()));
    EXPECT_EQ(col(t.shape, 0x305), spec("w0"));
    // The shape block's directory reports a capacity of 34 for this single figure.
    EXPECT_EQ(readDirectory(t.shape).capacity, 34u);
}

TEST(ShapeTables, TemplatePositionsAreTheMemberPositions)
{
    // The one-pair images patch fixed places; they must be the value words of their members.
    const ShapeTables t = buildShapeTables(3, 1, {{0, 0, 1000, 2000}}, {8});
    const Directory d = readDirectory(t.lppHeader);
    EXPECT_EQ(d.members[0x301].pos, 536u);
    EXPECT_EQ(d.members[0x302].pos, 548u);
    EXPECT_EQ(d.members[0x308].pos, 560u);
    EXPECT_EQ(d.members[0x100].pos, 592u);
    EXPECT_EQ(readDirectory(t.layerHeader).members[0x301].pos, 752u);
    // For a single pair, the multi-pair builder gives the same headers as the one-pair builder,
    // short of 4 trailing zero bytes.
    const ShapeTables m = buildMultiLppShapeTables({{3, 1, {0, 0, 1000, 2000}, 1}}, {{0, 0, 1000, 2000}}, {8}, {1});
    EXPECT_EQ(t.lppHeader, m.lppHeader + QByteArray(4, '\0'));
    EXPECT_EQ(t.layerHeader, m.layerHeader + QByteArray(4, '\0'));
    // Purpose 1 is stored as 22.
    EXPECT_EQ(u32At(t.lppHeader, 548), 22u);
}

TEST(ShapeTables, CountWidthSwitchesAt255Figures)
{
    // With 255 figures, word 556 switches from 1 to 2 and word 560 holds the count plus one, 256.
    // With 254 figures and no code list, word 556 stays at 1.
    const ShapeTables t = buildShapeTables(1, 0, QList<ObjBox>(255, ObjBox{0, 0, 1, 1}), QList<quint8>(255, 8));
    EXPECT_EQ(u32At(t.lppHeader, 556), 2u);
    EXPECT_EQ(u32At(t.lppHeader, 560), 256u);
    const ShapeTables t2 = buildShapeTables(1, 0, QList<ObjBox>(254, ObjBox{0, 0, 1, 1}), {});
    EXPECT_EQ(u32At(t2.lppHeader, 556), 1u);
}

TEST(ShapeTables, FiveFiguresOnTwoPairs)
{
    const QList<ObjBox> boxes(5, ObjBox{0, 0, 1, 1});
    // Two pairs holding 3 and 2 figures; the last list assigns the five figures to pairs 1, 2, 1,
    // 2, 1.
    const ShapeTables t = buildMultiLppShapeTables({{1, 0, {0, 0, 1, 1}, 3}, {2, 0, {0, 0, 1, 1}, 2}}, boxes,
                                                   QList<quint8>(5, 8), {1, 2, 1, 2, 1});
    EXPECT_EQ(col(t.shape, 0x302), spec("w0 M w1 b01 b02 b01 b02"));
    EXPECT_EQ(col(t.shape, 0x304).substr(0, 11), spec("w1"));
    // n = 10 code values for five figures.
    EXPECT_EQ(readDirectory(t.shape).members[0x103].size, 16u + 20 + 292);
}

TEST(ShapeTables, CollectMultiLppShapes)
{
    ShapeTables t;
    // Three figures on layer 1 with purposes 0, 2 and 0 form two pairs on one layer; the middle
    // figure is an ellipse.
    QList<WriteShapeRecord> two = {rect(1, 0, {0, 0, 5, 5}), rect(1, 2, {-5, 0, 1, 9}), rect(1, 0, {2, -1, 3, 3})};
    two[1].kind = WriteShapeKind::Ellipse;
    ASSERT_TRUE(collectMultiLppShapes(two, t));
    const Directory d = readDirectory(t.layerHeader);
    // Two pairs on one layer give two entries with the same layer value.
    EXPECT_EQ(d.column(t.layerHeader, 0x301).left(2), QByteArray("\x02\x02", 2));
    EXPECT_EQ(col(t.lppHeader, 0x309), spec("b01 b02 b00 b00 M w0 w-1 w5 w5 w-5 w0 w1"));
    EXPECT_EQ(col(t.lppHeader, 0x100), spec("w9"));
    EXPECT_EQ(col(t.lppHeader, 0x308), spec("b03 b02 z2 M w1"));

    // Reuses t and returns true when the collector refuses the figures.
    const auto rejects = [&](QList<WriteShapeRecord> figs) { return !collectMultiLppShapes(figs, t); };
    QList<WriteShapeRecord> withNet = two;
    withNet[0].net = 0;
    QList<WriteShapeRecord> withPin = two;
    withPin[2].pin = 1;
    QList<WriteShapeRecord> withPath = two;
    withPath[1].kind = WriteShapeKind::Path;
    QList<WriteShapeRecord> five;
    for (int i = 0; i < 5; ++i)
        five << rect(i, 0, {0, 0, 1, 1});
    // The collector refuses a net, a pin, a path, a single pair, five pairs, or no figures. Once
    // the fifth pair is removed, four pairs are accepted.
    EXPECT_TRUE(rejects(withNet));
    EXPECT_TRUE(rejects(withPin));
    EXPECT_TRUE(rejects(withPath));
    EXPECT_TRUE(rejects({rect(1, 0, {0, 0, 1, 1})}));
    EXPECT_TRUE(rejects(five));
    EXPECT_TRUE(rejects({}));
    five.removeLast();
    EXPECT_FALSE(rejects(five));
}

TEST(ShapeTables, PathExtent)
{
    // A width of 10 widens the points' box by 5 on every side. With 3 as the next argument and 20
    // after it, the box grows by 20 on every side, and the 7 has no effect here. With 0 as that
    // argument, 20 and 7 change nothing. A negative width leaves just the points' box.
    EXPECT_EQ(pathExtent({{0, 0}, {100, 0}}, 10, 0, 0, 0), (ObjBox{-5, -5, 105, 5}));
    EXPECT_EQ(pathExtent({{0, 0}, {100, 0}}, 10, 3, 20, 7), (ObjBox{-20, -20, 120, 20}));
    EXPECT_EQ(pathExtent({{0, 0}, {100, 0}}, 10, 0, 20, 7), (ObjBox{-5, -5, 105, 5}));
    EXPECT_EQ(pathExtent({{0, 0}, {100, 0}}, -4, 0, 0, 0), (ObjBox{0, 0, 100, 0}));
    // Saturates at the 32-bit limits instead of wrapping.
    const ObjBox far = pathExtent({{2147483600, -2147483600}}, 1000, 0, 0, 0);
    EXPECT_EQ(far.x2, 2147483647);
    EXPECT_EQ(far.y1, -2147483647 - 1);
}

TEST(ShapeTables, StoredImageAdjustments)
{
    // These 100-byte images are below the positions the adjusters patch, and they come back
    // unchanged.
    ShapeTables small{QByteArray(100, 'a'), QByteArray(100, 'b'), QByteArray(100, 'c')};
    const ShapeTables before = small;
    adjustStoredPathStyle(small, 1);
    WriteShapeRecord f = rect(7, 1, {});
    adjustStoredSingleShape(small, f, {1, 2, 3, 4});
    EXPECT_EQ(small.lppHeader, before.lppHeader);
    EXPECT_EQ(small.shape, before.shape);

    // Zero-filled images large enough to be patched. The path style writes byte 1552 of the shape
    // block and the words checked below.
    ShapeTables big{QByteArray(600, '\0'), QByteArray(800, '\0'), QByteArray(1600, '\0')};
    adjustStoredPathStyle(big, 2);
    EXPECT_EQ(quint8(big.shape[1552]), 2);
    EXPECT_EQ(qint32(u32At(big.shape, 892)), -133);
    EXPECT_EQ(qint32(u32At(big.lppHeader, 584)), -200);
    EXPECT_EQ(quint16(u32At(big.shape, 900)), 5133);
    // The layer 7 figure gives 8 at 536 and 752, purpose 1 gives 22 at 548, and the box's y2 of 4
    // lands at 592.
    adjustStoredSingleShape(big, f, {1, 2, 3, 4});
    EXPECT_EQ(u32At(big.lppHeader, 536), 8u);
    EXPECT_EQ(u32At(big.lppHeader, 548), 22u);
    EXPECT_EQ(u32At(big.lppHeader, 592), 4u);
    EXPECT_EQ(u32At(big.layerHeader, 752), 8u);
}

TEST(GeneralShapes, RectangleAndPolygon)
{
    // A rectangle and a three-point polygon through the general builder.
    const GeneralShapeTables t = general({rect(0, 0, {0, 0, 5, 5}), polygon({{0, 0}, {0, 10}, {10, 10}})});
    EXPECT_EQ(u32At(readDirectory(t.lppHeader).column(t.lppHeader, 0x103), 0), 4u); // header count 1
    EXPECT_EQ(col(t.lppHeader, 0x302), spec("b15 z3 M w1"));                        // purpose 0 -> 21
    EXPECT_EQ(col(t.shape, 0x104), spec("w0xFFFFFFFF M w1"));
    EXPECT_EQ(col(t.shape, 0x300), spec("b00 b01 b00 b00 M w1"));
    EXPECT_EQ(col(t.shape, 0x305), spec("w100"));
    EXPECT_EQ(col(t.shape, 0x304), spec("w0x0101 M w0 w0 w5 w5 w0 w0 w10"));
    const Directory d = readDirectory(t.shape);
    // With a polygon present, the shape block carries member 0x30c but not 0x30a, and 0x305 is its
    // last member.
    ASSERT_TRUE(d.members.contains(0x30c));
    EXPECT_FALSE(d.members.contains(0x30a));
    EXPECT_EQ(d.ids.last(), 0x305u);
}

TEST(GeneralShapes, LinkedRectangle)
{
    // Only the rectangle gets a net; the polygon stays unlinked.
    QList<WriteShapeRecord> figs = {rect(0, 0, {0, 0, 5, 5}), polygon({{0, 0}, {0, 10}, {10, 10}})};
    figs[0].net = 0;
    const GeneralShapeTables t = general(figs);
    EXPECT_EQ(col(t.shape, 0x302).substr(0, 11), spec("w1"));
    EXPECT_EQ(col(t.shape, 0x305), spec("w0"));
    const QByteArray codes = readDirectory(t.shape).column(t.shape, 0x103);
    EXPECT_EQ(u32At(codes, 0), 6u);
    // In the code word at byte 16, the low half holds 40 and the high half holds 7. With pin 2 on
    // the polygon, 3 << 5 joins the high half, giving 7 | 96 = 103.
    EXPECT_EQ(u32At(codes, 16), 40u | (7u << 16));
    figs[1].pin = 2;
    const GeneralShapeTables t2 = general(figs);
    EXPECT_EQ(col(t2.shape, 0x302).substr(0, 11), spec("w0x0301"));
    EXPECT_EQ(u32At(readDirectory(t2.shape).column(t2.shape, 0x103), 16), 40u | ((7u | (3u << 5)) << 16));
}

TEST(GeneralShapes, HeaderCountsWithLinks)
{
    // Builds one to four pairs, each on its own layer, with a net on the first figure. Both
    // headers must carry the same count for each case.
    for (int pairs = 1; pairs <= 4; ++pairs) {
        QList<WriteShapeRecord> figs;
        for (int i = 0; i < pairs; ++i)
            figs << rect(i, 0, {0, 0, 1, 1});
        figs[0].net = 0;
        const GeneralShapeTables t = general(figs);
        const quint32 expected[4] = {4, 14, 9, 22};
        EXPECT_EQ(u32At(readDirectory(t.lppHeader).column(t.lppHeader, 0x103), 0), expected[pairs - 1]) << pairs;
        EXPECT_EQ(u32At(readDirectory(t.layerHeader).column(t.layerHeader, 0x103), 0), expected[pairs - 1]) << pairs;
    }
}

TEST(GeneralShapes, FivePairsUseThePartForm)
{
    // Five figures alternate between layers 0 and 1 with purposes 0 to 4. That makes five distinct
    // pairs, the case where the part form is used.
    QList<WriteShapeRecord> figs;
    for (int i = 0; i < 5; ++i)
        figs << rect(i % 2, i, {i, 0, i + 1, 1});
    const GeneralShapeTables t = general(figs);
    const Directory lpp = readDirectory(t.lppHeader);
    EXPECT_EQ(lpp.ids, (QList<quint64>{1, 2, 3, 4, 0x104, 0x300, 0x301, 0x302, 0x308, 0x309, 0x100, 0x103}));
    EXPECT_EQ(u32At(t.lppHeader, qsizetype(lpp.members[2].pos)), 8u);
    // Every part ends where the next begins.
    for (int i = 5; i < 10; ++i)
        EXPECT_EQ(lpp.members[lpp.ids[i]].pos + lpp.members[lpp.ids[i]].size, lpp.members[lpp.ids[i + 1]].pos) << i;
    EXPECT_EQ(lpp.column(t.lppHeader, 0x100), bytes(QStringLiteral("w1")));
    // Each part opens with the last 4 bytes of the run before it: the layer values 1, 2, 1, 2, 1.
    EXPECT_EQ(hex(lpp.column(t.lppHeader, 0x301)), spec("b02 b01 b02 b01 M w1 b15"));
    EXPECT_EQ(hex(lpp.column(t.lppHeader, 0x302).left(4)), spec("b16 b17 b18 b19"));
    const Directory layer = readDirectory(t.layerHeader);
    // Members 3 and 2 of the layer header both hold 2, one for each layer used.
    EXPECT_EQ(u32At(t.layerHeader, qsizetype(layer.members[3].pos)), 2u);
    EXPECT_EQ(u32At(t.layerHeader, qsizetype(layer.members[2].pos)), 2u);
    // Pairs per layer plus one: 3 and 2.
    EXPECT_EQ(hex(layer.column(t.layerHeader, 0x30b)), spec("z2 b01 b01 M b01 b00"));
    EXPECT_EQ(hex(layer.column(t.layerHeader, 0x30c).left(6)), spec("z2 b04 b03 z2"));
    const Directory shape = readDirectory(t.shape);
    EXPECT_TRUE(shape.members.contains(0x304));
    EXPECT_EQ(shape.column(t.shape, 0x100), bytes(QStringLiteral("w1")));
}

TEST(GeneralShapes, ArcsAndDonuts)
{
    // An arc whose start and stop are both 0.25, and a donut with hole radius 9.
    WriteShapeRecord arc = rect(0, 0, {-100, -100, 100, 100});
    arc.kind = WriteShapeKind::Arc;
    arc.arcStart = arc.arcStop = 0.25;
    WriteShapeRecord donut = rect(0, 0, {0, 0, 10, 10});
    donut.kind = WriteShapeKind::Donut;
    donut.donutHoleRadius = 9;
    const GeneralShapeTables t = general({arc, donut});
    const Directory d = readDirectory(t.shape);
    const QByteArray arcs = d.column(t.shape, 0x306);
    // Nested blocks are read relative to their alignment, so the phase is the member's position
    // modulo 8 in the shape block.
    const quint32 phase = quint32(d.members[0x306].pos % 8);
    const Directory ad = readDirectory(arcs, phase);
    double stop = 0;
    const QByteArray stops = ad.column(arcs, 0x302);
    // The stored stop is read as a double at byte 12 of the stop column; it holds the given stop
    // plus 1.5707963267948966.
    std::memcpy(&stop, stops.constData() + 12, 8);
    EXPECT_EQ(stop, 0.25 + 1.5707963267948966);
    // Donuts as real files hold them: a spare word, centres behind a marker, radii plus one, each
    // column without the last four bytes that open the next.
    const QByteArray donuts = d.column(t.shape, 0x307);
    const quint32 donutPhase = quint32(d.members[0x307].pos % 8);
    EXPECT_EQ(subCol(donuts, 0x300, donutPhase), spec("w0 M w5"));
    EXPECT_EQ(subCol(donuts, 0x301, donutPhase), spec("w5 M w1"));
    EXPECT_EQ(subCol(donuts, 0x302, donutPhase), spec("b05 z3 M w1 b06 z3"));
}

TEST(GeneralShapes, RowCapacityOfTheShapeBlock)
{
    // In these four cases the stored capacity is the next power of two, at least 512. For example,
    // 600 rows give 1024 and 1025 rows give 2048.
    for (const auto &c : QList<QPair<int, quint32>>{{512, 512}, {600, 1024}, {1024, 1024}, {1025, 2048}}) {
        const GeneralShapeTables t = general(QList<WriteShapeRecord>(c.first, rect(1, 1, {0, 0, 1, 1})));
        const Directory d = readDirectory(t.shape);
        EXPECT_EQ(u32At(t.shape, qsizetype(d.members[2].pos)), c.second) << c.first;
    }
}

TEST(GeneralShapes, BadInputIsRefusedWithAReason)
{
    GeneralShapeTables t;
    // Preset so that a refused build can be seen to leave the output as it was.
    t.shape = "keep";
    QString error;
    WriteShapeRecord odd = rect(0, 0, {});
    odd.kind = ShapeKind::PropDisplay;
    EXPECT_FALSE(buildGeneralShapeTables({odd}, {}, t, error));
    // The message names the rejected kind by its number.
    EXPECT_EQ(error, QStringLiteral("unknown figure kind 11"));
    odd.kind = ShapeKind::PathSeg; // segments are written as paths
    EXPECT_FALSE(buildGeneralShapeTables({odd}, {}, t, error));
    EXPECT_EQ(error, QStringLiteral("unknown figure kind 6"));
    EXPECT_FALSE(buildGeneralShapeTables({polygon({{1, 1}})}, {}, t, error));
    EXPECT_EQ(error, QStringLiteral("path/polygon shape needs >= 2 points"));
    WriteShapeRecord text = rect(0, 0, {});
    text.kind = WriteShapeKind::Text;
    EXPECT_FALSE(buildGeneralShapeTables({text}, {}, t, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(t.shape, QByteArray("keep"));
    // A line without points keeps its box field.
    WriteShapeRecord line = rect(0, 0, {1, 2, 3, 4});
    line.kind = WriteShapeKind::Line;
    const GeneralShapeTables lt = general({line});
    EXPECT_EQ(col(lt.shape, 0x304), spec("w1 M w1 w2 w3"));
    // No figures at all still give three sections.
    const GeneralShapeTables none = general({});
    EXPECT_FALSE(none.lppHeader.isEmpty());
    EXPECT_FALSE(none.shape.isEmpty());
}

// One text row with offset 40, built at phase 0, so its directory is read at phase 4.
TEST(SubTables, OneText)
{
    const QByteArray b =
        buildTextSubTable({TextRow{QStringLiteral("x"), {100, -20}, 10, 2, Orientation::R0, 3, 6}}, {40}, 0);
    const QList<QPair<quint64, const char *>> cols = {
        {0x302, "w0xFFFFFFFF M w1"}, {0x303, "w41 M w1"}, {0x304, "w11 M w100"},
        {0x305, "w-20 M"},           {0x306, "w2 M"},     {0x307, "w0 M"}};
    for (const auto &c : cols)
        EXPECT_EQ(subCol(b, c.first), spec(c.second)) << c.first;
    EXPECT_EQ(subCol(b, 0x300).substr(0, 59), spec("w3 w16 w1 w1 w6"));
    // Column 0x300 of the inner block is 108 bytes long.
    EXPECT_EQ(readDirectory(inner(b), 4).column(inner(b), 0x300).size(), 108);
    // With -7 in the third field, column 0x304 opens with 1.
    const QByteArray neg = buildTextSubTable({TextRow{QString(), {}, -7, 0, Orientation::R0, 3, 6}}, {0}, 0);
    EXPECT_EQ(subCol(neg, 0x304).substr(0, 11), spec("w1"));
}

TEST(SubTables, SeveralTexts)
{
    QList<TextRow> rows;
    for (int i = 0; i < 6; ++i)
        rows << TextRow{QString(), {i, -i}, 10 * i, quint8(i % 9), Orientation::R0, 3, quint8(i == 1 ? 2 : 6)};
    const QByteArray b = buildTextSubTable(rows, {0, 1, 2, 3, 4, 5}, 0);
    const Directory d = readDirectory(inner(b), 4);
    EXPECT_EQ(d.ids.mid(4), (QList<quint64>{0x302, 0x303, 0x304, 0x305, 0x306, 0x307, 0x300}));
    // Member 2 holds 8 here, as it does for the five-pair header.
    EXPECT_EQ(u32At(inner(b), qsizetype(d.members[2].pos)), 8u);
    // The string references' last word opens the heights column.
    EXPECT_EQ(subCol(b, 0x302), spec("w0xFFFFFFFF M w1 b01 b02 b03 b04"));
    EXPECT_EQ(subCol(b, 0x303), spec("b05 b06 z2 M w1 b01 b0B b15 b1F"));
    // At either phase the block stands one spare word after the column start.
    const QByteArray three = buildTextSubTable(rows.mid(0, 3), {0, 1, 2}, 4);
    EXPECT_EQ(three.left(12), bytes(QStringLiteral("z4 w4 z4")));
    EXPECT_EQ(subCol(three, 0x305, 4), spec("w0 M b00 b01 b02 z1"));
    // Up to four texts the origins follow the marker directly, as in real files.
    EXPECT_EQ(subCol(three, 0x304, 4), spec("w0 M w0 w0 w1 w-1 w2 w-2"));
}

// Widths and extensions plus one, each column without the last four bytes that open the next, the
// style word as the point-list tag (as real files hold them).
TEST(SubTables, OnePath)
{
    // A two-point path of width 10 and style 5, built at phase 0.
    const QByteArray b = buildPathSubTable({PathRow{{{0, 0}, {100, 0}}, 10, 5, 0, 0}}, 0);
    EXPECT_EQ(subCol(b, 0x300), spec("w0xFFFFFFFF M w1"));
    EXPECT_EQ(subCol(b, 0x301), spec("w11 M w1"));
    EXPECT_EQ(subCol(b, 0x302), spec("w1 M w1"));
    EXPECT_EQ(subCol(b, 0x303), spec("w1 M"));
    EXPECT_EQ(subCol(b, 0x304).substr(0, 23), spec("w0 M")); // style 5 is written as 0
    // A width of 4000 is stored as 4001, and style 1 is kept as it is.
    const QByteArray styled = buildPathSubTable({PathRow{{{0, 0}, {100, 0}}, 4000, 1, 0, 0}}, 0);
    EXPECT_EQ(subCol(styled, 0x301), spec("w4001 M w1"));
    EXPECT_EQ(subCol(styled, 0x304).substr(0, 23), spec("w1 M"));
    // Two paths with different widths, styles and extensions; each column holds one run covering
    // both rows.
    const QByteArray two =
        buildPathSubTable({PathRow{{{0, 0}, {1, 0}}, 4, 5, 7, 300}, PathRow{{{0, 0}, {0, 1}}, 6, 2, 0, 0}}, 0);
    EXPECT_EQ(subCol(two, 0x300), spec("w0xFFFFFFFF M w1"));
    EXPECT_EQ(subCol(two, 0x301), spec("b05 b07 z2 M w1"));
    EXPECT_EQ(subCol(two, 0x302), spec("b08 b01 z2 M w2"));
    EXPECT_EQ(subCol(two, 0x303), spec("s301 s1 M"));
    EXPECT_EQ(subCol(two, 0x304).substr(0, 23), spec("b00 b02 z2 M"));
}

TEST(SubTables, PhaseAndArcs)
{
    // Real files keep one spare word before every nested geometry block, at phase 0 too.
    const QByteArray g0 = buildGeomSubTable({{{0, 0}, {1, 1}}}, 0);
    const QByteArray g4 = buildGeomSubTable({{{0, 0}, {1, 1}}}, 4);
    EXPECT_EQ(g0.left(8), bytes(QStringLiteral("z4 w4")));
    EXPECT_EQ(readDirectory(inner(g0), 4).headerPos, 4u); // the header is 8-aligned in the file
    EXPECT_EQ(g4.left(12), bytes(QStringLiteral("z4 w4 z4")));
    EXPECT_EQ(readDirectory(inner(g4), 0).headerPos, 8u);
    // One arc from 0.0 to 1.5707963267948966. Its directory reports 6 members and a capacity of 6,
    // and the zero start leaves column 0x301 as 20 zero bytes.
    const QByteArray arcs = buildArcSubTable({0.0}, {1.5707963267948966}, 0);
    const Directory d = readDirectory(arcs);
    EXPECT_EQ(d.count, 6u);
    EXPECT_EQ(d.capacity, 6u);
    double stop = 0;
    std::memcpy(&stop, d.column(arcs, 0x302).constData() + 12, 8);
    EXPECT_EQ(stop, 1.5707963267948966);
    EXPECT_EQ(d.column(arcs, 0x301), QByteArray(20, '\0'));
}

// Pair values chain as real files keep them: each run at its own width, announced at the end of
// the member before and split so that a member opens with the last word of its own run. Four pairs
// on layers 9, 11, 13, 9 with purposes drawing, drawing, drawing and pin (stored 20 and 272) give
// the bytes of a real layout's LPPHeader; a layer of 255 is announced as two bytes wide.
TEST(PairHeaderChain, RunsFollowTheRealFileForm)
{
    // One scenario: per-pair layer, purpose and count values, and the expected bytes of each
    // checked column as spec text.
    struct Case {
        const char *name;
        QList<quint32> layers, purposes, counts;
        QMap<quint64, QString> want;
    };
    const QList<Case> cases = {
        {"real four pairs", {10, 12, 14, 10}, {20, 20, 20, 272}, {6, 6, 6, 5},
         {{0x300, "w0 M w1"}, {0x301, "b0a b0c b0e b0a M w2 s20 s20"}, {0x302, "s20 s272 M w1"},
          {0x308, "b6 b6 b6 b5 M w1"}}},
        {"wide layer", {256}, {22}, {2},
         {{0x300, "w0 M w2"}, {0x301, "w256 M w1"}, {0x302, "w22 M w1"}, {0x308, "w2 M w1"}}},
        {"three wide purposes", {10, 10, 10}, {35, 272, 273}, {2, 2, 2},
         {{0x300, "w0 M w1"}, {0x301, "b0a b0a b0a b0 M w2 s35 s272"}, {0x302, "s273 s0 M w1"},
          {0x308, "b2 b2 b2 b0 M w1"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CompactPairHeader in;
        in.layerValues = c.layers;
        in.purposeValues = c.purposes;
        in.countValues = c.counts;
        for (qsizetype i = 0; i < c.layers.size(); ++i)
            in.boxes.append(ObjBox{0, 0, 10, 10});
        in.headerCount = quint32(c.layers.size());
        const QByteArray block = buildCompactLppHeader(in);
        const Directory dir = readDirectory(block);
        for (auto it = c.want.cbegin(); it != c.want.cend(); ++it)
            EXPECT_EQ(hex(dir.column(block, it.key())), hex(bytes(it.value()))) << std::hex << it.key();
        // The compact layer header built from the same layers must open column 0x300 exactly as
        // the pair header does.
        const QByteArray layers = buildCompactLayerHeader(c.layers, in.headerCount, 0);
        const Directory ld = readDirectory(layers);
        EXPECT_EQ(hex(ld.column(layers, 0x300)), hex(dir.column(block, 0x300)));
    }
}

} // namespace
