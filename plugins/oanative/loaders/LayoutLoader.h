// Reads layout views and technology of a library and emits them as signals of the plug-in object.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QPoint>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "loaders/PcellNames.h"
#include "loaders/TechnologyUnits.h"

#include <oaLibraries/HostCellNames.h>

#include <diZedeLib/tables/ObjectTables.h>
#include <diZedeLib/tables/TechRecords.h>

#include <memory>
#include <optional>
#include <utility>

class LoaderOwner;
class InstanceParameterIndex;
namespace oa {
class OaDbReader;
struct InstRecord;
struct ViaRecord;
} // namespace oa

class LayoutLoader
{
public:
    explicit LayoutLoader(LoaderOwner *owner) : owner(owner) {}

    void setVerbose(bool on) { verbose = on; }
    void setTechnologyWarnings(bool on) { technologyWarnings = on; }
    void setLayerLimits(int layerCount, int datatypeCount)
    {
        layerLimit = layerCount;
        datatypeLimit = datatypeCount;
    }

    // Browsing: what the library directory holds. Empty results for what does not exist.
    QStringList getCells(const QString &libraryDir) const;
    QStringList getViews(const QString &libraryDir, const QString &cell) const;
    QString getViewType(const QString &libraryDir, const QString &cell, const QString &view) const;

    // Text report of a view's design file, or the reader's error text; "" without a design file.
    QString dumpView(const QString &libraryDir, const QString &cell, const QString &view) const;
    // The parameters of a parameterised view as the host's parameter dialog shows them.
    void getPcellParameters(const QString &libraryDir, const QString &cell, const QString &view,
                            QStringList &names, QStringList &types, QStringList &defaults) const;

    // Emits the technology's layer signals; "" on success, else the error text.
    QString loadTechnology(const QString &libraryDir, int layerCount, bool mapOnly);
    // Loads a cell and the masters the host lacks; returns the host cell name.
    // Throws oanative::LoadFailure with the message when the load cannot go on.
    // opened, when given, has opened the view's design file already (and is read, not opened again).
    // libraryDir is a library directory the caller has checked for this load.
    QString openLayout(const QString &lib, const QString &cell, const QString &view, const QString &libraryDir,
                       std::shared_ptr<oa::OaDbReader> opened = nullptr);
    // Loads one cell view (and the masters it places) under its host name; throws LoadFailure.
    QString loadCell(const QString &designFile, const QString &lib, const QString &cell, const QString &view,
                     const QString &libraryDir, const QString &topLibrary);
    // Sends the layer map of the library's technology (its own tech.db or its technology library's).
    void loadLayerMap(const QString &libraryDir, const QString &lib);
    // The technology library whose layers the last layer map sent; "" when it sent none.
    const QString &mappedTechnologyLibrary() const { return mappedTechnology; }

    // The host name of a cell view (the library empty for the top library): hostCellName's form,
    // told apart from any other cell view's name handed out before.
    QString hostName(const QString &cell, const QString &view, const QString &lib, const QString &topLibrary);
    // The names handed out so far; parameterised variants claim theirs here too.
    HostCellNames &hostNames() { return names; }

    bool isVerbose() const { return verbose; }
    bool technologyWarningsOn() const { return technologyWarnings; }
    int layerCountLimit() const { return layerLimit; }
    int datatypeCountLimit() const { return datatypeLimit; }

private:
    // The technology a library uses: its own tech.db, else the one of the library its data.dm names.
    struct Technology
    {
        QString library;  // the technology library's name
        QString file;     // its tech.db, empty when there is none
        QString shownAs;  // what messages name: the tech.db path or "not in lib.defs"
    };
    // The parameters of one generated standard-via cell.
    struct StdViaCell
    {
        oa::StdViaParams params;
        qint32 layer1 = 0, layer2 = 0, implant1 = 0, implant2 = 0;
        QString name;  // the via definition
    };

    // A technology file opened for what a layout load reads of it: its layer names, and its standard
    // via definitions once a design places a standard via (its other tables are not decoded; the
    // reader answers for the units).
    struct DecodedTechnology
    {
        std::shared_ptr<oa::OaDbReader> reader;  // null when the file cannot be read
        bool layerNamesRead = false;
        QList<oa::NamedTechRow> layerNames;
        QList<oa::ViaDefRecord> viaDefs;
        bool viaDefsRead = false;
        QString problem;                         // why not
    };
    // What one load looks up again and again, kept for that load only: a library changed on disk
    // between two loads is seen by the next.
    struct LoadCache
    {
        QHash<QString, QString> libraryDirs;      // master library name -> its directory, "" when none
        QHash<QString, int> nameMappings;         // library directory -> how its names map to directories
        QHash<QString, QString> designFiles;      // master view -> its design file, "" when none
        QHash<QString, Technology> technologies;  // library directory and name -> its technology
        QHash<QString, QString> techDbFiles;      // library directory -> its tech.db, "" when none
        QHash<QString, std::pair<double, double>> units;  // per technology file and view type
        QHash<QString, TechnologyUnits> technologyUnits;  // per technology file
        QHash<QString, QString> evaluators;               // per master view
        QHash<QString, PcellParameters> pcellDefaults;    // per master view
        QHash<QString, DecodedTechnology> decodedTechnologies;  // per technology file
        // The master design last opened for its evaluator, until its load or its parameters take it.
        QString openedMasterFile;
        std::shared_ptr<oa::OaDbReader> openedMaster;
    };

    // The evaluator of a master's design; the design stays open for takeOpenedMaster.
    QString masterEvaluator(const QString &designFile);
    // The reader masterEvaluator left open on designFile, or null (it is opened again).
    std::shared_ptr<oa::OaDbReader> takeOpenedMaster(const QString &designFile);

    Technology technologyOf(const QString &libraryDir, const QString &lib);
    Technology readTechnologyOf(const QString &libraryDir, const QString &lib);
    // techDbPath, asked once per directory and load (a library's own and the one its data.dm names).
    // The file is opened as it is found, for decodedTechnology.
    QString techDbFileOf(const QString &libraryDir);
    // The technology file opened and its layer names read, once per load; with withViaDefs its via
    // definitions too, once per load. techFile must not be empty.
    const DecodedTechnology &decodedTechnology(const QString &techFile, bool withViaDefs = false);
    // A technology file opened for this load, nothing of it read yet; *missing tells that no
    // regular file is at the path.
    static DecodedTechnology openedTechnology(const QString &techFile, bool *missing = nullptr);
    // The library's name mapping (its ".oalib"), read once per load.
    int nameMappingOf(const QString &libraryDir);
    // A master view's design file, looked for once per load. With openIt the file is opened as it is
    // found, for masterEvaluator to take (an instance's master is opened for its evaluator anyway).
    QString masterDesignFile(const QString &masterKey, const QString &masterDir, const QString &cell,
                             const QString &view, bool openIt = false);
    std::pair<double, double> unitsFor(const QString &designFile, const QString &libraryDir, const QString &lib);

    // Cell data a master is sent with right after its identity (a custom via's entries), which the
    // host hands back with each placement of it.
    struct MasterData {
        QStringList names, values;
    };
    void loadInstances(oa::OaDbReader &reader, const QString &libraryDir, const QString &topLibrary);
    void loadVias(oa::OaDbReader &reader, const QString &libraryDir, const QString &lib, const QString &topLibrary);
    QString masterLibraryDir(const QString &lib, const QString &libraryDir);
    // Asks the host for a master and loads it when the host lacks it (and it was not sent already);
    // "" when the hierarchy is too deep to load it (reported).
    QString placeMaster(const QString &name, const QString &designFile, const QString &lib, const QString &cell,
                        const QString &view, const QString &masterDir, const QString &topLibrary,
                        const MasterData &data = {});
    // loadCell under a name given, data sent with the cell's identity.
    QString loadNamedCell(const QString &name, const MasterData &data, const QString &designFile, const QString &lib,
                          const QString &cell, const QString &view, const QString &libraryDir,
                          const QString &topLibrary);
    struct MasterPlacement;
    // Resolves how the instances of inst's master (and parameter set) are placed; stored is built
    // from reader on the first parameterised master.
    MasterPlacement resolveMaster(const oa::InstRecord &inst, const QString &libraryDir, const QString &topLibrary,
                                  std::optional<InstanceParameterIndex> &stored, oa::OaDbReader &reader);
    // The host name an instance is placed under, its master sent or asked for first; none when the
    // instance is not placed (reported).
    std::optional<QString> placedName(const oa::InstRecord &inst, const MasterPlacement &placement,
                                      const QString &topLibrary);
    // Sends the placement of inst under name: a reference, an array, or an array expanded into references.
    void placeInstance(const oa::InstRecord &inst, const QString &name, const QString &orientation);
    // A parameterised master's defaults (read once per load) with the instance's parameter set applied.
    PcellParameters pcellVariant(const InstanceParameterIndex &stored, const oa::InstRecord &inst,
                                 const QString &masterKey, const QString &masterDir);
    void expandArray(const QString &name, const QPoint &origin, const QString &orientation, const QString &instName,
                     int dx, int dy, int columns, int rows);
    bool resolveStdVia(const oa::ViaRecord &via, const QList<oa::ViaDefRecord> &definitions, StdViaCell &cell,
                       QString &error);
    static QString stdViaCellName(const StdViaCell &cell, const QString &topLibrary);
    // The standard via's cell under its name (stdViaCellName), sent when the host lacks it.
    QString buildStdViaCell(const StdViaCell &cell, const QString &name);
    struct ResolvedStdVia
    {
        bool ok = false;
        QString error;
        StdViaCell cell;
        QString name;
    };
    void trace(const char *format, ...) const;

    LoaderOwner *owner;
    bool verbose = false;
    bool technologyWarnings = true;
    int layerLimit = 256;
    int datatypeLimit = 256;
    HostCellNames names;
    QSet<QString> cellsUnderWay;
    QSet<QString> loadedThisLoad;  // cells sent during the current load: never read twice
    // Masters that failed during the current load, with the reason: every further placement fails alike
    // without reading the file again (a large unreadable master placed thousands of times).
    QHash<QString, QString> failedThisLoad;
    // Parameterised variants the host was asked to evaluate during the current load: asked once.
    QSet<QString> variantsRequested;
    QString mappedTechnology;
    LoadCache cache;
};

// The instance's parameter-set number: the 1-based row of its instance header, -1 when it has none.
qint32 instanceParameterSet(const oa::InstRecord &inst);
// Angle in degrees and mirror flag of an orientation name.
std::pair<double, bool> parseOrientation(const QString &orientation);

// For a parameterised view whose evaluator cannot run here: emits pcellPluginMissing and
// existCell and returns the host cell name; for any other view returns "" and emits nothing.
// The variant's name is claimed among names.
// For any other view, openedDesign (when given) gets the reader that opened its design file to find out.
QString loadPcellPlaceholder(LoaderOwner *owner, HostCellNames &names, const QString &lib, const QString &cell,
                             const QString &view, const QString &libraryDir, const QStringList &paramNames,
                             const QStringList &paramValues,
                             std::shared_ptr<oa::OaDbReader> *openedDesign = nullptr);
