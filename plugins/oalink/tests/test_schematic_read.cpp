// Schematic, symbol, component and netlist reading and the design dump through the link plug-in,
// on the real sample kit and against the native plug-in reading the same files.
#include "LinkFixture.h"
#include "SchematicSignals.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

using namespace linktest;

using LinkSchematicReal = LinkTest;
using LinkSchematic = LinkTest;

// Each schematic and symbol view of the real kit's libraries is opened through the link plug-in
// and through the native plug-in, and their placements must match; each schematic's netlist must
// also match the native one, device by device.
TEST_P(LinkSchematicReal, EveryAureoSchematicAndSymbolReadsWithTheNativePlugInsPlacementsAndNetNodes)
{
    // An empty list means the kit's library definitions are not present, so the test skips instead
    // of failing.
    const QStringList libs = defineRealLibraries(path(QStringLiteral("home/lib.defs")));
    if (libs.isEmpty())
        GTEST_SKIP() << "the shared sample kit is not here";
    // Passing false keeps traces off; the later test that passes true gets trace lines printed
    // into the captured output.
    core->init(false);
    NativePlugin native;
    const QList<ViewRef> views =
        viewsNamed(core, libs, {QStringLiteral("schematic"), QStringLiteral("symbol")});
    // The totals are checked after the loop, so a kit that silently yields too few views or
    // devices still fails.
    int schematics = 0, placements = 0, devices = 0, emptyFiles = 0;
    // Only placement lines are compared between the plug-ins, because each plug-in adds signals of
    // its own around them.
    const QSet<QByteArray> placementSignals{"addPlacement"};
    for (const ViewRef &v : views) {
        SCOPED_TRACE((v.lib + QLatin1Char('/') + v.cell + QLatin1Char('/') + v.view).toStdString());
        // Clearing before each view leaves the log holding only this view's signals, so the index
        // checks below start at this view's first signal.
        host.recorder().clear();
        const QString out = capturedOutput([&] { core->openSchematic(v.lib, v.cell, v.view, QString()); });
        // The kit holds empty design files (a view saved without data): they are reported.
        if (out.contains(QLatin1String("file too small to be an OA database (0 bytes)"))) {
            EXPECT_TRUE(out.startsWith(QLatin1String("ERROR (openSchematic): cannot read design "))) << out.toStdString();
            EXPECT_TRUE(host.log().isEmpty());
            ++emptyFiles;
            continue;
        }
        // Any view that is not an empty file must open without printing anything.
        EXPECT_EQ(out, QString());
        const QList<RecordedSignal> &log = host.log();
        // The first three signals identify the view: code 1 carries the library, 3 the cell and 4
        // the view name, in that order.
        ASSERT_GE(log.size(), 3);
        EXPECT_EQ(log[0].toText(), QStringLiteral("addCellNumData(1, \"%1\")").arg(v.lib));
        EXPECT_EQ(log[1].toText(), QStringLiteral("addCellNumData(3, \"%1\")").arg(v.cell));
        EXPECT_EQ(log[2].toText(), QStringLiteral("addCellNumData(4, \"%1\")").arg(v.view));
        const QStringList linkPlacements = signalLines(log, placementSignals);
        native.host.recorder().clear();
        native.core->openSchematic(v.lib, v.cell, v.view, QString());
        // Both lists are sorted, so the plug-ins may send placements in any order as long as the
        // same lines come out.
        EXPECT_EQ(sorted(linkPlacements), sorted(signalLines(native.host.log(), placementSignals)));
        placements += linkPlacements.size();
        // Symbols have no netlist, so only schematic views go on to the netlist comparison.
        if (v.view != QLatin1String("schematic"))
            continue;
        ++schematics;
        host.recorder().clear();
        // The netlist load must also print nothing, and its device connections are compared in the
        // order each plug-in sends them.
        EXPECT_EQ(capturedOutput([&] { core->loadNetlist(v.lib, v.cell, v.view); }), QString());
        native.host.recorder().clear();
        native.core->loadNetlist(v.lib, v.cell, v.view);
        const QStringList linkDevices = deviceConnections(host.log());
        EXPECT_EQ(linkDevices, deviceConnections(native.host.log()));
        devices += linkDevices.size();
    }
    // Empty files are counted before the view check, so an empty symbol counts here too; the sum
    // fixes the number of schematic-or-empty views in the kit at 20.
    EXPECT_EQ(schematics + emptyFiles, 20);
    // These bounds keep the test from passing on a kit that reads mostly as empty files,
    // placements or devices.
    EXPECT_LE(emptyFiles, 3);
    EXPECT_GT(placements, 20);
    EXPECT_GT(devices, 20);
}

// Each symbol of the real kit must load as a component with its cell data and at least one offset,
// unless the load stops at the host's own data.
TEST_P(LinkSchematicReal, EveryAureoSymbolLoadsAsAComponent)
{
    const QStringList libs = defineRealLibraries(path(QStringLiteral("home/lib.defs")));
    if (libs.isEmpty())
        GTEST_SKIP() << "the shared sample kit is not here";
    core->init(false);
    int symbols = 0, ports = 0;
    // Views are taken from every defined library, and only those named symbol are loaded.
    for (const ViewRef &v : viewsNamed(core, libs, {QStringLiteral("symbol")})) {
        SCOPED_TRACE((v.lib + QLatin1Char('/') + v.cell).toStdString());
        host.recorder().clear();
        EXPECT_EQ(capturedOutput([&] { core->loadComponent(v.cell, v.lib); }), QString());
        QMap<int, int> types;
        int offsets = 0;
        for (const RecordedSignal &s : host.log()) {
            if (s.name == "compData")
                ++types[s.args.value(1).toInt()];
            offsets += s.name == "compOffset";
            // Ports are added before the skip below, so symbols whose load stops early still add
            // to the port total.
            ports += s.name == "compPort";
        }
        if (types.contains(0))
            continue; // the host's own data ends the load
        // A complete load sends exactly one compData of type 2 and one of type 9.
        EXPECT_EQ(types.value(2), 1);
        EXPECT_EQ(types.value(9), 1);
        EXPECT_GE(offsets, 1);
        ++symbols;
    }
    EXPECT_GE(symbols, 10);
    EXPECT_GT(ports, 10);
}

// A truncated schematic must fail in both openSchematic and loadNetlist, each with its own
// message, and must send the host nothing.
TEST_P(LinkSchematic, ASchematicCutShortDoesNotOpen)
{
    const QString mini = addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    const QString m = QStringLiteral("mini"), cell = QStringLiteral("bridge"), view = QStringLiteral("schematic");
    const QString file = mini + QStringLiteral("/bridge/schematic/sch.oa");
    const QByteArray whole = readFile(file);
    // Each size is cut from the whole file read once before the loop, not from the file cut in the
    // previous pass; a 10000-byte file, for example, is written as 6000, 3333 and then 3000 bytes.
    for (const qsizetype size : {whole.size() * 6 / 10, whole.size() / 3, qsizetype(3000)}) {
        SCOPED_TRACE(size);
        writeFile(file, whole.left(size));
        host.recorder().clear();
        QString out = capturedOutput([&] { core->openSchematic(m, cell, view, QString()); });
        EXPECT_TRUE(out.startsWith(QLatin1String("ERROR (openSchematic): cannot read design mini/bridge/schematic")))
            << out.toStdString();
        // Nothing may reach the host from a design that cannot be read, not even the cell identity
        // signals.
        EXPECT_EQ(host.log().size(), 0);
        out = capturedOutput([&] { core->loadNetlist(m, cell, view); });
        // loadNetlist reports the same failure as an OpenAccess exception rather than with an
        // ERROR prefix.
        EXPECT_TRUE(out.startsWith(QLatin1String("OpenAccess Exception: cannot read design mini/bridge/schematic")))
            << out.toStdString();
        EXPECT_EQ(linesOf(host, {"netlistAddDevice", "netlistAddNode"}), QStringList());
    }
}

namespace {

// A test's evaluator: one box on layer 1, as wide as the parameter width.
int drawWidth(void *subMaster, const char *params, AddRect addRect)
{
    // mid(6) skips the six characters of "width=", and the int cast truncates the number, so
    // "width=2.7" gives a box 2 wide; a value that does not parse gives 0.
    for (const QByteArray &line : QByteArray(params).split('\n'))
        if (line.startsWith("width="))
            addRect(subMaster, 1, 0, 0, 0, int(line.mid(6).toDouble()), 1);
    return 0;
}

} // namespace

// The layout view of the sample bridge is a parameterised cell, and both schematic reads of it
// fail until an evaluator is registered under the name the kit asks for.
TEST_P(LinkSchematic, AParameterisedCellOpensWithItsDefaultsWhenTheKitHasItsEvaluator)
{
    const QString mini = addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    core->setTechnologyWarnings(false);
    const QString m = QStringLiteral("mini"), cell = QStringLiteral("bridge"), view = QStringLiteral("layout");
    // Opening the layout is how the test learns the evaluator's name: the third argument of the
    // one pcellPluginMissing signal.
    core->openLayout(m, cell, view, mini);
    ASSERT_EQ(host.recorder().named("pcellPluginMissing").size(), 1);
    const QString evaluator = host.recorder().named("pcellPluginMissing")[0].args.value(2).toString();
    // Without the evaluator there is no sub-master to read.
    host.recorder().clear();
    EXPECT_EQ(capturedOutput([&] { core->openSchematic(m, cell, view, QString()); }),
              QStringLiteral("ERROR (openSchematic): can not create parametric cell \n"));
    EXPECT_EQ(capturedOutput([&] { core->loadNetlist(m, cell, view); }),
              QStringLiteral("ERROR (loadNetlist): can not create parametric cell \n"));

    // drawWidth is registered under exactly the name the kit reported, so the sub-master can now
    // be built from the default parameters.
    registerEvaluator(evaluator, &drawWidth);
    host.recorder().clear();
    EXPECT_EQ(capturedOutput([&] { core->openSchematic(m, cell, view, QString()); }), QString());
    // After registration the read succeeds and first reports at level 2 that the defaults were
    // used, and only then sends the cell identity.
    EXPECT_EQ(linesOf(host, {"reportError", "addCellNumData"}),
              (QStringList{R"(reportError("Parametric symbol, open with default parameter", 2, ""))",
                           R"(addCellNumData(1, "mini"))", R"(addCellNumData(3, "bridge"))",
                           R"(addCellNumData(4, "layout"))"}));
    host.recorder().clear();
    EXPECT_EQ(capturedOutput([&] { core->loadNetlist(m, cell, view); }), QString());
    // The netlist read gives a single report at level 4 that the default netlist is used.
    EXPECT_EQ(linesOf(host, {"reportError"}),
              QStringList{R"(reportError("Parametric cell, use default netlist", 4, ""))"});
}

// The sample library's schematic, symbol, netlist, component and dumps are read once per build in
// kReleases.
TEST_P(LinkSchematic, TheSampleSchematicSymbolNetlistComponentAndDumpReadThroughEveryBuild)
{
    addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    const QString m = QStringLiteral("mini");
    QString out = capturedOutput([&] { core->openSchematic(m, QStringLiteral("bridge"), QStringLiteral("schematic"), QString()); });
    EXPECT_EQ(out, QString());
    EXPECT_GT(host.recorder().named("addPlacement").size(), 0);

    host.recorder().clear();
    out = capturedOutput([&] { core->openSchematic(m, QStringLiteral("resistor"), QStringLiteral("symbol"), QString()); });
    EXPECT_EQ(out, QString());
    const QList<RecordedSignal> reports = host.recorder().named("reportError");
    ASSERT_FALSE(reports.isEmpty());
    // Opening a symbol through openSchematic is allowed, but the first report, at level 2, says it
    // was opened as a schematic.
    EXPECT_EQ(reports[0].args.value(1).toInt(), 2);
    EXPECT_TRUE(reports[0].args.value(0).toString().startsWith(QLatin1String("Symbol opened as schematic")));

    host.recorder().clear();
    EXPECT_EQ(capturedOutput([&] { core->loadNetlist(m, QStringLiteral("bridge"), QStringLiteral("schematic")); }),
              QString());
    EXPECT_GT(host.recorder().named("netlistAddDevice").size(), 0);
    // Node numbers are consecutive from 1.
    int expected = 0;
    // Nodes must arrive numbered 1, 2, 3 and so on in the order they are sent, with no gaps.
    for (const RecordedSignal &node : host.recorder().named("netlistAddNode"))
        EXPECT_EQ(node.args.value(1).toInt(), ++expected);

    host.recorder().clear();
    EXPECT_EQ(capturedOutput([&] { core->loadComponent(QStringLiteral("resistor"), m); }), QString());
    EXPECT_GT(host.recorder().named("compData").size(), 0);

    // An empty view name dumps the layout view, as the expected heading mini/resistor/layout
    // shows.
    const QString dump = core->dumpView(m, QStringLiteral("resistor"), QString());
    EXPECT_TRUE(dump.startsWith(QStringLiteral("OpenAccess dump of mini/resistor/layout\n"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("\nview type: maskLayout\n"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("\nshapes:\nshape "))) << dump.toStdString();
    const QString symbol = core->dumpView(m, QStringLiteral("resistor"), QStringLiteral("symbol"));
    // Numbers are signed: the drawing purpose is -1.
    EXPECT_TRUE(symbol.contains(QStringLiteral("shape Line ((0,0) (40,0)) on 231/-1, pointArray( (0,0) (40,0) )\n")))
        << symbol.toStdString();
    EXPECT_TRUE(symbol.contains(QStringLiteral("\nnets:\nnet TERM1(signal) , term TERM1(inputOutput) with pins ")))
        << symbol.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("managed files:\n"))) << dump.toStdString();
    const QString sch = core->dumpView(m, QStringLiteral("bridge"), QStringLiteral("schematic"));
    EXPECT_TRUE(sch.contains(QStringLiteral("\ninsts:\ninst "))) << sch.toStdString();
    EXPECT_TRUE(sch.contains(QStringLiteral("\nnets:\nnet "))) << sch.toStdString();
    // An unknown library produces a two-line dump with the heading and the error text, instead of
    // failing.
    EXPECT_EQ(core->dumpView(QStringLiteral("nolib"), QStringLiteral("c"), QStringLiteral("v")),
              QStringLiteral("OpenAccess dump of nolib/c/v\nunknow library\n"));
    // A cell without any design, side file or managed file: the library's properties alone.
    const QString none = core->dumpView(m, QStringLiteral("nocell"), QStringLiteral("layout"));
    EXPECT_TRUE(none.startsWith(QStringLiteral("OpenAccess dump of mini/nocell/layout\nlibrary properties:\ncdfData(AppProp): ")))
        << none.toStdString();
    // Each section that needs a cell, view or managed file must be absent when the cell has none.
    for (const char *absent : {"cell type:", "managed files:", "cell properties:", "view properties:"})
        EXPECT_FALSE(none.contains(QLatin1String(absent))) << absent;
}

// The terminal names a schematic shows with text displays: the data of the pins they name, in each
// figure pass, and lines of their own in the dump, as does the layout's.
TEST_P(LinkSchematic, TerminalNamesTheFilesDisplayReachTheSchematicAndTheDump)
{
    addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    const QString m = QStringLiteral("mini");
    EXPECT_EQ(capturedOutput([&] { core->openSchematic(m, QStringLiteral("resistor"), QStringLiteral("schematic"), QString()); }),
              QString());
    // The resistor schematic displays two terminal names, and each one is sent once per figure
    // pass, so the full list is the pair twice.
    const QStringList names{"setDataPointString(1, (-195,90), \"TERM1\")",
                            "setDataPointString(1, (-195,-30), \"TERM2\")"};
    EXPECT_EQ(linesOf(host, {"setDataPointString"}), names + names);

    const struct
    {
        const char *view, *line;
    } dumps[] = {
        {"schematic", "shape AttrDisplay ((-242,85) (-195,95)) on 229/237, value: \"TERM1\", position (-195,90), height 10, "
                      "alignment center-right, terminal name, to object ScalarTerm\n"},
        {"schematic", "shape AttrDisplay ((-244,-35) (-195,-25)) on 229/237, value: \"TERM2\", position (-195,-30), height 10, "
                      "alignment center-right, terminal name, to object ScalarTerm\n"},
        {"layout", "shape AttrDisplay ((2390,-100) (10010,1500)) on 9/251, value: \"TERM2\", position (6200,700), height 1600, "
                   "alignment center-center, terminal name, to object ScalarTerm\n"},
    };
    // The same attribute-display lines appear in the schematic dump and in the layout dump, each
    // with its terminal name and the object it points to.
    for (const auto &d : dumps) {
        const QString dump = core->dumpView(m, QStringLiteral("resistor"), QString::fromLatin1(d.view));
        EXPECT_TRUE(dump.contains(QLatin1String(d.line))) << dump.toStdString();
    }
}

// Figures a program adds through the kit to an open schematic and symbol (path segments and the
// kinds of text display no sample file holds) reach the host, the component and the dump.
TEST_P(LinkSchematic, FiguresAProgramAddsThroughTheKitReachTheSchematicComponentAndDump)
{
    addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    // Each entry adds one figure to the schematic or symbol of the sample resistor; the numbers
    // are passed to addFigure as they stand.
    const struct
    {
        const char *view;
        Figure figure;
    } added[] = {
        {"schematic", {kPathSeg, "TERM1", "", 228, 0xffffffff, -170, 120, 20}},
        {"schematic", {kPropDisplay, "TERM2", "note=hello", 229, 237, -100, 30, 10}},
        {"schematic", {kAttrDisplay, "TERM1", "net", 229, 237, -100, 100, 10}},
        {"schematic", {kAttrDisplay, "D[0:3]", "", 229, 237, -100, -50, 10}},
        {"schematic", {kInstPropDisplay, "R0", "r", 236, 237, -140, 60, 8}},
        {"schematic", {kInstAttrDisplay, "R0", "", 236, 237, -140, 40, 8}},
        {"symbol", {kPathSeg, "", "", 231, 0xffffffff, 0, 20, 40}},
        {"symbol", {kPropDisplay, "", "model=rpoly", 230, 237, 5, 30, 6}},
        {"symbol", {kAttrDisplay, "TERM1", "", 229, 237, -5, 5, 6}},
    };
    // addFigure returns an empty string on success, and the figure's type is printed if it fails.
    for (const auto &a : added)
        ASSERT_EQ(addFigure("mini", "resistor", a.view, a.figure), QString()) << a.view << ' ' << a.figure.type;

    const QString m = QStringLiteral("mini"), cell = QStringLiteral("resistor");
    const QString schTrace = capturedOutput([&] {
        // Traces are switched on inside the capture, so the figure kinds the reader walks through
        // are printed as lines and end up in schTrace.
        core->init(true); // with traces
        core->openSchematic(m, cell, QStringLiteral("schematic"), QString());
    });
    EXPECT_TRUE(schTrace.contains(QStringLiteral("line\npathseg\ntext other\nattribute display (-100,100) TERM1\n"
                                                 "attribute display (-100,-50) D[0:3]\ntext other\ntext other\n")))
        << schTrace.toStdString();
    // Each figure pass: every name display gives the pass's own data; the second tells nets and buses apart.
    const QStringList files{"setDataPointString(1, (-195,90), \"TERM1\")", "setDataPointString(1, (-195,-30), \"TERM2\")"};
    const QStringList firstPass{"setDataPointString(1, (-100,100), \"TERM1\")",
                                "setDataPointString(1, (-100,-50), \"D[0:3]\")"};
    const QStringList secondPass{"setDataPointString(2, (-100,100), \"TERM1\")",
                                 "setDataPointString(3, (-100,-50), \"D<0:3>\")"};
    // The order is the file's two names, then the first pass's added names, then the file's names
    // again, then the second pass's; in the second pass the net display gets code 2 and the bus
    // gets code 3, with its bits in angle brackets.
    EXPECT_EQ(linesOf(host, {"setDataPointString"}), files + firstPass + files + secondPass);
    // Only one height and one pair of offsets may be sent for the added displays, which the filter
    // picks out among all setDataString lines.
    EXPECT_EQ(linesOf(host, {"setDataString"}).filter(QRegularExpression(QStringLiteral("height|offset"))),
              (QStringList{"setDataString(\"height\", \"10\")", "setDataString(\"offsetX\", \"0\")",
                           "setDataString(\"offsetY\", \"0\")"}));
    // The added path segment starts at (-170,120) and the expected wire ends 20 to the right of
    // it, on the net TERM1.
    EXPECT_EQ(linesOf(host, {"addWire"}).filter(QStringLiteral("120")),
              QStringList{"addWire([(-170,120) (-150,120)], \"TERM1\")"});

    host.recorder().clear();
    const QString compTrace = capturedOutput([&] {
        core->loadComponent(cell, m);
        // Traces are switched off again inside the same capture, so later reads print nothing
        // extra.
        core->init(false);
    });
    EXPECT_TRUE(compTrace.contains(QStringLiteral("pathseg\ntext other (model=rpoly)\nattribut display (TERM1)\n")))
        << compTrace.toStdString();
    const QStringList component = linesOf(host, {"compPolyline", "compText"});
    EXPECT_TRUE(component.contains(QStringLiteral("compPolyline([(0,20) (40,20)], \"deviceColor\")"))) << component.join('\n').toStdString();
    // The symbol's added TERM1 attribute display must be the last component text, in the wire
    // colour, at height 6.
    EXPECT_EQ(component.last(), QStringLiteral("compText((-5,-1), \"wireColor\", \"TERM1\", 6)"));

    // The path segment's dump box runs one unit beyond its ends on every side: (-170,120) to
    // (-150,120) becomes (-171,119) to (-149,121).
    const struct
    {
        const char *view, *line;
    } dumps[] = {
        {"schematic", "shape PathSeg ((-171,119) (-149,121)) on 228/-1, on net TERM1\n"},
        {"schematic", "shape PropDisplay ((-100,20) (-40,30)) on 229/237, value: \"note=hello\", position (-100,30), "
                      "height 10, alignment upper-left\n"},
        {"schematic", "shape AttrDisplay ((-100,90) (-70,100)) on 229/237, value: \"TERM1\", position (-100,100), "
                      "height 10, alignment upper-left, terminal name, to object ScalarNet\n"},
        {"schematic", "value: \"D[0:3]\", position (-100,-50), height 10, alignment upper-left, terminal name, "
                      "to object BusTerm\n"},
        {"schematic", "shape InstPropDisplay ((-140,52) (-64,60)) on 236/237\n"},
        {"schematic", "shape InstAttrDisplay ((-140,32) (-126,40)) on 236/237\n"},
        {"symbol", "shape PropDisplay ((5,24) (44,30)) on 230/237, value: \"model=rpoly\", position (5,30), height 6, "
                   "alignment upper-left\n"},
    };
    for (const auto &d : dumps) {
        const QString dump = core->dumpView(m, cell, QString::fromLatin1(d.view));
        EXPECT_TRUE(dump.contains(QLatin1String(d.line))) << dump.toStdString();
    }
}

// A missing cell or library fails each operation with its own one-line message, and a successful
// read keeps no lock on the view.
TEST_P(LinkSchematic, MissingViewsAreReportedInEachOperationsOwnFormAndNothingStaysOpen)
{
    const QString lib = addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    const QString m = QStringLiteral("mini");
    const QString out = capturedOutput([&] {
        core->openSchematic(m, QStringLiteral("nocell"), QStringLiteral("schematic"), QString());
        core->loadNetlist(m, QStringLiteral("nocell"), QStringLiteral("schematic"));
        core->loadComponent(QStringLiteral("resistor"), QStringLiteral("nolib"));
    });
    // Empty parts are dropped, so the trailing newline of each message does not add an extra line.
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("ERROR (openSchematic): "))) << out.toStdString();
    EXPECT_TRUE(lines[1].startsWith(QLatin1String("OpenAccess Exception: "))) << out.toStdString();
    // A missing library in loadComponent prints this exact short line.
    EXPECT_EQ(lines[2], QStringLiteral("ERROR (loadComponent): e "));
    // None of the three failures may send any signal to the host.
    EXPECT_TRUE(host.log().isEmpty());
    // A read leaves no design open: the view can be removed at once.
    core->openSchematic(m, QStringLiteral("bridge"), QStringLiteral("schematic"), QString());
    // Removing the view right after reading it only works if the read closed the design; the
    // directory must be gone and the library unlocked.
    core->removeView(m, QStringLiteral("bridge"), QStringLiteral("schematic"));
    EXPECT_FALSE(QFileInfo::exists(lib + QStringLiteral("/bridge/schematic")));
    EXPECT_TRUE(libraryUnlocked(lib));
}

// The real-kit tests run only for the build in kOneRelease, while the sample-library tests run
// once for each build in kReleases, named by releaseName.
INSTANTIATE_TEST_SUITE_P(OneBuild, LinkSchematicReal, ::testing::ValuesIn(kOneRelease), releaseName);
INSTANTIATE_TEST_SUITE_P(EveryBuild, LinkSchematic, ::testing::ValuesIn(kReleases), releaseName);

