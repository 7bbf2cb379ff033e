// Load, side-file and save operations: failures reach the host as messages, never as exceptions.
#include "PluginFixture.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/writer/DesignWriter.h>

#include "FileSizeLimit.h"
#include "ForkedChildren.h"
#include "SharedLibraryWrites.h"

#include <QtCore/QFile>

#include <functional>

namespace {

void expectAborted(const QList<RecordedSignal> &log, const QString &cause)
{
    // Warnings (level 2) may come first; the abort is exactly two messages.
    QList<RecordedSignal> errors;
    for (const RecordedSignal &s : log)
        if (s.name == "reportError" && s.args.value(1).toInt() < 2)
            errors << s;
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0].args, (QVariantList{QStringLiteral("Aborted."), 0, QString()}));
    EXPECT_EQ(errors[1].args, (QVariantList{cause, 1, QString()}));
}

} // namespace

using LoadSaveOps = PluginFixture;

TEST_F(LoadSaveOps, UnknownLibraryAbortsEveryLoadWithTwoMessages)
{
    struct Case
    {
        const char *what;
        std::function<void()> run;
    };
    const QString lib = QStringLiteral("nosuch");
    const Case cases[] = {
        {"loadCell", [&] { EXPECT_EQ(core->loadCell(lib, "c", "layout", QString(), {}, {}), QString()); }},
        {"openLayout", [&] { core->openLayout(lib, "c", "layout", QString()); }},
        {"openSchematic", [&] { core->openSchematic(lib, "c", "schematic", QString()); }},
        {"loadNetlist", [&] { core->loadNetlist(lib, "c", "schematic"); }},
        {"loadComponent", [&] { core->loadComponent("c", lib); }},
    };
    for (const Case &c : cases) {
        host.recorder().clear();
        c.run();
        SCOPED_TRACE(c.what);
        expectAborted(host.log(), QStringLiteral("Not a valid OpenAccess Library"));
    }
}

TEST_F(LoadSaveOps, ALoadChecksTheDirectoryItReadsNotTheOneItsNameDefines)
{
    // "x.oa" is read from the directory of "x", which is no library; that "x.oa" names a valid one
    // in lib.defs does not make it one.
    makeLibrary(QStringLiteral("libs/good"), {QStringLiteral("c/layout/layout.oa")});
    QDir().mkpath(tempPath(QStringLiteral("libs/gone/c/layout")));
    writeFile(tempPath(QStringLiteral("work/lib.defs")), "DEFINE x.oa ../libs/good\nDEFINE x ../libs/gone\n");
    core->openLayout(QStringLiteral("x.oa"), QStringLiteral("c"), QStringLiteral("layout"), QString());
    expectAborted(host.log(), QStringLiteral("Not a valid OpenAccess Library"));
}

TEST_F(LoadSaveOps, MissingDesignAndUnreadableDesignAbortVisibly)
{
    makeLibrary(QStringLiteral("libs/lib"), {QStringLiteral("c/layout/layout.oa")});
    // The hint names the library: it is added to lib.defs on the way.
    core->openLayout(QStringLiteral("lib"), QStringLiteral("nocell"), QStringLiteral("layout"),
                     tempPath(QStringLiteral("libs/lib")));
    expectAborted(host.log(), QStringLiteral("can not open design"));
    EXPECT_EQ(core->getLibraryPath(QStringLiteral("lib")), tempPath(QStringLiteral("libs/lib")));
    host.recorder().clear();
    core->openLayout(QStringLiteral("lib"), QStringLiteral("c"), QStringLiteral("layout"), QString());
    EXPECT_FALSE(signalsNamed("reportError").isEmpty());
    EXPECT_TRUE(signalsNamed("setCurrentCell").isEmpty());
}

TEST_F(LoadSaveOps, TechnologyNeedsALibraryWithTechDb)
{
    EXPECT_EQ(core->openTechnology(QStringLiteral("nosuch"), 256, false),
              QStringLiteral("OpenAccess library not found"));
    makeLibrary(QStringLiteral("libs/lib"));
    EXPECT_EQ(core->openTechnology(tempPath(QStringLiteral("libs/lib/TECH.DB")), 256, false),
              QStringLiteral("No tech.db in library"));
    EXPECT_TRUE(host.log().isEmpty());
}

TEST_F(LoadSaveOps, UnresolvedQueriesLeaveHostValuesAlone)
{
    QStringList names{"n"}, types{"t"}, defaults{"d"};
    core->getPcellParameters(QStringLiteral("nosuch"), QStringLiteral("c"), QStringLiteral("layout"), names, types,
                             defaults);
    EXPECT_EQ(names, QStringList{"n"});
    EXPECT_EQ(types, QStringList{"t"});
    EXPECT_EQ(defaults, QStringList{"d"});
    EXPECT_EQ(core->dumpView(QStringLiteral("nosuch"), QStringLiteral("c"), QStringLiteral("layout")), QString());
}

// A save or a data write into a library that is not there (a name lib.defs does not define, or a
// definition of a missing directory or of one without ".oalib") tells the host why and makes nothing.
TEST_F(LoadSaveOps, WritesIntoALibraryThatIsNotThereAreReportedAndMakeNothing)
{
    makeLibrary(QStringLiteral("libs/good"), {QStringLiteral("c/layout/layout.oa")});
    QDir().mkpath(tempPath(QStringLiteral("libs/plain")));
    writeFile(tempPath(QStringLiteral("work/lib.defs")),
              "DEFINE good ../libs/good\nDEFINE gone ../libs/gone\nDEFINE plain ../libs/plain\n");
    struct Library {
        const char *name;
        const char *reason;
    };
    const Library libraries[] = {{"typo", "library typo is not in lib.defs"},
                                 {"gone", "library gone is not a valid OpenAccess library: "},
                                 {"plain", "library plain is not a valid OpenAccess library: "}};
    struct Write {
        const char *what;
        std::function<void(const QString &)> run;
    };
    const QString c = QStringLiteral("c");
    const Write writes[] = {
        {"saveLayout",
         [&](const QString &lib) {
             core->saveLayout(lib, c, QStringLiteral("layout"), false, {}, {});
             core->saveBox(QRect(0, 0, 5, 5), 1, 0, QString());
             core->saveClose();
         }},
        {"saveSchematic",
         [&](const QString &lib) {
             core->saveSchematic(lib, c, QStringLiteral("schematic"));
             core->saveColorRect(0, 0, 5, 5, QStringLiteral("red"));
             core->saveClose();
         }},
        {"saveSymbol",
         [&](const QString &lib) {
             core->saveSymbol(lib, c, QStringLiteral("symbol"));
             core->saveColorRect(0, 0, 5, 5, QStringLiteral("red"));
             core->saveClose();
         }},
        {"writeLayoutData", [&](const QString &lib) { core->writeLayoutData(lib, c, QStringLiteral("data")); }},
        {"writeCdfData", [&](const QString &lib) { core->writeCdfData(lib, c, QStringLiteral("cdf")); }},
    };
    const QByteArray before = treeDigest();
    for (const Library &library : libraries) {
        for (const Write &write : writes) {
            SCOPED_TRACE(std::string(write.what) + " into " + library.name);
            host.recorder().clear();
            write.run(QString::fromLatin1(library.name));
            const QList<RecordedSignal> errors = signalsNamed("reportError");
            ASSERT_EQ(errors.size(), 2);
            EXPECT_EQ(errors[0].args, (QVariantList{QStringLiteral("Aborted."), 0, QString()}));
            EXPECT_TRUE(errors[1].args.value(0).toString().startsWith(QLatin1String(library.reason)))
                << errors[1].args.value(0).toString().toStdString();
            EXPECT_EQ(errors[1].args.value(1), 1);
            EXPECT_EQ(treeDigest(), before);
        }
        // Removing the data of a cell in a library that is not there: nothing to remove, nothing said.
        host.recorder().clear();
        core->removeLayoutData(QString::fromLatin1(library.name), c);
        EXPECT_TRUE(signalsNamed("reportError").isEmpty()) << library.name;
        EXPECT_EQ(treeDigest(), before) << library.name;
    }
    // The library that is there takes the same writes.
    host.recorder().clear();
    for (const Write &write : writes)
        write.run(QStringLiteral("good"));
    EXPECT_TRUE(signalsNamed("reportError").isEmpty());
    EXPECT_EQ(core->getViews(QStringLiteral("good"), c),
              (QStringList{QStringLiteral("layout"), QStringLiteral("schematic"), QStringLiteral("symbol")}));
}

// A parameterised master whose parameters do not read (its file cut short, its evaluator still
// there): whatever asks for them goes on without them and the host hears why, once, as a warning:
// the parameter dialog's query, a load of the master itself with the host's values, and a load of a
// cell that places it (each said nothing before).
TEST_F(LoadSaveOps, ParametersThatDoNotReadAreReportedWhereTheyAreAsked)
{
    const QString libDir = copyAureoLib();
    const QString lib = QStringLiteral("aureo_lib"), cell = QStringLiteral("probe_pad"),
                  view = QStringLiteral("layout");
    core->saveLayout(lib, QStringLiteral("pads"), view, false, {}, {});
    for (const QPoint &at : {QPoint(0, 0), QPoint(500, 0)})
        core->saveCellrefMultiplier(lib, cell, view, at, QString(), QStringLiteral("P"), {QStringLiteral("flip")},
                                    {QStringLiteral("true")}, {}, {});
    core->saveClose();
    const QString file = libDir + QStringLiteral("/probe_pad/layout/layout.oa");
    QFile pad(file);
    ASSERT_TRUE(pad.open(QIODevice::ReadOnly));
    const QByteArray cut = pad.readAll().left(16000);
    pad.close();
    writeFile(file, cut);

    const QString warning = QStringLiteral("The parameters of the master do not read: %1: section ").arg(file);
    const struct {
        const char *what;
        std::function<void()> ask;
        QString master;
    } cases[] = {
        {"parameter query",
         [&] {
             QStringList names, types, defaults;
             core->getPcellParameters(lib, cell, view, names, types, defaults);
             EXPECT_TRUE(names.isEmpty() && types.isEmpty() && defaults.isEmpty());
         },
         libDir + QStringLiteral("/probe_pad/layout")},
        {"load of the master",
         [&] {
             EXPECT_FALSE(core->loadCell(lib, cell, view, QString(), {QStringLiteral("flip")}, {QStringLiteral("true")})
                              .isEmpty());
             const QList<RecordedSignal> missing = signalsNamed("pcellPluginMissing");
             ASSERT_EQ(missing.size(), 1);
             EXPECT_EQ(missing[0].args.value(6).toStringList(), QStringList{QStringLiteral("flip")});
             EXPECT_EQ(missing[0].args.value(7).toStringList(), QStringList{QStringLiteral("true")});
         },
         lib + QStringLiteral("/probe_pad/layout")},
        {"load of a cell placing it", [&] { core->openLayout(lib, QStringLiteral("pads"), view, QString()); },
         libDir + QStringLiteral("/probe_pad/layout")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        host.recorder().clear();
        c.ask();
        QStringList reports;
        for (const RecordedSignal &s : signalsNamed("reportError"))
            reports << QStringLiteral("%1 [%2] %3")
                           .arg(s.args.value(1).toInt())
                           .arg(s.args.value(2).toString(), s.args.value(0).toString());
        EXPECT_EQ(reports.size(), 1) << reports.join('\n').toStdString();
        EXPECT_TRUE(reports.value(0).startsWith(QStringLiteral("2 [%1] %2").arg(c.master, warning)))
            << reports.value(0).toStdString();
    }
}

TEST_F(LoadSaveOps, SideFileKeepsOtherPropertiesAcrossRewrites)
{
    makeLibrary(QStringLiteral("libs/lib"), {QStringLiteral("c/layout/layout.oa")});
    writeFile(tempPath(QStringLiteral("work/lib.defs")), "DEFINE lib ../libs/lib\n");
    const QString sideFile = tempPath(QStringLiteral("libs/lib/c/data.dm"));

    core->writeLayoutData(QStringLiteral("lib"), QStringLiteral("c"), QStringLiteral("layer 1 \"x\""));
    EXPECT_EQ(sideFileProperties(sideFile),
              (QHash<QString, QString>{{QStringLiteral("PlandrelData"), QStringLiteral("\"layer 1 \"x\"\"")}}));
    core->writeCdfData(QStringLiteral("lib"), QStringLiteral("c"), QString());
    core->writeLayoutData(QStringLiteral("lib"), QStringLiteral("c"), QStringLiteral("second"));
    EXPECT_EQ(sideFileProperties(sideFile),
              (QHash<QString, QString>{{QStringLiteral("PlandrelData"), QStringLiteral("\"second\"")},
                                       {QStringLiteral("cdfData"), QStringLiteral("\"\"")}}));
    core->removeLayoutData(QStringLiteral("lib"), QStringLiteral("c"));
    EXPECT_EQ(sideFileProperties(sideFile),
              (QHash<QString, QString>{{QStringLiteral("cdfData"), QStringLiteral("\"\"")}}));
    // Nothing to remove: the file is not rewritten.
    const QByteArray before = treeDigest();
    core->removeLayoutData(QStringLiteral("lib"), QStringLiteral("c"));
    EXPECT_EQ(treeDigest(), before);
    EXPECT_TRUE(signalsNamed("reportError").isEmpty());
}

TEST_F(LoadSaveOps, UnreadableSideFileIsNeverOverwritten)
{
    makeLibrary(QStringLiteral("libs/lib"), {QStringLiteral("c/layout/layout.oa")});
    writeFile(tempPath(QStringLiteral("work/lib.defs")), "DEFINE lib ../libs/lib\n");
    const QString sideFile = tempPath(QStringLiteral("libs/lib/c/data.dm"));
    writeFile(sideFile, "foreign bytes that are no database");
    for (int form = 0; form < 2; ++form) { // foreign bytes, then a directory in the file's place
        if (form == 1) {
            QFile::remove(sideFile);
            QDir().mkpath(sideFile + QStringLiteral("/inside"));
        }
        const QByteArray before = treeDigest();
        core->writeLayoutData(QStringLiteral("lib"), QStringLiteral("c"), QStringLiteral("data"));
        core->writeCdfData(QStringLiteral("lib"), QStringLiteral("c"), QStringLiteral("cdf"));
        core->removeLayoutData(QStringLiteral("lib"), QStringLiteral("c"));
        EXPECT_EQ(treeDigest(), before) << form;
    }
}

// Two sessions writing one cell's side file at the same time, one its cell data, the other its
// component description: every write succeeds, and each session finds its last value still in the
// file before it writes the next one, and both last values stand at the end. (A session writing back
// the file as it read it before the other's write puts an older value in that one's place.)
TEST_F(LoadSaveOps, SessionsWritingOneSideFileAtOnceLoseNoUpdate)
{
    makeLibrary(QStringLiteral("libs/lib"), {QStringLiteral("c/layout/layout.oa")});
    writeFile(tempPath(QStringLiteral("work/lib.defs")), "DEFINE lib ../libs/lib\n");
    const QString lib = QStringLiteral("lib"), cell = QStringLiteral("c");
    const QString sideFile = tempPath(QStringLiteral("libs/lib/c/data.dm"));
    constexpr int kWrites = 15;
    const struct {
        QString property;
        std::function<void(const QString &)> write;
    } writers[] = {
        {QStringLiteral("PlandrelData"), [&](const QString &value) { core->writeLayoutData(lib, cell, value); }},
        {QStringLiteral("cdfData"), [&](const QString &value) { core->writeCdfData(lib, cell, value); }},
    };
    const auto valueOf = [](int writer, int write) { return QStringLiteral("w%1-%2").arg(writer).arg(write); };
    core->getLibraries(); // each session has read lib.defs before it writes
    const auto results = oatest::runChildrenAtOnce(2, [&](int writer) {
        int lost = 0;
        for (int i = 0; i < kWrites; ++i) {
            writers[writer].write(valueOf(writer, i));
            if (!signalsNamed("reportError").isEmpty())
                return 100;
            const QString stored = sideFileProperties(sideFile).value(writers[writer].property);
            lost += stored != QLatin1Char('"') + valueOf(writer, i) + QLatin1Char('"');
        }
        return lost;
    });
    EXPECT_EQ(results, std::vector<std::string>(2, "exit 0"));
    EXPECT_EQ(sideFileProperties(sideFile),
              (QHash<QString, QString>{
                  {writers[0].property, QLatin1Char('"') + valueOf(0, kWrites - 1) + QLatin1Char('"')},
                  {writers[1].property, QLatin1Char('"') + valueOf(1, kWrites - 1) + QLatin1Char('"')}}));
    EXPECT_EQ(QDir(tempPath(QStringLiteral("libs/lib/c"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{"data.dm"});
}

// A library shared by a project group (group-writable, set-group-id folders and files; members with
// umask 022): a member's writes of a cell's data and registrations in lib.defs go through, whoever
// holds or left the file's update lock, and keep what the member that held it wrote meanwhile.
TEST_F(LoadSaveOps, ProjectMembersWriteTheSharedLibraryWhoeverHoldsOrLeftItsLock)
{
    makeLibrary(QStringLiteral("libs/lib"), {QStringLiteral("c/layout/layout.oa")});
    const hosttest::SharedLibrary library{QStringLiteral("lib"), QStringLiteral("c"),
                                          tempPath(QStringLiteral("libs/lib/c/data.dm")),
                                          tempPath(QStringLiteral("work/lib.defs")),
                                          tempPath(QStringLiteral("libs/new"))};
    writeFile(library.libDefs, "DEFINE lib ../libs/lib\n");
    QString error;
    ASSERT_TRUE(oa::writeDataDm(library.sideFile, QHash<QString, QString>{{"note", "shared"}}, error))
        << error.toStdString();
    core->getLibraries(); // each session has read lib.defs before it writes
    oatest::shareWithProjectGroup(temp.path());
    hosttest::expectMembersWriteWhoeverHoldsOrLeftTheLock(core, host, library);
}

TEST_F(LoadSaveOps, SaveCollectsOnlyWhileActiveAndReportsAFailedWrite)
{
    makeLibrary(QStringLiteral("libs/lib"), {QStringLiteral("c/layout/layout.oa")});
    writeFile(tempPath(QStringLiteral("work/lib.defs")), "DEFINE lib ../libs/lib\n");
    const QByteArray before = treeDigest();

    // Collectors before any begin, and a close with nothing active, change nothing.
    core->saveBox(QRect(0, 0, 5, 5), 1, 0, QString());
    core->saveClose();
    EXPECT_TRUE(host.log().isEmpty());
    // A begin in a library that is not there is refused aloud, and what follows it collects nothing.
    core->saveLayout(QStringLiteral("nosuch"), QStringLiteral("c"), QStringLiteral("layout"), false, {}, {});
    core->saveBox(QRect(0, 0, 5, 5), 1, 0, QString());
    core->saveClose();
    EXPECT_EQ(signalsNamed("reportError").size(), 2);
    EXPECT_EQ(treeDigest(), before);
    host.recorder().clear();

    // A regular file where the cell's directory belongs: the design file cannot be written.
    writeFile(tempPath(QStringLiteral("libs/lib/blocked")), "not a directory");
    const QByteArray blocked = treeDigest();
    core->saveLayout(QStringLiteral("lib"), QStringLiteral("blocked"), QStringLiteral("layout"), false, {}, {});
    core->saveBox(QRect(0, 0, 5, 5), 1, 0, QStringLiteral("pin"));
    core->saveClose();
    const QList<RecordedSignal> errors = signalsNamed("reportError");
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0].args.value(0).toString(), QStringLiteral("Aborted."));
    EXPECT_EQ(errors[1].args.value(1).toInt(), 1);
    EXPECT_EQ(treeDigest(), blocked);

    // The save ended: a second close reports nothing more.
    core->saveClose();
    EXPECT_EQ(signalsNamed("reportError").size(), 2);
}

// A save into a view that holds a design of another type would add its own file and make master.tag
// name it, and the view's design would be lost to every reader: it is refused, naming the view's type.
TEST_F(LoadSaveOps, SaveIntoAViewOfAnotherTypeIsRefusedAndLeavesItsFiles)
{
    makeLibrary(QStringLiteral("libs/lib"),
                {QStringLiteral("c/layout/layout.oa"), QStringLiteral("c/schematic/schematic.oa"),
                 QStringLiteral("c/sch/sch.oa"), QStringLiteral("c/symbol/symbol.oa")});
    for (const char *view : {"layout", "schematic", "sch", "symbol"})
        writeFile(tempPath(QStringLiteral("libs/lib/c/%1/master.tag").arg(QLatin1String(view))),
                  "-- Master.tag File, Rev:1.0\n" + QByteArray(view) + ".oa\n");
    writeFile(tempPath(QStringLiteral("work/lib.defs")), "DEFINE lib ../libs/lib\n");
    const QString lib = QStringLiteral("lib"), cell = QStringLiteral("c");
    const struct {
        const char *what;
        std::function<void()> save;
        const char *cause;
    } cases[] = {
        {"schematic into a layout view", [&] { core->saveSchematic(lib, cell, QStringLiteral("layout")); },
         "c/layout is a maskLayout view: a schematic is not saved over it"},
        {"layout into a schematic view",
         [&] { core->saveLayout(lib, cell, QStringLiteral("schematic"), false, {}, {}); },
         "c/schematic is a schematic view: a maskLayout is not saved over it"},
        {"layout into a schematic view the kit wrote",
         [&] { core->saveLayout(lib, cell, QStringLiteral("sch"), false, {}, {}); },
         "c/sch is a schematic view: a maskLayout is not saved over it"},
        {"symbol into a schematic view", [&] { core->saveSymbol(lib, cell, QStringLiteral("schematic")); },
         "c/schematic is a schematic view: a schematicSymbol is not saved over it"},
        {"schematic into a symbol view", [&] { core->saveSchematic(lib, cell, QStringLiteral("symbol")); },
         "c/symbol is a schematicSymbol view: a schematic is not saved over it"},
    };
    const QByteArray before = treeDigest();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        host.recorder().clear();
        c.save();
        core->saveBox(QRect(0, 0, 5, 5), 1, 0, QString());
        core->saveNet(1, QStringLiteral("n"), 0);
        core->saveColorRect(0, 0, 5, 5, QStringLiteral("red"));
        core->saveClose();
        expectAborted(host.log(), QString::fromLatin1(c.cause));
        EXPECT_EQ(treeDigest(), before);
    }
}

// A host that left SIGXFSZ at its default action, saving under a file-size limit: the save and the
// side-file write fail with the limit's reason, reported, and the host goes on (run in a child, which
// stands for the host); the library is as it was. Without the limit the same writes succeed.
TEST_F(LoadSaveOps, AFileSizeLimitFailsASaveWithItsReasonAndTheHostGoesOn)
{
    copyAureoLib();
    const QString lib = QStringLiteral("aureo_lib"), cell = QStringLiteral("probe_pad");
    const struct {
        const char *what;
        std::function<void()> write;
    } writes[] = {
        {"layout save",
         [&] {
             core->saveLayout(lib, cell, QStringLiteral("layout"), false, {}, {});
             for (int i = 0; i < 20; ++i)
                 core->saveBox(QRect(i * 10, 0, 5, 5), 1, 0, QString());
             core->saveClose();
         }},
        {"side file", [&] { core->writeLayoutData(lib, cell, QString(3000, QLatin1Char('d'))); }},
    };
    for (const auto &w : writes) {
        SCOPED_TRACE(w.what);
        const QByteArray before = treeDigest();
        host.recorder().clear();
        const std::string child = oatest::childUnderFileSizeLimit(64, [&] {
            w.write();
            const QList<RecordedSignal> errors = signalsNamed("reportError");
            if (errors.size() != 2 || !errors[1].args.value(0).toString().contains(QStringLiteral("File too large")))
                return 2;
            return oatest::fileSizeSignalUntouched() ? 0 : 3;
        });
        EXPECT_EQ(child, "exit 0");
        EXPECT_EQ(treeDigest(), before);
        w.write();
        EXPECT_TRUE(signalsNamed("reportError").isEmpty());
        EXPECT_NE(treeDigest(), before);
    }
}
