// Layout loader: opens layout views and streams their cells, with the technology's layer map and units.
#include "loaders/LayoutLoader.h"

#include "PlugInTrace.h"
#include "loaders/CellEmitter.h"
#include "loaders/DataSideFile.h"
#include "loaders/LoadFailure.h"
#include "loaders/LoaderOwner.h"
#include "loaders/LoaderSupport.h"
#include "loaders/TechnologyLibrary.h"
#include "loaders/TechnologyUnits.h"

#include <oaLibraries/LibraryDirs.h>

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/OaError.h>
#include <diZedeLib/FormatVocabulary.h>

#include <QtCore/QObject>

#include <cstdarg>
#include <cstdio>

using namespace OaLibFs;

void LayoutLoader::trace(const char *format, ...) const
{
    va_list args;
    va_start(args, format);
    PlugInTrace::printLine(verbose, format, args);
    va_end(args);
}

QStringList LayoutLoader::getCells(const QString &libraryDir) const { return listCells(libraryDir); }

QStringList LayoutLoader::getViews(const QString &libraryDir, const QString &cell) const
{
    if (libraryDir.isEmpty() || !isSafeName(cell))
        return QStringList();
    return listViews(libraryDir, cell);
}

QString LayoutLoader::getViewType(const QString &libraryDir, const QString &cell, const QString &view) const
{
    const QString file = designFileOf(libraryDir, cell, view);
    return file.isEmpty() ? QString() : viewTypeOfDir(file);
}

QString LayoutLoader::dumpView(const QString &libraryDir, const QString &cell, const QString &view) const
{
    const QString file = designFileOf(libraryDir, cell, view);
    if (file.isEmpty())
        return QString();
    oa::OaDbReader reader;
    if (!reader.open(file))
        return reader.lastError();
    // The host gets a text in every case: a table that fails to decode answers with the decoder's message.
    try {
        reader.decodeTables(oa::kDecodeCellView);
        oa::ReportOptions options;
        options.showToc = true;
        options.showStrings = true;
        options.showObjectTables = true;
        return oa::dumpText(reader, options);
    } catch (const oa::OaError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    }
}

LayoutLoader::Technology LayoutLoader::technologyOf(const QString &libraryDir, const QString &lib)
{
    const QString key = libraryDir + QLatin1Char('\n') + lib;
    auto found = cache.technologies.constFind(key);
    if (found == cache.technologies.constEnd())
        found = cache.technologies.insert(key, readTechnologyOf(libraryDir, lib));
    return *found;
}

LayoutLoader::DecodedTechnology LayoutLoader::openedTechnology(const QString &techFile, bool *missing)
{
    DecodedTechnology tech;
    tech.reader = openWholeTechnology(techFile, tech.problem, missing);
    return tech;
}

const LayoutLoader::DecodedTechnology &LayoutLoader::decodedTechnology(const QString &techFile, bool withViaDefs)
{
    auto found = cache.decodedTechnologies.find(techFile);
    if (found == cache.decodedTechnologies.end())
        found = cache.decodedTechnologies.insert(techFile, openedTechnology(techFile));
    if (found->reader && !found->layerNamesRead) {
        found->layerNamesRead = true;
        try {
            found->layerNames = readTechLayerNames(*found->reader);
        } catch (const std::exception &e) {
            found->problem = QString::fromUtf8(e.what());
            found->reader.reset();
        }
    }
    // Few designs place standard vias: their definitions are read for the first that does.
    if (withViaDefs && found->reader && !found->viaDefsRead) {
        found->viaDefs = readTechViaDefs(*found->reader);
        found->viaDefsRead = true;
    }
    return *found;
}

QString LayoutLoader::techDbFileOf(const QString &libraryDir)
{
    auto found = cache.techDbFiles.constFind(libraryDir);
    if (found != cache.techDbFiles.constEnd())
        return *found;
    const QString file = joinPath(libraryDir, QStringLiteral("tech.db"));
    // A path with a colon may be a resource path, which only Qt reads.
    if (libraryDir.isEmpty() || file.contains(u':'))
        return *cache.techDbFiles.insert(libraryDir, techDbPath(libraryDir));
    // Its open is the check that a file is there: the layer map and the units read it next.
    if (!cache.decodedTechnologies.contains(file)) {
        bool missing = false;
        DecodedTechnology tech = openedTechnology(file, &missing);
        if (missing)
            return *cache.techDbFiles.insert(libraryDir, QString());
        cache.decodedTechnologies.insert(file, std::move(tech));
    }
    return *cache.techDbFiles.insert(libraryDir, file);
}

LayoutLoader::Technology LayoutLoader::readTechnologyOf(const QString &libraryDir, const QString &lib)
{
    Technology tech;
    tech.library = lib.isEmpty() ? libraryNameOfPath(libraryDir) : lib;
    tech.file = techDbFileOf(libraryDir);
    tech.shownAs = joinPath(libraryDir, QStringLiteral("tech.db"));
    if (!tech.file.isEmpty())
        return tech;
    const QString name = attachedTechnologyLibrary(libraryDir);
    if (name.isEmpty())
        return tech;
    tech.library = name;
    const QString techDir = owner->resolveLibraryDir(name, QString());
    if (techDir.isEmpty()) {
        tech.shownAs = QObject::tr("not in lib.defs");
        return tech;
    }
    tech.shownAs = joinPath(techDir, QStringLiteral("tech.db"));
    tech.file = techDbFileOf(techDir);
    return tech;
}

void LayoutLoader::loadLayerMap(const QString &libraryDir, const QString &lib)
{
    const QString libName = lib.isEmpty() ? libraryNameOfPath(libraryDir) : lib;
    const Technology tech = technologyOf(libraryDir, lib);
    mappedTechnology.clear();
    if (tech.file.isEmpty()) {
        if (technologyWarnings) {
            const QString detail = libName == tech.library
                                       ? QStringLiteral("%1 (%2)").arg(tech.library, tech.shownAs)
                                       : QStringLiteral("%1 \u2192 %2 (%3)").arg(libName, tech.library, tech.shownAs);
            emit owner->reportError(QObject::tr("No tech.db, map layer by number."), 2, detail);
        }
        return;
    }
    // A technology that cannot be read never ends a load: the layers map by number.
    const DecodedTechnology &decoded = decodedTechnology(tech.file);
    if (!decoded.reader) {
        if (technologyWarnings)
            emit owner->reportError(decoded.problem, 2, QStringLiteral("%1 (%2)").arg(tech.library, tech.file));
        return;
    }
    mappedTechnology = tech.library;
    bool first = true;
    for (const auto &row : decoded.layerNames) {
        if (first)
            emit owner->clearLayerMap();
        first = false;
        emit owner->setLayerMap(int(row.number), row.name);
        if (verbose) // the texts are built only when tracing
            trace("zo22.xx layer %u = %s\n", unsigned(row.number), row.name.toUtf8().constData());
    }
}

std::pair<double, double> LayoutLoader::unitsFor(const QString &designFile, const QString &libraryDir,
                                                 const QString &lib)
{
    const Technology tech = technologyOf(libraryDir, lib);
    // The view type comes from the design file, so a view named other than "layout" finds its units.
    const QString viewType = viewTypeOfDir(designFile);
    const QString key = tech.file + QLatin1Char('\n') + viewType;
    const auto cached = cache.units.constFind(key);
    if (cached != cache.units.constEnd())
        return *cached;
    if (!tech.file.isEmpty() && !cache.technologyUnits.contains(tech.file)) {
        // The layer map of this load opened the file already: its reader answers, and a file it
        // refused gives no units either.
        const auto decoded = cache.decodedTechnologies.constFind(tech.file);
        TechnologyUnits units;
        if (decoded == cache.decodedTechnologies.constEnd())
            units = readTechnologyUnits(tech.file);
        else if (decoded->reader)
            units = readTechnologyUnits(*decoded->reader);
        else
            units.problem = decoded->problem;
        cache.technologyUnits.insert(tech.file, units);
    }
    const TechnologyUnits technology = cache.technologyUnits.value(tech.file);
    const HostUnits units = hostUnitsOf(technology, viewType);
    // A stand-in value shows cells at a wrong size if the technology means another one: say so.
    if (units.assumed && technologyWarnings) {
        QString detail = QStringLiteral("%1 (%2)").arg(tech.library, tech.shownAs);
        if (!technology.problem.isEmpty())
            detail += QStringLiteral(": ") + technology.problem;
        emit owner->reportError(QObject::tr("No database units for %1 in the technology, using %2 per %3.")
                                    .arg(viewType.isEmpty() ? QStringLiteral("this view") : viewType)
                                    .arg(units.dbuPerUserUnit)
                                    .arg(units.userUnitName),
                                2, detail);
    }
    const std::pair<double, double> result{units.userUnitsPerDbu, units.metresPerDbu};
    cache.units.insert(key, result);
    return result;
}

QString LayoutLoader::openLayout(const QString &lib, const QString &cell, const QString &view,
                                 const QString &libraryDir, std::shared_ptr<oa::OaDbReader> opened)
{
    // The caller checked libraryDir for this load (checkedLibraryDir).
    if (libraryDir.isEmpty())
        oanative::failLoad(QObject::tr("Not a valid OpenAccess Library"));
    cache = LoadCache();
    // Masters placed from the load's own library find it checked already.
    if (!lib.isEmpty() && owner->resolveLibraryDir(lib, QString()) == libraryDir)
        cache.libraryDirs.insert(lib, libraryDir);
    loadLayerMap(libraryDir, lib);
    // The top design as the caller opened it (from the same look-up) serves its load: takeOpenedMaster
    // finds it.
    const QString designFile = opened ? opened->impl().path
                                      : designFileOf(libraryDir, cell, view, [&] { return nameMappingOf(libraryDir); });
    if (designFile.isEmpty())
        oanative::failLoad(QObject::tr("can not open design"));
    if (opened) {
        cache.openedMasterFile = designFile;
        cache.openedMaster = std::move(opened);
    }
    cellsUnderWay.clear();
    loadedThisLoad.clear();
    failedThisLoad.clear();
    variantsRequested.clear();
    return loadCell(designFile, lib, cell, view, libraryDir, lib);
}

QString LayoutLoader::hostName(const QString &cell, const QString &view, const QString &lib,
                               const QString &topLibrary)
{
    const QString library = lib.isEmpty() ? topLibrary : lib;
    return names.claim(hostCellName(cell, view, lib, topLibrary), HostCellNames::identity(library, cell, view));
}

QString LayoutLoader::loadCell(const QString &designFile, const QString &lib, const QString &cell,
                               const QString &view, const QString &libraryDir, const QString &topLibrary)
{
    return loadNamedCell(hostName(cell, view, lib, topLibrary), MasterData(), designFile, lib, cell, view, libraryDir,
                         topLibrary);
}

QString LayoutLoader::loadNamedCell(const QString &name, const MasterData &data, const QString &designFile,
                                    const QString &lib, const QString &cell, const QString &view,
                                    const QString &libraryDir, const QString &topLibrary)
{
    if (cellsUnderWay.contains(name)) {
        // The cell's own load is still running higher up: a recursive hierarchy.
        emit owner->existCell(name);
        return name;
    }
    cellsUnderWay.insert(name);
    // A master opened for its evaluator is decoded as it is, not read again.
    std::shared_ptr<oa::OaDbReader> opened = takeOpenedMaster(designFile);
    std::optional<oa::OaDbReader> own; // made only when there is none to take
    oa::OaDbReader &reader = opened ? *opened : own.emplace();
    QString error;
    // Of the object tables a cell's load reads its properties, parameters, pins and terminals, and boundaries.
    constexpr oa::ObjectLists lists = oa::ObjectList::Properties | oa::ObjectList::Params | oa::ObjectList::Pins
                                    | oa::ObjectList::Terms | oa::ObjectList::Boundaries;
    if (!(opened ? decodeOpened(designFile, reader, error, lists) : openAndDecode(designFile, reader, error, lists))) {
        cellsUnderWay.remove(name);
        failedThisLoad.insert(name, error);
        oanative::failLoad(error);
    }
    try {
        emit owner->addCell(name);
        emit owner->addCellNumData(1, lib);
        emit owner->addCellNumData(3, cell);
        emit owner->addCellNumData(4, view);
        for (qsizetype i = 0; i < data.names.size() && i < data.values.size(); ++i)
            emit owner->addCellData(data.names.at(i), data.values.at(i));
        if (verbose) // the texts are built only when tracing
            trace("zo22.xx load cell %s from %s\n", name.toUtf8().constData(), designFile.toUtf8().constData());
        const auto units = unitsFor(designFile, libraryDir, lib);
        emit owner->setUnits(units.first, units.second);

        const auto &properties = reader.properties();
        const PropertyIndex index(properties);
        emitShapes(owner, reader.shapes(), properties, index, oa::textDisplayNames(reader),
                   LayerLimits{layerLimit, datatypeLimit}, verbose);
        emitPins(owner, reader.pins(), reader.terms());
        emitCellData(owner, properties, index);
        loadInstances(reader, libraryDir, topLibrary);
        loadVias(reader, libraryDir, lib, topLibrary);
        if (reader.hasPrBoundary()) {
            QPolygon outline;
            for (const oa::Point &p : oa::shapeOutlinePoints(reader.findPrBoundary()))
                outline.append(QPoint(p.x, p.y));
            if (!outline.isEmpty()) {
                emit owner->prBoundary(outline);
                trace("zo22.xx prBoundary %d points\n", int(outline.size()));
            }
        }
    } catch (const std::exception &e) {
        // Whatever was sent of the cell is closed, so the host never holds an open cell.
        emit owner->endCell();
        cellsUnderWay.remove(name);
        oanative::failLoad(QStringLiteral("%1: %2").arg(designFile, QString::fromUtf8(e.what())));
    } catch (const oanative::LoadFailure &) {
        emit owner->endCell();
        cellsUnderWay.remove(name);
        throw;
    }
    emit owner->endCell();
    cellsUnderWay.remove(name);
    loadedThisLoad.insert(name);
    return name;
}
