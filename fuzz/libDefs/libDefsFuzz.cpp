// lib.defs with its includes: a main file and three includable files, all in memory, so that no
// path written in the input reaches the disk. Input: main NUL a.defs NUL sub/b.defs NUL c NUL
// name NUL directory (the last two feed defineLibrary).
#include "FuzzTarget.h"

#include <oaLibraries/LibDefs.h>

#include <QDir>
#include <QHash>

namespace {

const char *const kFileNames[] = {"/fz/lib.defs", "/fz/a.defs", "/fz/sub/b.defs", "/fz/c"};
constexpr int kFileCount = 4;

LibDefsFiles memoryFiles(const QHash<QString, QByteArray> &files)
{
    return LibDefsFiles{
        [&files](const QString &file) {
            const QString clean = QDir::cleanPath(file);
            return files.contains(clean) ? clean : QString();
        },
        [&files](const QString &file, qint64 maxBytes, QByteArray &bytes) {
            bytes = files.value(QDir::cleanPath(file)).left(maxBytes + 1);
            return true;
        }};
}

LibDefs parse(const QHash<QString, QByteArray> &files)
{
    LibDefs defs;
    QSet<QString> visited;
    FUZZ_CHECK(parseLibDefs(QString::fromLatin1(kFileNames[0]), defs.lines, defs.definitions, visited, 0,
                            &defs.lineEnd, memoryFiles(files)));
    return defs;
}

bool sameStatements(const LibDefs &a, const LibDefs &b)
{
    if (a.lines.size() != b.lines.size() || a.definitions != b.definitions)
        return false;
    for (qsizetype i = 0; i < a.lines.size(); ++i) {
        const LibDefsLine &x = a.lines.at(i), &y = b.lines.at(i);
        if (x.kind != y.kind || x.name != y.name || x.path != y.path || x.pathText != y.pathText)
            return false;
    }
    return true;
}

} // namespace

PLANDREL_FUZZ_TARGET(libDefs)
{
    const QList<QByteArray> parts = fuzzing::splitInput(data, size, '\0', kFileCount + 2);
    QHash<QString, QByteArray> files;
    for (int i = 0; i < kFileCount; ++i)
        files.insert(QString::fromLatin1(kFileNames[i]), parts.at(i));

    LibDefs defs = parse(files);
    for (const LibDefsLine &line : defs.lines)
        formatLibDefsLine(line);
    defs.libraryNames();

    // Writing the lines back and reading them again gives the same statements.
    files.insert(QString::fromLatin1(kFileNames[0]), defs.serialized());
    FUZZ_CHECK(sameStatements(parse(files), defs));

    // A library that defineLibrary accepts reads back with the directory it was given, and every
    // other definition stays. Only absolute directories, as the plug-in passes them.
    const QString name = QString::fromUtf8(parts.at(kFileCount));
    const QString directory = QString::fromUtf8(parts.at(kFileCount + 1));
    const QByteArray before = defs.serialized();
    LibDefsMap expected = defs.definitions;
    defs.defineLibrary(name, directory); // path is empty: memory only, the save fails
    const QByteArray after = defs.serialized();
    if (after == before || !QDir::isAbsolutePath(directory))
        return 0;
    expected.insert(name, QDir::cleanPath(directory));
    files.insert(QString::fromLatin1(kFileNames[0]), after);
    FUZZ_CHECK(parse(files).definitions == expected);
    return 0;
}
