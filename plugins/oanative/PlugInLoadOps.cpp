// Load and dump operations: resolve and check the library, run a loader, turn failures into reportError.
#include "oaNativePlugInMain.h"

#include <oaLibraries/LibraryDirs.h>
#include <oaLibraries/PathExpansion.h>

using namespace OaLibFs;
#include "loaders/LoadFailure.h"

#include <QtCore/QFileInfo>

#include <exception>

using oanative::LoadFailure;

// Called here only from inside runLoad bodies, so a failLoad raised here ends the load with
// runLoad's two reportError messages. On success the returned dir is the directory every loader is
// given for lib.
QString oaNativePlugInMain::checkedLibraryDir(const QString &lib, const QString &hint)
{
    ensureLibDefsLoaded();
    const QString dir = resolveLibraryDir(lib, hint);
    // A library directory loads even when its DEFINE cannot be written to lib.defs. Success of
    // addLibrary proves the directory lib.defs names for lib a library; only when that is dir is
    // the directory not asked again, so every loader can take dir as checked.
    // "lib.oa" names the library "lib" (resolveLibraryDir reads it so): no definition of "lib.oa".
    const QString name = OaLibFs::libraryNameWithoutOa(lib);
    const bool defined = addLibrary(name, dir, false);
    // Worked case: lib "core.oa" gives name "core". If addLibrary succeeds and lib.defs now maps
    // core to dir, the check ends there; otherwise isLibraryDir(dir) must hold or the load fails.
    if (!(defined && libDefs.libraryDirectory(name) == dir) && !isLibraryDir(dir))
        oanative::failLoad(tr("Not a valid OpenAccess Library"));
    return dir;
}

void oaNativePlugInMain::runLoad(const char *unknownErrorText, const std::function<void()> &body)
{
    // Exactly one place where a load's failure becomes the host's two messages.
    QString cause;
    try {
        body();
        // A normal return skips both messages; only an exception reaches the emits below.
        return;
    } catch (const LoadFailure &failure) {
        cause = failure.text;
    } catch (...) {
        // unknownErrorText goes through tr, so callers pass a literal here.
        cause = tr(unknownErrorText);
    }
    // The level 0 headline goes first, then the cause at level 1, both with an empty detail.
    emit reportError(tr("Aborted."), 0, QString());
    emit reportError(cause, 1, QString());
}

QString oaNativePlugInMain::dumpView(QString lib, QString cell, QString view)
{
    // An unresolved library yields an empty dump without calling the loader or reporting anything.
    const QString dir = resolveLibraryDir(lib, QString());
    return dir.isEmpty() ? QString() : layoutLoader.dumpView(dir, cell, view);
}

void oaNativePlugInMain::getPcellParameters(QString lib, QString cell, QString view, QStringList &names,
                                            QStringList &types, QStringList &defaults)
{
    const QString dir = resolveLibraryDir(lib, QString());
    // With no directory, the three lists are left as the caller passed them.
    if (!dir.isEmpty())
        layoutLoader.getPcellParameters(dir, cell, view, names, types, defaults);
}

QString oaNativePlugInMain::openTechnology(QString lib, int layerCount, bool mapOnly)
{
    ensureLibDefsLoaded();
    // A path ending in .db in any case selects its folder: "/kit/tech/Tech.DB" gives "/kit/tech".
    // Anything else is taken as a library name.
    const QString dir = lib.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)
                            ? QFileInfo(lib).absolutePath()
                            : resolveLibraryDir(lib, QString());
    // This returns a message rather than going through runLoad, so no reportError is emitted here.
    if (dir.isEmpty() || !isLibraryDir(dir))
        return tr("OpenAccess library not found");
    // Limits are pushed before every load because the same layoutLoader serves all calls and the
    // settings may have changed.
    layoutLoader.setLayerLimits(layerLimit, datatypeLimit);
    return layoutLoader.loadTechnology(dir, layerCount, mapOnly);
}

QString oaNativePlugInMain::loadCell(QString lib, QString cell, QString view, QString libPath,
                                     QStringList paramNames, QStringList paramValues)
{
    QString name;
    // name is set only at the end of the body, so any failure leaves it empty and the caller gets
    // an empty string.
    runLoad("Unknown error opening layout", [&] {
        const QString dir = checkedLibraryDir(lib, libPath);
        layoutLoader.setVerbose(verbose);
        layoutLoader.setTechnologyWarnings(technologyWarnings);
        layoutLoader.setLayerLimits(layerLimit, datatypeLimit);
        std::shared_ptr<oa::OaDbReader> opened;
        QString loaded = loadPcellPlaceholder(&loaderOwner, layoutLoader.hostNames(), lib, cell, view, dir, paramNames,
                                              paramValues, &opened);
        // An empty result means no placeholder was made. Whatever reader the placeholder step left
        // in opened is then handed on to openLayout.
        if (loaded.isEmpty())
            loaded = layoutLoader.openLayout(lib, cell, view, dir, std::move(opened));
        name = loaded;
    });
    return name;
}

void oaNativePlugInMain::openLayout(QString lib, QString cell, QString view, QString libPath)
{
    const QString name = loadCell(lib, cell, view, libPath, QStringList(), QStringList());
    // An empty name, from a failed load, leaves the current cell unchanged.
    if (!name.isEmpty())
        emit setCurrentCell(name);
}

void oaNativePlugInMain::openSchematic(QString lib, QString cell, QString view, QString libPath)
{
    runLoad("Unknown error opening schematic", [&] {
        const QString dir = checkedLibraryDir(lib, libPath);
        schematicLoader.setVerbose(verbose);
        // The schematic loader takes layerLimit as its layer count.
        schematicLoader.setLayerCount(layerLimit);
        schematicLoader.openSchematic(lib, cell, view, dir);
    });
}

void oaNativePlugInMain::loadNetlist(QString lib, QString cell, QString view)
{
    runLoad("Unknown error loading netlist", [&] {
        const QString dir = checkedLibraryDir(lib, QString());
        netlistLoader.setVerbose(verbose);
        netlistLoader.loadNetlist(lib, cell, view, dir);
    });
}

void oaNativePlugInMain::loadComponent(QString component, QString lib)
{
    runLoad("Unknown error loading component", [&] {
        const QString dir = checkedLibraryDir(lib, QString());
        componentLoader.setVerbose(verbose);
        componentLoader.setGlobalNetPattern(globalNetPattern);
        componentLoader.loadComponent(component, lib, dir);
    });
}
