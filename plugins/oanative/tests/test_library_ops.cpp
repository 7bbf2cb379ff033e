// Library browsing and registration through the plug-in interface, on temporary library trees.
#include "PluginFixture.h"

#include "ForkedChildren.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <tcl.h>

#include <functional>

using LibraryOps = PluginFixture;

TEST_F(LibraryOps, InfoCreatesMissingLibDefsInHome)
{
    // getInfo makes home/lib.defs with a single comment line when it is missing, and returns
    // CRLF-separated text that ends with that file's path. The new file defines nothing, so no
    // libraries are listed.
    const QString info = core->getInfo();
    const QString libDefs = tempPath(QStringLiteral("home/lib.defs"));
    EXPECT_EQ(info, QStringLiteral("OpenAccess Native Reader (zo22.xx)\r\n\r\nEverything a static linked\r\n\r\n"
                                   "lib.defs file:\t") + libDefs + QStringLiteral("\r\n"));
    QFile file(libDefs);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("# OpenAccess library definitions (zo22.xx native plugin)\n"));
    EXPECT_TRUE(core->getLibraries().isEmpty());
}

TEST_F(LibraryOps, ListsLibrariesCellsViewsAndComponents)
{
    makeLibrary(QStringLiteral("libs/alpha"),
                {QStringLiteral("inv/layout/layout.oa"), QStringLiteral("inv/symbol/symbol.oa"),
                 QStringLiteral("nand/schematic/sch.oa"), QStringLiteral("nand/Symbol/symbol.oa")});
    makeLibrary(QStringLiteral("libs/Beta"));
    // Paths are taken relative to work, where this lib.defs lies: ../libs/alpha resolves to
    // libs/alpha. The trailing # text on the Beta line is a comment, and gone names a directory
    // that does not exist.
    writeFile(tempPath(QStringLiteral("work/lib.defs")),
              "DEFINE alpha ../libs/alpha\nDEFINE Beta ../libs/Beta  # second\nDEFINE gone ../libs/gone\n");

    // The order follows the file, case is kept, and a definition of a missing directory is still
    // listed.
    EXPECT_EQ(core->getLibraries(), (QStringList{"alpha", "Beta", "gone"}));
    EXPECT_EQ(core->getLibraryPath(QStringLiteral("alpha")), tempPath(QStringLiteral("libs/alpha")));
    // The defined path comes back even when nothing is there.
    EXPECT_EQ(core->getLibraryPath(QStringLiteral("gone")), tempPath(QStringLiteral("libs/gone")));
    EXPECT_EQ(core->getCells(QStringLiteral("alpha")), (QStringList{"inv", "nand"}));
    EXPECT_EQ(core->getViews(QStringLiteral("alpha"), QStringLiteral("inv")), (QStringList{"layout", "symbol"}));
    EXPECT_EQ(core->getViewType(QStringLiteral("alpha"), QStringLiteral("nand"), QStringLiteral("schematic")),
              QStringLiteral("schematic"));
    // A layout view reports the type maskLayout, while a schematic view reports schematic.
    EXPECT_EQ(core->getViewType(QStringLiteral("alpha"), QStringLiteral("inv"), QStringLiteral("layout")),
              QStringLiteral("maskLayout"));
    // Only a view named exactly "symbol" makes a component.
    EXPECT_EQ(core->getComponents(QStringLiteral("alpha"), QString()), QStringList{"inv"});
    // A plain cell name is a component when the cell has a view named exactly symbol. view@cell
    // asks for that view of the cell, and inv has a layout view but no schematic view.
    EXPECT_TRUE(core->existComponent(QStringLiteral("inv"), QStringLiteral("alpha")));
    EXPECT_TRUE(core->existComponent(QStringLiteral("layout@inv"), QStringLiteral("alpha")));
    EXPECT_FALSE(core->existComponent(QStringLiteral("schematic@inv"), QStringLiteral("alpha")));
    // A definition of a missing directory and an undefined name both give an empty list, not an
    // error.
    EXPECT_TRUE(core->getCells(QStringLiteral("gone")).isEmpty());
    EXPECT_TRUE(core->getCells(QStringLiteral("nosuch")).isEmpty());
    // isLibrary takes a directory path, not a name; gone's directory does not exist.
    EXPECT_FALSE(core->isLibrary(tempPath(QStringLiteral("libs/gone"))));
    EXPECT_TRUE(core->isLibrary(tempPath(QStringLiteral("libs/alpha"))));
}

TEST_F(LibraryOps, RegisterAndAddLibrary)
{
    // A bare name or an empty string is no path, and it is refused with this text.
    EXPECT_EQ(core->registerLibrary(QStringLiteral("plainname")), QStringLiteral("invalid library path"));
    EXPECT_EQ(core->registerLibrary(QString()), QStringLiteral("invalid library path"));

    const QString fresh = tempPath(QStringLiteral("libs/newlib"));
    // The directory does not exist yet. Registration makes it a library and defines it under its
    // last path component, newlib.
    EXPECT_EQ(core->registerLibrary(fresh), QString());
    EXPECT_TRUE(core->isLibrary(fresh));
    EXPECT_EQ(core->getLibraryPath(QStringLiteral("newlib")), fresh);

    // An existing valid definition wins over another path; lib.defs stays as it is.
    const QString other = makeLibrary(QStringLiteral("libs/other"));
    QFile libDefs(tempPath(QStringLiteral("home/lib.defs")));
    ASSERT_TRUE(libDefs.open(QIODevice::ReadOnly));
    const QByteArray before = libDefs.readAll();
    libDefs.close();
    // For a name that is already defined, addLibrary answers true, keeps the old path and leaves
    // lib.defs byte for byte as it was.
    EXPECT_TRUE(core->addLibrary(QStringLiteral("newlib"), other, false));
    ASSERT_TRUE(libDefs.open(QIODevice::ReadOnly));
    EXPECT_EQ(libDefs.readAll(), before);
    libDefs.close();
    EXPECT_EQ(core->getLibraryPath(QStringLiteral("newlib")), fresh);

    // With the last argument false, a missing directory is not made and the call fails.
    EXPECT_FALSE(core->addLibrary(QStringLiteral("ghost"), tempPath(QStringLiteral("libs/ghost")), false));
    EXPECT_FALSE(core->isLibrary(tempPath(QStringLiteral("libs/ghost"))));
}

TEST_F(LibraryOps, ResolvesLibraryFromHintsAndDesignPaths)
{
    const QString lib = makeLibrary(QStringLiteral("d/L"), {QStringLiteral("c/layout/layout.oa")});
    // D/L.oa stands for the library directory D/L even when lib.defs does not define it.
    EXPECT_EQ(core->getComponents(QString(), tempPath(QStringLiteral("d/L.oa"))), QStringList());
    QString name, dir;
    // From a design file inside the library, the library's name and directory come back through
    // the out-parameters.
    EXPECT_TRUE(core->findLibraryOfPath(lib + QStringLiteral("/c/layout/layout.oa"), &name, &dir));
    EXPECT_EQ(name, QStringLiteral("L"));
    EXPECT_EQ(dir, lib);
    // Found through the design file, the library was added to lib.defs.
    EXPECT_EQ(core->getLibraryPath(QStringLiteral("L")), lib);
    // Both out-parameters may be null. L.oa now resolves through the name L defined just above.
    EXPECT_TRUE(core->findLibraryOfPath(QStringLiteral("L.oa"), nullptr, nullptr));
    EXPECT_EQ(core->getCells(QStringLiteral("L.oa")), QStringList{"c"});
    QString untouched = QStringLiteral("keep");
    // On failure the out-parameters keep what the caller put in them.
    EXPECT_FALSE(core->findLibraryOfPath(QStringLiteral("nowhere.oa"), &untouched, nullptr));
    EXPECT_EQ(untouched, QStringLiteral("keep"));
    // No instance I0 is found, so the answer is null.
    EXPECT_EQ(core->findInstance(QStringLiteral("L"), QStringLiteral("c"), QStringLiteral("layout"),
                                 QStringLiteral("I0")),
              nullptr);
}

TEST_F(LibraryOps, HostileNamesLeaveTheTreeUntouched)
{
    makeLibrary(QStringLiteral("libs/safe"), {QStringLiteral("cell/layout/layout.oa")});
    makeLibrary(QStringLiteral("libs/victim"), {QStringLiteral("precious/layout/layout.oa")});
    writeFile(tempPath(QStringLiteral("work/lib.defs")), "DEFINE safe ../libs/safe\n");
    // lib.defs is read before the digest, so anything that first read writes is not counted as a
    // change below.
    core->getLibraries();
    const QByteArray before = treeDigest();
    // The names are: empty, dot, dot-dot, a climb to the sibling library, a name with a separator,
    // absolute paths, and a backslash form of the climb.
    const QStringList hostile = {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../victim"),
                                 QStringLiteral("a/b"), QStringLiteral("/tmp"), tempPath(QStringLiteral("libs/victim")),
                                 QStringLiteral("..\\victim")};
    for (const QString &name : hostile) {
        // Each call puts the name in a different slot: the cell of a removal, the view of a
        // removal, the cell of a side-file write, and the view of a schematic save.
        core->removeCell(QStringLiteral("safe"), name);
        core->removeView(QStringLiteral("safe"), name, QStringLiteral("layout"));
        core->removeView(QStringLiteral("safe"), QStringLiteral("cell"), name);
        core->writeLayoutData(QStringLiteral("safe"), name, QStringLiteral("data"));
        core->writeCdfData(QStringLiteral("safe"), name, QStringLiteral("cdf"));
        core->removeLayoutData(QStringLiteral("safe"), name);
        core->saveLayout(QStringLiteral("safe"), name, QStringLiteral("layout"), false, {}, {});
        // These follow a begin that may have been refused; the digest check shows they write
        // nothing either way.
        core->saveBox(QRect(0, 0, 10, 10), 1, 0, QString());
        core->saveClose();
        core->saveSchematic(QStringLiteral("safe"), QStringLiteral("cell"), name);
        core->saveClose();
    }
    // The whole temp tree, including victim's precious cell, must be as it was before.
    EXPECT_EQ(treeDigest(), before);
}

// Names that pass as path components but are the library's own entries or hidden: every save and
// side-file write of such a cell is refused, with the reason, and nothing is written anywhere. A save
// is closed only once its begin was refused, so a save that began cannot write outside the temp dir.
TEST_F(LibraryOps, CellNamesThatAreNoCellEntryAreRefusedByEveryWriter)
{
    makeLibrary(QStringLiteral("libs/safe"), {QStringLiteral("cell/layout/layout.oa")});
    writeFile(tempPath(QStringLiteral("work/lib.defs")), "DEFINE safe ../libs/safe\n");
    core->getLibraries();
    // Nothing with these names may lie at the file-system root before the run, so the final check
    // can show that no write reached there.
    for (const char *file : {"layout.oa", "schematic.oa", "symbol.oa", "master.tag", "data.dm"})
        ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/") + QLatin1String(file))) << file;
    const QString lib = QStringLiteral("safe");
    const struct {
        const char *what;
        bool begins; // a save: begun, then closed only when refused
        std::function<void(oaPlugInCore *, const QString &)> run;
    } writers[] = {
        {"layout save", true,
         [&](oaPlugInCore *c, const QString &cell) {
             c->saveLayout(lib, cell, QStringLiteral("layout"), false, {}, {});
         }},
        {"schematic save", true,
         [&](oaPlugInCore *c, const QString &cell) { c->saveSchematic(lib, cell, QStringLiteral("schematic")); }},
        {"symbol save", true,
         [&](oaPlugInCore *c, const QString &cell) { c->saveSymbol(lib, cell, QStringLiteral("symbol")); }},
        {"writeLayoutData", false,
         [&](oaPlugInCore *c, const QString &cell) { c->writeLayoutData(lib, cell, QStringLiteral("data")); }},
        {"writeCdfData", false,
         [&](oaPlugInCore *c, const QString &cell) { c->writeCdfData(lib, cell, QStringLiteral("cdf")); }},
        {"removeLayoutData", false, [&](oaPlugInCore *c, const QString &cell) { c->removeLayoutData(lib, cell); }},
    };
    const QByteArray before = treeDigest();
    // Each name is a plain path component, but it names one of the library's own entries or a
    // hidden one.
    for (const char *name : {".hidden", ".oalib", "data.dm", "tech.db"}) {
        for (const auto &w : writers) {
            SCOPED_TRACE(std::string(w.what) + " of " + name);
            host.recorder().clear();
            // The recorder was just cleared, so only this writer's reports are counted below.
            w.run(core, QLatin1String(name));
            const QList<RecordedSignal> errors = signalsNamed("reportError");
            // Exactly two reports are expected: the abort first, then the reason, which must
            // contain the refused name.
            ASSERT_EQ(errors.size(), 2);
            EXPECT_EQ(errors[0].args.value(0).toString(), QStringLiteral("Aborted."));
            EXPECT_TRUE(errors[1].args.value(0).toString().contains(QLatin1String(name)))
                << errors[1].args.value(0).toString().toStdString();
            if (w.begins) {
                core->saveBox(QRect(0, 0, 10, 10), 1, 0, QString());
                core->saveClose();
            }
            // Checked after every writer, so the scoped trace points at the writer that changed
            // the tree.
            EXPECT_EQ(treeDigest(), before);
        }
    }
    for (const char *file : {"layout.oa", "schematic.oa", "symbol.oa", "master.tag", "data.dm"})
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/") + QLatin1String(file))) << file;
}

TEST_F(LibraryOps, RemovesViewsAndCellsInsideTheLibrary)
{
    const QString lib = makeLibrary(QStringLiteral("libs/safe"),
                                    {QStringLiteral("a/layout/layout.oa"), QStringLiteral("a/symbol/symbol.oa"),
                                     QStringLiteral("b/layout/layout.oa")});
    writeFile(tempPath(QStringLiteral("work/lib.defs")), "DEFINE safe ../libs/safe\n");
    // Removing one view keeps the cell's other views.
    core->removeView(QStringLiteral("safe"), QStringLiteral("a"), QStringLiteral("symbol"));
    EXPECT_EQ(core->getViews(QStringLiteral("safe"), QStringLiteral("a")), QStringList{"layout"});
    core->removeCell(QStringLiteral("safe"), QStringLiteral("b"));
    EXPECT_EQ(core->getCells(QStringLiteral("safe")), QStringList{"a"});
    core->removeCell(QStringLiteral("safe"), QStringLiteral("missing"));  // nothing there: silently fine
    // The library's .oalib survives both removals.
    EXPECT_TRUE(QFile::exists(lib + QStringLiteral("/.oalib")));
}

TEST_F(LibraryOps, RemovalsAndWritesStayInsideRealLibraries)
{
    makeLibrary(QStringLiteral("libs/safe"), {QStringLiteral("a/layout/layout.oa")});
    writeFile(tempPath(QStringLiteral("outside/v/layout/layout.oa")), "another library's view");
    // The relative target is resolved from libs/safe, so the link points at outside/v, a view that
    // no library defines.
    ASSERT_TRUE(QFile::link(QStringLiteral("../../outside/v"), tempPath(QStringLiteral("libs/safe/linked"))));
    writeFile(tempPath(QStringLiteral("notalib/Documents/file")), "no library");
    writeFile(tempPath(QStringLiteral("work/lib.defs")),
              "DEFINE safe ../libs/safe\nDEFINE proj ../notalib\nDEFINE gone ../deleted/gone\n");
    core->getLibraries();
    const QByteArray before = treeDigest();
    // A definition may name any directory, or one long gone; a cell may be a link to another place; a
    // cell name may be one of the library's own files.
    core->removeCell(QStringLiteral("proj"), QStringLiteral("Documents"));
    core->removeView(QStringLiteral("proj"), QStringLiteral("Documents"), QStringLiteral("file"));
    core->writeLayoutData(QStringLiteral("gone"), QStringLiteral("c"), QStringLiteral("data"));
    core->writeCdfData(QStringLiteral("proj"), QStringLiteral("c"), QStringLiteral("cdf"));
    // linked is a link out of safe; removing its layout view would delete files under outside/v.
    core->removeView(QStringLiteral("safe"), QStringLiteral("linked"), QStringLiteral("layout"));
    // Side-file writes under cell names that are the library's own files are refused.
    for (const char *own : {"tech.db", "data.dm", ".oalib"})
        core->writeLayoutData(QStringLiteral("safe"), QLatin1String(own), QStringLiteral("data"));
    // The home directory is never a library, not even once marked as one.
    EXPECT_FALSE(core->registerLibrary(tempPath(QStringLiteral("home"))).isEmpty());
    // Even with the last argument true, the home directory is refused.
    EXPECT_FALSE(core->addLibrary(QStringLiteral("home"), tempPath(QStringLiteral("home")), true));
    EXPECT_EQ(treeDigest(), before);

    // Removing the link itself leaves what it points to.
    core->removeCell(QStringLiteral("safe"), QStringLiteral("linked"));
    EXPECT_FALSE(QFileInfo::exists(tempPath(QStringLiteral("libs/safe/linked"))));
    EXPECT_TRUE(QFileInfo::exists(tempPath(QStringLiteral("outside/v/layout/layout.oa"))));
}

TEST_F(LibraryOps, NewDefinitionsKeepTheFileAsItIsNowAndNameTheSameDirectoryLater)
{
    makeLibrary(QStringLiteral("libs/safe"), {QStringLiteral("a/layout/layout.oa")});
    const QString libDefs = tempPath(QStringLiteral("work/lib.defs"));
    writeFile(libDefs, "DEFINE safe ../libs/safe\n");
    // This session reads lib.defs before the other one appends to it.
    core->getLibraries();
    // Another session defines a library after this one read lib.defs.
    QFile file(libDefs);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("DEFINE other ../libs/other\n");
    file.close();
    // A path relative to the working directory, and a library opened by its "name.oa".
    EXPECT_EQ(core->registerLibrary(QStringLiteral("sub/newlib")), QString());
    // Opening by safe.oa resolves to the existing safe and adds no line.
    core->openLayout(QStringLiteral("safe.oa"), QStringLiteral("a"), QStringLiteral("layout"), QString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The appended line survives and the new definition follows it, so the write starts from the
    // file as it is now, not from this session's earlier copy.
    EXPECT_EQ(file.readAll().toStdString(), "DEFINE safe ../libs/safe\nDEFINE other ../libs/other\nDEFINE newlib "
                                                + tempPath(QStringLiteral("work/sub/newlib")).toStdString() + "\n");
}

// Sessions registering libraries at the same time, each holding lib.defs as it read it at its start:
// every registration answered with success is in lib.defs afterwards, once, with its directory.
TEST_F(LibraryOps, SessionsRegisteringAtOnceKeepEveryLibrary)
{
    constexpr int kSessions = 3, kLibraries = 5;
    const QString libDefs = tempPath(QStringLiteral("work/lib.defs"));
    writeFile(libDefs, "# shared\n");
    // Read in this process before the children start, so each session begins from the file that
    // holds only the comment line.
    EXPECT_TRUE(core->getLibraries().isEmpty()); // read before any session registers
    const auto dirOf = [&](int session, int i) { return tempPath(QStringLiteral("libs/s%1_%2").arg(session).arg(i)); };
    // Each child runs the lambda with its session number. Its return value becomes the exit
    // status, reported as a string; 1 stands for any refused registration.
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
    QFile file(libDefs);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Empty parts after the final newline are dropped, and sorting removes the effect of append
    // order. One comment line plus 3 times 5 definitions makes 16 lines, so a lost or doubled line
    // fails.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    expected.sort();
    EXPECT_EQ(lines, expected);
}

TEST_F(LibraryOps, TclScriptsRunOnTheHostInterpreterInUtf8)
{
    // The interpreter belongs to the host fixture; evalTcl runs scripts in it and leaves the
    // result there.
    Tcl_Interp *interp = host.tcl();
    EXPECT_EQ(core->evalTcl(interp, QStringLiteral("set x [expr {6 * 7}]")), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "42");
    // An error answers TCL_ERROR, and the message becomes the interpreter's result.
    EXPECT_EQ(core->evalTcl(interp, QStringLiteral("error boom")), TCL_ERROR);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "boom");
    const QString text = QStringLiteral("Zelle \u00e9 \u4e2d\u6587");
    // Braces keep the text literal. The result, read back as UTF-8, must equal it, including the
    // Latin and CJK characters.
    EXPECT_EQ(core->evalTcl(interp, QStringLiteral("set s {%1}").arg(text)), TCL_OK);
    EXPECT_EQ(QString::fromUtf8(Tcl_GetStringResult(interp)), text);

    const QString script = tempPath(QStringLiteral("work/run.tcl"));
    writeFile(script, "set y [string repeat ab 3]\n");
    // The result of the file's last command becomes the interpreter's result.
    EXPECT_EQ(core->evalTclFile(interp, script), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "ababab");
    // A missing file and a null interpreter both answer TCL_ERROR.
    EXPECT_EQ(core->evalTclFile(interp, tempPath(QStringLiteral("work/none.tcl"))), TCL_ERROR);
    EXPECT_EQ(core->evalTcl(nullptr, QStringLiteral("set x 1")), TCL_ERROR);
    // Called last; the test checks no effect of it.
    core->initTcl(interp);
}

// Registration succeeds only with the definition on disk; a failed one makes nothing.
TEST_F(LibraryOps, RegistrationSucceedsOnlyWithTheDefinitionOnDisk)
{
    const QString existing = makeLibrary(QStringLiteral("libs/existing"), {QStringLiteral("c/layout/layout.oa")});
    const QString fresh = tempPath(QStringLiteral("libs/deeper/fresh"));
    core->getLibraries();  // lib.defs exists from here on
    const QByteArray before = treeDigest();
    // An empty name, or one with a space, is refused even with the last argument true. So is an
    // empty name for an existing library.
    EXPECT_FALSE(core->addLibrary(QString(), fresh, true));
    EXPECT_FALSE(core->addLibrary(QStringLiteral("two words"), fresh, true));
    EXPECT_FALSE(core->addLibrary(QString(), existing, false));
    // The root directory cannot become a library.
    EXPECT_EQ(core->registerLibrary(QStringLiteral("/")), QStringLiteral("cannot register library"));
    EXPECT_EQ(treeDigest(), before);
    // Every refusal leaves both the tree and the definitions as they were.
    EXPECT_TRUE(core->getLibraries().isEmpty());

    EXPECT_EQ(core->registerLibrary(fresh), QString());
    QFile libDefs(tempPath(QStringLiteral("home/lib.defs")));
    ASSERT_TRUE(libDefs.open(QIODevice::ReadOnly));
    // No work/lib.defs was written in this test, so the definition lands in home/lib.defs with the
    // absolute path.
    EXPECT_TRUE(libDefs.readAll().contains("DEFINE fresh " + fresh.toUtf8() + "\n"));
}

// A path where no library is made answers the failure, also for a name that is already defined
// (addLibrary keeps that definition and answers true).
TEST_F(LibraryOps, RegistrationThatMakesNoLibraryFails)
{
    const QString fresh = tempPath(QStringLiteral("libs/fresh"));
    // fresh is defined first, so the later cases include a name that is already taken.
    ASSERT_EQ(core->registerLibrary(fresh), QString());
    writeFile(tempPath(QStringLiteral("plain")), "a file, no directory");
    const struct {
        const char *what;
        QString path;
    } cases[] = {
        {"under a regular file, a new name", tempPath(QStringLiteral("plain/other"))},
        {"under a regular file, a defined name", tempPath(QStringLiteral("plain/fresh"))},
        {"where nothing can be created, a defined name", QStringLiteral("/proc/fresh")},
        {"a free place, a defined name", tempPath(QStringLiteral("elsewhere/fresh"))},
    };
    // Below a regular file nothing can be made, and /proc refuses creation. The free place fails
    // only because the name fresh is already defined for another directory.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = treeDigest();
        EXPECT_EQ(core->registerLibrary(c.path), QStringLiteral("cannot register library"));
        EXPECT_EQ(treeDigest(), before);
        EXPECT_FALSE(core->isLibrary(c.path));
        // In every case the earlier definition keeps its directory.
        EXPECT_EQ(core->getLibraryPath(QStringLiteral("fresh")), fresh);
    }
    // The same path again is still the library the name defines.
    EXPECT_EQ(core->registerLibrary(fresh), QString());
}

// A path below a defined library is one of its cells or views (or would be): no library is made
// there, and lib.defs stays as it is.
TEST_F(LibraryOps, RegistrationInsideADefinedLibraryIsRefused)
{
    const QString lib = makeLibrary(QStringLiteral("libs/host"), {QStringLiteral("c/layout/layout.oa")});
    writeFile(tempPath(QStringLiteral("work/lib.defs")), "DEFINE host ../libs/host\n");
    core->getLibraries();
    const QByteArray before = treeDigest();
    // The paths are the cell, a view, a cell not yet made, a path that climbs out of c but stays
    // in host, a path relative to work, and a backslash form. Each one lies inside host.
    for (const QString &path :
         {lib + QStringLiteral("/c"), lib + QStringLiteral("/c/layout"), lib + QStringLiteral("/newcell"),
          lib + QStringLiteral("/c/../other/"), QStringLiteral("../libs/host/c"), lib + QStringLiteral("\\c")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(core->registerLibrary(path), QStringLiteral("cannot register library"));
        EXPECT_EQ(treeDigest(), before);
    }
    // The refusals added no definition.
    EXPECT_EQ(core->getLibraries(), QStringList{"host"});
    // The library itself, and a directory beside it whose name starts like it, are not inside it.
    EXPECT_EQ(core->registerLibrary(lib), QString());
    // host2 starts with the same letters as host but is a sibling, so the inside check is not a
    // plain string prefix.
    EXPECT_EQ(core->registerLibrary(lib + QStringLiteral("2")), QString());
    EXPECT_EQ(core->getLibraries(), (QStringList{"host", "host2"}));
}

TEST_F(LibraryOps, UnwritableLibDefsFailsRegistrationButNotLoads)
{
    const QString existing = makeLibrary(QStringLiteral("libs/existing"), {QStringLiteral("c/layout/layout.oa")});
    QDir().mkpath(tempPath(QStringLiteral("work/lib.defs")));  // a directory where lib.defs should be
    const QByteArray before = treeDigest();
    // Since lib.defs cannot be written, registration fails, and addLibrary fails both when it
    // would make the directory and when the directory already exists.
    EXPECT_EQ(core->registerLibrary(tempPath(QStringLiteral("libs/newlib"))), QStringLiteral("cannot register library"));
    EXPECT_FALSE(core->addLibrary(QStringLiteral("newlib"), tempPath(QStringLiteral("libs/newlib")), true));
    EXPECT_FALSE(core->addLibrary(QStringLiteral("existing"), existing, false));
    EXPECT_EQ(treeDigest(), before);
    // A directory in the place of lib.defs defines no libraries.
    EXPECT_TRUE(core->getLibraries().isEmpty());
    // A load names its library by a path: the library check passes, the design file opens (and,
    // being no database, fails with the reader's message, not with "Not a valid OpenAccess Library").
    core->openLayout(QStringLiteral("existing"), QStringLiteral("c"), QStringLiteral("layout"), existing);
    const QList<RecordedSignal> errors = signalsNamed("reportError");
    ASSERT_FALSE(errors.isEmpty());
    // The last report is the reader's failure, not the library-check message.
    EXPECT_NE(errors.last().args.value(0).toString(), QStringLiteral("Not a valid OpenAccess Library"));
}
