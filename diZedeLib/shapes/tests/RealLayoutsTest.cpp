// Properties every decoded real layout must show, whatever the decoding heuristics do.
#include "SampleKit.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/FormatVocabulary.h>
#include <diZedeLib/shapes/PackedInt.h>
#include <diZedeLib/shapes/ShapeDecode.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace oa;

namespace {

// Layer numbers of the technology file's techLayers block.
QSet<qint32> techLayerNumbers(const QString &root)
{
    QSet<qint32> layers;
    QFile f(root + QStringLiteral("/aureo.tf"));
    if (!f.open(QIODevice::ReadOnly))
        return layers;
    const QString text = QString::fromUtf8(f.readAll());
    const qsizetype begin = text.indexOf(QStringLiteral("techLayers("));
    const qsizetype end = text.indexOf(QStringLiteral(") ;techLayers"), begin);
    const QRegularExpression row(QStringLiteral("^\\s*\\(\\s*\\S+\\s+(\\d+)\\s+\\S+\\s*\\)"),
                                 QRegularExpression::MultilineOption);
    auto it = row.globalMatch(text.mid(begin, end - begin));
    while (it.hasNext())
        layers.insert(it.next().captured(1).toInt());
    return layers;
}

bool decodeFile(const QString &path, ShapeDecodeResult &out)
{
    OaDbReader handle;
    if (!handle.open(path))
        return false;
    const OaDbReaderImpl &d = handle.impl();
    if (!d.dataTblMapParsed || !d.stringTableParsed)
        return false;
    decodeShapes(d.fileImage, d.swapped, d.dataTblMap, d.toc, d.strings, out);
    return true;
}

bool contains(const Box &outer, const Box &inner)
{
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

QStringList realLayouts(const QString &root)
{
    QStringList out;
    QDirIterator it(root, {QStringLiteral("layout.oa")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).size() != 0) // the samples hold an empty placeholder file
            out << path;
    }
    out.sort();
    return out;
}

Box grown(const Box &b, qint64 d)
{
    const auto c = [](qint64 v) { return qint32(qBound(qint64(INT32_MIN), v, qint64(INT32_MAX))); };
    return {c(b.x1 - d), c(b.y1 - d), c(b.x2 + d), c(b.y2 + d)};
}

constexpr quint32 kMarkerTypeCode = 31; // markers (rule-check results) are figures of the cell too

bool isText(const ShapeRecord &s)
{
    return s.kind == ShapeKind::Text || s.kind == ShapeKind::EvalText || isTextDisplayKind(s.kind);
}

// The extent of what a cell draws itself: shape boxes, and for texts (whose extent is only
// estimated here) their origins. False when there is nothing.
bool drawnExtent(const QList<ShapeRecord> &shapes, Box &extent)
{
    bool any = false;
    for (const ShapeRecord &s : shapes) {
        const Box b = isText(s) ? Box{s.origin().x, s.origin().y, s.origin().x, s.origin().y} : s.box;
        if (b.inverted())
            continue;
        extent = any ? Box{qMin(extent.x1, b.x1), qMin(extent.y1, b.y1), qMax(extent.x2, b.x2), qMax(extent.y2, b.y2)}
                     : b;
        any = true;
    }
    return any;
}

// Whether the file holds a non-empty table of the object type code.
bool hasTable(const OaDbReader &handle, quint32 typeCode)
{
    const OaDbReaderImpl &d = handle.impl();
    return std::any_of(d.toc.cbegin(), d.toc.cend(),
                       [&](const FileTocEntry &e) { return !e.empty && d.dataTblMap.value(e.dataID) == typeCode; });
}

// The copies of the generated text cells scaled by two keep the box their generator gave them
// before scaling (see ScaledTextCopiesKeepTheUnscaledBox).
bool isScaledTextCopy(const QString &path)
{
    static const QRegularExpression name(QStringLiteral("/TEXT(#\\d+)?_m2(_v1)?/layout/layout\\.oa$"));
    return name.match(path).hasMatch();
}

} // namespace

// A path (or path segment) is its centre line stroked with its width: the line lies within the box
// grown by half the width; across a line along an axis the box is exactly the stroke, and a
// slanted line's box lies within the line's box grown by the width times sqrt 2.
TEST(RealLayouts, EveryPathHasItsCentreLine)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    qint64 paths = 0;
    for (const QString &path : realLayouts(root)) {
        ShapeDecodeResult r;
        ASSERT_TRUE(decodeFile(path, r)) << path.toStdString();
        for (const ShapeRecord &s : r.shapes) {
            if (s.kind != ShapeKind::Path || s.box.inverted())
                continue;
            ++paths;
            const std::string where = path.toStdString() + " row " + std::to_string(s.row);
            ASSERT_GE(s.points.size(), 2) << where;
            ASSERT_TRUE(s.widthSet && s.width > 0) << where;
            const qint64 half = s.width / 2;
            EXPECT_TRUE(contains(grown(s.box, half), pointsBoundingBox(s.points))) << where;
            if (s.points.size() != 2)
                continue;
            const Point &a = s.points[0], &b = s.points[1];
            if (a.y == b.y && a.x != b.x) { // across the line the box is the stroke
                EXPECT_EQ(qint64(s.box.y2) - s.box.y1, s.width) << where;
                EXPECT_EQ(qint64(s.box.y1) + s.box.y2, 2 * qint64(a.y)) << where;
            } else if (a.x == b.x && a.y != b.y) {
                EXPECT_EQ(qint64(s.box.x2) - s.box.x1, s.width) << where;
                EXPECT_EQ(qint64(s.box.x1) + s.box.x2, 2 * qint64(a.x)) << where;
            } else {
                // A slanted line runs corner to corner; custom ends may stick out far at one end,
                // so only the other end is held to within the width times sqrt 2 of its corner.
                const qint64 reach = qint64(std::ceil(s.width * M_SQRT2)) + 1;
                const auto nearCorner = [&](const Point &p) {
                    return qMin(qAbs(qint64(p.x) - s.box.x1), qAbs(qint64(p.x) - s.box.x2)) <= reach
                        && qMin(qAbs(qint64(p.y) - s.box.y1), qAbs(qint64(p.y) - s.box.y2)) <= reach;
                };
                EXPECT_TRUE(nearCorner(a) || nearCorner(b)) << where;
            }
        }
    }
    EXPECT_GT(paths, 13000);
}

TEST(RealLayouts, EveryShapeIsPlausible)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    const QSet<qint32> tech = techLayerNumbers(root);
    ASSERT_FALSE(tech.isEmpty());
    int files = 0, decoded = 0;
    qint64 total = 0;
    QDirIterator it(root, {QStringLiteral("layout.oa")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).size() == 0)
            continue; // an empty placeholder file in the samples
        ++files;
        ShapeDecodeResult r;
        ASSERT_NO_THROW(if (decodeFile(path, r))++ decoded;) << path.toStdString();
        QSet<qint32> headerLayers;
        for (const LppRow &row : r.lppRows)
            headerLayers.insert(row.layer);
        total += r.shapes.size();
        for (const ShapeRecord &s : r.shapes) {
            const std::string where = path.toStdString() + " row " + std::to_string(s.row);
            EXPECT_TRUE(tech.contains(s.layer) || headerLayers.contains(s.layer)) << where << " layer " << s.layer;
            EXPECT_FALSE(s.box.inverted()) << where;
            if (s.kind == ShapeKind::Rect) {
                EXPECT_TRUE(s.box.x1 < s.box.x2 && s.box.y1 < s.box.y2) << where;
            }
            if (s.kind == ShapeKind::Text || s.kind == ShapeKind::EvalText) {
                EXPECT_FALSE(s.text().isEmpty()) << where;
            }
            if ((s.kind == ShapeKind::Polygon || s.kind == ShapeKind::Line) && !s.points.isEmpty()) {
                EXPECT_TRUE(contains(s.box, pointsBoundingBox(s.points))) << where;
            }
            if (s.kind == ShapeKind::Path && !s.points.isEmpty()) {
                Box grown{s.box.x1 - 128, s.box.y1 - 128, s.box.x2 + 128, s.box.y2 + 128};
                EXPECT_TRUE(contains(grown, pointsBoundingBox(s.points))) << where;
            }
        }
    }
    EXPECT_GT(files, 0);
    EXPECT_EQ(decoded, files);
    EXPECT_GT(total, 0);
}

// Checked by hand against the cell's drawing: the letter "n" is two bars and one diagonal path.
TEST(RealLayouts, LetterNGolden)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    ShapeDecodeResult r;
    ASSERT_TRUE(decodeFile(root + QStringLiteral("/aureo_lib/n/layout/layout.oa"), r));
    ASSERT_EQ(r.lppRows.size(), 1);
    EXPECT_EQ(r.lppRows[0].layer, 9);
    EXPECT_TRUE(r.lppRows[0].reservedPurpose);
    ASSERT_EQ(r.shapes.size(), 3);
    EXPECT_EQ(r.shapes[0].kind, ShapeKind::Path);
    EXPECT_EQ(r.shapes[0].width, 4000);
    EXPECT_EQ(r.shapes[0].points, (QList<Point>{{13000, 2500}, {7000, 17500}}));
    EXPECT_EQ(r.shapes[1].box, (Box{12000, 0, 16000, 20000}));
    EXPECT_EQ(r.shapes[2].box, (Box{4000, 0, 8000, 20000}));
    for (const ShapeRecord &s : r.shapes)
        EXPECT_EQ(s.layer, 9);
}

// Text heights are stored plus one and read by a reader that already takes the one off: the
// heights of this cell's labels are whole microns only when the one is not taken off twice.
TEST(RealLayouts, TextHeightsAreRound)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    ShapeDecodeResult r;
    ASSERT_TRUE(decodeFile(root + QStringLiteral("/aureo_test_structure/SquareInductor300n/layout_20um/layout.oa"), r));
    QStringList texts;
    for (const ShapeRecord &s : r.shapes) {
        if (s.kind != ShapeKind::Text)
            continue;
        texts << s.text();
        EXPECT_EQ(s.height() % 1000, 0) << s.text().toStdString() << " " << s.height();
    }
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"a", "b", "gnd"}));
}

// Checked by hand: three segments of 5000 drawn as one U; each joint end is extended by half the
// width, so the segments meet at (802500, 391500) and (802500, -2500) and the free ends are flush.
TEST(RealLayouts, HingeSegmentsGolden)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    ShapeDecodeResult r;
    ASSERT_TRUE(decodeFile(root + QStringLiteral("/aureo_test_structure/hinge_pull_test/layout/layout.oa"), r));
    ASSERT_EQ(r.shapes.size(), 3);
    const QList<QList<Point>> lines{{{583000, 391500}, {802500, 391500}},
                                    {{802500, 391500}, {802500, -2500}},
                                    {{802500, -2500}, {583000, -2500}}};
    const QList<Box> boxes{{583000, 389000, 805000, 394000}, {800000, -5000, 805000, 394000},
                           {583000, -5000, 805000, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.shapes[i].kind, ShapeKind::Path);
        EXPECT_EQ(r.shapes[i].layer, 9);
        EXPECT_EQ(r.shapes[i].box, boxes[i]);
        EXPECT_EQ(r.shapes[i].width, 5000);
        EXPECT_EQ(r.shapes[i].points, lines[i]);
    }
}

// The cell's stored box bounds what the cell draws; a cell that draws only shapes (no texts,
// instances, vias or markers) is bounded exactly.
TEST(RealLayouts, ShapesLieInsideTheStoredCellBox)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    int checked = 0, exact = 0, scaledCopies = 0;
    for (const QString &path : realLayouts(root)) {
        OaDbReader handle;
        ASSERT_TRUE(handle.open(path)) << path.toStdString();
        const std::optional<Box> stored = handle.cellBoundingBox();
        Box extent;
        if (!stored || !drawnExtent(handle.shapes(), extent))
            continue;
        const std::string where = path.toStdString();
        if (isScaledTextCopy(path)) {
            ++scaledCopies;
            EXPECT_FALSE(contains(*stored, extent)) << where;
            continue;
        }
        ++checked;
        EXPECT_TRUE(contains(*stored, extent)) << where;
        const bool onlyShapes = handle.instances().isEmpty() && handle.vias().isEmpty()
            && !hasTable(handle, kMarkerTypeCode) && std::none_of(handle.shapes().cbegin(), handle.shapes().cend(), isText);
        if (onlyShapes) {
            ++exact;
            EXPECT_EQ(*stored, extent) << where;
        }
    }
    EXPECT_GT(checked, 250);
    EXPECT_GT(exact, 100);
    EXPECT_EQ(scaledCopies, 30);
}

// Checked by hand: TEXT#244 is one glyph, and TEXT#244_m2 the same glyph scaled by two, whose
// stored box is still the unscaled glyph's.
TEST(RealLayouts, ScaledTextCopiesKeepTheUnscaledBox)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    const Box glyph{150, 450, 1350, 1650};
    OaDbReader plain, scaled;
    ASSERT_TRUE(plain.open(root + QStringLiteral("/aureo_lib/TEXT#244/layout/layout.oa")));
    ASSERT_TRUE(scaled.open(root + QStringLiteral("/aureo_lib/TEXT#244_m2/layout/layout.oa")));
    EXPECT_EQ(plain.cellBoundingBox(), std::optional<Box>(glyph));
    EXPECT_EQ(scaled.cellBoundingBox(), std::optional<Box>(glyph));
    ASSERT_EQ(plain.shapes().size(), 1);
    ASSERT_EQ(scaled.shapes().size(), 1);
    EXPECT_EQ(plain.shapes()[0].box, glyph);
    EXPECT_EQ(scaled.shapes()[0].box, (Box{300, 900, 2700, 3300}));
    EXPECT_EQ(scaled.shapes()[0].kind, ShapeKind::Polygon);
}
