// The host's placement convention.
#include "Placement.h"

#include <cmath>

namespace semview {

QTransform placementTransform(const Placement &p)
{
    // Qt applies the last call first, so a pixel is rotated, sheared, then scaled with y flipped
    // by the negative scaleY, and only then translated.
    return QTransform()
        .translate(p.x, p.y)
        .scale(p.scaleX, -p.scaleY)
        .shear(p.shearX, p.shearY)
        .rotate(p.rotation);
}

QPointF imageCentre(const Placement &placement, int imageSize)
{
    const int h = imageSize / 2;
    return placementTransform(placement).map(QPointF(h, h));
}

void moveCentreTo(Placement &placement, QPointF target, int imageSize)
{
    const QPointF centre = imageCentre(placement, imageSize);
    // This works because the translation acts last: changing x and y moves every mapped pixel, the
    // centre included, by the same amount.
    placement.x += target.x() - centre.x();
    placement.y += target.y() - centre.y();
}

bool isDrawable(const Placement &p)
{
    for (const double v : {p.x, p.y, p.scaleX, p.scaleY, p.shearX, p.shearY, p.rotation})
        if (!std::isfinite(v))
            return false;
    return p.scaleX != 0 && p.scaleY != 0;
}

} // namespace semview
