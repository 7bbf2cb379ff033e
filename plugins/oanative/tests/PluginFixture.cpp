// A fresh oanative plug-in object in a temporary home and working directory.
#include "PluginFixture.h"

#include <diZedeLib/OaDbReader.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

// Saves HOME and the working directory before pointing both into the temporary directory, so
// TearDown can put them back; the plug-in is loaded only after the switch, so it starts with the
// temporary home and working directory already in place.
void PluginFixture::SetUp()
{
    ASSERT_TRUE(temp.isValid());
    savedHome = qgetenv("HOME");
    savedCwd = QDir::currentPath();
    QDir().mkpath(tempPath(QStringLiteral("home")));
    QDir().mkpath(tempPath(QStringLiteral("work")));
    qputenv("HOME", tempPath(QStringLiteral("home")).toLocal8Bit());
    QDir::setCurrent(tempPath(QStringLiteral("work")));
    QString error;
    // A failed load ends SetUp here with the host's reason, and core stays null.
    ASSERT_TRUE(host.load(TestHost::pluginPath(QStringLiteral("oanative")), &error)) << error.toStdString();
    core = host.core();
    core->init(false);
}

void PluginFixture::TearDown()
{
    // The host owns the plug-in object: deleting it makes the next test start from a fresh one.
    delete host.object();
    QDir::setCurrent(savedCwd);
    qputenv("HOME", savedHome);
}

void PluginFixture::writeFile(const QString &path, const QByteArray &bytes)
{
    // Parent folders are made first because opening a file does not create them. The ASSERT
    // returns only from this helper, so the caller carries on after a failed open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString PluginFixture::makeLibrary(const QString &relativeDir, const QStringList &cellViewFiles)
{
    const QString dir = tempPath(relativeDir);
    // Design files get placeholder text, not a readable design.
    writeFile(dir + QStringLiteral("/.oalib"), "<?xml version=\"1.0\"?>\n<Library/>\n");
    for (const QString &file : cellViewFiles)
        writeFile(dir + QLatin1Char('/') + file, "not really a design");
    return dir;
}

QByteArray PluginFixture::treeDigest() const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QStringList entries;
    QDirIterator it(temp.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    // Paths are sorted so the digest does not depend on the iterator's order. Each path is hashed,
    // and then each file's contents. A renamed, added or removed entry, or changed bytes,
    // therefore change the digest.
    entries.sort();
    for (const QString &entry : entries) {
        hash.addData(entry.toUtf8());
        QFile file(entry);
        if (QFileInfo(entry).isFile() && file.open(QIODevice::ReadOnly))
            hash.addData(file.readAll());
    }
    return hash.result().toHex();
}

QString PluginFixture::testData(const QString &relative)
{
    // The variable's value, then "/", then relative. Nothing checks that the path exists.
    return QString::fromLocal8Bit(qgetenv("PLANDREL_TESTDATA")) + QLatin1Char('/') + relative;
}

void PluginFixture::copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The target keeps the file's place below from: from "/d/a" and file "/d/a/x/y" give to +
        // "/x/y". Only files are walked, so empty folders are not copied. QFile::copy refuses an
        // existing target, which fails the assertion.
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(file, target)) << target.toStdString();
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    }
}

QString PluginFixture::copyAureoLib()
{
    const QString dir = tempPath(QStringLiteral("libs/aureo_lib"));
    copyTree(testData(QStringLiteral("aureo-mini/aureo_lib")), dir);
    // lib.defs lies in work, the current directory, so "../libs/aureo_lib" resolves to the copy.
    writeFile(tempPath(QStringLiteral("work/lib.defs")), "DEFINE aureo_lib ../libs/aureo_lib\n");
    return dir;
}

QHash<QString, QString> PluginFixture::sideFileProperties(const QString &file)
{
    oa::OaDbReader reader;
    QHash<QString, QString> properties;
    // A file that does not open gives an empty hash, as one without properties does. For a
    // repeated name, the last value read is kept.
    if (reader.open(file))
        for (const auto &p : reader.properties())
            properties.insert(p.name, p.value);
    return properties;
}
