// A set-up kit, a temporary home and working directory, and helpers to make libraries in them.
#include "KitFixture.h"


namespace kittest {

QString sampleLibraryDir() { return testdataDir() + QStringLiteral("/aureo-mini/aureo_lib"); }

// HOME and the working directory are saved first so TearDown can restore them, and the ASSERT ends
// SetUp before anything is changed if the temporary directory could not be made.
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

// The working directory is restored here, before the fixture's temporary directory is removed
// along with its members, so the process is not left inside a deleted directory.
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
    testfiles::copyTree(sampleLibraryDir(), target);
    return oaLib::open(name(libName), str(target));
}

QByteArray KitTest::uniqueName(const char *base) const
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    // For base "a" in test Foo of suite KitLibDefs this gives "a_KitLibDefs_Foo".
    return QByteArray(base) + '_' + info->test_suite_name() + '_' + info->name();
}

} // namespace kittest
