// Seeded property test: designs of random figures of every kind, written by the writer and decoded
// by our reader, come back equal figure by figure.
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/shapes/ShapeGeometry.h>
#include <diZedeLib/shapes/ShapeTableReader.h>
#include <diZedeLib/writer/DesignWriter.h>
#include <diZedeLib/writer/ShapeTables.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace oa;

namespace {

// Every figure kind the writer writes.
constexpr WriteShapeKind kKinds[10] = {WriteShapeKind::Rect,     WriteShapeKind::Path, WriteShapeKind::Polygon,
                                       WriteShapeKind::Text,     WriteShapeKind::Line, WriteShapeKind::Ellipse,
                                       WriteShapeKind::Dot,      WriteShapeKind::EvalText, WriteShapeKind::Arc,
                                       WriteShapeKind::Donut};

// Smallest box holding every point, grown from the first point outward; the list must not be
// empty. Example: {(0,5),(3,-2)} gives {0,-2,3,5}.
ObjBox pointsBoxOf(const QList<ObjPoint> &pts)
{
    ObjBox b{pts.first().x, pts.first().y, pts.first().x, pts.first().y};
    for (const ObjPoint &p : pts)
        b = {qMin(b.x1, p.x), qMin(b.y1, p.y), qMax(b.x2, p.x), qMax(b.y2, p.y)};
    return b;
}

// Draws random figure records from one Mersenne Twister seeded by the test parameter. Every random
// value goes through between, so a seed always rebuilds the same design, and changing the order of
// calls changes every design after it.
class FigureMaker {
public:
    // Even seeds draw on up to four layer-purpose pairs (the compact pair headers), odd ones on many.
    explicit FigureMaker(quint32 seed) : m_rng(seed), m_layers(seed % 2 ? 12 : 2), m_purposes(seed % 2 ? 3 : 1) {}

    // Both ends are included, as std::uniform_int_distribution takes a closed range.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    // Small, large and extreme coordinates, negative as often as positive.
    qint32 coordinate()
    {
        // Draws 0 to 5: 0 gives values up to a billion either way (one in six), 1 up to a million
        // (one in six), and the other four give small values.
        switch (between(0, 5)) {
        case 0: return between(-1000000000, 1000000000);
        case 1: return between(-1000000, 1000000);
        default: return between(-2000, 2000);
        }
    }

    qint32 step()
    {
        // One step in four is large (up to 3,000,000), the rest up to 500, and the sign is even
        // odds; a step is never zero.
        const qint32 d = between(0, 3) == 0 ? between(1, 3000000) : between(1, 500);
        return between(0, 1) ? d : -d;
    }

    ObjBox box()
    {
        const qint32 x = coordinate(), y = coordinate();
        // Width and height are at least 1, so x2 > x1 and y2 > y1; a billion plus 5000 still fits
        // in qint32.
        return {x, y, x + between(1, 5000), y + between(1, 5000)};
    }

    // Manhattan lists alternate the axis (first move along either); others move freely and may
    // repeat a point.
    QList<ObjPoint> points(int count, bool manhattan)
    {
        // The first point is random; each later one is derived from the one before it.
        QList<ObjPoint> pts{{coordinate(), coordinate()}};
        // Picks the axis of the first Manhattan move.
        bool vertical = between(0, 1) == 1;
        while (pts.size() < count) {
            ObjPoint p = pts.last();
            if (manhattan) {
                (vertical ? p.y : p.x) += step();
                vertical = !vertical;
            } else if (between(0, 7) != 0) {
                p.x += step();
                p.y += step();
            }
            pts.append(p);
        }
        return pts;
    }

    // Fills the fields a kind uses on top of the shared layer, purpose and box. Layer is
    // 1..m_layers and purpose is 0..m_purposes. Some kinds replace the random box. serial makes
    // each text distinct.
    WriteShapeRecord figure(WriteShapeKind kind, int serial)
    {
        WriteShapeRecord f;
        f.kind = kind;
        f.layer = between(1, m_layers);
        f.purpose = between(0, m_purposes);
        f.box = box();
        switch (kind) {
        case WriteShapeKind::Path:
            f.points = points(between(2, 7), between(0, 1) == 1);
            // A path drawn on one point has no centre line to find in its box.
            if (const ObjBox b = pointsBoxOf(f.points); b.x1 == b.x2 && b.y1 == b.y2)
                f.points.last().x += step();
            // One width in five is small (0 to 3, possibly odd or zero); the rest are even, 2 to
            // 5000.
            f.width = between(0, 4) == 0 ? between(0, 3) : 2 * between(1, 2500);
            // The style is 0 to 3; the begin and end extensions are each 0 to 255.
            f.pathStyle = quint8(between(0, 3));
            f.beginExt = between(0, 255);
            f.endExt = between(0, 255);
            break;
        case WriteShapeKind::Polygon:
            // Half the polygons have an even count from 4 to 12, the rest 3 to 9; each is
            // Manhattan half the time.
            f.points = points(between(0, 1) ? 2 * between(2, 6) : between(3, 9), between(0, 1) == 1);
            break;
        case WriteShapeKind::Line:
            // Lines are Manhattan one time in three.
            f.points = points(between(2, 6), between(0, 2) == 0);
            break;
        case WriteShapeKind::Text:
        case WriteShapeKind::EvalText:
            f.text = QStringLiteral("t%1").arg(serial);
            f.origin = {coordinate(), coordinate()};
            f.height = between(1, 5000);
            f.alignment = quint8(between(0, 8));
            f.orientation = Orientation(between(0, 7));
            f.font = quint8(between(0, 8));
            // The written text box is derived from origin and height, three heights wide;
            // expectFigure checks only the text's own fields.
            f.box = {f.origin.x, f.origin.y, f.origin.x + f.height * 3, f.origin.y + f.height};
            break;
        case WriteShapeKind::Dot:
            // A dot's box shrinks to its lower-left corner.
            f.box = {f.box.x1, f.box.y1, f.box.x1, f.box.y1};
            break;
        case WriteShapeKind::Arc:
            // Angles run from -3.141 to 3.141 in thousandths; equal ends are pushed apart by 0.5.
            f.arcStart = between(-3141, 3141) / 1000.0;
            f.arcStop = between(-3141, 3141) / 1000.0;
            if (f.arcStop == f.arcStart)
                f.arcStop += 0.5;
            break;
        case WriteShapeKind::Donut:
            // The centre sits one unit inside the box corner, and the hole radius (0 up to radius
            // - 1) stays below the radius.
            f.donutCenter = {f.box.x1 + 1, f.box.y1 + 1};
            f.donutRadius = between(2, 100000);
            f.donutHoleRadius = between(0, f.donutRadius - 1);
            break;
        default:
            break;
        }
        return f;
    }

private:
    // The only source of randomness; every draw advances it.
    std::mt19937 m_rng;
    // 12 layers for odd seeds, 2 for even ones.
    int m_layers;
    // With between(0, m_purposes), purposes are 0..3 for odd seeds and 0..1 for even ones.
    int m_purposes;
};

// Converts writer points into reader points so the lists can be compared with EXPECT_EQ.
QList<Point> asPoints(const QList<ObjPoint> &pts)
{
    QList<Point> out;
    for (const ObjPoint &p : pts)
        out.append({p.x, p.y});
    return out;
}

// Writer box to reader box, field for field.
Box asBox(const ObjBox &b) { return {b.x1, b.y1, b.x2, b.y2}; }

// What the reader must give for a written figure (texts: their own fields, not the box).
void expectFigure(const WriteShapeRecord &w, const ShapeRecord &s)
{
    EXPECT_EQ(s.kind, w.kind);
    EXPECT_EQ(s.layer, w.layer);
    EXPECT_EQ(s.purpose, w.purpose);
    // Links come back as the kind (1 net, 3 pin) and the id plus one.
    EXPECT_EQ(s.assocKind, w.net >= 0 ? 1 : w.pin >= 0 ? 3 : 0);
    // When both links are set, the net wins. Example: net 4 gives kind 1, value1 5 and value3 -1.
    EXPECT_EQ(s.assocValue1(), w.net >= 0 ? w.net + 1 : -1);
    // A pin shows up only when no net is set: pin 7 with no net gives value3 8.
    EXPECT_EQ(s.assocValue3(), w.net < 0 && w.pin >= 0 ? w.pin + 1 : -1);
    switch (w.kind) {
    case WriteShapeKind::Path: {
        EXPECT_EQ(s.points, asPoints(w.points));
        // The expected path box is computed from the centre line, width, style and extensions, not
        // from the written box.
        EXPECT_EQ(s.box, asBox(pathExtent(w.points, w.width, w.pathStyle, w.beginExt, w.endExt)));
        EXPECT_TRUE(s.widthSet);
        EXPECT_EQ(s.width, w.width);
        EXPECT_EQ(s.pathStyle, w.pathStyle);
        EXPECT_EQ(s.beginExt, w.beginExt);
        EXPECT_EQ(s.endExt, w.endExt);
        break;
    }
    case WriteShapeKind::Polygon:
    case WriteShapeKind::Line:
        EXPECT_EQ(s.points, asPoints(w.points));
        // The box is the points' bounds, so the random written box does not count here.
        EXPECT_EQ(s.box, asBox(pointsBoxOf(w.points)));
        break;
    case WriteShapeKind::Text:
    case WriteShapeKind::EvalText:
        EXPECT_EQ(s.text(), w.text);
        EXPECT_EQ(s.origin(), (Point{w.origin.x, w.origin.y}));
        EXPECT_EQ(s.height(), w.height);
        EXPECT_EQ(s.alignment(), w.alignment);
        EXPECT_EQ(s.orientation(), code(w.orientation));
        EXPECT_EQ(s.fontName(), textFontName(w.font));
        break;
    case WriteShapeKind::Ellipse:
        EXPECT_EQ(s.box, asBox(w.box));
        // Curved kinds come back as the points the shared geometry helpers give for the written
        // box, with the counts passed here.
        EXPECT_EQ(s.points, ellipsePoints(asBox(w.box), 32));
        break;
    case WriteShapeKind::Arc:
        EXPECT_EQ(s.box, asBox(w.box));
        EXPECT_EQ(s.points, arcPoints(asBox(w.box), w.arcStart, w.arcStop, 16));
        break;
    case WriteShapeKind::Donut:
        EXPECT_EQ(s.box, asBox(w.box));
        EXPECT_EQ(s.points, donutPoints({w.donutCenter.x, w.donutCenter.y}, quint32(w.donutRadius),
                                        quint32(w.donutHoleRadius), 20));
        break;
    default:
        // Rect and Dot check only the box.
        EXPECT_EQ(s.box, asBox(w.box));
        break;
    }
}

// The parameter is the seed.
class FigureRoundTrip : public ::testing::TestWithParam<quint32> {};

TEST_P(FigureRoundTrip, EveryFigureComesBackEqual)
{
    // One maker per seed, so a failure names everything needed to repeat it.
    FigureMaker make(GetParam());
    WriteDesign d;
    d.cellName = QStringLiteral("figures");
    // Every kind at least once, then a random mix (rows beyond four use the wider column forms).
    const int count = make.between(10, 70);
    for (int i = 0; i < count; ++i)
        d.shapes.append(make.figure(kKinds[i < 10 ? i : make.between(0, 9)], i));
    // Every third design links figures to nets and pins (ids across the one- and two-byte widths).
    if (GetParam() % 3 == 0) {
        for (WriteShapeRecord &f : d.shapes) {
            // Picks 0 and 3 leave the figure unlinked, so about half are linked. Odd seeds draw
            // net ids up to 300, even seeds up to 40.
            const int pick = make.between(0, 3);
            if (pick == 1)
                f.net = make.between(0, GetParam() % 2 ? 300 : 40);
            else if (pick == 2)
                f.pin = make.between(0, 40);
        }
    }

    QTemporaryDir dir;
    // Nested directories inside the temporary directory.
    const QString path = dir.filePath(QStringLiteral("lib/figures/layout/layout.oa"));
    QString error;
    // Odd seeds pass true as the writer's last flag, the one LppRoundTrip calls compress.
    ASSERT_TRUE(writeDesign(path, d, error, GetParam() % 2 == 1)) << error.toStdString();
    OaDbReader r;
    ASSERT_TRUE(r.open(path)) << r.lastError().toStdString();
    r.decodeTables(kDecodeCellView);
    const QList<ShapeRecord> &shapes = r.shapes();
    // Figures are matched by index, so the counts must agree first.
    ASSERT_EQ(shapes.size(), d.shapes.size());
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        // The trace names the seed, index and kind code to reproduce a failure.
        SCOPED_TRACE(testing::Message() << "seed " << GetParam() << " figure " << i << " kind "
                                        << int(code(d.shapes[i].kind)));
        expectFigure(d.shapes.at(i), shapes.at(i));
    }
}

// Range excludes its end, so seeds are 1 through 40.
INSTANTIATE_TEST_SUITE_P(Seeds, FigureRoundTrip, ::testing::Range(1u, 41u));

} // namespace
