// The inside of technologies, and the standard-via values between the file's block and the kit.
#pragma once

#include "KitState.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/insts/InstRecords.h>

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QSet>

#include <memory>
#include <vector>

namespace OpenAccess_4::oakit {

struct TechState
{
    oaLib *lib = nullptr;
    QString file;          // the library's tech.db; empty for a technology made in memory
    oaChar mode = 'r';
    int openCount = 0;
    bool modified = false;
    std::unique_ptr<oa::OaDbReader> reader; // for the units of view types
    std::vector<std::unique_ptr<oaObject>> owned;
    std::vector<oaLayer *> layers;
    std::vector<oaPurpose *> purposes;
    std::vector<oaViaDef *> viaDefs;
    QHash<oaLayerNum, oaPhysicalLayer *> layerByNumber;
    // The parameter blocks of the file's definitions as read: a save writes a definition whose
    // values are unchanged with its block as it was (bits the kit keeps no value for included).
    QHash<const oaViaDef *, oa::StdViaParams> fileBlocks;
    // Rows (1-based) of the layers, purposes and definitions in their tables of the file, and the
    // file's custom definitions (which this kit does not load) by row: a save keeps every row where
    // the file's other tables refer to it.
    QHash<const oaObject *, quint32> fileRows;
    QMap<quint32, QString> fileCustomDefs;
    // Layers of the file that are not physical ones (derived and the like): saved with that kind.
    QSet<const oaObject *> otherLayers;
    oaConstraintGroup foundryRules;

    void requireOpen() const;
    QString label() const;
    void load(oaTech *tech);
    void drop();
    // Writes the library's tech.db (through a temporary file: a failed save leaves the old file
    // as it was); afterwards every definition and layer is in the file. Throws oaException.
    void save();
};

// Saves the technology of a via definition made since the technology was read, so that a design
// placing a via on it can be saved; throws (naming the design) when that technology cannot be saved.
void saveTechnologyOfDefinition(const oaStdViaDef &def, const QString &designLabel);

// The kit's values of a file's standard-via block.
oaViaParam viaParamOf(const oa::StdViaParams &block);
// Takes the values the via sets itself (a cleared override bit) from block over out; with no
// definition to fall back on, every value comes from the block.
void mergeViaParams(oaViaParam &out, const oa::StdViaParams &block, bool haveDefinition);
// The file's block of a standard via with these values: a value that differs from the
// definition's (every value, without one) has its override bit cleared.
oa::StdViaParams stdViaBlockOf(const oaViaParam &values, const oaViaParam *definition);

} // namespace OpenAccess_4::oakit
