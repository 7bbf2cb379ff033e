// The library definitions (lib.defs) record: lines kept for writing back, name -> directory map, file I/O.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

enum class LibDefsLineKind : qint32 {
    Verbatim = 0,    // comment, ASSIGN, unknown keyword or a statement with too few words: written back as read
    Blank = 1,       // empty or white space only
    Define = 2,
    Include = 3,
    SoftInclude = 4,
};

// One line of the top-level lib.defs file.
struct LibDefsLine {
    LibDefsLineKind kind = LibDefsLineKind::Verbatim;
    QString name;      // library name of a DEFINE line, else empty
    QString path;      // expanded, absolute, cleaned path of a DEFINE, INCLUDE or SOFTINCLUDE line
    QString pathText;  // the path as written in the file
    QString text;      // the whole line without its line end; empty for a line made by defineLibrary
                       // until it is formatted
    QByteArray original; // the bytes as read (no line end); written back unchanged while text still
                         // decodes from them, so untouched lines survive a rewrite byte for byte
};

using LibDefsMap = QMap<QString, QString>;

// What the plug-in holds of lib.defs. Starts empty; the file operations below fill it.
struct LibDefs {
    QString path;               // absolute cleaned path of the lib.defs in use; empty until located
    QList<LibDefsLine> lines;   // lines of that file only (never of included files)
    LibDefsMap definitions;     // every DEFINE of the file and its includes; later definitions win
    QByteArray lineEnd = "\n";  // line end of the file as read ("\r\n" for a CRLF file)

    bool hasLibrary(const QString &name) const;          // exact name
    QString libraryDirectory(const QString &name) const; // exact name; empty when not defined
    QStringList libraryNames() const;                    // sorted without regard to letter case

    // Locates lib.defs, creates it when missing (the directory is not created) and reads it.
    // False when it cannot be created or read; then lines and definitions keep what they held.
    bool loadOrCreateLibDefs();
    // Empties lines and definitions and reads the file with its includes. False when the file itself
    // is missing, unresolvable or unreadable (included files never fail it).
    bool reloadLibDefs(const QString &file);
    // Rewrites the file at path from lines, atomically. False when path is empty or writing fails.
    bool saveLibDefs();
    // The bytes saveLibDefs writes: untouched lines as read, each ended by lineEnd.
    QByteArray serialized() const;
    // Adds or replaces the DEFINE of a library and writes the file at once: under the file's update
    // lock (oa::FileUpdateLock) it reads the file again, so that what other processes defined since
    // is kept (and held from then on), changes it and replaces it whole. The last DEFINE of the
    // name in the file is changed in place (its comment kept) unless an INCLUDE follows it, which
    // could define the name again; then a new DEFINE is appended, so that a later read gives the
    // same directory. False when canDefine is false, path is empty, or the lock, the read or the
    // write fails; then nothing changes on disk, and memory holds the file as it was last read.
    bool defineLibrary(const QString &name, const QString &directory);
    // Whether "DEFINE name directory" can be written: neither is empty and both read back as
    // written (no blanks, line breaks or comment mark in the name; no line break, comment mark or
    // runs of blanks in the directory; a name that is not ".", ".." and holds no separator).
    static bool canDefine(const QString &name, const QString &directory);
};

// "lib.defs" in the current directory when it exists, else in the home directory; absolute, cleaned.
QString locateLibDefs();

// Where parseLibDefs finds definition files. The default is the file system; tests and fuzzing
// give a fixed set of files in memory, so that no path written in a file reaches the disk.
struct LibDefsFiles {
    // The identity of a readable plain file (ends include cycles); empty when there is none.
    std::function<QString(const QString &file)> canonical;
    // At most maxBytes + 1 bytes of the file; false when it cannot be read.
    std::function<bool(const QString &file, qint64 maxBytes, QByteArray &bytes)> read;
};
// Plain files only: devices and pipes could block or never end.
const LibDefsFiles &fileSystemLibDefsFiles();

// Reads one definition file, appending its lines and definitions; follows INCLUDE / SOFTINCLUDE
// relative to the including file. visited holds canonical paths: a file is read once, so include
// cycles end. depth guards against endless chains of distinct files. lineEnd, when given, receives
// the file's line end.
bool parseLibDefs(const QString &file, QList<LibDefsLine> &lines, LibDefsMap &definitions,
                  QSet<QString> &visited, int depth = 0, QByteArray *lineEnd = nullptr,
                  const LibDefsFiles &files = fileSystemLibDefsFiles());

// The text that writes a line back ("DEFINE name path", "INCLUDE path", ...; text for other kinds).
QString formatLibDefsLine(const LibDefsLine &line);

// The first line of a lib.defs that loadOrCreateLibDefs creates.
extern const char kLibDefsHeaderLine[];
