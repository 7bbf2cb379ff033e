// The shape step on hand-made images: every kind, the layer rules, texts, and corrupt input.
#include "ShapeImageBuilder.h"

#include <diZedeLib/OaError.h>
#include <diZedeLib/shapes/ShapeDecode.h>

#include <gtest/gtest.h>

#include <map>

using namespace oa;
using namespace oa::testing;

namespace {

ShapeDecodeResult decode(const ShapeImage &img)
{
    ShapeDecodeResult r;
    decodeShapes(img.image, false, img.map, img.toc, img.strings, r);
    return r;
}

const QList<LppSpec> kLpps{{9, -1}, {0, -1}, {13, 251}};

RowSpec rect(Box b, qint32 lpp = 1)
{
    RowSpec r;
    r.box = b;
    r.lpp = lpp;
    return r;
}

RowSpec text(const QString &s, Point origin, qint32 lpp, qint32 height = 100)
{
    RowSpec r;
    r.kind = code(ShapeKind::Text);
    r.text = s;
    r.origin = origin;
    r.box = {origin.x, origin.y, origin.x + 300, origin.y + 1000};
    r.lpp = lpp;
    r.height = height;
    r.alignment = 4;
    r.font = 8;
    return r;
}

} // namespace

TEST(ShapeTable, DecodesEachKind)
{
    RowSpec poly;
    poly.kind = code(ShapeKind::Polygon);
    poly.box = {0, 0, 100, 50};
    poly.points = {{0, 0}, {0, 50}, {100, 50}, {100, 0}};
    RowSpec path;
    path.kind = code(ShapeKind::PathSeg); // PathSeg comes out as Path
    path.box = {0, -10, 200, 10};
    path.points = {{0, 0}, {200, 0}};
    RowSpec ellipse = rect({0, 0, 10, 5});
    ellipse.kind = code(ShapeKind::Ellipse);
    RowSpec dot = rect({5, 5, 5, 5});
    dot.kind = code(ShapeKind::Dot);
    const ShapeImage img = buildShapeImage(kLpps, {rect({1, 2, 3, 4}), poly, path, ellipse, dot, text("VDD", {7, 8}, 3)});
    const ShapeDecodeResult r = decode(img);
    ASSERT_EQ(r.lppRows.size(), 3);
    EXPECT_EQ(r.lppRows[2].layer, 13);
    EXPECT_EQ(r.lppRows[2].purpose, 251);
    EXPECT_TRUE(r.lppRows[0].reservedPurpose);
    ASSERT_EQ(r.shapes.size(), 6);
    EXPECT_EQ(r.shapes[0].kind, ShapeKind::Rect);
    EXPECT_EQ(r.shapes[0].box, (Box{1, 2, 3, 4}));
    EXPECT_EQ(r.shapes[0].layer, 9);
    EXPECT_EQ(r.shapes[1].points, poly.points);
    EXPECT_EQ(r.shapes[2].kind, ShapeKind::Path);
    EXPECT_EQ(r.shapes[2].points, path.points);
    EXPECT_EQ(r.shapes[3].points.size(), 33);
    EXPECT_EQ(r.shapes[4].kind, ShapeKind::Dot);
    const ShapeRecord &t = r.shapes[5];
    EXPECT_EQ(t.text(), QStringLiteral("VDD"));
    EXPECT_EQ(t.origin(), (Point{7, 8}));
    EXPECT_EQ(t.height(), 100); // stored 101: one off, once
    EXPECT_EQ(t.alignment(), 4);
    EXPECT_EQ(t.fontName(), QStringLiteral("milSpec"));
    EXPECT_EQ(t.layer, 13);
    EXPECT_EQ(t.purpose, 251);
}

// More rows than the calibration samples, an unused row among them, paths that fit their box only
// with the tolerance: every row gets its own points, whether the calibration decoded them or not.
TEST(ShapeTable, RowsBeyondAndAmongTheCalibrationSamples)
{
    QList<RowSpec> rows;
    for (int i = 0; i < 45; ++i) {
        RowSpec poly;
        poly.kind = code(ShapeKind::Polygon);
        const qint32 w = 10 + i, h = 5 + 2 * i;
        poly.box = {i, -i, i + w, h - i};
        poly.points = {{i, -i}, {i, h - i}, {i + w, h - i}, {i + w, -i}};
        poly.unused = i == 3;
        rows << poly;
        RowSpec path;
        path.kind = code(ShapeKind::Path);
        const qint32 y = 100000 * i;
        path.box = {0, y - 400, 50000 + i, y + 400};
        path.points = {{0, y}, {25000, y}, {50000 + i, y}};
        rows << path;
    }
    const ShapeDecodeResult r = decode(buildShapeImage(kLpps, rows));
    ASSERT_EQ(r.shapes.size(), rows.size() - 1);
    for (const ShapeRecord &shape : r.shapes)
        EXPECT_EQ(shape.points, rows[shape.row].points) << shape.row;
}

// Offsets that point at the wrong lists (each row has its neighbour's): the rows find their own
// lists by their boxes, each at the one place in the point data it fits.
TEST(ShapeTable, RowsWhoseOffsetsPointElsewhereFindTheirListsByBox)
{
    QList<RowSpec> rows;
    QList<QList<Point>> lists;
    for (int i = 0; i < 40; ++i) {
        RowSpec poly;
        poly.kind = code(ShapeKind::Polygon);
        // Away from 0: the zero words before the point data would read as a list of this box.
        const qint32 x = 500 + 1000 * i, w = 10 + i;
        poly.box = {x, -i, x + w, 20 + i};
        poly.points = {{x, -i}, {x, 20 + i}, {x + w, 20 + i}, {x + w, -i}};
        rows << poly;
        lists << poly.points;
    }
    ShapeImage img = buildShapeImage(kLpps, rows);
    // The offset array follows its marker word and element width; rotate it by one row.
    const QByteArray column = geometryColumn(lists);
    const qsizetype at = img.image.indexOf(column.left(12));
    ASSERT_GT(at, 0);
    QByteArray offsets = img.image.mid(at + 8, 4 * rows.size());
    offsets = offsets.mid(4) + offsets.left(4);
    img.image.replace(at + 8, offsets.size(), offsets);
    const ShapeDecodeResult r = decode(img);
    ASSERT_EQ(r.shapes.size(), rows.size());
    for (const ShapeRecord &shape : r.shapes)
        EXPECT_EQ(shape.points, rows[shape.row].points) << shape.row;
}

TEST(ShapeTable, RowRules)
{
    RowSpec unused = rect({0, 0, 5, 5});
    unused.unused = true;
    const ShapeImage img = buildShapeImage(kLpps, {
        unused,                      // flag bit 15
        rect({5, 0, 0, 5}),          // inverted
        rect({0, 0, 0, 5}),          // zero width rectangle
        rect({0, 0, 5, 5}, 0),       // no layer-purpose reference
        rect({0, 0, 5, 5}, 9),       // reference past the entries: only texts survive
        text("far", {1, 1}, 9),
        rect({0, 0, 7, 7}, 2),       // layer 0, drawing: a real layer
    });
    const ShapeDecodeResult r = decode(img);
    ASSERT_EQ(r.shapes.size(), 2);
    EXPECT_EQ(r.shapes[0].row, 5);
    EXPECT_EQ(r.shapes[0].text(), QStringLiteral("far"));
    EXPECT_EQ(r.shapes[1].row, 6);
    EXPECT_EQ(r.shapes[1].layer, 0);
    EXPECT_TRUE(r.shapes[1].reservedPurpose);
}

// Which boxes a row of each kind may have: dots and texts any, lines and paths a flat one, the others
// one with an area.
TEST(ShapeTable, EachKindsBoxRule)
{
    const auto row = [](quint8 kind, Box b, QList<Point> points = {}) {
        RowSpec r = rect(b);
        r.kind = kind;
        r.points = std::move(points);
        return r;
    };
    const Box flat{0, 0, 10, 0};
    const Box area{0, 0, 10, 5};
    RowSpec point = text("at a point", {7, 8}, 1);
    point.box = {7, 8, 7, 8};
    struct Case {
        RowSpec row;
        bool kept;
    } cases[] = {
        {row(code(ShapeKind::Rect), flat), false},
        {row(code(ShapeKind::Rect), area), true},
        {row(code(ShapeKind::Ellipse), flat), false},
        {row(code(ShapeKind::Donut), flat), false},
        {row(code(ShapeKind::Dot), {3, 3, 3, 3}), true},
        {row(code(ShapeKind::Line), flat, {{0, 0}, {10, 0}}), true},
        {row(code(ShapeKind::Path), flat, {{0, 0}, {10, 0}}), true},
        {row(code(ShapeKind::Polygon), flat, {{0, 0}, {10, 0}, {5, 0}}), false},
        {point, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.row.kind));
        const ShapeDecodeResult r = decode(buildShapeImage(kLpps, {c.row}));
        ASSERT_EQ(r.shapes.size(), c.kept ? 1 : 0);
        if (!c.kept)
            continue;
        EXPECT_EQ(code(r.shapes[0].kind), c.row.kind);
        EXPECT_EQ(r.shapes[0].box, c.row.box);
    }
}

TEST(ShapeTable, TextRepeatsAreDroppedPerLayer)
{
    const ShapeImage img = buildShapeImage(
        kLpps, {text("A", {0, 0}, 1), text("A", {0, 0}, 1), text("A", {0, 0}, 3), text("B", {0, 0}, 1)});
    const ShapeDecodeResult r = decode(img);
    ASSERT_EQ(r.shapes.size(), 3);
    EXPECT_EQ(r.shapes[1].layer, 13);
    EXPECT_EQ(r.shapes[2].text(), QStringLiteral("B"));
}

// Many texts at a few places, over several hundred rows: a repeat is dropped only when the last
// text kept at its place and layer has its string, also when the two lie close together in the
// file, far apart, or with other places' texts and other shapes between them.
TEST(ShapeTable, TextRepeatsAreTheLastKeptAtTheirPlaceOverManyRows)
{
    QList<RowSpec> rows;
    QList<qint32> want; // rows expected to be kept
    std::map<std::pair<qint32, qint32>, QString> lastKept; // (place, layer-purpose) -> string
    for (qint32 i = 0; i < 400; ++i) {
        if (i % 5 == 0) {
            rows.append(rect({i, 0, i + 5, 5}));
            want.append(i);
            continue;
        }
        const qint32 place = (i * 7) % 23, lpp = i % 3 == 0 ? 3 : 1;
        const QString s = (i / 11) % 3 == 0 ? QStringLiteral("A") : QStringLiteral("B");
        rows.append(text(s, {place * 10, -place}, lpp));
        QString &last = lastKept[{place, lpp}];
        if (last != s) {
            last = s;
            want.append(i);
        }
    }
    const ShapeDecodeResult r = decode(buildShapeImage(kLpps, rows));
    QList<qint32> kept;
    for (const ShapeRecord &shape : r.shapes)
        kept.append(shape.row);
    EXPECT_EQ(kept, want);
    ASSERT_LT(want.size(), 300); // the case holds repeats
}

// Text displays keep their place, drawing and shown object in their kind's own sub-table: what the
// plain-text sub-table holds at their row (here a string and a far-off place) is not theirs. Two
// displays at one place are both kept: they show different objects.
TEST(ShapeTable, TextDisplaysReadTheirOwnSubTable)
{
    const auto display = [](quint8 kind, Point at, qint32 object, qint32 type, qint32 attribute, quint8 align,
                            quint8 orient) {
        RowSpec r;
        r.kind = kind;
        r.box = {at.x - 47, at.y - 5, at.x, at.y + 5};
        r.lpp = 3;
        r.text = QStringLiteral("WRONG");
        r.origin = {-1073741824, -1073741824};
        r.height = 77;
        r.displayOrigin = at;
        r.displayHeight = 10;
        r.alignment = align;
        r.orientation = orient;
        r.shownObject = object;
        r.shownObjectType = type;
        r.shownAttribute = attribute;
        return r;
    };
    const QList<RowSpec> rows{rect({0, 0, 5, 5}), display(12, {-175, 10}, 2, 14, 0, 7, 0),
                              display(12, {-175, 10}, 1, 14, 0, 7, 0), display(14, {300, -40}, 3, 18, 5, 1, 2)};
    const ShapeDecodeResult r = decode(buildShapeImage(kLpps, rows));
    ASSERT_EQ(r.shapes.size(), 4);
    for (int i = 1; i < 4; ++i) {
        const RowSpec &want = rows[i];
        const ShapeRecord &got = r.shapes[i];
        const TextFields &f = got.textFields();
        SCOPED_TRACE(i);
        EXPECT_EQ(code(got.kind), want.kind);
        EXPECT_EQ(got.box, want.box);
        EXPECT_EQ(got.text(), QString());
        EXPECT_EQ(got.origin(), want.displayOrigin);
        EXPECT_EQ(got.height(), 10);
        EXPECT_EQ(got.alignment(), want.alignment);
        EXPECT_TRUE(got.alignmentSet());
        EXPECT_EQ(got.orientation(), want.orientation);
        EXPECT_EQ(got.fontName(), QStringLiteral("stick"));
        EXPECT_TRUE(got.visible());
        EXPECT_TRUE(got.drafting());
        EXPECT_FALSE(got.overbar());
        EXPECT_EQ(f.displayFormat, 1);
        EXPECT_EQ(f.shownObject, want.shownObject);
        EXPECT_EQ(f.shownObjectType, want.shownObjectType);
        EXPECT_EQ(f.shownAttribute, want.shownAttribute);
    }
}

TEST(ShapeTable, NoShapeTableStillGivesHeaders)
{
    ShapeImage img = buildShapeImage(kLpps, {rect({0, 0, 1, 1})});
    img.toc[2].dataID |= kOccDataBit;
    img.map.insert(img.toc[2].dataID, 26);
    const ShapeDecodeResult r = decode(img);
    EXPECT_TRUE(r.shapes.isEmpty());
    EXPECT_EQ(r.lppRows.size(), 3);
    // The element count comes from the column's end bound, so the padding may add a zero row.
    ASSERT_GE(r.layerHeaderRows.size(), 3);
    EXPECT_EQ(r.layerHeaderRows[2].layerValue, 14);
}

// Every prefix of a valid image, and every single corrupted byte of the shape block, decodes or
// fails with OaError; nothing crashes or runs away.
TEST(ShapeTable, TruncatedAndCorruptImages)
{
    RowSpec poly;
    poly.kind = code(ShapeKind::Polygon);
    poly.box = {0, 0, 100, 50};
    poly.points = {{0, 0}, {0, 50}, {100, 50}, {100, 0}};
    RowSpec display;
    display.kind = code(ShapeKind::AttrDisplay);
    display.box = {0, 0, 30, 10};
    display.displayOrigin = {30, 5};
    display.shownObject = 1;
    display.shownObjectType = 14;
    display.shownAttribute = 0;
    const ShapeImage img = buildShapeImage(kLpps, {rect({1, 2, 3, 4}), poly, text("T", {1, 1}, 1), display});
    for (qsizetype n = 0; n <= img.image.size(); n += 3) {
        ShapeImage cut = img;
        cut.image.truncate(n);
        try {
            decode(cut);
        } catch (const OaError &) {
        }
    }
    for (qsizetype at = img.shapeBlockStart; at < img.image.size(); ++at) {
        for (char v : {char(0xFF), char(0x7F), char(0x00)}) {
            ShapeImage bad = img;
            bad.image[at] = v;
            try {
                decode(bad);
            } catch (const OaError &) {
            }
        }
    }
}

TEST(ShapeTable, HostileCountsAndSizes)
{
    ShapeImage img = buildShapeImage(kLpps, {rect({0, 0, 1, 1})});
    // The row count word of the Shape block claims as many rows as the image has bytes after the
    // block's start, and more than that: neither finds rows that are not there.
    const QByteArray one = u32le(1);
    const qsizetype countAt = img.image.indexOf(one, img.shapeBlockStart + 24 + 3 * 8 * 8);
    ASSERT_GT(countAt, 0);
    for (qint64 claim : {img.image.size() - img.shapeBlockStart, qint64(2000000)}) {
        ShapeImage many = img;
        many.image.replace(countAt, 4, u32le(quint32(claim)));
        ShapeDecodeResult r;
        EXPECT_NO_THROW(r = decode(many));
        EXPECT_LE(r.shapes.size(), 1) << claim;
    }
    // TOC sizes far beyond the image.
    for (FileTocEntry &e : img.toc)
        e.size = ~quint64(0) >> 1;
    EXPECT_NO_THROW(decode(img));
}
