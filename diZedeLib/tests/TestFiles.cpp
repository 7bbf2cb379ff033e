// Test helpers: where the real sample files are, and reading a file whole.
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace oatest {

QString samplesRoot()
{
    const QString base = qEnvironmentVariable("PLANDREL_SAMPLES");
    if (base.isEmpty())
        return QString();
    const QString root = QDir(base).filePath(QStringLiteral("aureo-pdk"));
    return QDir(root).exists() ? root : QString();
}

QStringList databaseFiles(const QString &root)
{
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.oa"), QStringLiteral("tech.db"), QStringLiteral("data.dm"),
                           QStringLiteral("lib.db")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace oatest
