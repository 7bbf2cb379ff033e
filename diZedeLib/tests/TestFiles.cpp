// Test helpers: the database files of a folder, and reading a file whole.
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace oatest {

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
