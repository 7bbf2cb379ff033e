// Texts and positions of schematic reading: bus-bit names, label offsets, text anchors.
#pragma once

#include "oaSchematicVocabulary.h"

#include <QtCore/QPoint>
#include <QtCore/QString>

namespace oalink {

// Layers with a meaning of their own in schematic drawings.
using oaSchematic::kPinLayer;
using oaSchematic::kWireLayer;

// The host's bus-bit notation: every "[" becomes "<" and every "]" becomes ">".
QString busBitText(QString name);
// The name cut before its first "[" when that lies past the first character.
QString vectorBaseName(const QString &name);
// The layer a schematic figure counts on: its own, or 0 when negative or not below the limit.
int effectiveLayer(int layer, int layerLimit);

// The host's component name of a master: the cell for view "symbol", else view + "@" + cell.
QString componentNameFor(const QString &cell, const QString &view);
// "x y" (the integers before and after the first blank, which must lie past the first character).
QPoint parseLabelOffset(const QString &text);

// A mirrored text is drawn unmirrored with its alignment turned over: "R180M" swaps left and right
// columns' rows (0<->6, 1<->7, 2<->8), "M" swaps upper and lower (0<->2, 3<->5, 6<->8). The
// orientation text is then emptied; other orientations stay.
int unmirrorAlignment(int kitAlign, QString *orientation);
// The anchor offset of a text of height h by kit alignment: x is the centre or right multiplier
// times h (truncated), y is -h, -(h/2) or 0 by the alignment's row.
QPoint alignmentOffset(int kitAlign, int height, double centreFactor, double rightFactor);
// offset turned by degrees, each coordinate rounded half away from zero (quarter turns exact).
QPoint rotateOffset(QPoint offset, double degrees);
// The number an orientation text stands for once every character of strip is removed (0 when empty).
double orientationAngle(QString orientation, const QString &strip);

} // namespace oalink
