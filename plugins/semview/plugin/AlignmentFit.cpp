// Alignment fitting on one to three point pairs.
#include "AlignmentFit.h"

#include <QtCore/QLineF>

#include <cmath>

namespace semview {

namespace {

constexpr double LowerBand = 0.8;
constexpr double UpperBand = 1.2;

double length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

AlignmentFit fitted(AlignmentFit::Result result, const QTransform &transform)
{
    AlignmentFit fit;
    fit.result = result;
    fit.transform = transform;
    return fit;
}

AlignmentFit rejected(const QList<QPointF> &points, double k)
{
    return fitted(AlignmentFit::Result::Error, onePairAlignment(points[0], points[1], k));
}

AlignmentFit twoPairs(const QList<QPointF> &points, double k)
{
    const QPointF d1 = points[0], s1 = points[1], d2 = points[2], s2 = points[3];
    const QPointF vS = s2 - s1;
    const QPointF vD = d2 - d1;
    const double r = length(vD) / length(vS);
    if (!std::isfinite(r) || !scaleAccepted(r, k))
        return rejected(points, k);
    const double theta = QLineF(QPointF(), -vS).angle() - QLineF(QPointF(), vD).angle();
    const QTransform a = QTransform().translate(d1.x(), d1.y()).scale(-r, -r).rotate(theta).translate(-s1.x(), -s1.y());
    return fitted(AlignmentFit::Result::Complete, a);
}

AlignmentFit threePairs(const QList<QPointF> &points, double k)
{
    const QPointF d1 = points[0], s1 = points[1], d2 = points[2], s2 = points[3], d3 = points[4], s3 = points[5];
    // D = M × S with the points as columns (x, y, 1): solved relative to pair 1, which keeps the numbers
    // small when the stage points lie far from the origin.
    const QPointF u2 = s2 - s1, u3 = s3 - s1;
    const QPointF e2 = d2 - d1, e3 = d3 - d1;
    const double det = u2.x() * u3.y() - u3.x() * u2.y();
    if (!std::isfinite(det) || std::abs(det) <= 1e-12 * length(u2) * length(u3))
        return rejected(points, k);
    const double a = (e2.x() * u3.y() - e3.x() * u2.y()) / det;
    const double b = (e3.x() * u2.x() - e2.x() * u3.x()) / det;
    const double c = (e2.y() * u3.y() - e3.y() * u2.y()) / det;
    const double d = (e3.y() * u2.x() - e2.y() * u3.x()) / det;
    const double tx = d1.x() - a * s1.x() - b * s1.y();
    const double ty = d1.y() - c * s1.x() - d * s1.y();
    // Every direction must be scaled within the band and the map must not mirror: a rotated wafer is
    // accepted at any angle, a mirrored or collapsed fit means the pairs do not belong together.
    const AxisScales scales = axisScales(a, b, c, d);
    const bool keepsOrientation = a * d - b * c > 0;
    if (!keepsOrientation || !std::isfinite(tx) || !std::isfinite(ty) || !scaleAccepted(scales.largest, k) ||
        !scaleAccepted(scales.smallest, k))
        return rejected(points, k);
    return fitted(AlignmentFit::Result::Complete, QTransform(a, c, b, d, tx, ty));
}

} // namespace

double unitsPerMillimetre(double unitScale)
{
    return 0.001 / unitScale;
}

QTransform onePairAlignment(QPointF design, QPointF stage, double k)
{
    return QTransform().translate(design.x(), design.y()).scale(-k, -k).translate(-stage.x(), -stage.y());
}

bool scaleAccepted(double measured, double k)
{
    return measured * LowerBand <= k && k <= measured * UpperBand;
}

AxisScales axisScales(double a, double b, double c, double d)
{
    // Singular values of [[a, b], [c, d]] from the sum of squares and the determinant.
    const double half = (a * a + b * b + c * c + d * d) / 2;
    const double det = a * d - b * c;
    const double spread = std::sqrt(std::max(0.0, half * half - det * det));
    AxisScales scales;
    scales.largest = std::sqrt(half + spread);
    scales.smallest = std::sqrt(std::max(0.0, half - spread));
    return scales;
}

AlignmentFit fitAlignment(const QList<QPointF> &points, double k)
{
    switch (points.size()) {
    case 2:
        return fitted(AlignmentFit::Result::OnePair, onePairAlignment(points[0], points[1], k));
    case 4:
        return twoPairs(points, k);
    case 6:
        return threePairs(points, k);
    default:
        return AlignmentFit();
    }
}

} // namespace semview
