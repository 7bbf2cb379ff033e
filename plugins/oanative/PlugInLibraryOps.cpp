// Library browsing and registration: lib.defs loading, library resolution, info, Tcl-free queries.
#include "oaNativePlugInMain.h"

#include <oaLibraries/LibraryDirs.h>
#include <oaLibraries/PathExpansion.h>

using namespace OaLibFs;
#include "loaders/DataSideFile.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

bool endsWithOa(const QString &text) { return text.endsWith(QLatin1String(".oa"), Qt::CaseInsensitive); }

QString expandedIfReferenced(const QString &path)
{
    return path.contains(QLatin1Char('$')) ? expandLibraryPath(path, QDir::currentPath()) : path;
}

} // namespace

void oaNativePlugInMain::ensureLibDefsLoaded()
{
    if (libDefsLoaded)
        return;
    bool ok = libDefs.loadOrCreateLibDefs();
    if (!ok)
        ok = libDefs.reloadLibDefs(locateLibDefs());
    libDefsLoaded = ok;
    if (!libDefs.path.isEmpty())
        trace("zo22.xx lib.defs: %s (%d libraries)\n", libDefs.path.toUtf8().constData(),
              int(libDefs.libraryNames().size()));
}

QString oaNativePlugInMain::resolveLibraryDir(const QString &name, const QString &hint)
{
    ensureLibDefsLoaded();
    const QString p = expandedIfReferenced(hint);
    if (!p.isEmpty() && isLibraryDir(p))
        return QDir::cleanPath(p);
    if (!p.isEmpty() && p.contains(QLatin1Char('/')) && endsWithOa(p)) {
        // directory/library.oa names the library directory beside the file name.
        const QFileInfo info(p);
        const QString candidate = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
        if (isLibraryDir(candidate))
            return QDir::cleanPath(candidate);
    }
    QString n = libraryNameWithoutOa(name);
    if (n.isEmpty() && !p.contains(QLatin1Char('/')) && endsWithOa(p))
        n = p.left(p.size() - 3);
    if (n.isEmpty())
        return QString();
    return libDefs.libraryDirectory(n);
}

QString oaNativePlugInMain::getInfo()
{
    ensureLibDefsLoaded();
    QString info = QStringLiteral("OpenAccess Native Reader (zo22.xx)\r\n\r\n");
    info += QStringLiteral("Everything a static linked\r\n\r\n");
    if (libDefs.path.isEmpty())
        info += QStringLiteral("lib.defs file not found\r\n");
    else
        info += QStringLiteral("lib.defs file:\t") + libDefs.path + QStringLiteral("\r\n");
    return info;
}

QString oaNativePlugInMain::getLibDefsFile()
{
    ensureLibDefsLoaded();
    return libDefs.path;
}

QStringList oaNativePlugInMain::getLibraries()
{
    ensureLibDefsLoaded();
    return libDefs.libraryNames();
}

QStringList oaNativePlugInMain::getCells(QString lib)
{
    const QString dir = resolveLibraryDir(lib, QString());
    return dir.isEmpty() ? QStringList() : layoutLoader.getCells(dir);
}

QStringList oaNativePlugInMain::getViews(QString lib, QString cell)
{
    const QString dir = resolveLibraryDir(lib, QString());
    return dir.isEmpty() ? QStringList() : layoutLoader.getViews(dir, cell);
}

QStringList oaNativePlugInMain::getComponents(QString lib, QString libPath)
{
    const QString dir = resolveLibraryDir(lib, libPath);
    QStringList components;
    if (dir.isEmpty())
        return components;
    for (const QString &cell : layoutLoader.getCells(dir)) {
        if (layoutLoader.getViews(dir, cell).contains(QStringLiteral("symbol")))
            components << cell;
    }
    return components;
}

QString oaNativePlugInMain::getViewType(QString lib, QString cell, QString view)
{
    const QString dir = resolveLibraryDir(lib, QString());
    return dir.isEmpty() ? QString() : layoutLoader.getViewType(dir, cell, view);
}

QString oaNativePlugInMain::getLibraryPath(QString lib)
{
    ensureLibDefsLoaded();
    return libDefs.libraryDirectory(lib);
}

bool oaNativePlugInMain::isLibrary(QString path) { return isLibraryDir(expandedIfReferenced(path)); }

bool oaNativePlugInMain::findLibraryOfPath(QString path, QString *libName, QString *libPath)
{
    path = expandedIfReferenced(path);
    QString name, dir;
    auto store = [&] {
        if (libName)
            *libName = name;
        if (libPath)
            *libPath = dir;
        return true;
    };
    if (libraryOfPath(path, &name, &dir)) {
        if (!name.isEmpty() && !dir.isEmpty())
            addLibrary(name, dir, false);
        return store();
    }
    if (endsWithOa(path) && !path.contains(QLatin1Char('/'))) {
        ensureLibDefsLoaded();
        name = path.left(path.size() - 3);
        if (!name.isEmpty()) {
            dir = libDefs.libraryDirectory(name);
            if (!dir.isEmpty() && isLibraryDir(dir))
                return store();
        }
    }
    return false;
}

bool oaNativePlugInMain::existComponent(QString component, QString lib)
{
    const QString dir = resolveLibraryDir(lib, QString());
    if (dir.isEmpty())
        return false;
    const QString viewDir = viewDirPath(dir, componentCellName(component), componentViewName(component));
    return !viewDir.isEmpty() && !findDesignFile(viewDir).isEmpty();
}

QString oaNativePlugInMain::registerLibrary(QString path)
{
    ensureLibDefsLoaded();
    path = QDir::cleanPath(QDir::fromNativeSeparators(expandedIfReferenced(path)).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (path.isEmpty() || path == QLatin1String(".") || !path.contains(QLatin1Char('/')))
        return QStringLiteral("invalid library path");
    // Below a defined library lie its cells and views: a library made there would put its .oalib and
    // lib.db into another library's cell.
    for (const QString &name : libDefs.libraryNames()) {
        const QString dir = libDefs.libraryDirectory(name);
        if (lexicallyInside(dir, path) && isLibraryDir(dir))
            return QStringLiteral("cannot register library");
    }
    // addLibrary answers true for a name already defined, whatever path says: a registration that
    // made no library at path (under a file, or where nothing can be created) registered nothing.
    const bool registered = addLibrary(libraryNameOfPath(path), path, true) && isLibraryDir(path);
    return registered ? QString() : QStringLiteral("cannot register library");
}

bool oaNativePlugInMain::addLibrary(QString name, QString path, bool create)
{
    ensureLibDefsLoaded();
    // lib.defs reads a relative path from its own directory, not from this process's working directory.
    path = expandedIfReferenced(path);
    if (!path.isEmpty())
        path = QFileInfo(path).absoluteFilePath();
    if (libDefs.hasLibrary(name) && isLibraryDir(libDefs.libraryDirectory(name)))
        return true;
    // Success means the definition is in lib.defs: a name that cannot be written, or a lib.defs that
    // could not be read (a rewrite would drop its definitions), fails before anything is made.
    if (!libDefsLoaded || !LibDefs::canDefine(name, QDir::cleanPath(path)))
        return false;
    if (isLibraryDir(path))
        return libDefs.defineLibrary(name, QDir::cleanPath(path));
    if (!create)
        return false;
    // A directory that is no library once made (the home directory is never one) is not defined as one.
    CreatedEntries made;
    if (createLibraryDir(path, &made) && isLibraryDir(path) && libDefs.defineLibrary(name, QDir::cleanPath(path)))
        return true;
    removeCreatedEntries(made);
    return false;
}
