// A library directory: its ".oalib", a view's "master.tag", and the mapping of cell and view names
// to directory names and back. Input: .oalib NUL master.tag NUL cell NUL view NUL name.
// The library is a fixed temporary tree made once; only the two small files change per input.
// (Listing cells and views reads the whole tree whatever the input: the library tests cover it.)
#include "FuzzTarget.h"

#include <oaLibraries/LibraryDirs.h>
#include <oaLibraries/NameMapping.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>

namespace {

// Cells and views whose directory names exercise every mapping rule in both modes.
const char *const kDirectories[] = {
    "inv/layout", "inv/sym#20bol", "%I%N%V/schematic", "a#2fb/layout", "#2e#2e/x", "%%aux/layout",
    "MiXed/%Lay%Out", "com1/v", ".hidden/layout", "x#00y/layout", "#zz/layout",
};

// In memory where the system offers it: rewriting a small file on a disk file system can cost a
// flush to the disk on every input.
QString scratchBase()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
}

// A run that ends by a signal, a timeout or a crash exits without removing its library, so each
// run first removes those of processes that no longer exist (named by process id).
QString scratchTemplate()
{
    const QString prefix = QStringLiteral("libraryDirFuzz-");
    QDir base(scratchBase());
    for (const QString &name : base.entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = name.mid(prefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        if (ok && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QDir(base.filePath(name)).removeRecursively();
    }
    return base.filePath(prefix + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX"));
}

struct Library {
    QTemporaryDir root{scratchTemplate()};
    QString dir;
    QString viewDir;

    Library()
    {
        dir = root.path() + QStringLiteral("/lib");
        for (const char *d : kDirectories)
            QDir().mkpath(dir + QLatin1Char('/') + QLatin1String(d));
        viewDir = dir + QStringLiteral("/inv/layout");
        for (const char *f : {"inv/layout/layout.oa", "inv/layout/abstract.oa", "data.dm"})
            write(dir + QLatin1Char('/') + QLatin1String(f), QByteArray());
    }

    static void write(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }

    // Most inputs change one part only: rewrite a file only when its part changed.
    static void update(const QString &file, const QByteArray &bytes, QByteArray &last)
    {
        if (bytes == last && !last.isNull())
            return;
        write(file, bytes);
        last = bytes.isNull() ? QByteArray("") : bytes;
    }
};

bool isDirectlyIn(const QString &path, const QString &directory)
{
    return QFileInfo(QDir::cleanPath(path)).absolutePath() == QDir::cleanPath(directory);
}

// Names whose mapping is lossless: ASCII without "#" (an escape) and without NUL.
bool mapsLosslessly(const QString &name)
{
    for (QChar c : name)
        if (c.unicode() == 0 || c.unicode() > 0x7f || c == QLatin1Char('#'))
            return false;
    return true;
}

void checkNameMapping(const QString &name)
{
    for (int mode : {OaLibFs::kMapUnix, OaLibFs::kMapWindows}) {
        const QString dirName = OaLibFs::toDirName(name, mode);
        FUZZ_CHECK(name.isEmpty() || OaLibFs::isSafeName(dirName));
        if (mapsLosslessly(name))
            FUZZ_CHECK(OaLibFs::fromDirName(dirName, mode) == name);
        OaLibFs::fromDirName(name, mode);
    }
}

} // namespace

PLANDREL_FUZZ_TARGET(libraryDir)
{
    static const Library library;
    static QByteArray lastOalib, lastTag;
    const QList<QByteArray> parts = fuzzing::splitInput(data, size, '\0', 5);
    Library::update(library.dir + QStringLiteral("/.oalib"), parts.at(0), lastOalib);
    Library::update(library.viewDir + QStringLiteral("/master.tag"), parts.at(1), lastTag);

    const int mode = OaLibFs::mapOrigFileSystemPath(library.dir);
    FUZZ_CHECK(mode == OaLibFs::kMapUnix || mode == OaLibFs::kMapWindows);
    const QString tagName = OaLibFs::masterTagDesignName(library.viewDir);
    FUZZ_CHECK(tagName.isEmpty() || isDirectlyIn(library.viewDir + QLatin1Char('/') + tagName, library.viewDir));
    const QString design = OaLibFs::findDesignFile(library.viewDir);
    FUZZ_CHECK(design.isEmpty() || isDirectlyIn(design, library.viewDir));
    OaLibFs::viewTypeOfDir(design);

    // Whatever the names, nothing resolved from them leaves the library.
    const QString cell = QString::fromUtf8(parts.at(2));
    const QString view = QString::fromUtf8(parts.at(3));
    const QString viewDir = OaLibFs::viewDirPath(library.dir, cell, view);
    if (!viewDir.isEmpty()) {
        FUZZ_CHECK(isDirectlyIn(QFileInfo(viewDir).absolutePath(), library.dir));
    } else {
        // Each of these reads the library afresh, so only where the view did not resolve.
        const QString cellDir = OaLibFs::findChildDir(library.dir, cell);
        FUZZ_CHECK(cellDir.isEmpty() || isDirectlyIn(cellDir, library.dir));
    }

    checkNameMapping(QString::fromUtf8(parts.at(4)));
    return 0;
}
