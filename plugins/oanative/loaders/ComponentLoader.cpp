// Emits a component: its data, layout reference and parameters, data sheets and symbol.
#include "loaders/ComponentLoader.h"

#include "PlugInTrace.h"
#include "loaders/ComponentSymbol.h"
#include "loaders/DataSideFile.h"
#include "loaders/LoadFailure.h"
#include "loaders/LoaderOwner.h"
#include "loaders/LoaderSupport.h"
#include "loaders/SchematicShapes.h"

#include <oaLibraries/LibraryDirs.h>

#include <diZedeLib/OaDbReader.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore5Compat/QRegExp>

using namespace OaLibFs;

namespace {

// The design file of a view when it lies inside the library; links out of it are not followed.
QString designInside(const QString &libraryDir, const QString &cell, const QString &view)
{
    const QString file = designFileOf(libraryDir, cell, view);
    return !file.isEmpty() && liesInside(libraryDir, file) ? file : QString();
}

} // namespace

QStringList ComponentLoader::collectGlobalNets(oa::OaDbReader &layout) const
{
    QStringList globals;
    const QRegExp pattern(globalNetPattern, Qt::CaseSensitive, QRegExp::RegExp);
    QSet<QString> terminalNames;
    for (const oa::TermRecord &t : layout.terms())
        if (t.active)
            terminalNames.insert(t.name);
    for (const oa::NetRecord &net : layout.nets()) {
        if (!net.inBlock || net.name.isEmpty())
            continue;
        if (verbose) // the texts are built only when tracing
            PlugInTrace::print(verbose, "zo22.xx component net %s\n", net.name.toUtf8().constData());
        const bool hasTerminal = net.firstTerm != -1 || terminalNames.contains(net.name);
        const bool global = net.isGlobal
            || (!globalNetPattern.isEmpty() && pattern.exactMatch(net.name) && hasTerminal);
        if (!global)
            continue;
        if (verbose) // the texts are built only when tracing
            PlugInTrace::print(verbose, "zo22.xx component global net %s\n", net.name.toUtf8().constData());
        globals << net.name;
    }
    return globals;
}

void ComponentLoader::emitDataSheet(const QString &libraryDir, const QString &cell)
{
    const QString cellDir = findChildDir(libraryDir, cell);
    if (cellDir.isEmpty())
        return;
    const QDir dir(cellDir + QStringLiteral("/dataSheet"));
    if (!dir.exists() || !liesInside(libraryDir, dir.path()))
        return;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (name.endsWith(QLatin1String(".oa"), Qt::CaseInsensitive) || name == QLatin1String("snapshot.png")
            || name == QLatin1String("master.tag"))
            continue;
        // A link that leads out of the library is not handed to the host.
        if (!liesInside(libraryDir, entry.absoluteFilePath()))
            continue;
        emit owner->compData(QStringLiteral("file:") + entry.absoluteFilePath(), 11);
    }
}

void ComponentLoader::loadComponent(const QString &component, const QString &lib, const QString &libraryDir)
{
    const QString cell = componentCellName(component);
    QHash<QString, QString> libraryData;
    QString error;
    // The library's side file plays no further part in a component: a damaged one is a warning.
    if (!readDataDm(libraryDir + QStringLiteral("/data.dm"), libraryData, error))
        emit owner->reportError(error, 2, libraryDir + QStringLiteral("/data.dm"));

    QHash<QString, QString> cellData;
    const QString cellDataFile = cellDataFilePath(libraryDir, cell);
    // A cell directory that links out of the library has no data here.
    if (!cellDataFile.isEmpty() && (!QFileInfo::exists(cellDataFile) || liesInside(libraryDir, cellDataFile))) {
        error.clear();
        if (!readDataDm(cellDataFile, cellData, error))
            oanative::failLoad(error);
    }
    const QString own = cellData.value(QStringLiteral("PlandrelData"));
    if (!own.isEmpty()) {
        emit owner->compData(unquote(own), 0);
        return;
    }
    // The design files the component is made of are read before anything of it is sent: one that
    // does not read whole (cut short or damaged) ends the load with its reason, as a layout's or a
    // schematic's own file does, instead of giving the host a smaller component.
    const QString layoutFile = designInside(libraryDir, cell, QStringLiteral("layout"));
    oa::OaDbReader layout;
    if (!layoutFile.isEmpty())
        openDesignOrFail(layoutFile, layout);
    const QString view = componentViewName(component);
    QString symbolFile = designInside(libraryDir, cell, view);
    if (symbolFile.isEmpty() && view != QLatin1String("symbol"))
        symbolFile = designInside(libraryDir, cell, QStringLiteral("symbol"));
    oa::OaDbReader symbol;
    if (!symbolFile.isEmpty())
        openDesignOrFail(symbolFile, symbol);

    const QString cdf = cellData.value(QStringLiteral("cdfData"));
    if (!cdf.isEmpty())
        emit owner->compData(unquote(cdf), 1);

    QStringList globalNets;
    if (layoutFile.isEmpty()) {
        emit owner->compData(QStringLiteral("[ignore]\n*\n"), 2);
    } else {
        const QString parameters = parameterListText(layout);
        if (!parameters.isEmpty())
            emit owner->compData(parameters, 8);
        emit owner->compData(QStringLiteral("[oa]\n#condition\tlib\tcell\tview\n*\t%1\t%2\tlayout\n").arg(lib, cell),
                             2);
        globalNets = collectGlobalNets(layout);
        for (const oa::PropRecord &p : layout.properties())
            if (p.name == QLatin1String("instNamePrefix"))
                emit owner->compData(unquote(p.value), 7);
    }
    emitDataSheet(libraryDir, cell);
    const bool hasSchematic = !designInside(libraryDir, cell, QStringLiteral("schematic")).isEmpty();
    emit owner->compData(hasSchematic ? QStringLiteral("%1|%2|schematic").arg(lib, cell) : QString(), 9);
    if (!symbolFile.isEmpty())
        loadComponentCdf(owner, component, cell, symbol, globalNets, verbose);
}
