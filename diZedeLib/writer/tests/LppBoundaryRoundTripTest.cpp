// Layer and purpose numbers of every pair-header form, and PR boundary points, read back as written.
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace oa;

namespace {

// A minimal figure at x offset at: a 10 by 20 box, and for Path, Polygon and Line three L-shaped
// points. Paths get width 4. Texts are named after the offset with height 10. Other kinds keep
// only the box.
WriteShapeRecord figure(WriteShapeKind k, qint32 layer, qint32 purpose, qint32 at)
{
    WriteShapeRecord s;
    s.kind = k;
    s.layer = layer;
    s.purpose = purpose;
    s.box = {at, 0, at + 10, 20};
    if (k == WriteShapeKind::Path || k == WriteShapeKind::Polygon || k == WriteShapeKind::Line)
        s.points = {{at, 0}, {at + 10, 0}, {at + 10, 20}};
    if (k == WriteShapeKind::Path)
        s.width = 4;
    if (k == WriteShapeKind::Text) {
        s.text = QStringLiteral("L%1").arg(at);
        s.origin = {at, 0};
        s.height = 10;
    }
    return s;
}

// Uses EXPECT rather than ASSERT so it can still return the reader; callers assert on what it
// decoded. Each call writes the same path in dir.
std::unique_ptr<OaDbReader> writeAndOpen(const QTemporaryDir &dir, const WriteDesign &d, bool compress)
{
    const QString path = dir.filePath(QStringLiteral("lib/top/layout/layout.oa"));
    QString error;
    EXPECT_TRUE(writeDesign(path, d, error, compress)) << error.toStdString();
    auto r = std::make_unique<OaDbReader>();
    EXPECT_TRUE(r->open(path)) << r->lastError().toStdString();
    r->decodeTables(kDecodeCellView);
    return r;
}

// The name becomes the SCOPED_TRACE for its case.
struct LppCase {
    const char *name;
    QList<WriteShapeRecord> shapes;
};

// Each builder and each header form: one pair (template and stored samples), two to four pairs of
// rectangles, any kinds with two to four pairs, more than four pairs; values at one, two and four bytes.
QList<LppCase> lppCases()
{
    QList<LppCase> cases;
    cases.append({"one rect, purpose 252", {figure(WriteShapeKind::Rect, 3, 252, 0)}});
    cases.append({"one rect, layer 255", {figure(WriteShapeKind::Rect, 255, 1, 0)}});
    // 70000 is above 65535, so it needs four bytes; 255 fits one byte, and 256 and 300 need two.
    cases.append({"one rect, layer 70000 purpose 70000", {figure(WriteShapeKind::Rect, 70000, 70000, 0)}});
    cases.append({"one text, purpose 251", {figure(WriteShapeKind::Text, 7, 251, 0)}});
    cases.append({"one polygon, layer 255", {figure(WriteShapeKind::Polygon, 255, 251, 0)}});
    cases.append({"one path, purpose 252", {figure(WriteShapeKind::Path, 4, 252, 0)}});
    cases.append({"rects on three purposes", {figure(WriteShapeKind::Rect, 9, 14, 0), figure(WriteShapeKind::Rect, 9, 251, 20), figure(WriteShapeKind::Rect, 9, 252, 40)}});
    cases.append({"rects, layer 255 twice", {figure(WriteShapeKind::Rect, 255, 1, 0), figure(WriteShapeKind::Rect, 2, 1, 20)}});
    cases.append({"rects on four pairs, wide",
                  {figure(WriteShapeKind::Rect, 300, 251, 0), figure(WriteShapeKind::Rect, 9, 14, 20), figure(WriteShapeKind::Ellipse, 9, 251, 40), figure(WriteShapeKind::Rect, 1, 2, 60)}});
    cases.append({"kinds on layer 9, purposes 14 and 251",
                  {figure(WriteShapeKind::Rect, 9, 14, 0), figure(WriteShapeKind::Polygon, 9, 251, 20), figure(WriteShapeKind::Text, 9, 14, 40), figure(WriteShapeKind::Path, 9, 251, 60)}});
    cases.append({"kinds on three wide pairs",
                  {figure(WriteShapeKind::Rect, 9, 14, 0), figure(WriteShapeKind::Polygon, 9, 251, 20), figure(WriteShapeKind::Text, 9, 252, 40), figure(WriteShapeKind::Line, 255, 1, 60)}});
    cases.append({"kinds on four wide pairs",
                  {figure(WriteShapeKind::Text, 1, 251, 0), figure(WriteShapeKind::Polygon, 256, 251, 20), figure(WriteShapeKind::Rect, 9, 14, 40), figure(WriteShapeKind::Path, 9, 252, 60)}});
    QList<WriteShapeRecord> many;
    // Seven distinct pairs: layers alternate 9 and 259, purposes 14, 74, ... 374 (past 255 from
    // the sixth), and kinds cycle Rect, Polygon, Text.
    for (int i = 0; i < 7; ++i)
        many.append(figure(i % 3 == 0 ? WriteShapeKind::Rect : i % 3 == 1 ? WriteShapeKind::Polygon : WriteShapeKind::Text,
                           9 + (i % 2) * 250, 14 + i * 60, i * 20));
    cases.append({"seven pairs, wide", many});
    QList<WriteShapeRecord> linked = {figure(WriteShapeKind::Rect, 9, 14, 0), figure(WriteShapeKind::Rect, 9, 251, 20), figure(WriteShapeKind::Polygon, 255, 252, 40)};
    // Links the first figure to net 0; the test adds that net.
    linked[0].net = 0;
    cases.append({"linked figures on three wide pairs", linked});
    return cases;
}

// The parameter is the compress flag; dir is shared by all cases of a test.
class LppRoundTrip : public ::testing::TestWithParam<bool> {
protected:
    QTemporaryDir dir;
};

TEST_P(LppRoundTrip, LayersAndPurposesComeBackAsWritten)
{
    // Each case is its own design, written and read alone.
    for (const LppCase &c : lppCases()) {
        SCOPED_TRACE(c.name);
        WriteDesign d;
        d.cellName = QStringLiteral("top");
        d.shapes = c.shapes;
        for (const WriteShapeRecord &s : c.shapes) {
            // Adds one empty net record when any figure names a net, so net 0 exists.
            if (s.net >= 0 && d.connectivity.nets.isEmpty())
                d.connectivity.nets.append(WriteNetRecord{});
        }
        auto r = writeAndOpen(dir, d, GetParam());
        const QList<ShapeRecord> &shapes = r->shapes();
        ASSERT_EQ(shapes.size(), c.shapes.size());
        for (qsizetype i = 0; i < shapes.size(); ++i) {
            EXPECT_EQ(shapes.at(i).layer, c.shapes.at(i).layer) << "figure " << i;
            EXPECT_EQ(shapes.at(i).purpose, c.shapes.at(i).purpose) << "figure " << i;
            // No layer or purpose written here may come back flagged as reserved.
            EXPECT_FALSE(shapes.at(i).reservedPurpose) << "figure " << i;
        }
    }
}

// PR boundary polygons of several shapes, alone or beside figures, come back point for point.
TEST_P(LppRoundTrip, PrBoundaryPointsComeBackAsWritten)
{
    // Two rectangles (one at negative coordinates), a six-point L, a triangle, and one whose
    // values pass 16 bits.
    const QList<QList<ObjPoint>> polygons = {
        {{0, 0}, {1000, 0}, {1000, 800}, {0, 800}},
        {{-500, -300}, {700, -300}, {700, 900}, {-500, 900}},
        {{0, 0}, {600, 0}, {600, 200}, {300, 200}, {300, 500}, {0, 500}},
        {{0, 0}, {400, 100}, {200, 350}},
        {{10, 20}, {30000, 20}, {30000, 70000}, {10, 70000}},
    };
    // Each polygon alone and beside two figures on different pairs.
    for (bool withFigures : {false, true}) {
        for (const QList<ObjPoint> &poly : polygons) {
            SCOPED_TRACE(::testing::Message() << poly.size() << " points, figures " << withFigures);
            WriteDesign d;
            d.cellName = QStringLiteral("top");
            if (withFigures)
                d.shapes = {figure(WriteShapeKind::Rect, 9, 14, 0), figure(WriteShapeKind::Polygon, 9, 251, 20)};
            // One boundary per design.
            d.connectivity.prBoundaries.append(poly);
            auto r = writeAndOpen(dir, d, GetParam());
            ASSERT_TRUE(r->hasPrBoundary());
            const BoundaryRecord b = r->findPrBoundary();
            QList<Point> want;
            for (const ObjPoint &p : poly)
                want.append({p.x, p.y});
            EXPECT_EQ(b.points, want);
            // The points must have been read from the file.
            EXPECT_TRUE(b.pointsStored);
        }
    }
}

// Every test runs uncompressed (false) and compressed (true).
INSTANTIATE_TEST_SUITE_P(PlainAndCompressed, LppRoundTrip, ::testing::Values(false, true));

} // namespace
