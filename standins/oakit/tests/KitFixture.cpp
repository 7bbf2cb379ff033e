// A set-up kit, a temporary home and working directory, and helpers to make libraries in them.
#include "KitFixture.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>

namespace kittest {

QString testdataDir() { return QString::fromLocal8Bit(qgetenv("PLANDREL_TESTDATA")); }

QString sampleLibraryDir() { return testdataDir() + QStringLiteral("/aureo-mini/aureo_lib"); }

QString samplesDir() { return QString::fromLocal8Bit(qgetenv("PLANDREL_SAMPLES")); }

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void KitTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    savedHome = qgetenv("HOME");
    savedCwd = QDir::currentPath();
    QDir().mkpath(path(QStringLiteral("home")));
    QDir().mkpath(path(QStringLiteral("work")));
    qputenv("HOME", path(QStringLiteral("home")).toLocal8Bit());
    QDir::setCurrent(path(QStringLiteral("work")));
    oaDesignInit(oacAPIMajorRevNumber, oacAPIMinorRevNumber);
    oaKitArmFault(0, "", 0);
}

void KitTest::TearDown()
{
    oaKitArmFault(0, "", 0);
    QDir::setCurrent(savedCwd);
    qputenv("HOME", savedHome);
}

QString KitTest::makeLibraryDir(const QString &relative)
{
    const QString d = path(relative);
    writeFile(d + QStringLiteral("/.oalib"), "<?xml version=\"1.0\"?>\n<Library/>\n");
    return d;
}

oaLib *KitTest::openSampleCopy(const char *libName)
{
    const QString target = path(QString::fromLatin1(libName));
    QDirIterator it(sampleLibraryDir(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = target + from.mid(sampleLibraryDir().size());
        if (QFileInfo(from).isDir()) {
            QDir().mkpath(to);
        } else {
            QDir().mkpath(QFileInfo(to).absolutePath());
            QFile::copy(from, to);
            QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    return oaLib::open(name(libName), str(target));
}

QByteArray KitTest::uniqueName(const char *base) const
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QByteArray(base) + '_' + info->test_suite_name() + '_' + info->name();
}

} // namespace kittest
