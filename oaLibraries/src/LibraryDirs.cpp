// Library directories: what makes one, creating one, cells, views, design files, removal.
#include <oaLibraries/LibraryDirs.h>

#include <oaLibraries/FileHead.h>

#include <diZedeLib/writer/DesignWriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace OaLibFs {

namespace {

// ".oalib" and "master.tag" are a few lines; reading more of a hostile file buys nothing.
constexpr qint64 kMaxOalibBytes = 1024 * 1024;
constexpr qint64 kMaxMasterTagBytes = 64 * 1024;

const char kOalibText[] =
    "<?xml version=\"1.0\"?>\n"
    "\n"
    "<Library DMSystem=\"oaDMFileSys\">\n"
    "    <oaDMFileSys libReadOnly=\"No\"\n"
    "                 origFileSystem=\"Windows\"/>\n"
    "</Library>\n";

const char kLibDbText[] =
    "# placeholder lib.db written by zo22.xx (diZedeLib) -- not a real\n"
    "# OpenAccess SDK binary lib.db, see OaLibFs::createLibraryDir's comment.\n";

// Whether path names an entry of the given type (S_IFDIR, S_IFREG), links followed, as QFileInfo's
// isDir and isFile tell: asked of the file system directly, as every master placed asks. A colon
// may make a resource path, which only Qt reads.
bool isEntryOfType(const QString &path, mode_t type)
{
    if (path.contains(u':')) {
        const QFileInfo info(path);
        return type == S_IFDIR ? info.isDir() : info.isFile();
    }
    struct stat status;
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &status) == 0
           && (status.st_mode & S_IFMT) == type;
}

bool isDirectory(const QString &path) { return isEntryOfType(path, S_IFDIR); }
bool isRegularFile(const QString &path) { return isEntryOfType(path, S_IFREG); }

QByteArray readHead(const QString &file, qint64 maxBytes, bool *ok)
{
    return readFileHead(file, maxBytes, QIODevice::Text, ok);
}

// Writes a small file only when it does not exist yet; a failed write leaves none.
bool writeNewFile(const QString &file, const char *text)
{
    QString error;
    return oa::createNewFile(file, QByteArray(text), error);
}

QStringList subdirectories(const QString &directory)
{
    return QDir(directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

QStringList designFilesIn(const QString &directory)
{
    // Filtered here: a name filter compiles a pattern on every listing, and every view is listed.
    QStringList files = QDir(directory).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    files.removeIf([](const QString &f) { return !f.endsWith(QLatin1String(".oa"), Qt::CaseInsensitive); });
    return files;
}

// Steps shared by cells and views: the name, its mapped form, a case-insensitive match, the name.
QString findChildIn(const QString &directory, const QString &name, int mode, bool cellEntriesOnly)
{
    const QString direct = joinPath(directory, name);
    if (isDirectory(direct))
        return direct;
    const QString mapped = joinPath(directory, toDirName(name, mode));
    if (mapped != direct && isDirectory(mapped))
        return mapped;
    const QString key = fromDirName(name, mode);
    for (const QString &entry : subdirectories(directory)) {
        if (cellEntriesOnly && !isCellEntryName(entry))
            continue;
        if (fromDirName(entry, mode).compare(key, Qt::CaseInsensitive) == 0
            || entry.compare(name, Qt::CaseInsensitive) == 0)
            return joinPath(directory, entry);
    }
    return direct;
}

// The existing entry of directory that holds exactly this name by the library's name mapping: the
// name itself or its mapped form, either of which must read back as the name, compared exactly.
// The directory's own listing decides, so a file system that ignores letter case cannot stand in
// another cell's directory. Empty when there is none.
QString exactChildIn(const QString &directory, const QString &name, int mode)
{
    if (directory.isEmpty() || !isSafeName(name))
        return QString();
    const QStringList entries = QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                          | QDir::System);
    for (const QString &candidate : {name, toDirName(name, mode)}) {
        if (fromDirName(candidate, mode) == name && entries.contains(candidate))
            return joinPath(directory, candidate);
    }
    return QString();
}

QString cleanAbsolute(const QString &path)
{
    // An absolute path is its own absolute form: only a relative one needs the working directory.
    if (path.startsWith(u'/'))
        return QDir::cleanPath(path);
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Removes a cell or view directory that must sit directly in parent. A link is unlinked, never
// followed; a plain file is not a cell or view and is left alone.
bool removeChildDir(const QString &parent, const QString &target)
{
    if (parent.isEmpty() || target.isEmpty())
        return false;
    const QFileInfo info(target);
    if (cleanAbsolute(info.absolutePath()) != cleanAbsolute(parent))
        return false;
    if (info.isSymLink())
        return QFile::remove(target);
    if (!info.exists())
        return true;
    if (!info.isDir())
        return false;
    return QDir(target).removeRecursively();
}

} // namespace

QString joinPath(const QString &directory, const QString &name)
{
    // A colon may make either a resource path, which only Qt's own reading tells apart.
    if (directory.contains(u':') || name.contains(u':'))
        return QDir(directory).filePath(name);
    if (name.startsWith(u'/'))
        return name;
    QStringView path = directory.isEmpty() ? QStringView(u".") : QStringView(directory);
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (name.isEmpty())
        return path.toString();
    const bool separator = !path.endsWith(u'/');
    QString joined;
    joined.reserve(path.size() + separator + name.size());
    joined.append(path);
    if (separator)
        joined.append(u'/');
    return joined.append(name);
}

bool isLibraryDir(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Asked for every load and every master library: the file system is asked directly, once (an
    // entry found in path proves path a directory). A path with a colon may be a resource path,
    // which only Qt reads.
    const QString oalib = joinPath(path, QStringLiteral(".oalib"));
    const bool marked = oalib.contains(u':') ? QFileInfo::exists(oalib)
                                             : ::access(QFile::encodeName(oalib).constData(), F_OK) == 0;
    return marked && cleanAbsolute(path) != QDir::cleanPath(QDir::homePath());
}

bool lexicallyInside(const QString &directory, const QString &path)
{
    if (directory.isEmpty() || path.isEmpty())
        return false;
    const QString root = cleanAbsolute(directory);
    const QString below = cleanAbsolute(path);
    return below.size() > root.size() && below.startsWith(root) && (root.endsWith(u'/') || below[root.size()] == u'/');
}

bool createDirectories(const QString &path, CreatedEntries *made)
{
    // The directories that do not exist yet, deepest first, so a caller can take them back.
    QStringList missing;
    for (QString d = cleanAbsolute(path); !QFileInfo::exists(d); d = QFileInfo(d).absolutePath()) {
        missing.append(d);
        if (QFileInfo(d).absolutePath() == d)
            break;
    }
    const bool madeDirs = QDir().mkpath(path);
    if (made)
        made->directories += missing;
    return madeDirs;
}

bool createLibraryDir(const QString &path, CreatedEntries *made)
{
    if (path.isEmpty() || !createDirectories(path, made))
        return false;
    const QString oalib = joinPath(path, QStringLiteral(".oalib"));
    if (!QFileInfo::exists(oalib)) {
        if (!writeNewFile(oalib, kOalibText))
            return false;
        if (made)
            made->files.append(oalib);
    }
    const QString libDb = joinPath(path, QStringLiteral("lib.db"));
    // The kit's own lib.db is optional for our readers: failing to write the placeholder fails nothing.
    if (!QFileInfo::exists(libDb) && writeNewFile(libDb, kLibDbText) && made)
        made->files.append(libDb);
    return true;
}

void removeCreatedEntries(const CreatedEntries &made)
{
    for (const QString &file : made.files)
        QFile::remove(file);
    // rmdir, not a recursive removal: a directory that something else filled in the meantime stays.
    for (const QString &dir : made.directories)
        QDir().rmdir(dir);
}

QString libraryNameOfPath(const QString &path)
{
    return QFileInfo(QDir::cleanPath(path)).fileName();
}

QString libraryNameWithoutOa(const QString &name)
{
    return name.endsWith(QLatin1String(".oa"), Qt::CaseInsensitive) ? name.chopped(3) : name;
}

bool libraryOfPath(const QString &path, QString *name, QString *directory)
{
    if (path.isEmpty())
        return false;
    const QString p = QDir::fromNativeSeparators(path);
    const bool endsOa = p.endsWith(QLatin1String(".oa"), Qt::CaseInsensitive);
    const QFileInfo info(p);

    if (endsOa && info.exists()) {
        // design file -> view -> cell -> library
        QString v = QDir::fromNativeSeparators(info.absolutePath());
        for (int up = 0; up < 2; ++up) {
            const qsizetype slash = v.lastIndexOf(QLatin1Char('/'));
            if (slash > 0)
                v = v.left(slash);
        }
        const qsizetype slash = v.lastIndexOf(QLatin1Char('/'));
        const QString libName = slash > 0 ? v.mid(slash + 1) : v;
        if (libName.isEmpty())
            return false;
        if (name)
            *name = fromDirNameInLibrary(v, libName);
        if (directory)
            *directory = v;
        return isLibraryDir(v);
    }

    if (p.contains(QLatin1Char('/'))) {
        QString d = cleanAbsolute(p);
        QString n = QFileInfo(d).fileName();
        if (endsOa && !info.exists()) {
            // a missing lib.oa stands for the directory lib beside it
            n = info.completeBaseName();
            d = QDir::cleanPath(info.absolutePath() + QLatin1Char('/') + n);
        }
        if (isLibraryDir(d)) {
            if (name)
                *name = fromDirNameInLibrary(d, n);
            if (directory)
                *directory = d;
            return true;
        }
    }
    return false;
}

QString findChildDir(const QString &directory, const QString &name)
{
    if (directory.isEmpty() || !isSafeName(name))
        return QString();
    return findChildIn(directory, name, mapOrigFileSystemPath(directory), true);
}

QString viewDirPath(const QString &libraryDir, const QString &cell, const QString &view)
{
    return viewDirPath(libraryDir, cell, view, mapOrigFileSystemPath(libraryDir));
}

QString viewDirPath(const QString &libraryDir, const QString &cell, const QString &view, int mode)
{
    if (libraryDir.isEmpty() || !isSafeName(cell) || !isSafeName(view))
        return QString();
    return findChildIn(findChildIn(libraryDir, cell, mode, true), view, mode, false);
}

QStringList listCells(const QString &libraryDir)
{
    if (!isLibraryDir(libraryDir))
        return {};
    const int mode = mapOrigFileSystemPath(libraryDir);
    QStringList cells;
    for (const QString &c : subdirectories(libraryDir)) {
        if (!isCellEntryName(c))
            continue;
        const QString cellDir = joinPath(libraryDir, c);
        for (const QString &v : subdirectories(cellDir)) {
            const QString viewDir = joinPath(cellDir, v);
            if (QFileInfo::exists(joinPath(viewDir, QStringLiteral("master.tag"))) || !designFilesIn(viewDir).isEmpty()) {
                cells.append(fromDirName(c, mode));
                break;
            }
        }
    }
    cells.sort(Qt::CaseInsensitive);
    return cells;
}

QStringList listViews(const QString &libraryDir, const QString &cell)
{
    const QString cellDir = findChildDir(libraryDir, cell);
    if (cellDir.isEmpty() || !isDirectory(cellDir))
        return {};
    const int mode = mapOrigFileSystemPath(libraryDir);
    QStringList views;
    for (const QString &v : subdirectories(cellDir)) {
        if (isViewEntryName(v) && !findDesignFile(joinPath(cellDir, v)).isEmpty())
            views.append(fromDirName(v, mode));
    }
    views.sort(Qt::CaseInsensitive);
    return views;
}

namespace {

// masterTagDesignName, and in read whether the tag could be read at all.
QString tagDesignName(const QString &viewDir, bool *read)
{
    *read = false;
    if (viewDir.isEmpty())
        return QString();
    const QByteArray data = readHead(joinPath(viewDir, QStringLiteral("master.tag")), kMaxMasterTagBytes, read);
    if (!*read)
        return QString();
    for (qsizetype start = 0; start <= data.size();) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        const QByteArrayView raw(data.constData() + start, end - start);
        start = end + 1;
        // Blank and comment lines that start in ASCII are passed over as they stand (a tag is read
        // for every master placed); any other line is trimmed as text. ASCII space is what trimming
        // takes of ASCII: tab to carriage return, and the space.
        qsizetype first = 0;
        while (first < raw.size() && (raw[first] == ' ' || (raw[first] >= '\t' && raw[first] <= '\r')))
            ++first;
        if (first == raw.size() || raw.sliced(first).startsWith("--"))
            continue;
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        // A name from the file must not lead out of the view directory.
        return isSafeName(line) ? line : QString();
    }
    return QString();
}

// Whether a regular file is at a path: a status query, or an open that asks the open file.
using RegularFileCheck = std::function<bool(const QString &)>;

// findDesignFile once the tag's design name is known.
QString designFileNamed(const QString &viewDir, const QString &named, const RegularFileCheck &isThere)
{
    if (!named.isEmpty()) {
        const QString file = joinPath(viewDir, named);
        if (isThere ? isThere(file) : isRegularFile(file))
            return file;
    }
    const QStringList files = designFilesIn(viewDir);
    if (files.isEmpty())
        return QString();
    return QDir(viewDir).absoluteFilePath(files.first());
}

QString findDesignFileWith(const QString &viewDir, const RegularFileCheck &isThere)
{
    if (viewDir.isEmpty())
        return QString();
    return designFileNamed(viewDir, masterTagDesignName(viewDir), isThere);
}

QString designFileWith(const QString &libraryDir, const QString &cell, const QString &view,
                       const std::function<int()> &mode, const RegularFileCheck &isThere)
{
    if (libraryDir.isEmpty() || !isSafeName(cell) || !isSafeName(view))
        return QString();
    // A tag read through a name as given proves that directory exists under it, which is what
    // viewDirPath takes first at either level; its other ways (mapped and letter-case names) need
    // the mapping. Both names as given are tried first, then the view's as given in the cell found.
    const QString cellAsGiven = joinPath(libraryDir, cell);
    const QString direct = joinPath(cellAsGiven, view);
    bool read = false;
    const QString named = tagDesignName(direct, &read);
    if (read)
        return designFileNamed(direct, named, isThere);
    const int mapping = mode();
    const QString cellDir = findChildIn(libraryDir, cell, mapping, true);
    if (cellDir != cellAsGiven) {
        const QString viewDir = joinPath(cellDir, view);
        const QString namedThere = tagDesignName(viewDir, &read);
        if (read)
            return designFileNamed(viewDir, namedThere, isThere);
    }
    return findDesignFileWith(findChildIn(cellDir, view, mapping, false), isThere);
}

} // namespace

QString masterTagDesignName(const QString &viewDir)
{
    bool read = false;
    return tagDesignName(viewDir, &read);
}

bool nameInMasterTag(const QString &viewDir, const QString &fileName, QString &error)
{
    if (masterTagDesignName(viewDir) == fileName)
        return true;
    // A tag cut short by a full disk would send every reader of the view to another design file.
    return oa::commitFile(viewDir + QStringLiteral("/master.tag"),
                          "-- Master.tag File, Rev:1.0\n" + fileName.toUtf8() + '\n', error);
}

QString findDesignFile(const QString &viewDir)
{
    return findDesignFileWith(viewDir, nullptr);
}

QString designFileOf(const QString &libraryDir, const QString &cell, const QString &view)
{
    return designFileOf(libraryDir, cell, view, [&] { return mapOrigFileSystemPath(libraryDir); });
}

QString designFileOf(const QString &libraryDir, const QString &cell, const QString &view,
                     const std::function<int()> &mode)
{
    return designFileWith(libraryDir, cell, view, mode, nullptr);
}

QString openDesignFileOf(const QString &libraryDir, const QString &cell, const QString &view,
                         const std::function<int()> &mode, const std::function<bool(const QString &)> &open)
{
    QString opened; // the file open was last called on
    const QString file = designFileWith(libraryDir, cell, view, mode, [&](const QString &path) {
        opened = path;
        return open(path);
    });
    // A view's first design file, taken when the tag named none that is there, is opened now.
    if (!file.isEmpty() && file != opened)
        open(file);
    return file;
}

QString viewTypeOfDir(const QString &designFile)
{
    struct ViewType {
        const char *fileName;
        const char *viewType;
    };
    static const ViewType kTypes[] = {
        {"layout.oa", "maskLayout"},   {"schematic.oa", "schematic"}, {"sch.oa", "schematic"},
        {"symbol.oa", "schematicSymbol"}, {"abstract.oa", "maskLayout"},
    };
    const QString fileName = designFile.sliced(designFile.lastIndexOf(u'/') + 1).toLower();
    for (const ViewType &t : kTypes) {
        if (fileName == QLatin1String(t.fileName))
            return QString::fromLatin1(t.viewType);
    }
    if (fileName.endsWith(QLatin1String(".oa")))
        return QStringLiteral("maskLayout");
    return QString();
}

QString techDbPath(const QString &libraryDir)
{
    if (libraryDir.isEmpty())
        return QString();
    const QString file = joinPath(libraryDir, QStringLiteral("tech.db"));
    return isRegularFile(file) ? file : QString();
}

QString exactCellDir(const QString &libraryDir, const QString &cell)
{
    const QString dir = exactChildIn(libraryDir, cell, mapOrigFileSystemPath(libraryDir));
    // Hidden entries, data.dm and tech.db are library data, never a cell.
    return isCellEntryName(QFileInfo(dir).fileName()) ? dir : QString();
}

QString exactViewDir(const QString &libraryDir, const QString &cell, const QString &view)
{
    const QString cellDir = exactCellDir(libraryDir, cell);
    return cellDir.isEmpty() ? QString() : exactChildIn(cellDir, view, mapOrigFileSystemPath(libraryDir));
}

bool removeCellDir(const QString &libraryDir, const QString &cell)
{
    if (libraryDir.isEmpty() || !isSafeName(cell) || !isCellEntryName(cell))
        return false;
    const QString target = exactCellDir(libraryDir, cell);
    return target.isEmpty() || removeChildDir(libraryDir, target);
}

bool removeViewDir(const QString &libraryDir, const QString &cell, const QString &view)
{
    if (libraryDir.isEmpty() || !isSafeName(cell) || !isSafeName(view))
        return false;
    const QString cellDir = exactCellDir(libraryDir, cell);
    if (cellDir.isEmpty())
        return true;
    // A linked cell's views lie outside the library: they are not removed through it.
    if (QFileInfo(cellDir).isSymLink())
        return false;
    const QString target = exactChildIn(cellDir, view, mapOrigFileSystemPath(libraryDir));
    return target.isEmpty() || removeChildDir(cellDir, target);
}

bool isCellEntryName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && name != QLatin1String("data.dm")
        && name != QLatin1String("tech.db");
}

bool isViewEntryName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && name != QLatin1String("data.dm");
}

int mapOrigFileSystemPath(const QString &libraryDir)
{
    if (libraryDir.isEmpty())
        return kMapWindows;
    bool ok = false;
    const QByteArray data = readHead(joinPath(libraryDir, QStringLiteral(".oalib")), kMaxOalibBytes, &ok);
    if (!ok)
        return kMapWindows;
    static const QRegularExpression kOrig(QStringLiteral("origFileSystem\\s*=\\s*\"([^\"]+)\""),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = kOrig.match(QString::fromUtf8(data));
    if (!m.hasMatch())
        return kMapWindows;
    const QString value = m.captured(1).trimmed().toLower();
    if (value.startsWith(QLatin1String("win")))
        return kMapWindows;
    if (value.startsWith(QLatin1String("unix")) || value.startsWith(QLatin1String("linux")))
        return kMapUnix;
    return kMapWindows;
}

QString fromDirNameInLibrary(const QString &libraryDir, const QString &dirName)
{
    return fromDirName(dirName, mapOrigFileSystemPath(libraryDir));
}

namespace {

WriteTarget refused(const QString &error) { return WriteTarget{QString(), error}; }

// A directory found for a write, taken only when it lies inside the library directory (a linked
// cell counts as inside, as it is listed there).
WriteTarget inside(const QString &libraryDir, const QString &directory)
{
    if (!lexicallyInside(libraryDir, directory))
        return refused(QStringLiteral("%1 is not inside the library %2").arg(directory, libraryDir));
    return WriteTarget{directory, QString()};
}

} // namespace

QString WriteTarget::file(const QString &fileName) const
{
    if (directory.isEmpty() || !isSafeName(fileName))
        return QString();
    return joinPath(directory, fileName);
}

WriteTarget cellWriteTarget(const QString &libraryDir, const QString &cell)
{
    if (libraryDir.isEmpty())
        return refused(QStringLiteral("no library directory to write cell \"%1\" into").arg(cell));
    if (!isSafeName(cell))
        return refused(QStringLiteral("invalid cell name: \"%1\"").arg(cell));
    // data.dm, tech.db and hidden entries are the library's own: a cell of that name would take
    // their place, and no listing would show it.
    if (!isCellEntryName(cell))
        return refused(QStringLiteral("\"%1\" cannot name a cell: the library keeps its own files and hidden "
                                      "entries under such names")
                           .arg(cell));
    const QString exact = exactCellDir(libraryDir, cell);
    return inside(libraryDir, exact.isEmpty() ? joinPath(libraryDir, cell) : exact);
}

WriteTarget viewWriteTarget(const QString &libraryDir, const QString &cell, const QString &view)
{
    const WriteTarget cellTarget = cellWriteTarget(libraryDir, cell);
    if (cellTarget.directory.isEmpty())
        return cellTarget;
    if (!isSafeName(view))
        return refused(QStringLiteral("invalid view name: \"%1\"").arg(view));
    // The cell's data side file and hidden entries sit beside its views: a view of such a name would
    // take their place (a "data.dm" view stops every later write of the cell's data), and no listing
    // would show it.
    if (!isViewEntryName(view))
        return refused(QStringLiteral("\"%1\" cannot name a view: the cell keeps its data side file and hidden "
                                      "entries under such names")
                           .arg(view));
    const QString exact = exactChildIn(cellTarget.directory, view, mapOrigFileSystemPath(libraryDir));
    return inside(libraryDir, exact.isEmpty() ? joinPath(cellTarget.directory, view) : exact);
}

QString cellDataFilePath(const QString &libraryDir, const QString &cell)
{
    return cellWriteTarget(libraryDir, cell).file(QStringLiteral("data.dm"));
}

} // namespace OaLibFs
