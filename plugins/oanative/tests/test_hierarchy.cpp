// Hierarchies reach the host whole and bounded: parameterised variants with their own parameters,
// a hand-checked two-level golden of a real cell, and very deep or recursive chains of masters.
#include "PluginFixture.h"
#include "SampleKit.h"

#include <diZedeLib/writer/DesignWriter.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>

#include <functional>

#include <sys/stat.h>

namespace {

QString kitDir()
{
    return oatest::samplesRoot();
}

QStringList signalLines(const QList<RecordedSignal> &log)
{
    QStringList lines;
    for (const RecordedSignal &s : log)
        if (s.name != "setLayerMap")
            lines << s.toText();
    return lines;
}

// What a load left behind, checked the way the host depends on it.
struct LoadCheck
{
    QHash<QString, int> added;  // addCell per name
    int maxOpen = 0;
    QStringList problems;
};

LoadCheck checkLoad(const QList<RecordedSignal> &log, const QSet<QString> &hostCells)
{
    LoadCheck check;
    int open = 0;
    for (const RecordedSignal &s : log) {
        if (s.name == "addCell") {
            check.maxOpen = std::max(check.maxOpen, ++open);
            if (++check.added[s.args.value(0).toString()] > 1)
                check.problems << QStringLiteral("streamed twice: ") + s.args.value(0).toString();
        } else if (s.name == "endCell") {
            if (--open < 0)
                check.problems << QStringLiteral("endCell without addCell");
        } else if (s.name == "reportError" && s.args.value(1).toInt() == 0) {
            check.problems << QStringLiteral("aborted");
        } else if ((s.name == "addCellRef" || s.name == "addCellRefArray")
                   && !hostCells.contains(s.args.value(0).toString())) {
            check.problems << QStringLiteral("reference to a cell the host lacks: ") + s.args.value(0).toString();
        }
    }
    if (open != 0)
        check.problems << QStringLiteral("%1 cells left open").arg(open);
    return check;
}

oa::WriteShapeRecord box(int x1, int y1, int x2, int y2)
{
    oa::WriteShapeRecord shape;
    shape.kind = oa::ShapeKind::Arc;
    shape.layer = 1;
    shape.purpose = 0;
    shape.box = oa::ObjBox{x1, y1, x2, y2};
    return shape;
}

oa::WriteInstRecord placement(const QString &lib, const QString &cell, const QString &name)
{
    oa::WriteInstRecord inst;
    inst.name = name;
    inst.libName = lib;
    inst.cellName = cell;
    inst.viewName = QStringLiteral("layout");
    return inst;
}

} // namespace

class Hierarchy : public PluginFixture
{
protected:
    bool useKit()
    {
        if (kitDir().isEmpty())
            return false;
        writeFile(tempPath(QStringLiteral("work/lib.defs")), "INCLUDE " + kitDir().toUtf8() + "/cds.lib\n");
        return true;
    }

    // A library "lib" of written cells; places names the cells each cell places (within lib).
    void writeLibrary(const QList<std::pair<QString, QStringList>> &cells)
    {
        const QString dir = makeLibrary(QStringLiteral("libs/lib"));
        writeFile(tempPath(QStringLiteral("work/lib.defs")), "DEFINE lib ../libs/lib\n");
        for (const auto &[cell, places] : cells) {
            oa::WriteDesign design;
            design.cellName = cell;
            design.shapes << box(0, 0, 10, 10);
            for (const QString &master : places)
                design.instances << placement(QStringLiteral("lib"), master, QStringLiteral("I_") + master);
            // Assembled in memory and written plainly: ten thousand files need no flush to disk each.
            QByteArray image;
            QString error;
            ASSERT_TRUE(oa::assembleDesignFile(design, false, 0, image, error)) << error.toStdString();
            writeFile(dir + QLatin1Char('/') + cell + QStringLiteral("/layout/layout.oa"), image);
        }
    }

    // The parameter lists that pcellPluginMissing gave for the variant an instance was placed under.
    QStringList variantOf(const QString &instance, int list) const
    {
        QString variant;
        for (const RecordedSignal &s : host.log())
            if (s.name == "addCellRef" && s.args.value(3).toString() == instance)
                variant = s.args.value(0).toString();
        for (const RecordedSignal &s : host.log())
            if (s.name == "pcellPluginMissing" && s.args.value(0).toString() == variant)
                return s.args.value(list).toStringList();
        return {QStringLiteral("no variant for ") + instance};
    }
};

// Checked against the files: each variant's values are the parameter rows of the instance header
// the instance names (its 1-based header row minus one), laid over the master's defaults in the
// master's order. The header row numbered like the set is a neighbour: for rotary_tri_concentric it
// is pin_holder's "layer?", for HingeElectrical's I0 it is the other variant.
TEST_F(Hierarchy, PlacedPcellsTakeTheirOwnHeadersParameters)
{
    OATEST_REQUIRE_SAMPLES(useKit() ? kitDir() : QString());
    struct Case
    {
        const char *lib, *cell, *instance;
        QStringList names, values, types;
    };
    const QStringList crossNames = {"y_dim", "SOI1_contact?", "SOI2_contact?", "x_dim"};
    const QStringList crossTypes = {"double", "bool", "bool", "double"};
    const Case cases[] = {
        {"aureo_test_structure", "rotary_tri_centric_test", "I1", {"Pin?"}, {"false"}, {"bool"}},
        {"aureo_test_structure", "rotary_tri_centric_test", "I2", {"layer?"}, {" "}, {"string"}},
        {"aureo_test_structure", "GCAStandAlone", "I1", crossNames, {"2", "false", "false", "2"}, crossTypes},
        {"aureo_test_structure", "GCAStandAlone", "I2", crossNames, {"2", "true", "false", "2"}, crossTypes},
        {"aureo_test_structure", "AuAdhesionStrength", "I1", crossNames, {"10", "false", "false", "10"}, crossTypes},
        {"aureo_test_structure", "AuAdhesionStrength", "I9", crossNames, {"20", "false", "false", "20"}, crossTypes},
        {"aureo_test_structure", "AuAdhesionStrength", "I8", crossNames, {"15", "false", "false", "15"}, crossTypes},
        {"aureo_test_structure", "AuAdhesionStrength", "I10", crossNames, {"25", "false", "false", "25"}, crossTypes},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.cell) + " " + c.instance);
        host.recorder().clear();
        host.cells.clear();
        core->openLayout(QString::fromLatin1(c.lib), QString::fromLatin1(c.cell), QStringLiteral("layout"), QString());
        EXPECT_EQ(variantOf(QString::fromLatin1(c.instance), 6), c.names);
        EXPECT_EQ(variantOf(QString::fromLatin1(c.instance), 7), c.values);
        EXPECT_EQ(variantOf(QString::fromLatin1(c.instance), 8), c.types);
    }
}

// Instances naming one header share one variant, which the host is asked for once; a master
// without parameters still gets a variant of its own.
TEST_F(Hierarchy, InstancesOfOneHeaderShareOneVariant)
{
    OATEST_REQUIRE_SAMPLES(useKit() ? kitDir() : QString());
    // A host that evaluates a variant only later (it answers "no" to every question) is asked once too.
    for (const TestHost::ExistMode mode : {TestHost::ExistMode::FromCells, TestHost::ExistMode::AlwaysFalse}) {
        SCOPED_TRACE(mode == TestHost::ExistMode::FromCells ? "from cells" : "always false");
        host.recorder().clear();
        host.cells.clear();
        host.existMode = mode;
        core->openLayout(QStringLiteral("aureo_test_structure"), QStringLiteral("GCAStandAlone"),
                         QStringLiteral("layout"), QString());
        QHash<QString, QStringList> placedUnder;  // variant -> instances, in file order
        for (const RecordedSignal &s : signalsNamed("addCellRef"))
            placedUnder[s.args.value(0).toString()] << s.args.value(3).toString();
        const QList<RecordedSignal> missing = signalsNamed("pcellPluginMissing");
        ASSERT_EQ(missing.size(), 3);
        QList<QStringList> groups;
        for (const RecordedSignal &s : missing)
            groups << placedUnder.value(s.args.value(0).toString());
        EXPECT_EQ(groups, (QList<QStringList>{{"I1", "I17"},
                                              {"I2", "I4", "I7", "I8", "I9", "I10", "I13", "I14"},
                                              {"I5", "I3", "I15"}}));
        EXPECT_EQ(missing[2].args.value(6).toStringList(), QStringList{QStringLiteral("_zo22xx")});
    }
}

// A master that cannot be read costs each of its placements a report, but is read once per load: a
// large unreadable master placed thousands of times was read again for every placement.
TEST_F(Hierarchy, AMasterThatFailsIsReadOncePerLoad)
{
    writeLibrary({{QStringLiteral("top"), {QStringLiteral("leaf"), QStringLiteral("leaf"), QStringLiteral("leaf")}},
                  {QStringLiteral("leaf"), {}}});
    const QString leafFile = tempPath(QStringLiteral("libs/lib/leaf/layout/layout.oa"));
    QFile leaf(leafFile);
    ASSERT_TRUE(leaf.open(QIODevice::ReadOnly));
    const QByteArray whole = leaf.readAll();
    leaf.close();
    writeFile(leafFile, whole.left(whole.size() / 2));
    // Once the first placement failed, the file is whole again: a placement that read it anew would load it.
    host.recorder().onSignal = [&](const RecordedSignal &s) {
        if (s.name == "reportError" && s.args.value(1).toInt() == 1)
            writeFile(leafFile, whole);
    };
    core->openLayout(QStringLiteral("lib"), QStringLiteral("top"), QStringLiteral("layout"), QString());
    host.recorder().onSignal = nullptr;
    QStringList added;
    for (const RecordedSignal &s : signalsNamed("addCell"))
        added << s.args.value(0).toString();
    EXPECT_EQ(added, QStringList{QStringLiteral("top")});
    QStringList failures;
    for (const RecordedSignal &s : signalsNamed("reportError"))
        if (s.args.value(1).toInt() == 1)
            failures << s.args.value(2).toString();
    EXPECT_EQ(failures.size(), 3) << failures.join(QLatin1Char('\n')).toStdString();
}

// A chain of 10,000 masters, each placing the next: the load stops at the depth limit with one
// report, streams every cell it opened exactly once, closes each of them and references only
// cells the host holds.
TEST_F(Hierarchy, TenThousandDeepChainStopsAtTheLimitWithEveryCellClosed)
{
    constexpr int kChain = 10000;
    auto link = [](int i) { return QStringLiteral("c%1").arg(i, 5, 10, QLatin1Char('0')); };
    // One written link, its two names swapped in place for every other link: names of one length
    // keep every offset of the file, and ten thousand assemblies would dominate the test.
    writeLibrary({{link(0), {link(1)}}});
    const QString dir = tempPath(QStringLiteral("libs/lib/"));
    QFile first(dir + link(0) + QStringLiteral("/layout/layout.oa"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray image = first.readAll();
    auto positions = [&image](const QString &name) {
        QList<qsizetype> at;
        for (qsizetype p = image.indexOf(name.toLatin1()); p >= 0; p = image.indexOf(name.toLatin1(), p + 1))
            at << p;
        return at;
    };
    const QList<qsizetype> self = positions(link(0));
    const QList<qsizetype> master = positions(link(1));  // the master's name and the instance's
    ASSERT_EQ(self.size(), 1);
    ASSERT_EQ(master.size(), 2);
    for (int i = 1; i < kChain; ++i) {
        QByteArray bytes = image;
        for (qsizetype p : self)
            bytes.replace(p, 6, link(i).toLatin1());
        for (qsizetype p : master)
            bytes.replace(p, 6, link(i + 1).toLatin1());  // the last link names a master that is not there
        writeFile(dir + link(i) + QStringLiteral("/layout/layout.oa"), bytes);
    }
    core->openLayout(QStringLiteral("lib"), link(0), QStringLiteral("layout"), QString());

    const LoadCheck check = checkLoad(host.log(), host.cells);
    EXPECT_TRUE(check.problems.isEmpty()) << check.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(check.added.size(), 256);
    EXPECT_EQ(check.maxOpen, 256);
    QList<RecordedSignal> reports;  // the library has no technology: its warnings (level 2) are not the subject
    for (const RecordedSignal &s : signalsNamed("reportError"))
        if (s.args.value(1).toInt() < 2)
            reports << s;
    ASSERT_EQ(reports.size(), 1) << signalLines(reports).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(reports[0].args,
              (QVariantList{QStringLiteral("hierarchy deeper than 256 levels not loaded"), 1, link(256)}));
    EXPECT_EQ(signalsNamed("setCurrentCell").size(), 1);
}

// Recursive hierarchies end: a cell placing itself, and two cells placing each other, whether the
// host answers from the cells it holds or always says it lacks the master.
TEST_F(Hierarchy, CyclesEndWithEveryCellStreamedOnceAndClosed)
{
    writeLibrary({{QStringLiteral("self"), {QStringLiteral("self")}},
                  {QStringLiteral("a"), {QStringLiteral("b")}},
                  {QStringLiteral("b"), {QStringLiteral("a")}}});
    struct Case
    {
        const char *top;
        TestHost::ExistMode mode;
        int cells;
    };
    const Case cases[] = {
        {"self", TestHost::ExistMode::FromCells, 1},
        {"self", TestHost::ExistMode::AlwaysFalse, 1},
        {"a", TestHost::ExistMode::FromCells, 2},
        {"a", TestHost::ExistMode::AlwaysFalse, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.top) + (c.mode == TestHost::ExistMode::FromCells ? " from cells" : " always false"));
        host.recorder().clear();
        host.cells.clear();
        host.existMode = c.mode;
        core->openLayout(QStringLiteral("lib"), QString::fromLatin1(c.top), QStringLiteral("layout"), QString());
        const LoadCheck check = checkLoad(host.log(), host.cells);
        EXPECT_TRUE(check.problems.isEmpty()) << check.problems.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(check.added.size(), c.cells);
        // Every placement still reaches the host: the recursion is the file's, not a fault to hide.
        EXPECT_EQ(signalsNamed("addCellRef").size(), c.cells);
        EXPECT_EQ(signalsNamed("setCurrentCell").size(), 1);
    }
}

// A real two-level cell, every line checked by hand against the decoded rows of both files: the
// top (ten shapes, three terminals, no boundary) places its half twice, the second time mirrored
// (orientation code 4); the half (eleven shapes, a PR boundary) is loaded depth first before the
// first reference and places the parameterless pcell probe_pad, whose header keeps no set, so it
// is asked for under the placeholder parameter.
TEST_F(Hierarchy, TwoLevelRealCellGolden)
{
    OATEST_REQUIRE_SAMPLES(useKit() ? kitDir() : QString());
    core->openLayout(QStringLiteral("aureo_test_structure"), QStringLiteral("SquareInductor300n"),
                     QStringLiteral("layout_20um"), QString());
    const QString pad = QStringLiteral("probe_pad~aureo_lib~b5e74c91debba3858c053aa8a2082327");
    const QString half = QStringLiteral("SquareInductor300n_layout_20um_half");
    const QStringList expected = {
        "clearLayerMap()",
        "addCell(\"SquareInductor300n_layout_20um\")",
        "addCellNumData(1, \"aureo_test_structure\")",
        "addCellNumData(3, \"SquareInductor300n\")",
        "addCellNumData(4, \"layout_20um\")",
        "setUnits(0.001, 9.999999999999999e-10)",
        "addBox(-170000, 0, 340000, 485000, 9, 0)",
        "addText(\"gnd\", (0,242500), 388000, 9, 251, 5, \"\")",
        "addText(\"b\", (92500,77500), 112000, 13, 251, 5, \"\")",
        "addBox(22500, 7500, 140000, 140000, 13, 251)",
        "addText(\"a\", (-92500,77500), 112000, 13, 251, 5, \"\")",
        "addBox(-162500, 7500, 140000, 140000, 13, 251)",
        "addPath([(162500,77500) (22500,77500)], 13, 0, 140000, 0, 0, 0)",
        "addPath([(-22500,77500) (-162500,77500)], 13, 0, 140000, 0, 0, 0)",
        "addBox(-170000, 0, 340000, 485000, 9, 251)",
        "addBox(-170000, 0, 340000, 485000, 9, 251)",
        "addPin(\"a\")",
        "addPin(\"b\")",
        "addPin(\"gnd\")",
        "existCell(\"" + half + "\")",
        "addCell(\"" + half + "\")",
        "addCellNumData(1, \"aureo_test_structure\")",
        "addCellNumData(3, \"SquareInductor300n\")",
        "addCellNumData(4, \"layout_20um_half\")",
        "setUnits(0.001, 9.999999999999999e-10)",
        "addBox(-170000, 0, 170000, 485000, 9, 0)",
        "addPath([(-140000,202500) (-140000,452500)], 11, 0, 30000, 0, 0, 0)",
        "addPath([(-17500,187500) (-155000,187500)], 11, 0, 30000, 0, 0, 0)",
        "addPath([(-1,467500) (-155000,467500)], 11, 0, 30000, 0, 0, 0)",
        "addPath([(-1,467500) (0,467500)], 11, 14, 30000, 0, 0, 0)",
        "addPath([(-22500,187500) (-150000,187500)], 13, 0, 20000, 0, 0, 0)",
        "addPath([(-140000,457500) (-140000,197500)], 13, 0, 20000, 0, 0, 0)",
        "addPath([(-150000,467500) (-1,467500)], 13, 0, 20000, 0, 0, 0)",
        "addPath([(-1,467500) (0,467500)], 13, 14, 20000, 0, 0, 0)",
        "addPath([(-27500,177500) (-27500,147500)], 13, 0, 10000, 0, 0, 0)",
        "addPath([(-27500,172500) (-27500,152500)], 11, 0, 20000, 0, 0, 0)",
        "existCell(\"" + pad + "\")",
        "pcellPluginMissing(\"" + pad + "\", \"probe_pad\", \"cdsSkillPcell\", \"aureo_lib\", \"layout\", \""
            + QDir::cleanPath(kitDir()) + "/aureo_lib\", [_zo22xx], [1], [string])",
        "addCellRef(\"" + pad + "\", (-170000,0), \"\", \"I2\")",
        "prBoundary([(-170000,0) (-170000,485000) (0,485000) (0,0)])",
        "endCell()",
        "addCellRef(\"" + half + "\", (0,0), \"\", \"I0\")",
        "existCell(\"" + half + "\")",
        "addCellRef(\"" + half + "\", (0,0), \"R180M\", \"I1\")",
        "endCell()",
        "setCurrentCell(\"SquareInductor300n_layout_20um\")",
    };
    EXPECT_EQ(signalLines(host.log()), expected);
}

// What a load learns of a library (its name mapping, its masters' design files) lasts for that load
// only: a library changed on disk between two loads is read anew by the second.
TEST_F(Hierarchy, ALibraryChangedBetweenTwoLoadsIsReadAnew)
{
    writeLibrary({{QStringLiteral("top"), {QStringLiteral("Leaf")}}, {QStringLiteral("Leaf"), {}}});
    const QString dir = tempPath(QStringLiteral("libs/lib"));
    // "%Leaf" is Leaf's directory where names map the Windows way; the Unix way it is another name.
    ASSERT_TRUE(QDir(dir).rename(QStringLiteral("Leaf"), QStringLiteral("%Leaf")));
    writeFile(dir + QStringLiteral("/.oalib"), "<Library><oaDMFileSys origFileSystem=\"Unix\"/></Library>\n");
    host.existMode = TestHost::ExistMode::AlwaysFalse;
    auto leafLoaded = [this] {
        for (const RecordedSignal &s : signalsNamed("addCell"))
            if (s.args.value(0).toString() == QStringLiteral("Leaf"))
                return true;
        return false;
    };

    core->openLayout(QStringLiteral("lib"), QStringLiteral("top"), QStringLiteral("layout"), QString());
    EXPECT_FALSE(leafLoaded());
    writeFile(dir + QStringLiteral("/.oalib"), "<Library><oaDMFileSys origFileSystem=\"Windows\"/></Library>\n");
    core->openLayout(QStringLiteral("lib"), QStringLiteral("top"), QStringLiteral("layout"), QString());
    EXPECT_TRUE(leafLoaded());
}

// A master whose master.tag names no regular file (none at all, a directory, a named pipe that no one
// writes) is read from its view's design file, and the load never waits on the pipe.
TEST_F(Hierarchy, AMastersTagNamingNoFileGivesWayToItsDesignFile)
{
    writeLibrary({{QStringLiteral("top"), {QStringLiteral("Leaf")}}, {QStringLiteral("Leaf"), {}}});
    const QString view = tempPath(QStringLiteral("libs/lib/Leaf/layout"));
    host.existMode = TestHost::ExistMode::AlwaysFalse;
    const struct {
        const char *what;
        std::function<void()> make;
    } forms[] = {
        {"missing", [] {}},
        {"directory", [&] { QDir().mkpath(view + QStringLiteral("/named.oa")); }},
        {"named pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(view + QStringLiteral("/named.oa")).constData(), 0600), 0); }},
    };
    for (const auto &form : forms) {
        SCOPED_TRACE(form.what);
        QDir(view + QStringLiteral("/named.oa")).removeRecursively();
        QFile::remove(view + QStringLiteral("/named.oa"));
        form.make();
        writeFile(view + QStringLiteral("/master.tag"), "-- Master.tag File, Rev:1.0\nnamed.oa\n");
        host.recorder().clear();
        core->openLayout(QStringLiteral("lib"), QStringLiteral("top"), QStringLiteral("layout"), QString());
        QStringList added;
        for (const RecordedSignal &s : signalsNamed("addCell"))
            added << s.args.value(0).toString();
        EXPECT_EQ(added, (QStringList{QStringLiteral("top"), QStringLiteral("Leaf")}));
        for (const RecordedSignal &s : signalsNamed("reportError")) // warnings only (the library has no tech.db)
            EXPECT_EQ(s.args.value(1).toInt(), 2) << s.toText().toStdString();
    }
}

// A top cell read from a library directory its hint names places masters of its library by name: they
// come from the directory lib.defs gives that name, not from the hint's.
TEST_F(Hierarchy, MastersOfTheTopsLibraryComeFromItsDefinedDirectory)
{
    writeLibrary({{QStringLiteral("top"), {QStringLiteral("Leaf")}}, {QStringLiteral("Leaf"), {}}});
    const QString other = makeLibrary(QStringLiteral("libs/other"));
    QDir().mkpath(other + QStringLiteral("/top/layout"));
    ASSERT_TRUE(QFile::copy(tempPath(QStringLiteral("libs/lib/top/layout/layout.oa")),
                            other + QStringLiteral("/top/layout/layout.oa")));
    host.existMode = TestHost::ExistMode::AlwaysFalse;
    core->openLayout(QStringLiteral("lib"), QStringLiteral("top"), QStringLiteral("layout"), other);
    QStringList added;
    for (const RecordedSignal &s : signalsNamed("addCell"))
        added << s.args.value(0).toString();
    EXPECT_EQ(added, (QStringList{QStringLiteral("top"), QStringLiteral("Leaf")}));
}
