// Turns the decoded rows of one layout cell into the plug-in object's layout signals.
#pragma once

#include <diZedeLib/TextDisplay.h>
#include <diZedeLib/shapes/ShapeRecord.h>
#include <diZedeLib/tables/TableRecords.h>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtGui/QPolygon>

class LoaderOwner;

// Where a layer or datatype number must be folded because the host cannot hold it.
struct LayerLimits
{
    int layers = 256;
    int datatypes = 256;
};

// The host's name of a loaded cell: the cell, "_view" unless the view is "layout", "~lib" outside
// the top library.
QString hostCellName(const QString &cell, const QString &view, const QString &lib, const QString &topLibrary);

// Text alignment code (0..8) to the host's presentation code; -1 when absent or out of range.
int textPresentation(quint8 alignment, bool alignmentSet);
// Path style to the host's cap code.
int pathCaps(quint8 pathStyle);
// A path's width: the stored one, else derived from its box and direction.
int pathWidth(const oa::ShapeRecord &shape);
// The shape's outline as the host takes it: its points, else the corners of its box.
QPolygon shapePolygon(const oa::ShapeRecord &shape);
// The same into polygon, in its room when nothing else shares it.
void fillShapePolygon(const oa::ShapeRecord &shape, QPolygon &polygon);

// Property rows grouped by owner once, in file order, so a cell's shapes find theirs without a scan.
class PropertyIndex
{
public:
    explicit PropertyIndex(const QList<oa::PropRecord> &properties);
    // Indexes into the property list of the named properties owned by (ownerType, ownerIndex). Const,
    // so that a loop over it reads it as it is: a loop over a non-const list detaches it at begin()
    // and at end(), a call into the allocator's path for every shape, even without properties.
    const QList<int> owned(oa::DesignCode ownerType, int ownerIndex) const
    {
        return byOwner.value(key(int(oa::code(ownerType)), ownerIndex));
    }

private:
    static quint64 key(int type, int index) { return (quint64(quint32(type)) << 32) | quint32(index); }
    QHash<quint64, QList<int>> byOwner;
};

// Emits one signal per shape, each followed by its properties; a text display sends the text it
// shows (displays names what it shows), or nothing when that cannot be told. Layers and datatypes
// outside the limits load as 0; each such number is reported once at level 2 rather than folded
// silently.
void emitShapes(LoaderOwner *owner, const QList<oa::ShapeRecord> &shapes,
                const QList<oa::PropRecord> &properties, const PropertyIndex &index,
                const oa::TextDisplayNames &displays, LayerLimits limits, bool verbose);
// Emits addPin once per distinct pin or terminal name.
void emitPins(LoaderOwner *owner, const QList<oa::PinRecord> &pins, const QList<oa::TermRecord> &terms);
// Emits the properties of the design's block as cell data.
void emitCellData(LoaderOwner *owner, const QList<oa::PropRecord> &properties, const PropertyIndex &index);
