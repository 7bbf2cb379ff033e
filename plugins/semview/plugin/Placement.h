// Where the host draws the background image: the seven placement values and the image centre they give.
#pragma once

#include <QtCore/QPointF>
#include <QtGui/QTransform>

namespace semview {

struct Placement
{
    double x = 0, y = 0;
    double scaleX = 1, scaleY = 1;
    double shearX = 0, shearY = 0;
    double rotation = 0; // degrees
};

// Image pixel (u, v) lands at transform(placement).map(u, v) in design units.
QTransform placementTransform(const Placement &placement);
// The design position of pixel (h, h), h = imageSize div 2.
QPointF imageCentre(const Placement &placement, int imageSize);
// Moves the image (x and y only) so that its centre lands on `target`.
void moveCentreTo(Placement &placement, QPointF target, int imageSize);
// Whether the host can draw by the placement: every value finite and neither scale zero.
bool isDrawable(const Placement &placement);

} // namespace semview
