// OpenAccess library directories on disk: recognising, creating, listing, resolving and removing.
#pragma once

#include <oaLibraries/NameMapping.h>

#include <QString>
#include <QStringList>

#include <functional>

// Stateless: every call reads the file system afresh. Paths are joined with "/".
// Cell and view names go through isSafeName: an unsafe name ("", ".", "..", a separator, an absolute
// path) resolves to an empty path, so nothing built from it can leave its library.
namespace OaLibFs {

// What QDir(directory).filePath(name) gives, without making a QDir: the loaders join paths for every
// master they place.
QString joinPath(const QString &directory, const QString &name);

// An existing directory, not the home directory, holding an entry ".oalib".
bool isLibraryDir(const QString &path);

// Whether path lies below directory (not directory itself), both taken as cleaned absolute paths:
// no link is followed.
bool lexicallyInside(const QString &directory, const QString &path);

// Directories and files that an operation made, deepest directories first.
struct CreatedEntries {
    QStringList directories;
    QStringList files;
};

// Makes the directory with its missing parents; with made, notes those it made (also on failure).
bool createDirectories(const QString &path, CreatedEntries *made);

// Makes the directory (with parents), writes ".oalib" and a "lib.db" placeholder where missing.
// Existing files are never changed. False when the path is empty, the directory cannot be made,
// or a missing ".oalib" cannot be written; a failed "lib.db" does not fail it. With made, notes what
// it made (also on failure), so a caller that fails afterwards can take it back.
bool createLibraryDir(const QString &path, CreatedEntries *made = nullptr);

// Removes the noted files, then each noted directory that is empty; anything else stays.
void removeCreatedEntries(const CreatedEntries &made);

// The last component of the cleaned path.
QString libraryNameOfPath(const QString &path);
// The library a host's library name stands for: "lib.oa" (the ending in any letter case) names "lib".
QString libraryNameWithoutOa(const QString &name);

// The library that a path names (a library directory, or a missing "dir/lib.oa" standing for
// "dir/lib") or lies in (an existing design file lib/cell/view/x.oa). The out-parameters may be
// null; they are written only where a library (or, for a design file, a candidate) was found.
bool libraryOfPath(const QString &path, QString *name, QString *directory);

// The subdirectory of a library or cell directory that holds a cell or view name: the name itself,
// its mapped directory name, or an entry that maps back to it ignoring case; else directory/name.
// Empty when an argument is empty or the name is not safe. The result need not exist.
QString findChildDir(const QString &directory, const QString &name);

// The directory of a cell view (the library's name mapping at both levels); empty when an argument
// is empty or a name is not safe. The result need not exist.
QString viewDirPath(const QString &libraryDir, const QString &cell, const QString &view);
// The same with the library's name mapping (mapOrigFileSystemPath) already read: a load that looks
// up many views of one library reads its ".oalib" once.
QString viewDirPath(const QString &libraryDir, const QString &cell, const QString &view, int mode);

// Cell names of a library that have at least one view with "master.tag" or a "*.oa" file, sorted
// ignoring case; empty when the directory is not a library.
QStringList listCells(const QString &libraryDir);

// View names of a cell that have a design file, sorted ignoring case; empty when the cell is not
// found or its name is not safe. Entries that are no view entry (isViewEntryName) are not views.
QStringList listViews(const QString &libraryDir, const QString &cell);

// The design file name that "master.tag" gives: its first trimmed line that is not empty and does
// not start with "--". Empty when missing, unreadable, without such a line, or when that line is
// not a plain file name (it must not lead out of the view directory).
QString masterTagDesignName(const QString &viewDir);
// Makes viewDir's "master.tag" name fileName, unless it does already; the tag is replaced whole or
// not at all. False with the reason in error when it cannot be written.
bool nameInMasterTag(const QString &viewDir, const QString &fileName, QString &error);

// The file that master.tag names when it exists, else the first "*.oa" by name ignoring case
// (absolute path); empty when there is none or viewDir is empty.
QString findDesignFile(const QString &viewDir);

// findDesignFile(viewDirPath(...)): the design file of a cell view, empty when there is none. A
// master.tag that opens under the names as given settles both directories without further look-ups
// (of the directories, or of the library's name mapping).
QString designFileOf(const QString &libraryDir, const QString &cell, const QString &view);
// The same with the library's name mapping from mode, asked for only when the names do not lead to a
// master.tag: a load keeps the mapping of each library it met.
QString designFileOf(const QString &libraryDir, const QString &cell, const QString &view,
                     const std::function<int()> &mode);
// designFileOf for a load, which opens the file it finds: open is called with it, and its open is
// what tells whether the file a master.tag names is there (no status query of the path first). open
// answers whether a regular file was at the path, opened or not; it may be called with a tag's
// named file that is not there, and then with the view's first design file. The file returned is
// the one open was last called with.
QString openDesignFileOf(const QString &libraryDir, const QString &cell, const QString &view,
                         const std::function<int()> &mode, const std::function<bool(const QString &)> &open);

// "maskLayout", "schematic", "schematicSymbol" from the design file's name; any other "*.oa" is
// "maskLayout"; anything else is empty. "sch.oa", as layout tools write schematics, is "schematic".
QString viewTypeOfDir(const QString &designFile);

// libraryDir/"tech.db" when that is a file, else empty.
QString techDbPath(const QString &libraryDir);

// The existing directory that holds exactly this cell (or view) by the library's name mapping: the
// name itself or its mapped form, read back to the name compared exactly (no letter-case fallback,
// which could name another cell). Empty when there is none. Deletions and writes target only these.
QString exactCellDir(const QString &libraryDir, const QString &cell);
QString exactViewDir(const QString &libraryDir, const QString &cell, const QString &view);

// Removes the cell's directory (exactCellDir) with all its contents. False for an empty or unsafe
// argument or when removal fails; true when there was nothing to remove. A symbolic link is removed
// as a link: what it points to is never touched.
bool removeCellDir(const QString &libraryDir, const QString &cell);

// The same for one view of a cell; false, touching nothing, when the cell's directory is a link.
bool removeViewDir(const QString &libraryDir, const QString &cell, const QString &view);

// Not empty, not hidden (leading "."), not "data.dm" or "tech.db".
bool isCellEntryName(const QString &name);
// Not empty, not hidden (leading "."), not "data.dm": a cell directory keeps its data side file and
// hidden entries (".oalib" as some tools leave it) beside its views.
bool isViewEntryName(const QString &name);

// kMapWindows unless ".oalib" says origFileSystem="unix..." or "linux..." (then kMapUnix).
int mapOrigFileSystemPath(const QString &libraryDir);

// fromDirName with the mode of that library.
QString fromDirNameInLibrary(const QString &libraryDir, const QString &dirName);

// Where a write into a library goes: the directory of a cell or cell view inside it, or why there is
// none. A refused target has no directory, and no path can be made of it.
struct WriteTarget {
    QString directory; // inside the library directory; empty exactly when refused
    QString error;     // why the write is refused; empty when it is not

    // directory + "/" + fileName; empty when the target is refused or fileName is not a plain file name.
    QString file(const QString &fileName) const;
};

// The target of a write into a cell (its data side file) or a cell view (its design file, master.tag):
// its exact directory (exactCellDir, exactViewDir), else the plain name joined to the parent (which
// need not exist). Refused when the library directory is empty, a name is not safe, the cell name is
// no cell entry (isCellEntryName: the library's own files and hidden entries are no cell), the view
// name no view entry (isViewEntryName: the cell's side file and hidden entries are no view) or the
// directory would not lie inside the library directory.
WriteTarget cellWriteTarget(const QString &libraryDir, const QString &cell);
WriteTarget viewWriteTarget(const QString &libraryDir, const QString &cell, const QString &view);

// The cell's data side file: cellWriteTarget's "data.dm"; empty when that is refused.
QString cellDataFilePath(const QString &libraryDir, const QString &cell);

} // namespace OaLibFs
