// Library definitions, the library set, browsing, removal and design paths, checked against the
// real sample kit and against the native plug-in reading the same files.
#include "FileSizeLimit.h"
#include "ForkedChildren.h"
#include "LinkFixture.h"

#include <oaLibraries/LibDefs.h>

#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>

using namespace linktest;

using LinkLibraries = LinkTest;
using LinkRealLibraries = LinkTest;
using LinkLibraryDefinitions = LinkTest;

namespace {

// Saves cell top of lib with one box of that width.
void saveBox(oaPlugInCore *core, const QString &lib, int width)
{
    core->saveLayout(lib, QStringLiteral("top"), QStringLiteral("layout"), false, {}, {});
    core->saveBox(QRect(0, 0, width, 10), 1, 0, QString());
    core->saveClose();
}

// Every entry below root (hidden ones too), as paths relative to it, sorted.
QStringList treeOf(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next().mid(root.size());
    entries.sort();
    return entries;
}

} // namespace

TEST_P(LinkRealLibraries, TheThirteenRealLibrariesAndTheirCells)
{
    const QStringList expected = defineRealLibraries(path(QStringLiteral("home/lib.defs")));
    if (expected.isEmpty())
        GTEST_SKIP() << "the shared sample kit is not here";
    core->init(false);
    EXPECT_EQ(core->getLibraries(), expected);
    NativePlugin native;
    int cells = 0;
    for (const QString &lib : expected) {
        EXPECT_EQ(core->getLibraryPath(lib), native.core->getLibraryPath(lib)) << lib.toStdString();
        const QStringList listed = core->getCells(lib);
        // Both plug-ins list the same cells (the native one sorts without regard to case).
        EXPECT_EQ(listed, sortedCaseSensitive(native.core->getCells(lib))) << lib.toStdString();
        cells += listed.size();
    }
    EXPECT_GT(cells, 100);
    EXPECT_EQ(core->getViews(QStringLiteral("aureo_lib"), QStringLiteral("MEMSPDemo")),
              (QStringList{"layout", "spectre", "symbol"}));
}

TEST_P(LinkLibraries, EveryViewAndViewTypeAgreesWithTheNativePlugIn)
{
    const QStringList expected = defineRealLibraries(path(QStringLiteral("home/lib.defs")));
    if (expected.isEmpty())
        GTEST_SKIP() << "the shared sample kit is not here";
    core->init(false);
    NativePlugin native;
    int views = 0;
    for (const QString &lib : expected) {
        for (const QString &cell : core->getCells(lib)) {
            const QStringList linkViews = core->getViews(lib, cell);
            // The kit also lists views whose master is no design (text forms, configurations).
            for (const QString &view : native.core->getViews(lib, cell)) {
                EXPECT_TRUE(linkViews.contains(view)) << (lib + QLatin1Char('/') + cell + QLatin1Char('/') + view).toStdString();
                EXPECT_EQ(core->getViewType(lib, cell, view), native.core->getViewType(lib, cell, view));
                ++views;
            }
        }
    }
    EXPECT_GT(views, 300);
    EXPECT_EQ(core->getViewType(QStringLiteral("aureo_lib"), QStringLiteral("MEMSPDemo"), QStringLiteral("spectre")),
              QStringLiteral("schematicSymbol"));
    EXPECT_EQ(core->getViewType(QStringLiteral("aureo_lib"), QStringLiteral("MEMSPDemo"), QStringLiteral("none")), QString());
    const QStringList components = core->getComponents(QStringLiteral("aureo_lib"), QString());
    EXPECT_TRUE(components.contains(QStringLiteral("MEMSPDemo")));
    EXPECT_FALSE(components.contains(QStringLiteral("ProbePad2")));
    EXPECT_TRUE(core->existComponent(QStringLiteral("MEMSPDemo"), QStringLiteral("aureo_lib")));
    EXPECT_TRUE(core->existComponent(QStringLiteral("spectre@MEMSPDemo"), QStringLiteral("aureo_lib")));
    EXPECT_FALSE(core->existComponent(QStringLiteral("layout@ProbePad2x"), QStringLiteral("aureo_lib")));
}

TEST_P(LinkLibraries, ListsFollowReferencesAndAnEndlessLoopOfThemEnds)
{
    QDir().mkpath(path(QStringLiteral("libs/a")));
    writeFile(path(QStringLiteral("home/lib.defs")),
              "DEFINE zeta ../libs/a\nINCLUDE more.defs\nDEFINE alpha ../libs/a\nDEFINE Beta ../libs/a\n");
    writeFile(path(QStringLiteral("home/more.defs")), "DEFINE middle ../libs/b\nINCLUDE lib.defs\nDEFINE zeta x\n");
    core->init(false);
    // zeta, defined in both lists, is one library.
    EXPECT_EQ(core->getLibraries(), (QStringList{"Beta", "alpha", "middle", "zeta"}));
    EXPECT_EQ(core->getLibraryPath(QStringLiteral("nosuch")), QString());
}

TEST_P(LinkLibraries, ALibraryRegisteredByOnePlugInIsListedByTheOther)
{
    core->init(false);
    const QString made = path(QStringLiteral("libs/madeByLink"));
    EXPECT_EQ(core->registerLibrary(made), QString());
    EXPECT_TRUE(core->isLibrary(made));
    EXPECT_EQ(core->getLibraryPath(QStringLiteral("madeByLink")), made);
    // A second registration of the same place adds no second definition.
    EXPECT_EQ(core->registerLibrary(made), QString());
    LibDefs defs;
    ASSERT_TRUE(defs.reloadLibDefs(path(QStringLiteral("home/lib.defs"))));
    EXPECT_EQ(defs.libraryDirectory(QStringLiteral("madeByLink")), made);
    EXPECT_EQ(readFile(path(QStringLiteral("home/lib.defs"))).count("DEFINE"), 1);

    NativePlugin native;
    EXPECT_TRUE(native.core->getLibraries().contains(QStringLiteral("madeByLink")));
    EXPECT_EQ(native.core->getLibraryPath(QStringLiteral("madeByLink")), made);
    EXPECT_TRUE(native.core->isLibrary(made));

    const QString nativeMade = path(QStringLiteral("libs/madeByNative"));
    EXPECT_EQ(native.core->registerLibrary(nativeMade), QString());
    copyTree(testdataDir() + QStringLiteral("/aureo-mini/aureo_lib/resistor"), nativeMade + QStringLiteral("/resistor"));
    TestHost fresh;
    oaPlugInCore *link = nullptr;
    loadFreshPlugin(fresh, &link);
    link->init(false);
    EXPECT_TRUE(link->getLibraries().contains(QStringLiteral("madeByNative")));
    EXPECT_EQ(link->getCells(QStringLiteral("madeByNative")), QStringList{"resistor"});
    EXPECT_EQ(link->getViews(QStringLiteral("madeByNative"), QStringLiteral("resistor")),
              (QStringList{"layout", "schematic", "symbol"}));
    delete fresh.object();
}

TEST_P(LinkLibraries, RegistrationFailuresAreNotReportedAsSuccess)
{
    core->init(false);
    QString out = capturedOutput([&] { EXPECT_EQ(core->registerLibrary(QStringLiteral("plainname")), QStringLiteral("invalid library path")); });
    EXPECT_EQ(out, QStringLiteral("error plainname\n"));
    out = capturedOutput([&] { EXPECT_EQ(core->registerLibrary(QStringLiteral("/rootlevel")), QStringLiteral("invalid library path")); });
    EXPECT_EQ(out, QStringLiteral("error /rootlevel\n"));

    // A name known for another directory: that directory was not made known, and the host hears so.
    const QString first = path(QStringLiteral("one/same")), second = path(QStringLiteral("two/same"));
    EXPECT_EQ(core->registerLibrary(first), QString());
    const QByteArray defs = readFile(path(QStringLiteral("home/lib.defs")));
    EXPECT_EQ(core->registerLibrary(second), QStringLiteral("library same could not be registered at %1").arg(second));
    EXPECT_FALSE(core->addLibrary(QStringLiteral("same"), second, true));
    EXPECT_EQ(readFile(path(QStringLiteral("home/lib.defs"))), defs);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_EQ(core->getLibraryPath(QStringLiteral("same")), first);

    // Without creation a plain directory stays what it is.
    QDir().mkpath(path(QStringLiteral("plain")));
    EXPECT_FALSE(core->addLibrary(QStringLiteral("plain"), path(QStringLiteral("plain")), false));
    EXPECT_FALSE(core->isLibrary(path(QStringLiteral("plain"))));
    // The home directory is never a library, even with the marker.
    writeFile(path(QStringLiteral("home/.oalib")), "<Library/>\n");
    EXPECT_FALSE(core->isLibrary(path(QStringLiteral("home"))));
    EXPECT_EQ(core->registerLibrary(path(QStringLiteral("home"))).left(30), QStringLiteral("cannot make the home directory"));
    // A name that would not read back from lib.defs is refused before anything is made.
    EXPECT_FALSE(core->registerLibrary(path(QStringLiteral("a b"))).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("a b/.oalib"))));
}

TEST_P(LinkLibraries, DesignPathsLeadToTheirLibrary)
{
    const QString lib = addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    QString name, dir = QStringLiteral("unchanged");
    EXPECT_TRUE(core->findLibraryOfPath(lib + QStringLiteral("/resistor/layout/layout.oa"), &name, &dir));
    EXPECT_EQ(name, QStringLiteral("mini"));
    EXPECT_EQ(dir, lib);
    EXPECT_FALSE(core->findLibraryOfPath(lib + QStringLiteral("/resistor/layout/layout.OA"), &name, &dir));
    EXPECT_FALSE(core->findLibraryOfPath(QString(), &name, &dir));

    // A missing "dir/x.y.oa" stands for the library directory "dir/x".
    copyTree(testdataDir() + QStringLiteral("/aureo-mini/aureo_lib"), path(QStringLiteral("libs/other")));
    name.clear();
    EXPECT_TRUE(core->findLibraryOfPath(path(QStringLiteral("libs/other.v2.oa")), &name, &dir));
    EXPECT_EQ(name, QStringLiteral("other"));
    EXPECT_EQ(dir, path(QStringLiteral("libs/other")));
    EXPECT_FALSE(core->findLibraryOfPath(path(QStringLiteral("libs/ghost.oa")), &name, &dir));
    // A bare name is looked up as a library.
    dir.clear();
    EXPECT_TRUE(core->findLibraryOfPath(QStringLiteral("mini.oa"), &name, &dir));
    EXPECT_EQ(name, QStringLiteral("mini"));
    EXPECT_EQ(dir, lib);
    dir.clear();
    EXPECT_FALSE(core->findLibraryOfPath(QStringLiteral("nosuch.oa"), &name, &dir));
    // The caller's directory is where the bare name may be opened.
    dir = path(QStringLiteral("libs/other"));
    EXPECT_TRUE(core->findLibraryOfPath(QStringLiteral("third.oa"), &name, &dir));
    EXPECT_EQ(name, QStringLiteral("third"));
    EXPECT_EQ(dir, path(QStringLiteral("libs/other")));
}

TEST_P(LinkLibraries, RemovalNeedsAWritableLibraryAndLeavesNoAccessHeld)
{
    const QString lib = addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    EXPECT_TRUE(core->getCells(QStringLiteral("mini")).contains(QStringLiteral("a")));
    core->removeCell(QStringLiteral("mini"), QStringLiteral("a"));
    EXPECT_FALSE(QFileInfo::exists(lib + QStringLiteral("/a")));
    EXPECT_FALSE(core->getCells(QStringLiteral("mini")).contains(QStringLiteral("a")));
    core->removeView(QStringLiteral("mini"), QStringLiteral("resistor"), QStringLiteral("symbol"));
    EXPECT_EQ(core->getViews(QStringLiteral("mini"), QStringLiteral("resistor")), (QStringList{"layout", "schematic"}));
    EXPECT_TRUE(libraryUnlocked(lib));

    // A cell that is not there: nothing is removed, and the write access is not kept either.
    core->removeCell(QStringLiteral("mini"), QStringLiteral("nosuch"));
    EXPECT_TRUE(libraryUnlocked(lib));
    // Names cannot lead out of the library.
    const QString out = capturedOutput([&] { core->removeCell(QStringLiteral("mini"), QStringLiteral("..")); });
    EXPECT_TRUE(out.startsWith(QStringLiteral("ERROR (removeCell): invalid cell name \"..\""))) << out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(lib + QStringLiteral("/.oalib")));
    EXPECT_TRUE(libraryUnlocked(lib));

    EXPECT_EQ(capturedOutput([&] { core->removeCell(QStringLiteral("nolib"), QStringLiteral("x")); }), QString());
    EXPECT_EQ(capturedOutput([&] { core->removeView(QStringLiteral("nolib"), QStringLiteral("x"), QStringLiteral("y")); }),
              QStringLiteral("ERROR (removeView): e \n"));
    EXPECT_EQ(capturedOutput([&] { core->getCells(QStringLiteral("nolib")); }), QStringLiteral("lib not found nolib\n"));
    EXPECT_EQ(capturedOutput([&] { core->getComponents(QStringLiteral("nolib"), QString()); }),
              QStringLiteral("ERROR (getComponents ): e \n"));
}

// A library is made, defined and saved into where its path names it: characters outside Latin-1
// keep their directory, and a name whose Latin-1 bytes spell another directory's name in the file
// system's encoding (libÃ© beside libé) keeps its own.
TEST_P(LinkLibraryDefinitions, ALibraryIsMadeDefinedAndSavedWhereItsPathNamesIt)
{
    core->init(false);
    core->setTechnologyWarnings(false);
    const QString other = path(QString::fromUtf8("libs/lib\u00e9"));
    ASSERT_EQ(core->registerLibrary(other), QString());
    saveBox(core, QString::fromUtf8("lib\u00e9"), 10);
    const QByteArray otherLayout = readFile(other + QStringLiteral("/top/layout/layout.oa"));
    ASSERT_FALSE(otherLayout.isEmpty());
    const struct {
        const char *dir, *name;
    } cases[] = {
        {"libs/p\u20ac/l2", "l2"},
        {"libs/p\u0100/l3", "l3"},
        {"libs/lib\u00c3\u00a9", "lib\u00c3\u00a9"},
    };
    for (const auto &c : cases) {
        const QString dir = path(QString::fromUtf8(c.dir)), name = QString::fromUtf8(c.name);
        SCOPED_TRACE(dir.toStdString());
        EXPECT_EQ(core->registerLibrary(dir), QString());
        EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/.oalib")));
        EXPECT_TRUE(core->isLibrary(dir));
        EXPECT_EQ(core->getLibraryPath(name), dir);
        saveBox(core, name, 20);
        EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/top/layout/layout.oa")));
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("libs/p?"))));
    EXPECT_EQ(readFile(other + QStringLiteral("/top/layout/layout.oa")), otherLayout);
    // lib.defs names each where it is, for the native plug-in and the next session.
    LibDefs defs;
    ASSERT_TRUE(defs.reloadLibDefs(path(QStringLiteral("home/lib.defs"))));
    for (const auto &c : cases)
        EXPECT_EQ(defs.libraryDirectory(QString::fromUtf8(c.name)), path(QString::fromUtf8(c.dir)));
    EXPECT_EQ(defs.libraryDirectory(QString::fromUtf8("lib\u00e9")), other);
}

// A registration whose lib.defs cannot be written (a full disk, a file-size limit) answers the
// reason and leaves nothing of its own: no directory or file it made, no open library that a save
// could go into while no lib.defs names it. With room again, it goes through.
TEST_P(LinkLibraryDefinitions, ARegistrationThatCannotWriteLibDefsLeavesNothingAndTakesNoSave)
{
    // Longer than the limit: its rewrite fails, while the library's small marker would fit.
    const QByteArray defs = "# " + QByteArray(600, 'x') + "\n";
    writeFile(path(QStringLiteral("home/lib.defs")), defs);
    writeFile(path(QStringLiteral("libs/plain/notes.txt")), "kept\n");
    core->init(false);
    core->setTechnologyWarnings(false);
    // A library made with the directories above it, and one made in a directory that was there.
    for (const char *relative : {"libs/new/deeper/full", "libs/plain"}) {
        const QString dir = path(QString::fromLatin1(relative)), name = QFileInfo(dir).fileName();
        SCOPED_TRACE(relative);
        const QStringList before = treeOf(path(QStringLiteral("libs")));
        const QByteArray defsBefore = readFile(path(QStringLiteral("home/lib.defs")));
        QString result;
        {
            const oatest::FileSizeLimit limit(400);
            result = core->registerLibrary(dir);
        }
        EXPECT_TRUE(result.startsWith(QStringLiteral("cannot write the library definition file")))
            << result.toStdString();
        EXPECT_EQ(treeOf(path(QStringLiteral("libs"))), before);
        EXPECT_EQ(readFile(path(QStringLiteral("home/lib.defs"))), defsBefore);
        EXPECT_FALSE(core->getLibraries().contains(name));
        EXPECT_EQ(core->getLibraryPath(name), QString());
        capturedOutput([&] { saveBox(core, name, 10); });
        EXPECT_EQ(treeOf(path(QStringLiteral("libs"))), before);

        EXPECT_EQ(core->registerLibrary(dir), QString());
        EXPECT_TRUE(core->isLibrary(dir));
        EXPECT_TRUE(core->getLibraries().contains(name));
    }
    EXPECT_EQ(readFile(path(QStringLiteral("libs/plain/notes.txt"))), QByteArray("kept\n"));
}

// A name defined twice, in one list or in a list it includes, is one library: listed once, where
// its last definition puts it.
TEST_P(LinkLibraryDefinitions, ANameDefinedTwiceIsListedOnce)
{
    const QString first = addSampleLibrary(QStringLiteral("a"));
    const QString second = path(QStringLiteral("libs/second"));
    copyTree(first, second);
    QFile defs(path(QStringLiteral("home/lib.defs")));
    ASSERT_TRUE(defs.open(QIODevice::Append));
    defs.write(QStringLiteral("DEFINE a %1\nINCLUDE more.defs\nDEFINE b %1\n").arg(second).toUtf8());
    defs.close();
    writeFile(path(QStringLiteral("home/more.defs")), QStringLiteral("DEFINE b %1\n").arg(first).toUtf8());
    core->init(false);
    EXPECT_EQ(core->getLibraries(), (QStringList{"a", "b"}));
    EXPECT_EQ(core->getLibraryPath(QStringLiteral("a")), second);
    EXPECT_EQ(core->getLibraryPath(QStringLiteral("b")), second);
    NativePlugin native;
    EXPECT_EQ(native.core->getLibraries(), core->getLibraries());
    EXPECT_EQ(native.core->getLibraryPath(QStringLiteral("a")), second);
}

// Sessions registering libraries at the same time, each holding lib.defs as it read it at its start:
// every registration answered with success is in lib.defs afterwards, once, with its directory, and
// no session's lock is left beside it.
TEST_P(LinkLibraryDefinitions, SessionsRegisteringAtOnceKeepEveryLibrary)
{
    constexpr int kSessions = 3, kLibraries = 5;
    const QString libDefs = path(QStringLiteral("home/lib.defs"));
    writeFile(libDefs, "# shared\n");
    core->init(false);
    EXPECT_TRUE(core->getLibraries().isEmpty()); // read before any session registers
    const auto dirOf = [&](int session, int i) { return path(QStringLiteral("libs/s%1_%2").arg(session).arg(i)); };
    const auto results = oatest::runChildrenAtOnce(kSessions, [&](int session) {
        for (int i = 0; i < kLibraries; ++i)
            if (!core->registerLibrary(dirOf(session, i)).isEmpty())
                return 1;
        return 0;
    });
    EXPECT_EQ(results, std::vector<std::string>(kSessions, "exit 0"));
    QStringList expected{QStringLiteral("# shared")};
    for (int session = 0; session < kSessions; ++session)
        for (int i = 0; i < kLibraries; ++i)
            expected << QStringLiteral("DEFINE s%1_%2 %3").arg(session).arg(i).arg(dirOf(session, i));
    QStringList lines = QString::fromUtf8(readFile(libDefs)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    expected.sort();
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(QDir(path(QStringLiteral("home"))).entryList(QDir::Files | QDir::Hidden), QStringList{"lib.defs"});
}

// A registration the list refuses (its name is defined already, at a directory that is no library)
// leaves lib.defs free for the next session's registration.
TEST_P(LinkLibraryDefinitions, ARefusedRegistrationLeavesLibDefsFreeForOtherSessions)
{
    const QString libDefs = path(QStringLiteral("home/lib.defs"));
    const QByteArray defs = "DEFINE taken " + path(QStringLiteral("gone/taken")).toUtf8() + "\n";
    writeFile(libDefs, defs);
    core->init(false);
    EXPECT_FALSE(core->registerLibrary(path(QStringLiteral("libs/taken"))).isEmpty());
    EXPECT_EQ(readFile(libDefs), defs);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("home/.lib.defs.lock"))));
    // Another session defines a library at once; behind a lock left held it would wait until stopped.
    const auto results = oatest::runChildrenAtOnce(1, [&](int) {
        alarm(10);
        LibDefs other;
        other.path = libDefs;
        return other.defineLibrary(QStringLiteral("other"), path(QStringLiteral("libs/other"))) ? 0 : 1;
    });
    EXPECT_EQ(results, std::vector<std::string>{"exit 0"});
    EXPECT_TRUE(readFile(libDefs).contains("DEFINE other "));
}

INSTANTIATE_TEST_SUITE_P(Builds, LinkLibraryDefinitions, ::testing::ValuesIn(kReleases), releaseName);
INSTANTIATE_TEST_SUITE_P(Builds, LinkRealLibraries, ::testing::ValuesIn(kReleases), releaseName);
INSTANTIATE_TEST_SUITE_P(Build, LinkLibraries, ::testing::ValuesIn(kOneRelease), releaseName);
