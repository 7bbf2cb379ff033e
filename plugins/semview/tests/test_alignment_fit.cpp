// Alignment fitting against transforms computed by hand: translation, rotation across the full circle,
// scale, mirrored and degenerate pairs.
#include "AlignmentFit.h"

#include <gtest/gtest.h>

#include <cmath>

using semview::AlignmentFit;
using Result = semview::AlignmentFit::Result;

namespace {

constexpr double K = 1e6; // design units per millimetre at 1 nm per design unit

// The true relation of a test case: design = origin - scale × R(degrees) × (stage - pivot), optionally
// mirrored in x before the rotation. Rotation is counter-clockwise in x-right, y-up terms.
struct Truth
{
    QPointF origin{120000, -45000};
    QPointF pivot{12.5, -3.25};
    double scale = K;
    double degrees = 0;
    bool mirrored = false;

    QPointF operator()(QPointF stage) const
    {
        QPointF v = stage - pivot;
        if (mirrored)
            v.setX(-v.x());
        const double t = degrees * M_PI / 180;
        const QPointF r(v.x() * std::cos(t) - v.y() * std::sin(t), v.x() * std::sin(t) + v.y() * std::cos(t));
        return origin - scale * r;
    }
};

QList<QPointF> pairs(const Truth &truth, std::initializer_list<QPointF> stages)
{
    QList<QPointF> points;
    for (QPointF s : stages)
        points << truth(s) << s;
    return points;
}

void expectNear(QPointF actual, QPointF expected, double tolerance, const std::string &what)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << what;
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << what;
}

const QPointF S1(12.5, -3.25), S2(13.5, -2.75), S3(12.1, -1.9), Probe(14.2, -5.6);

} // namespace

TEST(OnePairAlignment, DesignMovesAgainstTheStageAtKUnitsPerMillimetre)
{
    const QTransform a = semview::onePairAlignment(QPointF(1000, 2000), QPointF(10, 20), K);
    expectNear(a.map(QPointF(10, 20)), QPointF(1000, 2000), 1e-6, "pair");
    expectNear(a.map(QPointF(10.5, 20)), QPointF(1000 - 500000, 2000), 1e-6, "+0.5 mm in x");
    expectNear(a.map(QPointF(10, 19)), QPointF(1000, 2000 + 1000000), 1e-6, "-1 mm in y");
    EXPECT_DOUBLE_EQ(semview::unitsPerMillimetre(1e-9), 1e6);
    EXPECT_DOUBLE_EQ(semview::unitsPerMillimetre(1e-6), 1e3);
}

TEST(AlignmentFit, OtherPointCountsLeaveTheTransformAlone)
{
    for (int count : {0, 1, 3, 5, 7, 8})
        EXPECT_EQ(semview::fitAlignment(QList<QPointF>(count, QPointF(1, 1)), K).result, Result::Unchanged) << count;
    const AlignmentFit one = semview::fitAlignment({QPointF(5, 6), QPointF(1, 2)}, K);
    EXPECT_EQ(one.result, Result::OnePair);
    expectNear(one.transform.map(QPointF(1, 2)), QPointF(5, 6), 1e-9, "one pair");
}

// Two pairs: a rotation with a uniform scale fits exactly at every angle of the circle.
TEST(AlignmentFit, TwoPairsFitEveryRotationOfTheCircle)
{
    for (double degrees = -360; degrees <= 360; degrees += 7.5) {
        for (double angle : {degrees, degrees + 0.01, degrees + 33.7}) {
            Truth truth;
            truth.degrees = angle;
            truth.scale = K * 1.07;
            const AlignmentFit fit = semview::fitAlignment(pairs(truth, {S1, S2}), K);
            const std::string what = "rotation " + std::to_string(angle);
            ASSERT_EQ(fit.result, Result::Complete) << what;
            expectNear(fit.transform.map(S1), truth(S1), 1e-3, what + " S1");
            expectNear(fit.transform.map(S2), truth(S2), 1e-3, what + " S2");
            expectNear(fit.transform.map(Probe), truth(Probe), 1e-3, what + " probe");
            bool invertible = false;
            const QTransform back = fit.transform.inverted(&invertible);
            ASSERT_TRUE(invertible) << what;
            expectNear(back.map(truth(Probe)), Probe, 1e-9, what + " inverse");
        }
    }
}

TEST(AlignmentFit, TwoPairsAcceptScalesFromKOver1_2ToKOver0_8)
{
    // 1 mm of stage travel between the pairs; the design distance decides.
    const struct
    {
        double designDistance;
        Result expected;
    } cases[] = {
        {833334, Result::Complete}, {1000000, Result::Complete}, {1250000, Result::Complete},
        {833333, Result::Error},    {800000, Result::Error},     {1250001, Result::Error},
        {0, Result::Error},
    };
    for (const auto &c : cases) {
        const QList<QPointF> points{QPointF(0, 0), QPointF(5, 5), QPointF(-c.designDistance, 0), QPointF(6, 5)};
        const AlignmentFit fit = semview::fitAlignment(points, K);
        EXPECT_EQ(fit.result, c.expected) << c.designDistance;
        if (fit.result == Result::Error) {
            // Falls back to the default alignment through pair 1.
            expectNear(fit.transform.map(QPointF(5, 5)), QPointF(0, 0), 1e-6, "fallback pair 1");
            expectNear(fit.transform.map(QPointF(6, 5)), QPointF(-K, 0), 1e-6, "fallback scale");
        }
    }
}

TEST(AlignmentFit, TwoPairsOnOneStagePointAreAnError)
{
    const QList<QPointF> same{QPointF(0, 0), S1, QPointF(1000, 0), S1};
    EXPECT_EQ(semview::fitAlignment(same, K).result, Result::Error);
    const QList<QPointF> both{QPointF(0, 0), S1, QPointF(0, 0), S1};
    EXPECT_EQ(semview::fitAlignment(both, K).result, Result::Error);
}

// Three pairs: a general affine map, accepted at any rotation when every direction is scaled within the
// band and nothing is mirrored.
TEST(AlignmentFit, ThreePairsFitEveryRotationOfTheCircle)
{
    for (double degrees = -180; degrees < 540; degrees += 5) {
        for (double scale : {K, K / 1.19, K / 0.81}) {
            Truth truth;
            truth.degrees = degrees;
            truth.scale = scale;
            const std::string what = "rotation " + std::to_string(degrees) + " scale " + std::to_string(scale);
            const AlignmentFit fit = semview::fitAlignment(pairs(truth, {S1, S2, S3}), K);
            ASSERT_EQ(fit.result, Result::Complete) << what;
            for (QPointF s : {S1, S2, S3, Probe})
                expectNear(fit.transform.map(s), truth(s), 1e-2, what);
        }
    }
}

TEST(AlignmentFit, ThreePairsWithSlightlyDifferentAxisScales)
{
    // A stage whose y travel reads 4 % long: the affine fit keeps the difference.
    const auto truth = [](QPointF s) { return QPointF(-K * (s.x() - 10), -K * 0.96 * (s.y() - 20)); };
    const QList<QPointF> points{truth(S1), S1, truth(S2), S2, truth(S3), S3};
    const AlignmentFit fit = semview::fitAlignment(points, K);
    ASSERT_EQ(fit.result, Result::Complete);
    expectNear(fit.transform.map(Probe), truth(Probe), 1e-3, "probe");
    EXPECT_NEAR(fit.transform.m11(), -K, 1e-3);
    EXPECT_NEAR(fit.transform.m22(), -0.96 * K, 1e-3);
}

TEST(AlignmentFit, ThreePairsThatMirrorOrLeaveTheBandAreErrors)
{
    const struct
    {
        const char *what;
        Truth truth;
    } cases[] = {
        {"mirrored", [] { Truth t; t.mirrored = true; return t; }()},
        {"mirrored and rotated", [] { Truth t; t.mirrored = true; t.degrees = 127; return t; }()},
        {"scale too small", [] { Truth t; t.scale = K / 1.25; return t; }()},
        {"scale too large", [] { Truth t; t.scale = K / 0.75; t.degrees = 60; return t; }()},
    };
    for (const auto &c : cases) {
        const AlignmentFit fit = semview::fitAlignment(pairs(c.truth, {S1, S2, S3}), K);
        EXPECT_EQ(fit.result, Result::Error) << c.what;
        expectNear(fit.transform.map(S1), c.truth(S1), 1e-6, std::string(c.what) + ": fallback keeps pair 1");
        expectNear(fit.transform.map(S1 + QPointF(1, 0)), c.truth(S1) - QPointF(K, 0), 1e-3,
                   std::string(c.what) + ": fallback scale");
    }
}

TEST(AlignmentFit, ThreePairsStretchedAlongOneDirectionAreErrors)
{
    // Both axes look fine on their own (column lengths within the band) but the map squashes the
    // diagonal: the smallest scale is what counts.
    const double a = -K, b = -0.6 * K, c = -0.6 * K, d = -K;
    const auto map = [&](QPointF s) { return QPointF(a * s.x() + b * s.y(), c * s.x() + d * s.y()); };
    const QList<QPointF> points{map(S1), S1, map(S2), S2, map(S3), S3};
    EXPECT_EQ(semview::fitAlignment(points, K).result, Result::Error);
}

TEST(AlignmentFit, ThreePairsOnOneLineAreErrors)
{
    Truth truth;
    const QPointF onLine = S1 + 2 * (S2 - S1);
    EXPECT_EQ(semview::fitAlignment(pairs(truth, {S1, S2, onLine}), K).result, Result::Error);
    EXPECT_EQ(semview::fitAlignment(pairs(truth, {S1, S1, S3}), K).result, Result::Error);
    // Stage points apart, design points on one line: the fit would collapse the plane.
    QList<QPointF> flat = pairs(truth, {S1, S2, S3});
    flat[4] = flat[0] + 2 * (flat[2] - flat[0]);
    const AlignmentFit fit = semview::fitAlignment(flat, K);
    EXPECT_EQ(fit.result, Result::Error);
    EXPECT_TRUE(fit.transform.isInvertible());
}

TEST(AxisScales, SingularValuesOfRotationsScalesAndShears)
{
    const auto check = [](double a, double b, double c, double d, double large, double small) {
        const semview::AxisScales s = semview::axisScales(a, b, c, d);
        EXPECT_NEAR(s.largest, large, 1e-9 * large + 1e-12);
        EXPECT_NEAR(s.smallest, small, 1e-9 * large + 1e-12);
    };
    check(-2, 0, 0, -2, 2, 2);
    const double t = 0.7;
    check(3 * std::cos(t), -3 * std::sin(t), 3 * std::sin(t), 3 * std::cos(t), 3, 3);
    check(4, 0, 0, -1, 4, 1);
    check(1, 1, 1, 1, 2, 0);
    check(0, 0, 0, 0, 0, 0);
}
