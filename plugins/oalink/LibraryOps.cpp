// Library definitions and the library set: the user's lib.defs, defining and creating libraries,
// the library lookup every other operation uses, and the host's questions about the set.
#include "oaPlugInMain.h"

#include "kit/KitFailures.h"

#include <oaLibraries/LibraryDirs.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

#include <memory>

using namespace OpenAccess_4;
using namespace oalink;

namespace {

QString homeLibDefsPath()
{
    const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
    trace("create lib.defs at %s\n", printable(home).constData());
    if (!home.isEmpty())
        return home + QStringLiteral("/lib.defs");
    const QString path = QDir::homePath() + QStringLiteral("/lib.defs");
    trace("environment HOME not set using %s\n", printable(path).constData());
    return path;
}

// A kit path as a directory of this machine: the kit takes "\" as a separator too.
QString directoryOf(const oaString &path)
{
    QString p = oaPathText(path);
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(QDir(p).absolutePath());
}

bool sameDirectory(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() && !cb.isEmpty() ? ca == cb : QDir::cleanPath(a) == QDir::cleanPath(b);
}

QByteArray libraryText(const oaString &path) { return printable(oaPathText(path)); }

QStringList entriesOf(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// What a library's creation at a directory makes, told from what was there before it: the
// directories missing on the way to it and the entries it did not hold.
struct CreationWatch {
    QString dir;
    QStringList missing; // deepest first
    QStringList before;

    explicit CreationWatch(const QString &directory) : dir(directory), before(entriesOf(directory))
    {
        for (QString d = dir; !QFileInfo::exists(d) && QFileInfo(d).absolutePath() != d;
             d = QFileInfo(d).absolutePath())
            missing << d;
    }

    OaLibFs::CreatedEntries madeSince() const
    {
        OaLibFs::CreatedEntries made;
        for (const QString &entry : entriesOf(dir)) {
            if (before.contains(entry))
                continue;
            const QString at = dir + QLatin1Char('/') + entry;
            if (QFileInfo(at).isDir() && !QFileInfo(at).isSymLink())
                made.directories << at;
            else
                made.files << at;
        }
        made.directories += missing;
        return made;
    }
};

// A registration that failed leaves nothing behind: the definition its list could not keep, the
// library (open, a save would go into a directory no lib.defs leads to) and what its creation made.
void takeBackRegistration(oaLibDef *def, oaLib *lib, const CreationWatch *watch)
{
    runSilently([&] {
        if (def)
            def->destroy();
    });
    runSilently([&] {
        if (lib)
            lib->close();
    });
    if (watch)
        OaLibFs::removeCreatedEntries(watch->madeSince());
}

} // namespace

void oaPlugInMain::findLibDefs()
{
    if (oaLibDefList *top = oaLibDefList::getTopList()) {
        oaString path;
        top->getFullPath(path);
        trace("use lib.defs: %s\n", libraryText(path).constData());
        return;
    }
    const QString path = homeLibDefsPath();
    if (!QFileInfo::exists(path)) {
        oaLibDefList *created = oaLibDefList::get(toOaPath(path), 'w');
        created->save();
    }
    const oaString kitPath = toOaPath(path);
    oaLibDefList::openLibs();
    if (!oaLibDefList::getTopList()) {
        oaLibDefList::openLibs(kitPath);
        trace("open lib.defs at %s\n", libraryText(kitPath).constData());
    }
}

bool oaPlugInMain::addLibToLibDefs(const oaScalarName &name, const oaString &path, bool create)
{
    initOpenAccess();
    if (oaLib *open = oaLib::find(name)) {
        // The library is known by that name already. When the caller meant another directory, that
        // directory was not made known: saying so is better than letting the host save into the
        // other one under the name it asked for.
        if (path.isEmpty())
            return true;
        oaString openPath;
        open->getFullPath(openPath);
        return sameDirectory(oaPathText(openPath), directoryOf(path));
    }
    oaLib *lib = nullptr;
    if (!path.isEmpty() && oaLib::exists(path)) {
        const QString dir = directoryOf(path);
        if (dir != QDir::homePath() && QFileInfo::exists(dir + QStringLiteral("/.oalib")))
            lib = oaLib::open(name, path, oaString(""), 0);
    }
    std::unique_ptr<CreationWatch> watch;
    oaLibDef *def = nullptr;
    oaString listPath;
    try {
        if (!lib) {
            if (!create)
                return false;
            const QString system = qEnvironmentVariableIsSet("DMSystem") ? QString::fromLocal8Bit(qgetenv("DMSystem"))
                                                                         : QStringLiteral("oaDMSystem");
            watch = std::make_unique<CreationWatch>(directoryOf(path));
            lib = oaLib::create(name, path, 0, toOaString(system));
        }
        if (!lib)
            return false;
        findLibDefs();
        oaLibDefList *top = oaLibDefList::getTopList();
        if (!top) {
            trace("lib.defs list problem\n");
            return true;
        }
        top->getPath(listPath);
        oaLibDefList::get(listPath, 'a');
        def = oaLibDef::create(top, name, path, oaString(""), 0, nullptr, nullptr);
        top->save();
    } catch (...) {
        // A full disk or a file-size limit: the host hears the reason, and no library is left that
        // only this session knows (its work would be lost when the editor starts again).
        takeBackRegistration(def, lib, watch.get());
        throw;
    }
    trace("lib.defs add %s (%s) at %s\n", printable(scalarNameText(name)).constData(), libraryText(path).constData(),
          libraryText(listPath).constData());
    return true;
}

bool oaPlugInMain::defineLibrary(const QString &name, const QString &path, bool create)
{
    return addLibToLibDefs(toOaScalarName(name), toOaPath(path), create);
}

oaLib *oaPlugInMain::findOrOpenLibrary(const oaScalarName &name, const oaString &path)
{
    if (oaLib *lib = oaLib::find(name))
        return lib;
    oaLibDefList::openLibs();
    if (oaLib *lib = oaLib::find(name))
        return lib;
    if (path.isEmpty())
        return nullptr;
    if (oaLib *lib = oaLib::open(name, path, oaString(""), 0))
        return lib;
    addLibToLibDefs(name, path, false);
    return oaLib::find(name);
}

QStringList oaPlugInMain::collectLibraries(oaLibDefList *list)
{
    QSet<oaLibDefList *> onWalk;
    std::function<QStringList(oaLibDefList *)> collect = [&](oaLibDefList *current) {
        QStringList names;
        oaString listPath;
        current->getPath(listPath);
        trace("load %s\n", libraryText(listPath).constData());
        // A list that refers back to one on the walk would never end.
        onWalk.insert(current);
        oaIter<oaLibDefListMem> members(current->getMembers());
        while (oaLibDefListMem *member = members.getNext()) {
            if (member->getType() == oacLibDefType) {
                oaScalarName libName;
                static_cast<oaLibDef *>(member)->getLibName(libName);
                names << scalarNameText(libName);
            } else if (member->getType() == oacLibDefListRefType) {
                oaString refPath;
                static_cast<oaLibDefListRef *>(member)->getRefListPath(refPath);
                trace("reference to %s\n", libraryText(refPath).constData());
                const bool walked = runSilently([&] {
                    oaLibDefList *ref = oaLibDefList::find(refPath);
                    if (ref && !onWalk.contains(ref))
                        names << collect(ref);
                });
                if (!walked)
                    trace("fail to open %s\n", libraryText(refPath).constData());
            }
        }
        onWalk.remove(current);
        return names;
    };
    return collect(list);
}

QString oaPlugInMain::getLibDefsFile()
{
    QString file;
    runSilently([&] {
        initOpenAccess();
        trace("read lib.defs filename\n");
        if (oaLibDefList *top = oaLibDefList::getTopList()) {
            oaString path;
            top->getFullPath(path);
            file = oaPathText(path);
        }
    });
    return file;
}

QStringList oaPlugInMain::getLibraries()
{
    QStringList names;
    Failure failure;
    const bool ok = runCaught(
        [&] {
            initOpenAccess();
            findLibDefs();
            oaLibDefList *top = oaLibDefList::getTopList();
            if (!top) {
                trace("create lib list failed\n");
                return;
            }
            names = collectLibraries(top);
            names.sort(Qt::CaseSensitive);
            // A name defined twice (in one list or in a list it includes) is one library, the one
            // its last definition names: the host lists it once.
            names.removeDuplicates();
        },
        &failure);
    if (ok)
        return names;
    if (failure.kind == Failure::Character)
        printLine("ERROR (getLibraries): %c \n", failure.character);
    else
        printLine("ERROR (getLibraries):  %s \n", printable(failure.message).constData());
    return QStringList();
}

QString oaPlugInMain::getLibraryPath(QString lib)
{
    QString path;
    runSilently([&] {
        if (oaLib *library = findOrOpenLibrary(toOaScalarName(lib), oaString())) {
            oaString full;
            library->getFullPath(full);
            path = oaPathText(full);
        }
    });
    return path;
}

bool oaPlugInMain::isLibrary(QString path)
{
    bool library = false;
    runSilently([&] {
        if (!oaLib::exists(toOaPath(path)))
            return;
        const QString dir = QDir(path).absolutePath();
        if (dir == QDir::homePath())
            return;
        library = QFileInfo::exists(dir + QStringLiteral("/.oalib"));
    });
    return library;
}

QString oaPlugInMain::registerLibrary(QString path)
{
    QString result;
    Failure failure;
    const bool ok = runCaught(
        [&] {
            initOpenAccess();
            const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
            if (slash <= 0) {
                printLine("error %s\n", printable(path).constData());
                result = tr("invalid library path");
                return;
            }
            const QString name = path.mid(slash + 1);
            if (!defineLibrary(name, path, true))
                result = tr("library %1 could not be registered at %2").arg(name, path);
        },
        &failure);
    if (!ok)
        result = failure.kind == Failure::Character ? QString(QLatin1Char(failure.character)) : failure.message;
    return result;
}

bool oaPlugInMain::addLibrary(QString name, QString path, bool create)
{
    bool defined = false;
    runSilently([&] { defined = defineLibrary(name, path, create); });
    return defined;
}
