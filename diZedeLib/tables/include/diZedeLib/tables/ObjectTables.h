// The object-table step: decodes every object table of one opened database file into plain records.
#pragma once

#include <diZedeLib/FileFormat.h>
#include <diZedeLib/NameTable.h>
#include <diZedeLib/StringTable.h>
#include <diZedeLib/tables/ObjectLists.h>
#include <diZedeLib/tables/TableRecords.h>
#include <diZedeLib/tables/TechRecords.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace oa {

// Every list the step produces; the reader handle keeps this record once the step has run.
struct ObjectTableLists {
    QList<PropRecord> properties;
    QList<ParamRecord> params;
    QList<BlockRecord> blocks;
    QList<ModuleRecord> modules;
    QList<OccurrenceRecord> occurrences;
    QList<NetRecord> nets;
    QList<TermRecord> terms;
    QList<InstTermRecord> instTerms;
    QList<PinRecord> pins;
    QList<GroupRecord> groups;
    QList<GroupMemRecord> groupMems;
    QList<GroupDefRecord> groupDefs;
    QList<ConnectDefRecord> connectDefs;
    QList<BoundaryRecord> boundaries;
    QList<VectorInstDefRecord> vectorInstDefs;
    QList<GlobalMemRecord> globalMems;
    QList<BlockageRecord> blockages;
    QList<GuideRecord> guides;
    QList<FeatureRecord> features;
    QList<FeaturePolicyRecord> featurePolicies;
    QList<FigGroupRecord> figGroups;
    QList<FigGroupMemRecord> figGroupMems;
    QHash<quint32, QList<NamedTechRow>> namedTechRows; // object type code -> rows
    QList<ValueRecord> values;
    QList<ConstraintRecord> constraints;
    QList<TechFeatureRecord> techFeatures;
    QList<TechFeaturePolicyRecord> techFeaturePolicies;
    QList<ViaSpecRecord> viaSpecs;
    QList<ConstraintGroupMemRecord> constraintGroupMems;
    NameTable nameTable; // the names of nets, terminals and vector instances by entry
    QList<NamedTechRow> layerNames;
    QList<NamedTechRow> purposeNames;
    QList<TechLayerRecord> techLayers;
    QList<ViewTypeUnits> viewTypeUnits;
    QList<ViaDefRecord> viaDefs;
    QList<AppDefRecord> appDefs;
    QList<AppObjectRecord> appObjects;
    // Property rows in use passed over: their name, their owners or their value could not be read,
    // or a property table whose rows cannot be counted (1 for the table): a damaged table. Free
    // slots are not counted.
    quint32 unreadableProperties = 0;
    // Property rows passed over because their ranged values have no text form.
    quint32 rangeProperties = 0;
    // The properties the property tables claim: their rows in use less the rows marked free.
    quint32 claimedProperties = 0;
    // Properties that read, but not as a file read whole gives them, as far as only the table's bytes
    // tell: a value slot that another property of the table holds too, a string value whose key is
    // not where a text starts, or application values that do not read as written (their type names'
    // keys not where their column starts, or values short of their heap's bytes in use: 1 for the
    // table). What a rewrite from them could lose; a load shows them as they read.
    quint32 doubtfulProperties = 0;
};

// Decodes every object table of one file image: the object-table step without its flag check.
// dataTblMap: dataID -> object type code; toc: absolute offsets; strings: the string table.
// Never throws: what a damaged table does not hold is left out.
ObjectTableLists decodeObjectTables(const QByteArray &image, bool swapped, quint16 dbType,
                                    const QHash<quint64, quint32> &dataTblMap, const QList<FileTocEntry> &toc,
                                    const StringIndex &stringTable);

// The parameter rows of a design's parameter tables alone, as decodeObjectTables gives them (a
// load reads a parameterised master for nothing else). Empty for any other database. Never throws.
QList<ParamRecord> decodeDesignParams(const QByteArray &image, bool swapped, quint16 dbType,
                                      const QHash<quint64, quint32> &dataTblMap, const QList<FileTocEntry> &toc,
                                      const StringIndex &stringTable);

// The step for the lists a caller reads: decodes the tables behind lists (and those they rest on) and
// moves into out each list so decoded that is not among held (the lists out holds already: their
// records stay where they are). Returns the lists out holds afterwards. Never throws.
ObjectLists decodeObjectLists(ObjectLists lists, ObjectLists held, const QByteArray &image, bool swapped,
                              quint16 dbType, const QHash<quint64, quint32> &dataTblMap,
                              const QList<FileTocEntry> &toc, const StringIndex &stringTable,
                              ObjectTableLists &out);
// What a layout load reads of a technology: the layer names for every load, the standard via
// definitions only for a design that places standard vias.
// The layer-name rows of a technology's layer tables alone, as decodeObjectTables gives them. Empty
// for any other database. Never throws.
QList<NamedTechRow> decodeTechLayerNames(const QByteArray &image, bool swapped, quint16 dbType,
                                         const QHash<quint64, quint32> &dataTblMap, const QList<FileTocEntry> &toc,
                                         const StringIndex &stringTable);
// The via-definition rows of a technology's via-definition tables (and the layer tables they name
// their layers through) alone, as decodeObjectTables gives them. Empty for any other database.
// Never throws.
QList<ViaDefRecord> decodeTechViaDefs(const QByteArray &image, bool swapped, quint16 dbType,
                                      const QHash<quint64, quint32> &dataTblMap, const QList<FileTocEntry> &toc,
                                      const StringIndex &stringTable);
// The first standard via definition whose name equals the trimmed name ignoring case; null when none.
const ViaDefRecord *findStdViaDef(const QList<ViaDefRecord> &definitions, const QString &name);

// True when the flag word selects the object-table step (cell view 0x8fbe0, technology 0x30000,
// data side file 0x80 all do).
bool objectTableStepSelected(quint32 flags);

// The object-table step as the reader handle runs it: nothing when the flags do not select it (false),
// else the decoded lists moved into out (true).
bool runObjectTableStep(quint32 flags, const QByteArray &image, bool swapped, quint16 dbType,
                        const QHash<quint64, quint32> &dataTblMap, const QList<FileTocEntry> &toc,
                        const StringIndex &stringTable, ObjectTableLists &out);

} // namespace oa
