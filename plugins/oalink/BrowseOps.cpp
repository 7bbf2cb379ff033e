// Library browsing (cells, views, view types, components) and removal of cells and views.
#include "oaPlugInMain.h"

#include "kit/KitFailures.h"

using namespace OpenAccess_4;
using namespace oalink;

namespace {

const QString kSymbolView = QStringLiteral("symbol");
constexpr oaUInt4 kRemovalWait = 10;

oaLibAccess readAccess() { return oaLibAccess(toOaString(QStringLiteral("read"))); }

QString cellName(const oaCell *cell)
{
    oaScalarName name;
    cell->getName(name);
    return scalarNameText(name);
}

// Runs a list operation; after a failure the names collected so far are dropped.
QStringList listOrEmpty(const char *operation, const std::function<void(QStringList &)> &body)
{
    QStringList names;
    if (!runPrinted(operation, [&] { body(names); }))
        return QStringList();
    return names;
}

// Read access to library, given back on every way out through release; null for no library.
oaLib *withReadAccess(oaLib *library, AccessRelease &release)
{
    if (!library)
        return nullptr;
    release.lib = library;
    library->getAccess(readAccess(), 0);
    return library;
}

// The open library of that name with read access asked for (released on every way out through
// release), or null after "lib not found" is printed.
oaLib *openForReading(const QString &lib, AccessRelease &release)
{
    trace("check %s\n", printable(lib).constData());
    oaLib *library = withReadAccess(oaLib::find(toOaScalarName(lib)), release);
    if (!library)
        printLine("lib not found %s\n", printable(lib).constData());
    return library;
}

// A list of the library opened for reading: the names body adds, sorted; none when the library is
// not open or after a failure.
QStringList sortedNamesIn(oaPlugInMain *plugin, const char *operation, const QString &lib,
                          const std::function<void(oaLib *, QStringList &)> &body)
{
    return listOrEmpty(operation, [&](QStringList &names) {
        plugin->initOpenAccess();
        AccessRelease release;
        oaLib *library = openForReading(lib, release);
        if (!library)
            return;
        body(library, names);
        library->releaseAccess();
        names.sort(Qt::CaseSensitive);
    });
}

} // namespace

QStringList oaPlugInMain::getCells(QString lib)
{
    return sortedNamesIn(this, "getCells", lib, [](oaLib *library, QStringList &names) {
        oaIter<oaCell> cells(library->getCells());
        while (oaCell *cell = cells.getNext()) {
            const QString name = cellName(cell);
            trace("cell: %s\n", printable(name).constData());
            names << name;
        }
    });
}

QStringList oaPlugInMain::getViews(QString lib, QString cell)
{
    return sortedNamesIn(this, "getViews", lib, [&](oaLib *library, QStringList &names) {
        oaIter<oaCell> cells(library->getCells());
        while (oaCell *c = cells.getNext()) {
            if (cellName(c) != cell)
                continue;
            oaIter<oaCellView> views(c->getCellViews());
            while (oaCellView *cv = views.getNext()) {
                oaScalarName viewName;
                cv->getView()->getName(viewName);
                const QString name = scalarNameText(viewName);
                trace("view: %s\n", printable(name).constData());
                names << name;
            }
        }
    });
}

QStringList oaPlugInMain::getComponents(QString lib, QString libPath)
{
    return listOrEmpty("getComponents ", [&](QStringList &names) {
        initOpenAccess();
        AccessRelease release;
        oaLib *library = withReadAccess(findOrOpenLibrary(toOaScalarName(lib), toOaPath(libPath)), release);
        if (!library)
            throw kMissingLibrary;
        oaIter<oaCell> cells(library->getCells());
        while (oaCell *cell = cells.getNext()) {
            oaScalarName name;
            cell->getName(name);
            if (oaCellView::find(library, name, toOaScalarName(kSymbolView)))
                names << scalarNameText(name);
        }
        library->releaseAccess();
    });
}

QString oaPlugInMain::getViewType(QString lib, QString cell, QString view)
{
    QString type;
    const bool ok = runPrinted("getViewType", [&] {
        initOpenAccess();
        trace("check view type %s/%s/%s\n", printable(lib).constData(), printable(cell).constData(),
              printable(view).constData());
        AccessRelease release;
        oaLib *library = withReadAccess(oaLib::find(toOaScalarName(lib)), release);
        if (!library)
            return;
        oaCellView *cv = oaCellView::find(library, toOaScalarName(cell), toOaScalarName(view));
        if (cv) {
            oaString name;
            cv->getView()->getViewType()->getName(name);
            type = oaStringText(name);
        }
        if (library->getAccessLevel() != oacNoneLibAccessLevel)
            library->releaseAccess();
        if (cv)
            trace("type is %s\n", printable(type).constData());
    });
    return ok ? type : QString();
}

bool oaPlugInMain::existComponent(QString component, QString lib)
{
    bool exists = false;
    runPrinted("exist component ", [&] {
        const qsizetype at = component.indexOf(QLatin1Char('@'));
        const QString cell = at >= 0 ? component.mid(at + 1) : component;
        const QString view = at >= 0 ? component.left(at) : kSymbolView;
        exists = oaDesign::exists(oaScalarName(nativeNS(), lib.toUtf8().constData()), toOaScalarName(cell),
                                  toOaScalarName(view));
    });
    return exists;
}

namespace {

// The removal steps shared by cells and views: the library, made writable when it is not, with
// write access asked for. Null (after throwing the plug-in's character when missingThrows) when
// the library is not open.
oaLib *libraryForRemoval(oaPlugInMain *plugin, const QString &lib, bool missingThrows, AccessRelease &release)
{
    const oaScalarName name = toOaScalarName(lib);
    oaLib *library = oaLib::find(name);
    if (!library) {
        if (missingThrows)
            throw kMissingLibrary;
        return nullptr;
    }
    if (!library->isWritable()) {
        library->close();
        library = plugin->findOrOpenLibrary(name, oaString());
        if (!library)
            throw kMissingLibrary;
    }
    release.lib = library;
    library->getAccess(oaLibAccess(oacWriteLibAccess), kRemovalWait);
    return library;
}

} // namespace

void oaPlugInMain::removeCell(QString lib, QString cell)
{
    runPrinted("removeCell", [&] {
        AccessRelease release;
        oaLib *library = libraryForRemoval(this, lib, false, release);
        if (!library)
            return;
        if (oaCell *c = oaCell::find(library, toOaScalarName(cell))) {
            c->destroy();
            if (library->getAccessLevel() != oacNoneLibAccessLevel)
                library->releaseAccess();
        }
    });
}

void oaPlugInMain::removeView(QString lib, QString cell, QString view)
{
    runPrinted("removeView", [&] {
        AccessRelease release;
        oaLib *library = libraryForRemoval(this, lib, true, release);
        if (oaCellView *cv = oaCellView::find(library, toOaScalarName(cell), toOaScalarName(view))) {
            cv->destroy();
            if (library->getAccessLevel() != oacNoneLibAccessLevel)
                library->releaseAccess();
        }
    });
}
