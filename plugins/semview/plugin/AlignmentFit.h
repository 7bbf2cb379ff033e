// Wafer alignment: the transform from stage positions (millimetres) to design positions (design units)
// fitted to one, two or three point pairs.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtGui/QTransform>

namespace semview {

// Design units per millimetre of stage travel, for `unitScale` metres per design unit.
double unitsPerMillimetre(double unitScale);

// The default alignment through one pair: the design moves against the stage at `k` design units per
// millimetre, A(p) = design - k (p - stage).
QTransform onePairAlignment(QPointF design, QPointF stage, double k);

// True when a measured scale lies within the accepted band around k: measured × 0.8 ≤ k ≤ measured × 1.2.
bool scaleAccepted(double measured, double k);

struct AlignmentFit
{
    enum class Result {
        Unchanged, // not 1, 2 or 3 pairs: the current transform stays
        OnePair,   // the default alignment through pair 1
        Complete,  // two or three pairs fitted within the scale band
        Error,     // the pairs give no acceptable fit: `transform` is the one-pair alignment of pair 1
    };
    Result result = Result::Unchanged;
    QTransform transform;
};

// `points` holds the pairs as design point, stage point, design point, stage point, ... Two pairs give a
// rotation with a uniform scale, three pairs a general affine map; either must keep the orientation of the
// default alignment (no mirror) and scale every direction within the band around k.
AlignmentFit fitAlignment(const QList<QPointF> &points, double k);

// The scales of a linear map in its strongest and weakest direction (singular values), largest first.
struct AxisScales
{
    double largest = 0;
    double smallest = 0;
};
AxisScales axisScales(double a, double b, double c, double d);

} // namespace semview
