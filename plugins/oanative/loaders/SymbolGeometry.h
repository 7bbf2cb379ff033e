// Pure geometry and text rules of schematic symbols: text anchors, label expressions, path
// outlines and port types. No signals, so they can be checked on their own.
#pragma once

#include "oaSchematicVocabulary.h"

#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/QPolygon>

// Where a lower-left aligned text would start, relative to the anchor; orientation becomes the
// angle text that goes with the text to the host.
QPoint textAnchorOffset(const QString &text, int height, int alignment, QString &orientation);
// Mirrored texts ("R180M", "M") swap their alignment instead of rotating; orientation is then cleared.
int mirrorTextAlignment(int alignment, QString &orientation);
// The host's alignment number of an alignment code (0..8).
int hostTextAlignment(int code);
// Label expressions of the design ("[@name:format]") in the host's placeholders.
QString convertLabelExpression(const QString &text, const QString &cell);
// The host's port type of a terminal from its net's signal type and its own terminal type.
using oaSchematic::portTypeName;
// A closed outline of the given width around a path's centre line; empty below two points or width 1.
QPolygon pathOutline(const QPolygon &points, int width);
// "10 -20" (also in the reader's double quotes) -> (10, -20); a text without a blank after its
// first character gives (0, 0).
QPoint parseLabelOffset(const QString &text);
