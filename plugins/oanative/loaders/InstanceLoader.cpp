// Places a cell's instances, arrays and vias, loading each master the host lacks first.
#include "loaders/LayoutLoader.h"

#include "loaders/CellEmitter.h"
#include "loaders/InstanceParameters.h"
#include "loaders/LoadFailure.h"
#include "loaders/LoaderOwner.h"
#include "loaders/LoaderSupport.h"
#include "loaders/PcellNames.h"

#include <oaLibraries/LibraryDirs.h>

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/FormatVocabulary.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QObject>
#include <QtGui/QTransform>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <optional>

using namespace OaLibFs;

namespace {

// Work driven by numbers in a file is bounded; what exceeds a bound is reported, not done.
constexpr qint64 kMaxExpandedArrayElements = 1'000'000;
// A standard via's cut grid larger than this (rows times columns) is reported. Its cell still gets
// its enclosure and implant boxes, but no cuts.
constexpr qint64 kMaxViaCuts = 100'000;
// Compared against the number of cells being loaded at once (cellsUnderWay). At this many,
// placeMaster refuses to load a further master.
constexpr int kMaxHierarchyDepth = 256;

// Every loader error goes out through this call with the same second argument; the offending name
// goes in the detail.
void report(LoaderOwner *owner, const QString &message, const QString &detail)
{
    emit owner->reportError(message, 1, detail);
}

// Formats an x/y pair such as {3,-2} as "3/-2". Used for the paired standard via values, both in
// the cell's name hash and in its data.
QString formatIntPair(const qint32 (&pair)[2]) { return QStringLiteral("%1/%2").arg(pair[0]).arg(pair[1]); }

// The names of the eight orientations, each made once per list: a cell places thousands of
// instances, most in one or two orientations.
class OrientationNames
{
public:
    // Only codes whose low byte is 0 to 7 are cached; each slot is filled on its first request.
    // Any other code is named anew on every call.
    QString of(quint32 code)
    {
        const quint32 c = code & 0xffu;
        if (c >= std::size(names))
            return oa::orientationName(code);
        if (!made[c]) {
            names[c] = oa::orientationName(code);
            made[c] = true;
        }
        return names[c];
    }

private:
    QString names[8];
    // The made flags let a name that came out empty still count as made.
    bool made[8] = {};
};

} // namespace

// Reads the string left to right. Each 'M' flips the mirror flag. Each 'R' reads the non-letter
// characters after it as a number, which is added when mirrored and subtracted otherwise; the
// result is wrapped by one turn. Other characters are skipped, and a number that does not parse
// counts as 0. For example, "R90" gives -90, then 270, with no mirror. "MR90" gives 90, mirrored.
std::pair<double, bool> parseOrientation(const QString &orientation)
{
    double angle = 0;
    bool mirror = false;
    qsizetype i = 0;
    while (i < orientation.size()) {
        const QChar c = orientation[i];
        if (c == QLatin1Char('M')) {
            mirror = !mirror;
            ++i;
        } else if (c == QLatin1Char('R')) {
            ++i;
            const qsizetype start = i;
            while (i < orientation.size() && !orientation[i].isLetter())
                ++i;
            const double number = orientation.mid(start, i - start).toDouble();
            angle = mirror ? angle + number : angle - number;
            if (angle >= 360)
                angle -= 360;
            if (angle < 0)
                angle += 360;
        } else {
            ++i;
        }
    }
    return {angle, mirror};
}

// An empty library name means the placing design's own library. Any other name is resolved through
// the owner once per loader and cached. A directory that fails isLibraryDir is cached as empty, so
// callers report the library as missing without asking the owner again.
QString LayoutLoader::masterLibraryDir(const QString &lib, const QString &libraryDir)
{
    if (lib.isEmpty())
        return libraryDir;
    auto found = cache.libraryDirs.constFind(lib);
    if (found == cache.libraryDirs.constEnd()) {
        const QString dir = owner->resolveLibraryDir(lib, QString());
        found = cache.libraryDirs.insert(lib, isLibraryDir(dir) ? dir : QString());
    }
    return *found;
}

// The name mapping of each library directory is worked out once and cached.
int LayoutLoader::nameMappingOf(const QString &libraryDir)
{
    auto found = cache.nameMappings.constFind(libraryDir);
    if (found == cache.nameMappings.constEnd())
        found = cache.nameMappings.insert(libraryDir, mapOrigFileSystemPath(libraryDir));
    return *found;
}

// Results are cached by the key "dir/cell/view", including an empty result, so a missing design is
// searched for only once. With openIt, each candidate path is opened with a fresh reader as it is
// probed. When the file is found and open, that reader is parked with its path in
// cache.openedMaster, so masterEvaluator need not open it again. A cache hit leaves the parked
// reader untouched.
QString LayoutLoader::masterDesignFile(const QString &masterKey, const QString &masterDir, const QString &cell,
                                       const QString &view, bool openIt)
{
    auto found = cache.designFiles.constFind(masterKey);
    if (found != cache.designFiles.constEnd())
        return *found;
    const auto mapping = [&] { return nameMappingOf(masterDir); };
    if (!openIt)
        return *cache.designFiles.insert(masterKey, designFileOf(masterDir, cell, view, mapping));
    // Opened as it is found (its open is the check of the file a tag names): the reader waits for
    // masterEvaluator.
    auto reader = std::make_shared<oa::OaDbReader>();
    const QString file =
        openDesignFileOf(masterDir, cell, view, mapping, [&](const QString &path) { return openIfThere(*reader, path); });
    // Cleared even when nothing is found, so the parked reader always belongs to the last file
    // this probe opened, or there is none.
    cache.openedMaster.reset();
    cache.openedMasterFile.clear();
    if (!file.isEmpty() && reader->isOpen()) {
        cache.openedMaster = std::move(reader);
        cache.openedMasterFile = file;
    }
    return *cache.designFiles.insert(masterKey, file);
}

// Reuses the reader parked for this exact file, or opens the file anew; an empty name or a failed
// open gives an empty evaluator. The evaluator is the design's pcell source. The reader is parked
// again under designFile afterwards, ready for a later takeOpenedMaster on the same file.
QString LayoutLoader::masterEvaluator(const QString &designFile)
{
    std::shared_ptr<oa::OaDbReader> reader = takeOpenedMaster(designFile); // opened as it was found
    cache.openedMaster.reset();
    cache.openedMasterFile.clear();
    if (designFile.isEmpty())
        return QString();
    if (!reader) {
        reader = std::make_shared<oa::OaDbReader>();
        if (!reader->open(designFile))
            return QString();
    }
    const QString evaluator = reader->pcellSource();
    cache.openedMaster = std::move(reader);
    cache.openedMasterFile = designFile;
    return evaluator;
}

// Hands over the parked reader only for an exact path match, moving it out and clearing the path.
// On a mismatch, the parked reader stays where it is.
std::shared_ptr<oa::OaDbReader> LayoutLoader::takeOpenedMaster(const QString &designFile)
{
    if (designFile.isEmpty() || designFile != cache.openedMasterFile)
        return nullptr;
    cache.openedMasterFile.clear();
    return std::move(cache.openedMaster);
}

QString LayoutLoader::placeMaster(const QString &name, const QString &designFile, const QString &lib,
                                  const QString &cell, const QString &view, const QString &masterDir,
                                  const QString &topLibrary, const MasterData &data)
{
    emit owner->existCell(name);
    // existCell must be emitted before cellExistsAnswer is read, since the answer belongs to that
    // question. A cell the host already has, or that was loaded earlier in this load, is
    // referenced without loading.
    if (owner->cellExistsAnswer() || loadedThisLoad.contains(name))
        return name;
    if (cellsUnderWay.size() >= kMaxHierarchyDepth) {
        // Not loaded and not referenced: the host never holds a reference to a cell it lacks.
        report(owner, QObject::tr("hierarchy deeper than %1 levels not loaded").arg(kMaxHierarchyDepth), name);
        return QString();
    }
    // A master that already failed in this load goes to failLoad with its recorded failure instead
    // of being read again.
    const auto failed = failedThisLoad.constFind(name);
    if (failed != failedThisLoad.cend())
        oanative::failLoad(*failed);
    // The result may be empty. Callers treat an empty name as "place nothing".
    return loadNamedCell(name, data, designFile, lib, cell, view, masterDir, topLibrary);
}

namespace {

// The master an instance row names, with its parameter set: every instance of one master and set
// is placed alike.
struct MasterReference
{
    QString lib, cell, view;
    // -1 means no parameter set (see instanceParameterSet).
    qint32 parameterSet = -1;
    bool operator==(const MasterReference &o) const
    {
        return parameterSet == o.parameterSet && lib == o.lib && cell == o.cell && view == o.view;
    }
};

// Hashes the same four fields that operator== compares, as a QHash key requires.
size_t qHash(const MasterReference &r, size_t seed = 0)
{
    return qHashMulti(seed, r.lib, r.cell, r.view, r.parameterSet);
}

// A standard via's definition and its own parameters (none: the definition's).
struct StdViaKey
{
    QString definition;
    bool hasParams = false;
    // Filled from the via's parameters only when hasParams is set. Otherwise they stay zero, so
    // all unparameterised vias of one definition share a key.
    quint32 words[oa::StdViaParams::kWords] = {};
    bool operator==(const StdViaKey &o) const
    {
        return hasParams == o.hasParams && definition == o.definition
               && std::equal(std::begin(words), std::end(words), std::begin(o.words));
    }
};

size_t qHash(const StdViaKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.definition, k.hasParams, qHashBits(k.words, sizeof k.words));
}

// Where the placement of each master reference lies. Instances of one master and set share its
// placement, worked out once per placing design in the order the rows name them. The rows of one
// instance header name one master: its row finds the placement again without hashing the three
// names per instance (the names are compared all the same).
class PlacementIndex
{
public:
    // The position of the placement of ref, named by a row of header; -1 when ref has none yet.
    qsizetype find(const MasterReference &ref, qint32 header)
    {
        // Fast path: the header's last placement is checked by a full comparison, not trusted. If
        // it names a different reference, the hash decides and the header is pointed at that
        // result.
        const auto sameHeader = byHeader.constFind(header);
        if (sameHeader != byHeader.cend() && references.at(*sameHeader) == ref)
            return *sameHeader;
        const qsizetype at = byReference.value(ref, -1);
        if (at >= 0)
            byHeader.insert(header, at);
        return at;
    }
    // Records the next placement as ref's, named by a row of header; returns its position.
    qsizetype add(const MasterReference &ref, qint32 header)
    {
        // Positions index both this list and the caller's placement list. loadInstances appends to
        // both in step, so they must stay aligned.
        const qsizetype at = references.size();
        references.append(ref);
        byReference.insert(ref, at);
        byHeader.insert(header, at);
        return at;
    }

private:
    QList<MasterReference> references;
    QHash<MasterReference, qsizetype> byReference;
    QHash<qint32, qsizetype> byHeader;
};

} // namespace

// How the instances of one master reference are placed, worked out at its first instance.
struct LayoutLoader::MasterPlacement
{
    // LibraryMissing is the default, so resolveMaster's first early return (no master directory)
    // reports exactly that.
    enum Kind { LibraryMissing, DesignMissing, Parameterised, Plain } kind = LibraryMissing;
    QString masterDir, designFile, libName;
    QString name;              // the host name (a parameterised variant's, or the master's preferred one)
    QString evaluator;         // parameterised masters
    PcellParameters parameters;  // parameterised masters: the variant's values
};

// Resolves in order: library directory, then design file, then evaluator. Each can end the
// resolution with a kind that placedName reports. Evaluators are cached per "dir/cell/view" key.
// The instance parameter index is built from the placing reader at the first parameterised master
// and reused for the rest of the cell. Parameterised masters take a claimed pcell cache name from
// their variant's values; plain masters take the host name of cell, view and library.
LayoutLoader::MasterPlacement LayoutLoader::resolveMaster(const oa::InstRecord &inst, const QString &libraryDir,
                                                          const QString &topLibrary,
                                                          std::optional<InstanceParameterIndex> &stored,
                                                          oa::OaDbReader &reader)
{
    MasterPlacement placement;
    placement.masterDir = masterLibraryDir(inst.libName, libraryDir);
    if (placement.masterDir.isEmpty())
        return placement;
    const QString masterKey = placement.masterDir + QLatin1Char('/') + inst.cellName + QLatin1Char('/') + inst.viewName;
    // Opened while probing, so that masterEvaluator just below can reuse the reader.
    placement.designFile = masterDesignFile(masterKey, placement.masterDir, inst.cellName, inst.viewName, true);
    if (placement.designFile.isEmpty()) {
        placement.kind = MasterPlacement::DesignMissing;
        return placement;
    }
    // An instance with no library name is named under the top library.
    placement.libName = inst.libName.isEmpty() ? topLibrary : inst.libName;
    auto cachedEvaluator = cache.evaluators.constFind(masterKey);
    if (cachedEvaluator == cache.evaluators.constEnd())
        cachedEvaluator = cache.evaluators.insert(masterKey, masterEvaluator(placement.designFile));
    placement.evaluator = *cachedEvaluator;
    if (isPcellEvaluatorName(placement.evaluator)) {
        if (!stored)
            stored.emplace(reader);
        placement.kind = MasterPlacement::Parameterised;
        placement.parameters = pcellVariant(*stored, inst, masterKey, placement.masterDir);
        placement.name = claimPcellCacheCellName(names, inst.cellName, inst.viewName, placement.libName, topLibrary,
                                                 placement.parameters.names, placement.parameters.values);
    } else {
        placement.kind = MasterPlacement::Plain;
        placement.name = hostName(inst.cellName, inst.viewName, placement.libName, topLibrary);
    }
    return placement;
}

// The first instance of each master and parameter set resolves its placement. Later instances
// reuse it through the index, which is why placements and placementIndex are appended together.
// Errors from placedName still come once per instance. Instances of the "PlandrelComponent" view
// are reported and skipped.
void LayoutLoader::loadInstances(oa::OaDbReader &reader, const QString &libraryDir, const QString &topLibrary)
{
    std::optional<InstanceParameterIndex> stored;  // built on the first parameterised master
    QList<MasterPlacement> placements;
    PlacementIndex placementIndex;
    OrientationNames orientations;
    for (const auto &inst : reader.instances()) {
        if (inst.viewName == QLatin1String("PlandrelComponent")) {
            report(owner, QObject::tr("schematic devices cannot be loaded into layout window"), inst.cellName);
            continue;
        }
        const MasterReference ref{inst.libName, inst.cellName, inst.viewName, instanceParameterSet(inst)};
        qsizetype at = placementIndex.find(ref, inst.headerIndex);
        if (at < 0) {
            placements.append(resolveMaster(inst, libraryDir, topLibrary, stored, reader));
            at = placementIndex.add(ref, inst.headerIndex);
        }
        if (const std::optional<QString> name = placedName(inst, placements.at(at), topLibrary))
            placeInstance(inst, *name, orientations.of(oa::code(inst.orientation)));
    }
}

// Missing libraries and designs are reported, and the instance is not placed. A parameterised
// variant the host lacks is requested from the pcell plugin once per name in this loader
// (variantsRequested), and the instance is placed under that name regardless. A plain master is
// loaded through placeMaster. A LoadFailure there is reported against this instance, and an empty
// name leaves it unplaced.
std::optional<QString> LayoutLoader::placedName(const oa::InstRecord &inst, const MasterPlacement &placement,
                                                const QString &topLibrary)
{
    switch (placement.kind) {
    case MasterPlacement::LibraryMissing:
        report(owner, QObject::tr("library not found"), inst.libName);
        return std::nullopt;
    case MasterPlacement::DesignMissing:
        report(owner, QObject::tr("cell not found"), inst.name);
        if (verbose)
            trace("zo22.xx inst master missing: %s/%s/%s\n", inst.libName.toUtf8().constData(),
                  inst.cellName.toUtf8().constData(), inst.viewName.toUtf8().constData());
        return std::nullopt;
    case MasterPlacement::Parameterised:
        emit owner->existCell(placement.name);
        if (!owner->cellExistsAnswer() && !variantsRequested.contains(placement.name)) {
            variantsRequested.insert(placement.name);
            emit owner->pcellPluginMissing(placement.name, inst.cellName, placement.evaluator, placement.libName,
                                           inst.viewName, placement.masterDir, placement.parameters.names,
                                           placement.parameters.values, placement.parameters.types);
        }
        return placement.name;
    case MasterPlacement::Plain:
        break;
    }
    QString name;
    try {
        name = placeMaster(placement.name, placement.designFile, placement.libName, inst.cellName, inst.viewName,
                           placement.masterDir, topLibrary);
    } catch (const oanative::LoadFailure &failure) {
        // One unreadable master costs its references, not the whole load.
        report(owner, failure.text, inst.name);
        return std::nullopt;
    }
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

// Three cases: a single reference; an array of kind Array, kept as a host array; any other array,
// expanded into single references. The suffix only marks the trace line.
void LayoutLoader::placeInstance(const oa::InstRecord &inst, const QString &name, const QString &orientation)
{
    const QPoint origin(inst.x, inst.y);
    const char *suffix = "";
    if (!inst.isArray) {
        emit owner->addCellRef(name, origin, orientation, inst.name);
    } else if (inst.kind == oa::InstKind::Array) {
        emit owner->addCellRefArray(name, origin, inst.spacingX, inst.spacingY, inst.columns, inst.rows,
                                    orientation, inst.name);
        suffix = " [array]";
    } else {
        expandArray(name, origin, orientation, inst.name, inst.spacingX, inst.spacingY, inst.columns, inst.rows);
        suffix = " [array\u2192sref]";
    }
    if (verbose)
        trace("zo22.xx inst %s%s -> %s at %d,%d\n", inst.name.toUtf8().constData(), suffix,
              name.toUtf8().constData(), inst.x, inst.y);
}

// The step vector (dx,dy) is rotated by the orientation's angle, and its y part is negated when
// mirrored. At quarter turns, the outer loop runs over columns. A negative step moves the start to
// the far end and is flipped, so the same points are emitted with positive steps. For example,
// dx=10, dy=20, 3 columns, 2 rows at R90: the step maps to (-20,10). The start x becomes
// origin.x-20 with step 20 over 2 inner points, and y covers 3 outer points 10 apart.
void LayoutLoader::expandArray(const QString &name, const QPoint &origin, const QString &orientation,
                               const QString &instName, int dx, int dy, int columns, int rows)
{
    if (columns <= 0 || rows <= 0)
        return;
    if (qint64(columns) * rows > kMaxExpandedArrayElements) {
        report(owner, QObject::tr("array of %1 x %2 elements is too large to expand").arg(columns).arg(rows), instName);
        return;
    }
    const auto [angle, mirror] = parseOrientation(orientation);
    QTransform rotation;
    rotation.rotate(angle);
    const QPoint step = rotation.map(QPoint(dx, dy));
    qint64 sx = step.x();
    qint64 sy = mirror ? -qint64(step.y()) : step.y();
    const bool quarterTurn = angle == 90 || angle == 270;
    const int outer = quarterTurn ? columns : rows;
    const int inner = quarterTurn ? rows : columns;
    qint64 startX = origin.x();
    qint64 startY = origin.y();
    if (sx < 0) {
        startX += sx * (inner - 1);
        sx = -sx;
    }
    if (sy < 0) {
        startY += sy * (outer - 1);
        sy = -sy;
    }
    for (int i = 0; i < outer; ++i)
        for (int j = 0; j < inner; ++j)
            emit owner->addCellRef(name, QPoint(int(startX + j * sx), int(startY + i * sy)), orientation, instName);
}

// Vias naming a library, cell and view are loaded as masters, much as instances are. Vias naming
// only a definition are standard vias, built as cells of their own. Vias naming neither are
// skipped.
void LayoutLoader::loadVias(oa::OaDbReader &reader, const QString &libraryDir, const QString &lib,
                            const QString &topLibrary)
{
    const auto &vias = reader.vias();
    if (vias.isEmpty())
        return;
    // The same technology the layer map uses: a library without its own tech.db names its
    // technology library, and its standard vias are defined there.
    const QString techFile = technologyOf(libraryDir, lib).file;
    // Taken at the first standard via, as a copy: a master loaded below may read another technology
    // into the cache.
    std::optional<DecodedTechnology> tech;
    QHash<StdViaKey, ResolvedStdVia> stdVias;
    OrientationNames orientations;
    for (const auto &via : vias) {
        const QPoint origin(via.x, via.y);
        const QString orientation = orientations.of(oa::code(via.orientation));
        if (!via.libName.isEmpty() && !via.cellName.isEmpty() && !via.viewName.isEmpty()) {
            const QString masterDir = masterLibraryDir(via.libName, libraryDir);
            if (masterDir.isEmpty()) {
                report(owner, QObject::tr("library not found"), via.libName);
                continue;
            }
            const QString designFile = masterDesignFile(
                masterDir + QLatin1Char('/') + via.cellName + QLatin1Char('/') + via.viewName, masterDir, via.cellName,
                via.viewName);
            if (designFile.isEmpty()) {
                report(owner, QObject::tr("via master not found"), via.name);
                continue;
            }
            // The via's entries go with its master, as a standard via's do: the host hands them back
            // with each placement it saves, and they make it a custom via of its definition again.
            // They also make the master a cell of its own beside a plain placement of the view.
            MasterData entries;
            // A custom via's definition entries make its master a named variant cell, separate
            // from a plain placement of the same view. Without a definition, the master takes the
            // plain host name.
            if (!via.viaDefName.isEmpty()) {
                entries.names = QStringList{QStringLiteral("oaType"), QStringLiteral("oaViaDefName")};
                entries.values = QStringList{QStringLiteral("oaCustomVia"), via.viaDefName};
            }
            QString name = entries.names.isEmpty()
                               ? hostName(via.cellName, via.viewName, via.libName, topLibrary)
                               : claimPcellCacheCellName(names, via.cellName, via.viewName, via.libName, topLibrary,
                                                         entries.names, entries.values);
            try {
                name = placeMaster(name, designFile, via.libName, via.cellName, via.viewName, masterDir, topLibrary,
                                   entries);
            } catch (const oanative::LoadFailure &failure) {
                report(owner, failure.text, via.name);
                continue;
            }
            if (name.isEmpty())
                continue;
            emit owner->addCellRef(name, origin, orientation, via.name);
            if (verbose) // the texts are built only when tracing
                trace("zo22.xx via %s -> %s at %d,%d\n", via.name.toUtf8().constData(), name.toUtf8().constData(),
                      via.x, via.y);
            continue;
        }
        if (via.viaDefName.isEmpty())
            continue;
        // Decoded once, at the first standard via. An empty technology file gives a default value
        // with no reader, so each standard via is then reported.
        if (!tech)
            tech = techFile.isEmpty() ? DecodedTechnology() : decodedTechnology(techFile, true);
        if (!tech->reader) {
            report(owner, QObject::tr("tech.db required for standard via %1").arg(via.viaDefName), via.name);
            continue;
        }
        // Vias of one definition and parameters share their cell: resolved and named once.
        StdViaKey key{via.viaDefName, via.hasParams != 0, {}};
        if (via.hasParams)
            via.params.toWords(key.words);
        // Each key is resolved once, and failures are cached as well, so later vias of a failed
        // key report the same error without resolving again.
        auto resolved = stdVias.constFind(key);
        if (resolved == stdVias.constEnd()) {
            ResolvedStdVia r;
            r.ok = resolveStdVia(via, tech->viaDefs, r.cell, r.error);
            if (r.ok)
                r.name = stdViaCellName(r.cell, topLibrary);
            resolved = stdVias.insert(key, r);
        }
        if (!resolved->ok) {
            report(owner, resolved->error.isEmpty() ? QObject::tr("standard via %1").arg(via.viaDefName) : resolved->error,
                   via.name);
            continue;
        }
        // Called for every via, but it returns early once the cell exists or is under way.
        const QString name = buildStdViaCell(resolved->cell, resolved->name);
        emit owner->addCellRef(name, origin, orientation, via.name);
        if (verbose) // the texts are built only when tracing
            trace("zo22.xx std via %s -> %s at %d,%d\n", via.name.toUtf8().constData(), name.toUtf8().constData(),
                  via.x, via.y);
    }
}

// Params are the via's own merged with the definition's through mergeStdViaParams, or the
// definition's when the via has none. A false result with no error text (a zero layer, cut size or
// cut layer) leaves the caller to report a generic "standard via" message.
bool LayoutLoader::resolveStdVia(const oa::ViaRecord &via, const QList<oa::ViaDefRecord> &definitions,
                                 StdViaCell &cell, QString &error)
{
    const oa::ViaDefRecord *def = oa::findStdViaDef(definitions, via.viaDefName);
    if (!def) {
        error = QObject::tr("std via definition not found: %1").arg(via.viaDefName);
        return false;
    }
    cell.name = def->name;
    cell.layer1 = def->layer1;
    cell.layer2 = def->layer2;
    cell.implant1 = def->implant1Layer;
    cell.implant2 = def->implant2Layer;
    cell.params = via.hasParams ? via.params : def->params;
    if (via.hasParams)
        oa::mergeStdViaParams(cell.params, def->params);
    return cell.layer1 != 0 && cell.layer2 != 0 && cell.params.cutWidth != 0 && cell.params.cutHeight != 0
           && cell.params.cutLayer != 0;
}

namespace {

// The standard via's definition and values as name/value pairs, in the order the cell's name is
// made of them: the host hands them back when it saves a placement of the via.
QList<std::pair<const char *, QString>> stdViaPairs(const QString &definition, const oa::StdViaParams &p,
                                                    qint32 layer1, qint32 layer2)
{
    // The order matters: this one list feeds both the name hash in stdViaCellName and the cell
    // data in buildStdViaCell. The counts go through quint32, so negative stored values print as
    // unsigned.
    QList<std::pair<const char *, QString>> pairs;
    auto add = [&](const char *key, const QString &value) { pairs.append({key, value}); };
    add("oaType", QStringLiteral("oaStdVia"));
    add("oaViaDefName", definition);
    add("layer1Enc", formatIntPair(p.layer1Enc));
    add("layer2Enc", formatIntPair(p.layer2Enc));
    add("implant1Enc", formatIntPair(p.implant1Enc));
    add("implant2Enc", formatIntPair(p.implant2Enc));
    add("layer1Offset", formatIntPair(p.layer1Offset));
    add("layer2Offset", formatIntPair(p.layer2Offset));
    add("cutSpacing", formatIntPair(p.cutSpacing));
    add("originOffset", formatIntPair(p.originOffset));
    add("cutWidth", QString::number(quint32(p.cutWidth)));
    add("cutHeight", QString::number(quint32(p.cutHeight)));
    add("cutLayer", QString::number(quint32(p.cutLayer)));
    add("cutColumns", QString::number(quint32(p.cutColumns)));
    add("cutRows", QString::number(quint32(p.cutRows)));
    add("layer1", QString::number(quint32(layer1)));
    add("layer2", QString::number(quint32(layer2)));
    return pairs;
}

} // namespace

// Builds the name as definition, then "~topLibrary" when one is given, then "~" and the hex MD5 of
// the "key=value;" text of all pairs. Equal definition, parameters and layers give the same name;
// any differing value gives another, e.g. "VIA1~top~" followed by 32 hex digits.
QString LayoutLoader::stdViaCellName(const StdViaCell &cell, const QString &topLibrary)
{
    QString name = cell.name;
    if (!topLibrary.isEmpty())
        name += QLatin1Char('~') + topLibrary;
    QByteArray text;
    for (const auto &[key, value] : stdViaPairs(cell.name, cell.params, cell.layer1, cell.layer2)) {
        text += key;
        text += '=';
        text += value.toLatin1();
        text += ';';
    }
    return name + QLatin1Char('~') + QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

QString LayoutLoader::buildStdViaCell(const StdViaCell &cell, const QString &name)
{
    // Read before existCell, so a cell already being built is referenced instead of being built
    // twice.
    const bool underWay = cellsUnderWay.contains(name);
    emit owner->existCell(name);
    if (underWay || owner->cellExistsAnswer() || loadedThisLoad.contains(name))
        return name;
    const oa::StdViaParams &p = cell.params;
    // Cut counts of zero or less still draw one row and one column.
    const qint64 rows = std::max<qint64>(1, p.cutRows);
    const qint64 columns = std::max<qint64>(1, p.cutColumns);
    cellsUnderWay.insert(name);
    emit owner->addCell(name);
    emit owner->addCellNumData(3, cell.name);
    emit owner->addCellNumData(4, QStringLiteral("layout"));
    for (const auto &[key, value] : stdViaPairs(cell.name, cell.params, cell.layer1, cell.layer2))
        emit owner->addCellData(QLatin1String(key), value);
    // Comparing as unsigned also rejects negative layer numbers. Any layer outside 0 to
    // layerLimit-1 is drawn on 0, and a layerLimit of zero or less sends every layer there.
    auto layerOf = [&](qint32 n) { return quint32(n) < quint32(std::max(layerLimit, 0)) ? int(n) : 0; };
    // Empty or inverted boxes are skipped. Widths are taken in 64 bits.
    auto emitBox = [&](const oa::ViaBox &b, qint32 layer) {
        if (b.x1 < b.x2 && b.y1 < b.y2)
            emit owner->addBox(b.x1, b.y1, int(qint64(b.x2) - b.x1), int(qint64(b.y2) - b.y1), layerOf(layer), 0);
    };
    const oa::ViaBox cut = oa::stdViaCutBox(p);
    const oa::ViaBox l1 = oa::growBox(cut, p.layer1Enc, p.layer1Offset);
    const oa::ViaBox l2 = oa::growBox(cut, p.layer2Enc, p.layer2Offset);
    emitBox(l1, cell.layer1);
    emitBox(l2, cell.layer2);
    if (rows * columns > kMaxViaCuts) {
        report(owner, QObject::tr("standard via with %1 x %2 cuts is too large to draw").arg(columns).arg(rows), name);
    } else {
        // Cuts start at the cut box's corner. Each step adds the cut size plus its spacing, with
        // negative spacing counted as 0. For example, cutWidth 4 and spacing 2 over 3 columns give
        // x1, x1+6 and x1+12.
        qint64 y = cut.y1;
        for (qint64 r = 0; r < rows; ++r) {
            qint64 x = cut.x1;
            for (qint64 c = 0; c < columns; ++c) {
                emit owner->addBox(int(x), int(y), p.cutWidth, p.cutHeight, layerOf(p.cutLayer), 0);
                x += std::max(0, p.cutSpacing[0]) + qint64(p.cutWidth);
            }
            y += std::max(0, p.cutSpacing[1]) + qint64(p.cutHeight);
        }
    }
    const qint32 noShift[2] = {0, 0};  // implants grow around their layer without moving
    if (cell.implant1 != 0)
        emitBox(oa::growBox(l1, p.implant1Enc, noShift), cell.implant1);
    if (cell.implant2 != 0)
        emitBox(oa::growBox(l2, p.implant2Enc, noShift), cell.implant2);
    emit owner->endCell();
    // Moving the name from under way to loaded makes later vias of this name return it at once.
    cellsUnderWay.remove(name);
    loadedThisLoad.insert(name);
    if (verbose) // the texts are built only when tracing
        trace("zo22.xx std via master %s (%dx%d cuts)\n", name.toUtf8().constData(), int(columns), int(rows));
    return name;
}

// Header indexes of zero or less give -1, the same as no parameter set.
qint32 instanceParameterSet(const oa::InstRecord &inst)
{
    // A parameterised master's variant is an instance header of its own, which keeps the set.
    return inst.headerIndex > 0 ? inst.headerIndex : -1;
}
