// Small helpers that the schematic, netlist and component loaders share about design rows.
#pragma once

#include <diZedeLib/shapes/ShapeRecord.h>

#include <diZedeLib/tables/TableRecords.h>

#include <QtCore/QPoint>
#include <QtCore/QSet>
#include <QtCore/QString>

namespace oa {
class OaDbReader;
}

// Host layers with a meaning in schematic drawings.
constexpr int kWireLayer = 228;
constexpr int kPinLayer = 229;
// Owner type codes of properties.
constexpr int kShapeOwnerType = 26;
constexpr int kBlockOwnerType = 61;
constexpr int kInstanceOwnerType = 18;

// A named property of the design itself: owned by the top block, which real files also give
// without an owner type.
inline bool isDesignProperty(const oa::PropRecord &p)
{
    return (p.ownerType == kBlockOwnerType || p.ownerType == -1) && p.ownerIndex == 0 && !p.name.isEmpty();
}

// The colour a shape on this layer has when no "color" property overrides it.
QString layerDefaultColor(int layer);

// The id of the net a shape belongs to, -1 when none.
int shapeNetId(const oa::ShapeRecord &shape);
// The id of the pin whose figure the shape is, -1 when none.
int shapePinId(const oa::ShapeRecord &shape);

// Reads the file and runs every decode step the loaders walk, so a decode failure comes out here,
// before any signal. Throws oanative::LoadFailure with the reader's or the decoder's text.
void openDesignOrFail(const QString &file, oa::OaDbReader &reader);
// False with the reason when the file does not open or decode; nothing is thrown.
bool openDesignQuietly(const QString &file, oa::OaDbReader &reader, QString *error = nullptr);

// True when path, with every link resolved, lies inside directory (also resolved). Names taken
// from a library must not lead a load out of it.
bool liesInside(const QString &directory, const QString &path);

// A pin figure whose pin the file does not name finds its terminal by the label beside it:
// the text of the first visible plain text (kind 9) at most 20 from centre in x and in y.
QString nearbyLabel(const QList<oa::ShapeRecord> &shapes, QPoint centre);
// The row of the first present, named terminal not in taken whose name is label (any such
// terminal when label is empty); -1 when none.
int labelledTerminalRow(const QList<oa::TermRecord> &terms, const QString &label, const QSet<QString> &taken);
// The centre of a shape's box, halves cut toward zero.
QPoint boxCentre(const oa::ShapeRecord &shape);
