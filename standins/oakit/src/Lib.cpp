// Libraries, cells, cell views, view types and the files of a container.
#include "LibState.h"

#include <oaLibraries/LibDefs.h>
#include <oaLibraries/LibraryDirs.h>

#include <diZedeLib/writer/DesignWriter.h>

#include <QtCore/QDateTime>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace OpenAccess_4 {

using namespace oakit;

namespace {

const char kOalibTemplate[] = "<?xml version=\"1.0\"?>\n"
                              "\n"
                              "<Library DMSystem=\"%1\">\n"
                              "    <%1 libReadOnly=\"No\"\n"
                              "                 origFileSystem=\"Unix\"/>\n"
                              "</Library>\n";

QString oalibPath(const QString &dir) { return dir + QStringLiteral("/.oalib"); }

// Both paths are only cleaned, not canonicalised, so a symbolic link to the home directory does
// not match.
bool isHome(const QString &dir) { return QDir::cleanPath(dir) == QDir::cleanPath(QDir::homePath()); }

// A data-management system name goes into ".oalib" as an XML attribute and element name.
bool isSystemName(const QString &name)
{
    // Example: "a_1" passes, while "1a" and "a-b" fail, because they would not form a valid XML
    // name.
    static const QRegularExpression kName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return kName.match(name).hasMatch();
}

bool readOnlyMarked(const QString &dir)
{
    QFile f(oalibPath(dir));
    // A missing or unreadable .oalib counts as not read-only.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(f.read(64 * 1024));
    // Only the first 64 KiB are searched; libReadOnly set to yes or true, in any case, marks the
    // library read-only, while the template's "No" leaves it writable.
    static const QRegularExpression kReadOnly(QStringLiteral("libReadOnly\\s*=\\s*\"(yes|true)\""),
                                              QRegularExpression::CaseInsensitiveOption);
    return kReadOnly.match(text).hasMatch();
}

} // namespace

// --- library state ------------------------------------------------------------------------------

namespace oakit {

oaLib *LibState::make(const QString &name, const oaString &givenPath, const QString &dir)
{
    // kit().libs owns the object for the rest of the process, even after the library is closed;
    // openLibs maps the name to it, replacing any earlier entry for that name.
    std::unique_ptr<oaLib> lib(new oaLib);
    lib->state().name = name;
    lib->state().givenPath = givenPath;
    lib->state().dir = dir;
    oaLib *raw = lib.get();
    kit().libs.push_back(std::move(lib));
    kit().openLibs.insert(name, raw);
    return raw;
}

void LibState::requireOpen() const
{
    if (closed)
        fail(QStringLiteral("library \"%1\" was closed").arg(name));
}

oaCell *LibState::cellNamed(oaLib *lib, const QString &cellName)
{
    // An unsafe name or a missing directory gives null before a slot is made in cells.
    if (!OaLibFs::isSafeName(cellName))
        return nullptr;
    const QString cellDir = OaLibFs::findChildDir(dir, cellName);
    if (cellDir.isEmpty() || !QFileInfo(cellDir).isDir())
        return nullptr;
    std::unique_ptr<oaCell> &slot = cells[cellName];
    // The invalid object is kept in the graveyard rather than freed, and a fresh object takes its
    // slot; the directory is refreshed on every call.
    if (slot && !slot->isValid())
        graveyard.push_back(std::move(slot)); // pointers to the deleted cell stay answerable
    if (!slot) {
        slot = std::make_unique<oaCell>();
        slot->lib = lib;
        slot->name = oaScalarName::fromKitText(cellName);
    }
    slot->dir = cellDir;
    return slot.get();
}

oaCellView *LibState::cellViewNamed(oaLib *lib, oaCell *cell, const QString &viewName)
{
    if (!cell || !OaLibFs::isSafeName(viewName))
        return nullptr;
    const QString cellName = cell->name.kitText();
    const QString viewDir = OaLibFs::viewDirPath(dir, cellName, viewName);
    // A view is a directory that names its master file or holds a design.
    if (viewDir.isEmpty() || !QFileInfo(viewDir).isDir()
        || (!QFileInfo::exists(viewDir + QStringLiteral("/master.tag")) && OaLibFs::findDesignFile(viewDir).isEmpty()))
        return nullptr;
    const QString design = OaLibFs::findDesignFile(viewDir);
    // The view type comes from the design file when its name ends in ".oa", and is otherwise
    // "unknown". Views are keyed by name and type, such as "layout/unknown" for a view holding
    // only master.tag.
    QString typeName = design.endsWith(QLatin1String(".oa")) ? OaLibFs::viewTypeOfDir(design) : QString();
    if (typeName.isEmpty())
        typeName = QStringLiteral("unknown");
    std::unique_ptr<oaView> &view = views[viewName + QLatin1Char('/') + typeName];
    if (!view) {
        view = std::make_unique<oaView>();
        view->name = oaScalarName::fromKitText(viewName);
        view->viewType = viewTypeNamed(typeName);
    }
    // One cell view per "cell/view" key; its view and directory are refreshed on each call.
    std::unique_ptr<oaCellView> &slot = cellViews[cellName + QLatin1Char('/') + viewName];
    if (slot && !slot->isValid())
        graveyard.push_back(std::move(slot));
    if (!slot) {
        slot = std::make_unique<oaCellView>();
        slot->cell = cell;
    }
    slot->view = view.get();
    slot->dir = viewDir;
    (void)lib;
    return slot.get();
}

const QStringList &LibState::listCells()
{
    const QDateTime stamp = QFileInfo(dir).lastModified();
    // The time is in milliseconds. An unreadable time becomes -2, and any negative value forces a
    // new scan on every call.
    const qint64 at = stamp.isValid() ? stamp.toMSecsSinceEpoch() : -2;
    if (at != scannedAt || at < 0) {
        cellNames = OaLibFs::listCells(dir);
        scannedAt = at;
    }
    return cellNames;
}

void LibState::unlock()
{
    // Closing the descriptor means the next getAccess opens .oalib again.
    if (lockFd >= 0) {
        ::flock(lockFd, LOCK_UN);
        ::close(lockFd);
        lockFd = -1;
    }
    accessLevel = oacNoneLibAccessLevel;
}

oaViewType *viewTypeNamed(const QString &name)
{
    // One view type per name for the whole process, made on first use and never freed.
    std::unique_ptr<oaViewType> &slot = kit().viewTypes[name];
    if (!slot) {
        slot = std::make_unique<oaViewType>();
        slot->name = toKitString(name);
    }
    return slot.get();
}

} // namespace oakit

// --- oaLib --------------------------------------------------------------------------------------

oaLib::oaLib() : d(std::make_unique<LibState>()) {}

oaLib::~oaLib()
{
    // Destroying a library releases any lock it still holds.
    d->unlock();
}

QString oaLib::directory() const { return d->dir; }

oaLib *oaLib::find(const oaScalarName &name)
{
    kitCall();
    return openLibNamed(name.kitText());
}

oaBoolean oaLib::exists(const oaString &path)
{
    kitCall();
    const QString dir = kitPath(path);
    // Only checks for a directory; isLibraryDir is not asked here.
    return !dir.isEmpty() && QFileInfo(dir).isDir();
}

oaLib *oaLib::open(const oaScalarName &name, const oaString &path, const oaString &, int)
{
    kitCall();
    const QString libName = name.kitText();
    const QString dir = kitPath(path);
    if (libName.isEmpty())
        fail(QStringLiteral("a library needs a name"));
    // Opening a name that is already open at the same cleaned directory returns the existing
    // object; the same name at another directory fails.
    if (oaLib *open = openLibNamed(libName)) {
        if (open->state().dir == dir)
            return open;
        fail(QStringLiteral("a library named \"%1\" is open already at %2").arg(libName, open->state().dir));
    }
    if (!OaLibFs::isLibraryDir(dir))
        fail(QStringLiteral("no library at \"%1\" (a library directory holds .oalib)").arg(path.text()));
    // The path is kept as the caller gave it, next to the cleaned absolute directory.
    return LibState::make(libName, path, dir);
}

oaLib *oaLib::create(const oaScalarName &name, const oaString &path, int, const oaString &dmSystem, const void *)
{
    kitCall();
    const QString libName = name.kitText();
    const QString dir = kitPath(path);
    const QString system = dmSystem.text();
    if (libName.isEmpty() || dir.isEmpty())
        fail(QStringLiteral("a library needs a name and a path"));
    if (openLibNamed(libName))
        fail(QStringLiteral("a library named \"%1\" is open already").arg(libName));
    if (!isSystemName(system))
        fail(QStringLiteral("unknown data-management system \"%1\"").arg(system));
    // A library must be definable in a library definition file, or it could not be found again.
    if (!LibDefs::canDefine(libName, dir))
        fail(QStringLiteral("invalid library name or path: \"%1\" at \"%2\"").arg(libName, dir));
    // The home directory holds the user's lib.defs; it never becomes a library itself.
    if (isHome(dir))
        fail(QStringLiteral("cannot make the home directory %1 a library").arg(dir));
    if (QFileInfo::exists(oalibPath(dir)))
        fail(QStringLiteral("a library exists already at %1").arg(dir));
    if (QFileInfo::exists(dir) && !QFileInfo(dir).isDir())
        fail(QStringLiteral("cannot create library %1: %2 is not a directory").arg(libName, dir));
    // mkpath also makes missing parents, and succeeds when the directory already exists.
    if (!QDir().mkpath(dir))
        fail(QStringLiteral("cannot create library directory %1").arg(dir));
    // Whole or not at all: a cut-short marker would make a library of another name mapping.
    const QByteArray text = QString::fromLatin1(kOalibTemplate).arg(system).toUtf8();
    QString error;
    if (!oa::commitFile(oalibPath(dir), text, error))
        fail(QStringLiteral("cannot write %1: %2").arg(oalibPath(dir), error));
    return LibState::make(libName, path, dir);
}

void oaLib::getName(oaScalarName &out) const
{
    kitCall();
    d->requireOpen();
    out = oaScalarName::fromKitText(d->name);
}

void oaLib::getPath(oaString &out) const
{
    kitCall();
    d->requireOpen();
    out = toKitPath(d->dir);
}

void oaLib::getFullPath(oaString &out) const
{
    kitCall();
    d->requireOpen();
    out = toKitPath(d->dir);
}

oaCollection<oaCell> oaLib::getCells()
{
    kitCall();
    d->requireOpen();
    std::vector<oaCell *> cells;
    // A cell whose directory has disappeared since the last scan is skipped.
    for (const QString &name : d->listCells())
        if (oaCell *cell = d->cellNamed(this, name))
            cells.push_back(cell);
    return oaCollection<oaCell>(std::move(cells));
}

oaBoolean oaLib::getAccess(const oaLibAccess &access, oaUInt4 timeout)
{
    kitCall();
    d->requireOpen();
    // Any access other than write asks for read.
    const int want = access == oacWriteLibAccess ? oacWriteLibAccessLevel : oacReadLibAccessLevel;
    if (want == oacWriteLibAccessLevel && !isWritable())
        return false;
    // Holding the wanted level already returns at once; holding read and asking for write goes on
    // to upgrade the lock.
    if (d->accessLevel == want)
        return true;
    if (d->lockFd < 0)
        d->lockFd = ::open(QFile::encodeName(oalibPath(d->dir)).constData(), O_RDONLY | O_CLOEXEC);
    if (d->lockFd < 0)
        return false;
    const int operation = (want == oacWriteLibAccessLevel ? LOCK_EX : LOCK_SH) | LOCK_NB;
    // The timeout counts tenths of a second: 5 gives a 500 ms deadline, and 0 gives a single try.
    QDeadlineTimer deadline(qint64(timeout) * 100);
    for (;;) {
        if (::flock(d->lockFd, operation) == 0) {
            d->accessLevel = want;
            return true;
        }
        // Any error other than a held lock or an interrupted call ends the wait at once.
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        if (deadline.hasExpired())
            break;
        // The lock is retried every 10 ms until the deadline.
        QThread::msleep(10);
    }
    // A failed change of a lock may drop the lock held before: take the old level back if we can.
    if (d->accessLevel == oacReadLibAccessLevel && ::flock(d->lockFd, LOCK_SH | LOCK_NB) != 0)
        d->accessLevel = oacNoneLibAccessLevel;
    else if (d->accessLevel == oacWriteLibAccessLevel && ::flock(d->lockFd, LOCK_EX | LOCK_NB) != 0)
        d->accessLevel = oacNoneLibAccessLevel;
    return false;
}

void oaLib::releaseAccess()
{
    kitCall();
    d->requireOpen();
    // The descriptor stays open, so a later getAccess can lock again without reopening the file.
    if (d->lockFd >= 0)
        ::flock(d->lockFd, LOCK_UN);
    d->accessLevel = oacNoneLibAccessLevel;
}

oaLibAccessLevel oaLib::getAccessLevel() const
{
    kitCall();
    d->requireOpen();
    return oaLibAccessLevel(d->accessLevel);
}

oaBoolean oaLib::isWritable() const
{
    kitCall();
    d->requireOpen();
    // Writable means the directory is writable on disk and .oalib does not mark the library
    // read-only.
    return QFileInfo(d->dir).isWritable() && !readOnlyMarked(d->dir);
}

void oaLib::close()
{
    kitCall();
    d->requireOpen();
    // Designs are closed before the lock is dropped. Afterwards the name leaves openLibs, and the
    // cell and cell view objects are marked dead but stay in their maps.
    closeEverythingOf(this);
    d->unlock();
    d->closed = true;
    kit().openLibs.remove(d->name);
    for (auto &c : d->cells)
        c.second->markDead();
    for (auto &cv : d->cellViews)
        cv.second->markDead();
    markDead();
}

// --- containers, cells, views -------------------------------------------------------------------

oaCollection<oaDMFile> oaDMContainer::getDMFiles()
{
    kitCall();
    if (!isValid())
        fail(QStringLiteral("the %1 is no longer valid").arg(getType().getName().text()));
    std::vector<oaDMFile *> out;
    const QString dir = directory();
    for (const QFileInfo &info :
         QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        const oaString path = toKitPath(info.absoluteFilePath());
        oaDMFile *file = nullptr;
        // A file is matched by path to the object made for it earlier, so each file keeps the same
        // pointer across calls; objects for files that have gone from disk are not removed.
        for (const auto &f : files)
            if (f->path == path)
                file = f.get();
        if (!file) {
            files.push_back(std::make_unique<oaDMFile>());
            file = files.back().get();
            file->name = toKitPath(info.fileName());
            file->path = path;
        }
        out.push_back(file);
    }
    return oaCollection<oaDMFile>(std::move(out));
}

oaViewType *oaViewType::get(const oaReservedViewType &reserved)
{
    kitCall();
    return viewTypeNamed(reserved.getName().text());
}

oaViewType *oaViewType::find(const oaString &name)
{
    kitCall();
    // Unlike get, find only returns view types that have already been made.
    const auto it = kit().viewTypes.find(name.text());
    return it == kit().viewTypes.end() ? nullptr : it->second.get();
}

oaCell *oaCell::find(const oaLib *lib, const oaScalarName &name)
{
    kitCall();
    if (!lib)
        fail(QStringLiteral("no library given"));
    lib->state().requireOpen();
    // Malformed names throw here, while well-formed names with no directory give null from
    // cellNamed.
    requireDirectoryName(QStringLiteral("cell"), name.kitText());
    return const_cast<oaLib *>(lib)->state().cellNamed(const_cast<oaLib *>(lib), name.kitText());
}

void oaCell::getName(oaScalarName &out) const
{
    kitCall();
    out = name;
}

oaCollection<oaCellView> oaCell::getCellViews()
{
    kitCall();
    if (!isValid())
        fail(QStringLiteral("the cell is no longer valid"));
    std::vector<oaCellView *> out;
    // Directory entries are turned back into view names by the library's file-system mapping mode.
    const int mode = OaLibFs::mapOrigFileSystemPath(lib->state().dir);
    for (const QString &entry : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (oaCellView *cv = lib->state().cellViewNamed(lib, this, OaLibFs::fromDirName(entry, mode)))
            out.push_back(cv);
    }
    return oaCollection<oaCellView>(std::move(out));
}

void oaCell::destroy()
{
    kitCall();
    if (!isValid())
        fail(QStringLiteral("the cell is no longer valid"));
    LibState &l = lib->state();
    l.requireOpen();
    // Write access must have been taken with getAccess first.
    if (l.accessLevel != oacWriteLibAccessLevel)
        fail(QStringLiteral("cannot delete cell %1: no write access to library %2").arg(name.kitText(), l.name));
    // An open design of this cell blocks the deletion.
    if (hasOpenDesign(lib, name.kitText(), QString()))
        fail(QStringLiteral("cannot delete cell %1: one of its designs is open").arg(name.kitText()));
    if (!OaLibFs::removeCellDir(l.dir, name.kitText()))
        fail(QStringLiteral("cannot delete cell %1 of library %2").arg(name.kitText(), l.name));
    // The cached cells are forgotten only after the directory is removed, and this object is
    // marked dead last.
    l.forgetCells();
    markDead();
}

oaCellView *oaCellView::find(const oaLib *lib, const oaScalarName &cellName, const oaScalarName &viewName)
{
    kitCall();
    if (!lib)
        fail(QStringLiteral("no library given"));
    lib->state().requireOpen();
    requireDirectoryName(QStringLiteral("cell"), cellName.kitText());
    requireDirectoryName(QStringLiteral("view"), viewName.kitText());
    oaLib *l = const_cast<oaLib *>(lib);
    // The cell is looked up first; when it is null, cellViewNamed returns null as well.
    return l->state().cellViewNamed(l, l->state().cellNamed(l, cellName.kitText()), viewName.kitText());
}

void oaCellView::destroy()
{
    kitCall();
    if (!isValid())
        fail(QStringLiteral("the cell view is no longer valid"));
    oaLib *lib = cell->lib;
    LibState &l = lib->state();
    l.requireOpen();
    const QString cellName = cell->name.kitText();
    const QString viewName = view->name.kitText();
    // Deleting a view needs write access and no open design of that cell and view, like deleting a
    // cell.
    if (l.accessLevel != oacWriteLibAccessLevel)
        fail(QStringLiteral("cannot delete %1/%2: no write access to library %3").arg(cellName, viewName, l.name));
    if (hasOpenDesign(lib, cellName, viewName))
        fail(QStringLiteral("cannot delete %1/%2: its design is open").arg(cellName, viewName));
    if (!OaLibFs::removeViewDir(l.dir, cellName, viewName))
        fail(QStringLiteral("cannot delete %1/%2 of library %3").arg(cellName, viewName, l.name));
    l.forgetCells();
    markDead();
}

} // namespace OpenAccess_4
