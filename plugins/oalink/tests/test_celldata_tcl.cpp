// The host's texts in cells' data side files (read back by the database reader and by the native
// plug-in), and the Tcl bridge in the host's interpreter.
#include "ForkedChildren.h"
#include "LinkFixture.h"
#include "SectionLast.h"
#include "SharedLibraryWrites.h"

#include <diZedeLib/writer/DesignWriter.h>

#include <QtCore/QFileInfo>

#include <tcl.h>

using namespace linktest;

using LinkCellData = LinkTest;

TEST_P(LinkCellData, LayoutAndComponentDataAreWrittenReplacedAndRemoved)
{
    const QString lib = addSampleLibrary(QStringLiteral("mini"));
    const QString file = lib + QStringLiteral("/bridge/data.dm");
    core->init(false);
    ASSERT_FALSE(QFileInfo::exists(file));
    // A cell without data gets some; Latin-1 texts keep their characters.
    core->writeLayoutData(QStringLiteral("mini"), QStringLiteral("bridge"), QString::fromUtf8("first caf\u00e9"));
    EXPECT_EQ(propertiesOf(file), QStringList{QString::fromUtf8("PlandrelData=first caf\u00e9")});
    core->writeLayoutData(QStringLiteral("mini"), QStringLiteral("bridge"), QStringLiteral("second"));
    core->writeCdfData(QStringLiteral("mini"), QStringLiteral("bridge"), QStringLiteral("(cdf)"));
    EXPECT_EQ(propertiesOf(file), (QStringList{"PlandrelData=second", "cdfData=(cdf)"}));

    // The native plug-in reads the layout data of the component from the same file.
    {
        TestHost nativeHost;
        QString error;
        ASSERT_TRUE(nativeHost.load(TestHost::pluginPath(QStringLiteral("oanative")), &error));
        nativeHost.core()->init(false);
        nativeHost.core()->loadComponent(QStringLiteral("bridge"), QStringLiteral("mini"));
        const QList<RecordedSignal> data = nativeHost.recorder().named("compData");
        ASSERT_FALSE(data.isEmpty());
        EXPECT_EQ(data.first().args.value(0).toString(), QStringLiteral("second"));
        EXPECT_EQ(data.first().args.value(1).toInt(), 0);
        delete nativeHost.object();
    }

    // Empty layout data removes the property; empty component data is still written.
    core->writeLayoutData(QStringLiteral("mini"), QStringLiteral("bridge"), QString());
    core->writeCdfData(QStringLiteral("mini"), QStringLiteral("bridge"), QString());
    EXPECT_EQ(propertiesOf(file), QStringList{"cdfData="});
    core->writeLayoutData(QStringLiteral("mini"), QStringLiteral("bridge"), QStringLiteral("again"));
    core->removeLayoutData(QStringLiteral("mini"), QStringLiteral("bridge"));
    EXPECT_EQ(propertiesOf(file), QStringList{"cdfData="});
    // Removing from a cell without data makes none.
    core->removeLayoutData(QStringLiteral("mini"), QStringLiteral("a"));
    EXPECT_FALSE(QFileInfo::exists(lib + QStringLiteral("/a/data.dm")));
    EXPECT_TRUE(libraryUnlocked(lib));

    const QString out = capturedOutput([&] {
        core->removeLayoutData(QStringLiteral("nolib"), QStringLiteral("a"));
        core->writeLayoutData(QStringLiteral("nolib"), QStringLiteral("a"), QStringLiteral("x"));
        core->writeCdfData(QStringLiteral("mini"), QStringLiteral("../escape"), QStringLiteral("x"));
    });
    EXPECT_EQ(out, QStringLiteral("ERROR (removeLayoutData): e \nERROR (writeLayoutData): e \nERROR (writeCdfData): "
                                  "invalid cell name \"../escape\": it cannot name a directory of a library \n"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("libs/escape"))));
}

// With no layout data to remove, a cell's side file is left as it is, byte for byte (the real
// files of a commercial tool included), and nothing is printed.
TEST_P(LinkCellData, RemovingLayoutDataThatIsNotThereLeavesTheSideFileAsItIs)
{
    const QString lib = addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    const QStringList cells{"MEMSPDemo", "contact_cross", "probe_pad", "resistor"};
    for (const QString &cell : cells) {
        const QString file = lib + QLatin1Char('/') + cell + QStringLiteral("/data.dm");
        const QByteArray before = readFile(file);
        ASSERT_FALSE(before.isEmpty()) << cell.toStdString();
        EXPECT_EQ(capturedOutput([&] { core->removeLayoutData(QStringLiteral("mini"), cell); }), QString());
        EXPECT_EQ(readFile(file), before) << cell.toStdString();
    }
    EXPECT_TRUE(libraryUnlocked(lib));
}

TEST_P(LinkCellData, TheTextsReadBackAsTheyWereWrittenAndAsTheNativePlugInReadsThem)
{
    addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    const QString text = QString::fromUtf8("w=10\u00b5m \u00e9");
    TestHost nativeHost;
    QString error;
    ASSERT_TRUE(nativeHost.load(TestHost::pluginPath(QStringLiteral("oanative")), &error));
    nativeHost.core()->init(false);
    // The component data alone, then the layout data, which the component load sends instead.
    for (const int kind : {1, 0}) {
        if (kind == 1)
            core->writeCdfData(QStringLiteral("mini"), QStringLiteral("bridge"), text);
        else
            core->writeLayoutData(QStringLiteral("mini"), QStringLiteral("bridge"), text + QStringLiteral(" own"));
        const QString expected = kind == 1 ? text : text + QStringLiteral(" own");
        for (TestHost *reader : {&host, &nativeHost}) {
            reader->recorder().clear();
            reader->core()->loadComponent(QStringLiteral("bridge"), QStringLiteral("mini"));
            const QList<RecordedSignal> data = reader->recorder().named("compData");
            ASSERT_FALSE(data.isEmpty()) << (reader == &host ? "link" : "native");
            EXPECT_EQ(data.first().args.value(0).toString(), expected) << (reader == &host ? "link" : "native");
            EXPECT_EQ(data.first().args.value(1).toInt(), kind);
        }
    }
    delete nativeHost.object();
}

// A side file that ends where its property table ends (as real files of some writer builds do)
// loads as any other, through the kit and in the native plug-in.
TEST_P(LinkCellData, ASideFileEndingWithItsPropertyTableLoadsInBothPlugIns)
{
    const QString lib = addSampleLibrary(QStringLiteral("mini"));
    const QString file = lib + QStringLiteral("/bridge/data.dm");
    QList<oa::WritePropRecord> properties(1);
    properties[0].name = QStringLiteral("cdfData"), properties[0].valueType = 5;
    properties[0].appType = QStringLiteral("ILList"), properties[0].appData = "(cdf \"bridge\")";
    QString error;
    ASSERT_TRUE(oa::writeDataDm(file, properties, error)) << error.toStdString();
    const QByteArray last = oatest::withSectionLast(readFile(file), oa::id(oa::SectionId::PropTbl));
    ASSERT_FALSE(last.isEmpty());
    writeFile(file, last);
    core->init(false);
    NativePlugin native;
    for (TestHost *reader : {&host, &native.host}) {
        SCOPED_TRACE(reader == &host ? "link" : "native");
        reader->recorder().clear();
        reader->core()->loadComponent(QStringLiteral("bridge"), QStringLiteral("mini"));
        EXPECT_TRUE(reader->recorder().named("reportError").isEmpty());
        const QList<RecordedSignal> data = reader->recorder().named("compData");
        ASSERT_FALSE(data.isEmpty());
        EXPECT_EQ(data.first().args, (QVariantList{QStringLiteral("(cdf \"bridge\")"), 1}));
    }
}

// Data the kit's Latin-1 cannot hold is refused by name before the side file is touched: what it
// held stays, and no "?" is stored in place of a character.
TEST_P(LinkCellData, DataWithCharactersOutsideLatinOneIsRefusedAndTheFileKept)
{
    const QString lib = addSampleLibrary(QStringLiteral("mini"));
    const QString file = lib + QStringLiteral("/bridge/data.dm");
    core->init(false);
    core->writeLayoutData(QStringLiteral("mini"), QStringLiteral("bridge"), QString::fromUtf8("kept \u00b5"));
    core->writeCdfData(QStringLiteral("mini"), QStringLiteral("bridge"), QStringLiteral("(cdf)"));
    const QStringList before = propertiesOf(file);
    ASSERT_EQ(before, (QStringList{QString::fromUtf8("PlandrelData=kept \u00b5"), "cdfData=(cdf)"}));
    const QByteArray bytes = readFile(file);
    for (const char *value : {"\u65e5\u672c\u20ac", "a\u0100", "\u00e9\U0001F600"}) {
        const QString text = QString::fromUtf8(value);
        for (const bool layoutData : {true, false}) {
            host.recorder().clear();
            const QString printed = capturedOutput([&] {
                if (layoutData)
                    core->writeLayoutData(QStringLiteral("mini"), QStringLiteral("bridge"), text);
                else
                    core->writeCdfData(QStringLiteral("mini"), QStringLiteral("bridge"), text);
            });
            const QString reason =
                QStringLiteral("the text \"%1\" has characters outside Latin-1, which the kit cannot hold").arg(text);
            EXPECT_EQ(linesOf(host, {"reportError"}),
                      (QStringList{R"(reportError("Aborted.", 0, ""))",
                                   QStringLiteral("reportError(\"%1\", 1, \"\")").arg(reason)}))
                << value;
            EXPECT_TRUE(printed.startsWith(layoutData ? QStringLiteral("ERROR (writeLayoutData): the text")
                                                      : QStringLiteral("ERROR (writeCdfData): the text")))
                << printed.toStdString();
            EXPECT_EQ(readFile(file), bytes) << value;
        }
    }
    EXPECT_TRUE(libraryUnlocked(lib));
}

// Two sessions writing one cell's side file at the same time, one its layout data, the other its
// component data: every write succeeds, each session finds its last value still in the file before it
// writes the next one, and both last values stand at the end. (A session writing back the file as it
// read it before the other's write puts an older value in that one's place.)
TEST_P(LinkCellData, SessionsWritingOneSideFileAtOnceLoseNoUpdate)
{
    const QString lib = addSampleLibrary(QStringLiteral("mini"));
    const QString file = lib + QStringLiteral("/bridge/data.dm");
    core->init(false);
    core->getLibraries(); // each session has read lib.defs before it writes
    constexpr int kWrites = 30;
    const struct {
        QString property;
        std::function<void(const QString &)> write;
    } writers[] = {
        {QStringLiteral("PlandrelData"),
         [&](const QString &value) { core->writeLayoutData(QStringLiteral("mini"), QStringLiteral("bridge"), value); }},
        {QStringLiteral("cdfData"),
         [&](const QString &value) { core->writeCdfData(QStringLiteral("mini"), QStringLiteral("bridge"), value); }},
    };
    const auto valueOf = [](int writer, int write) { return QStringLiteral("w%1-%2").arg(writer).arg(write); };
    const auto entryOf = [&](int writer, int write) {
        return writers[writer].property + QLatin1Char('=') + valueOf(writer, write);
    };
    const auto results = oatest::runChildrenAtOnce(2, [&](int writer) {
        int lost = 0;
        for (int i = 0; i < kWrites; ++i) {
            writers[writer].write(valueOf(writer, i));
            if (!host.recorder().named("reportError").isEmpty())
                return 100;
            lost += !propertiesOf(file).contains(entryOf(writer, i));
        }
        return lost;
    });
    EXPECT_EQ(results, std::vector<std::string>(2, "exit 0"));
    EXPECT_EQ(propertiesOf(file), (QStringList{entryOf(0, kWrites - 1), entryOf(1, kWrites - 1)}));
    EXPECT_FALSE(QFileInfo::exists(lib + QStringLiteral("/bridge/.data.dm.lock")));
    EXPECT_TRUE(libraryUnlocked(lib));
}

// A library shared by a project group (group-writable, set-group-id folders and files; members with
// umask 022): through the kit, a member's writes of a cell's data and registrations in lib.defs go
// through, whoever holds or left the file's update lock, and keep what the holder wrote meanwhile.
TEST_P(LinkCellData, ProjectMembersWriteTheSharedLibraryWhoeverHoldsOrLeftItsLock)
{
    const QString lib = addSampleLibrary(QStringLiteral("mini"));
    const hosttest::SharedLibrary library{QStringLiteral("mini"), QStringLiteral("bridge"),
                                          lib + QStringLiteral("/bridge/data.dm"),
                                          path(QStringLiteral("home/lib.defs")), path(QStringLiteral("libs/new"))};
    QString error;
    ASSERT_TRUE(oa::writeDataDm(library.sideFile, QHash<QString, QString>{{"note", "shared"}}, error))
        << error.toStdString();
    core->init(false);
    core->getLibraries(); // each session has read lib.defs before it writes
    oatest::shareWithProjectGroup(dir.path());
    hosttest::expectMembersWriteWhoeverHoldsOrLeftTheLock(core, host, library);
    EXPECT_TRUE(libraryUnlocked(lib));
}

using LinkCellDataTraces = LinkTest;

TEST_P(LinkCellDataTraces, VerboseTracesEveryPropertyWalked)
{
    addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    core->writeCdfData(QStringLiteral("mini"), QStringLiteral("bridge"), QStringLiteral("c"));
    core->init(true);
    const QString out = capturedOutput(
        [&] { core->writeLayoutData(QStringLiteral("mini"), QStringLiteral("bridge"), QStringLiteral("abc")); });
    EXPECT_EQ(out, QStringLiteral("cell DM prop (cdfData): c\ncell DM proname (AppProp)\nwrite 3 (mini/bridge) abc\n"));
}

using LinkTcl = LinkTest;

TEST_P(LinkTcl, TheKitsCommandsRunInTheHostsInterpreter)
{
    addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    Tcl_Interp *interp = host.tcl();
    EXPECT_EQ(capturedOutput([&] { core->initTcl(interp); }), QString());
    EXPECT_EQ(core->evalTcl(interp, QStringLiteral("oa::getName [oa::LibFind mini]")), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "mini");
    // Scripts keep characters outside Latin-1.
    EXPECT_EQ(core->evalTcl(interp, QString::fromUtf8("set x \u20ac")), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "\u20ac");
    QString out = capturedOutput([&] { EXPECT_EQ(core->evalTcl(interp, QStringLiteral("error boom")), TCL_ERROR); });
    EXPECT_EQ(out, QString());
    EXPECT_STREQ(Tcl_GetStringResult(interp), "boom");
    writeFile(path(QStringLiteral("work/script.tcl")), "set y [oa::getType [oa::LibFind mini]]\n");
    EXPECT_EQ(core->evalTclFile(interp, path(QStringLiteral("work/script.tcl"))), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "Lib");
    EXPECT_EQ(core->evalTcl(nullptr, QStringLiteral("set x 1")), TCL_ERROR);

    // An interpreter that has another "oa" package already: the failure is printed, nothing thrown.
    Tcl_Interp *other = Tcl_CreateInterp();
    Tcl_Eval(other, "package provide oa 1.0");
    out = capturedOutput([&] { core->initTcl(other); });
    EXPECT_EQ(out, QStringLiteral("tcl oa init error: 1\n"));
    Tcl_DeleteInterp(other);
    out = capturedOutput([&] { core->initTcl(nullptr); });
    EXPECT_EQ(out, QStringLiteral("oaTclException: no Tcl interpreter given\n"));
}

INSTANTIATE_TEST_SUITE_P(Builds, LinkCellData, ::testing::ValuesIn(kReleases), releaseName);
INSTANTIATE_TEST_SUITE_P(Build, LinkCellDataTraces, ::testing::ValuesIn(kOneRelease), releaseName);
INSTANTIATE_TEST_SUITE_P(Builds, LinkTcl, ::testing::ValuesIn(kReleases), releaseName);
