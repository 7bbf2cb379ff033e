// Generated outlines, box matching, linear fix-ups and text extents.
#include <diZedeLib/shapes/ShapeGeometry.h>
#include <diZedeLib/shapes/ShapeTableReader.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace oa;

TEST(Curves, EllipseClosesExactly)
{
    // Thirty-two steps give 33 points, the last repeating the first; the first lies on the right
    // edge at mid height, where 2.5 rounds to 3.
    const QList<Point> pts = ellipsePoints({0, 0, 10, 5}, 32);
    ASSERT_EQ(pts.size(), 33);
    EXPECT_EQ(pts.first(), (Point{10, 3}));
    EXPECT_EQ(pts.last(), pts.first());
}

TEST(Curves, ArcAndDonut)
{
    const QList<Point> arc = arcPoints({-100, -100, 100, 100}, 0, M_PI / 2, 16);
    ASSERT_EQ(arc.size(), 17);
    EXPECT_EQ(arc.first(), (Point{100, 0}));
    EXPECT_EQ(arc.last(), (Point{0, 100}));
    // The donut is two closed rings of 21 points each for 20 steps, the outer ring at indexes 0 to
    // 20 and the inner at 21 to 41; zero radii give no points at all.
    const QList<Point> donut = donutPoints({0, 0}, 100, 50, 20);
    ASSERT_EQ(donut.size(), 42);
    EXPECT_EQ(donut[0], (Point{100, 0}));
    EXPECT_EQ(donut[20], donut[0]);
    EXPECT_EQ(donut[21], (Point{50, 0}));
    EXPECT_EQ(donut[41], donut[21]);
    EXPECT_TRUE(donutPoints({0, 0}, 0, 0, 20).isEmpty());
    // A coordinate too large for int32 comes back as INT32_MIN, and halves round away from zero.
    EXPECT_EQ(roundCoordinate(1e12), INT32_MIN);
    EXPECT_EQ(roundCoordinate(-2.5), -3);
}

TEST(Curves, BoxMatchRules)
{
    const Box box{0, 0, 100, 100};
    const QList<Point> inner{{10, 50}, {90, 50}};
    // Two points that span the box across but not down match only in the tolerant mode; a lone
    // repeated point, or a point far outside, fails even there.
    EXPECT_TRUE(boxMatches(inner, box, true));
    EXPECT_FALSE(boxMatches(inner, box, false));
    EXPECT_FALSE(boxMatches({{50, 50}, {50, 50}}, box, true));
    EXPECT_FALSE(boxMatches({{-200, 0}, {100, 100}}, box, true));
}

TEST(Curves, LinearFixUps)
{
    ShapeRecord line;
    line.kind = ShapeKind::Line;
    line.box = {0, 0, 10, 20};
    // A line with no points takes the box's corners (x1, y2) and (x2, y1).
    fixLinearShape(line, false);
    EXPECT_EQ(line.points, (QList<Point>{{0, 20}, {10, 0}}));
    ShapeRecord poly;
    poly.kind = ShapeKind::Polygon;
    poly.box = {0, 0, 10, 10};
    poly.points = {{10, 0}, {10, 10}, {0, 10}, {0, 0}};
    fixLinearShape(poly, false);
    EXPECT_EQ(poly.points, (QList<Point>{{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
    poly.points = {{10, 0}, {10, 10}, {0, 10}, {0, 0}};
    fixLinearShape(poly, true);
    EXPECT_EQ(poly.points.first(), (Point{10, 0}));
}

TEST(Curves, TextExtentEstimates)
{
    // With height 100, "  ab " trims to two letters: width 2*100*894/1000 = 178 and depth
    // 100*1526/1000 = 152, so alignment 0 spans x 0..178 and y -152..0, and the descent shift of
    // 100*26/100 = 26 moves y to -178..-26.
    struct Case {
        QString text;
        quint8 alignment, orientation;
        Point origin;
        Box want;
    } cases[] = {
        {"  ab ", 0, 0, {0, 0}, {0, -178, 178, -26}},
        {"a", 4, 0, {1000, 1000}, {955, 898, 1045, 1050}},
        {"abc", 0, 1, {0, 0}, {26, -268, 178, 0}},
    };
    for (const Case &c : cases) {
        ShapeRecord r;
        TextFields &t = r.editText();
        t.text = c.text;
        t.height = 100;
        t.alignment = c.alignment;
        t.orientation = c.orientation;
        t.origin = c.origin;
        EXPECT_EQ(textBoxEstimate(r), c.want) << c.text.toStdString();
    }
    EXPECT_EQ(textFontName(8), QStringLiteral("milSpec"));
    EXPECT_EQ(textFontName(9), QStringLiteral("unknown"));
}
