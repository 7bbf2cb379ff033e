// Layout loader: library browsing, technology and layout loading for the host.
#include "loaders/LayoutLoader.h"

#include "LibraryDirs.h"
#include "loaders/LoadFailure.h"
#include "oaNativePlugInMain.h"

#include <QtCore/QObject>

using namespace OaLibFs;

namespace {

// The design file of a view, or "" when the names would leave the library or there is none.
QString designFileOf(const QString &libraryDir, const QString &cell, const QString &view)
{
    if (!isSafeName(cell) || !isSafeName(view))
        return QString();
    const QString viewDir = viewDirPath(libraryDir, cell, view);
    return viewDir.isEmpty() ? QString() : findDesignFile(viewDir);
}

// Until the decoders of design files are part of this build, a load that needs them fails
// visibly rather than delivering an empty cell.
const char *const kDecoderMissing = "reading OpenAccess design data is not available in this build";

} // namespace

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
    return QString::fromLatin1(kDecoderMissing);
}

void LayoutLoader::getPcellParameters(const QString &, const QString &, const QString &, QStringList &,
                                      QStringList &, QStringList &) const
{
    // Nothing is known of the view's parameters until its design can be read: the lists stay as given.
}

QString LayoutLoader::loadTechnology(const QString &libraryDir, int, bool)
{
    if (techDbPath(libraryDir).isEmpty())
        return QStringLiteral("No tech.db in library");
    return QString::fromLatin1(kDecoderMissing);
}

QString LayoutLoader::openLayout(const QString &lib, const QString &cell, const QString &view,
                                 const QString &libraryDir)
{
    if (libraryDir.isEmpty() || !isLibraryDir(libraryDir))
        oanative::failLoad(QObject::tr("Not a valid OpenAccess Library"));
    if (designFileOf(libraryDir, cell, view).isEmpty())
        oanative::failLoad(QObject::tr("can not open design"));
    Q_UNUSED(lib);
    Q_UNUSED(owner);
    oanative::failLoad(QString::fromLatin1(kDecoderMissing));
}

QString loadPcellPlaceholder(oaNativePlugInMain *, const QString &, const QString &, const QString &,
                             const QString &, const QStringList &, const QStringList &)
{
    // Parameterised designs are recognised once their design files can be read.
    return QString();
}
