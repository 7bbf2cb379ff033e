// Small helpers that the schematic, netlist and component loaders share about design rows.
#pragma once

#include "oaSchematicVocabulary.h"

#include <diZedeLib/shapes/ShapeRecord.h>

#include <diZedeLib/insts/InstRecords.h>
#include <diZedeLib/tables/TableRecords.h>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

class LoaderOwner;
namespace oa {
class OaDbReader;
}

// Host layers with a meaning in schematic drawings.
using oaSchematic::kPinLayer;
using oaSchematic::kWireLayer;
// Owner type codes of properties.
constexpr int kBlockOwnerType = int(oa::DesignCode::Block);
constexpr int kInstanceOwnerType = int(oa::DesignCode::Inst);

// A named property of the design itself: owned by the top block, which real files also give
// without an owner type.
inline bool isDesignProperty(const oa::PropRecord &p)
{
    return (p.ownerType == kBlockOwnerType || p.ownerType == -1) && p.ownerIndex == 0 && !p.name.isEmpty();
}

// The colour a shape on this layer has when no "color" property overrides it.
inline QString layerDefaultColor(int layer) { return oaSchematic::layerDefaultColour(layer); }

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
// the text of the first visible plain text at most 20 from centre in x and in y.
QString nearbyLabel(const QList<oa::ShapeRecord> &shapes, QPoint centre);
// The row of the first present, named terminal not in taken whose name is label (any such
// terminal when label is empty); -1 when none.
int labelledTerminalRow(const QList<oa::TermRecord> &terms, const QString &label, const QSet<QString> &taken);
// The centre of a shape's box, halves cut toward zero.
QPoint boxCentre(const oa::ShapeRecord &shape);

// The positions in reader.instTerms() of the terminals of the design's block, in file order,
// grouped by the instance-table row they belong to.
QHash<int, QList<int>> instTermsByInstance(oa::OaDbReader &reader);
// The instance-table row of the instance at list position; the position when the row is unknown.
int instanceRow(const QList<oa::InstRecord> &instances, int position);

// An instance terminal names its master's terminal by position (oa::instTermName): in the list the
// placing design keeps, else in the master view's own terminals, read once per load and only inside
// its library (with its design properties, for a netlist's device parameters). A loader's reading
// reports a master file that does not read whole (cut short or damaged), once, with the reader's
// reason, when it first asks for its terminals.
class MasterTerminals
{
public:
    enum class Unreadable { Quiet, Reported };
    explicit MasterTerminals(LoaderOwner *owner, Unreadable unreadable = Unreadable::Quiet)
        : owner(owner), unreadable(unreadable)
    {}
    // The name (angle brackets) of the terminal at position of a placed instance's master (lib is
    // its library, defaulted by the caller); empty when nothing names it. The master is read only
    // for an instance whose design keeps no names of its master's terminals.
    QString name(const oa::InstRecord &inst, const QString &lib, int position);
    // The position of the terminal named (angle brackets) among the terminals of lib/cell/view as it
    // is now; -1 when there is none.
    int position(const QString &lib, const QString &cell, const QString &view, const QString &name);
    // The design properties of lib/cell/view; none when it cannot be read.
    const QList<oa::PropRecord> &designProperties(const QString &lib, const QString &cell, const QString &view);

private:
    // What one master view gives, read once.
    struct Master
    {
        QStringList terms;                    // names by position (oa::placedTermNames)
        QStringList hostTerms;                // the same with angle brackets, as saves name them
        QList<oa::PropRecord> properties;     // the design's own
        bool unreadable = false;              // a file was found and did not read
        QString error;                        // why
        bool reported = false;
    };
    Master &master(const QString &lib, const QString &cell, const QString &view);
    // The master as read, its failure reported (once, where the loader reports them).
    const Master &terminalsOf(const QString &lib, const QString &cell, const QString &view);

    LoaderOwner *owner;
    Unreadable unreadable;
    QHash<QString, Master> cache;
};
