// Schematics, symbols, netlists and components reach the host: hand-checked goldens on the bundled
// resistor, hostile libraries made in a temp dir, and every schematic, symbol and component of the real kit.
#include "PluginFixture.h"
#include "SampleKit.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <utility>

namespace {

QString testData(const QString &relative)
{
    return QString::fromLocal8Bit(qgetenv("PLANDREL_TESTDATA")) + QLatin1Char('/') + relative;
}

QString bundledResistor() { return testData(QStringLiteral("aureo-mini/aureo_lib/resistor")); }

QStringList signalLines(const QList<RecordedSignal> &log)
{
    QStringList lines;
    for (const RecordedSignal &s : log)
        lines << s.toText();
    return lines;
}

QByteArray testFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Frees the first terminal row of a writer-made design file: the terminals' kind words (two bytes
// each, as the writer stores them) are found as one run, and the first becomes a freed row's 0x8000.
bool freeFirstTermRow(const QString &path, const QList<quint16> &kinds)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    QByteArray run;
    for (quint16 k : kinds)
        run.append(char(k & 0xff)).append(char(k >> 8));
    const qsizetype at = bytes.indexOf(run);
    if (at < 0 || bytes.indexOf(run, at + 1) >= 0)
        return false;
    bytes[at] = 0;
    bytes[at + 1] = char(0x80);
    return f.seek(0) && f.write(bytes) == bytes.size();
}

bool aborted(const QList<RecordedSignal> &log)
{
    for (const RecordedSignal &s : log)
        if (s.name == "reportError" && s.args.value(1).toInt() == 0)
            return true;
    return false;
}

} // namespace

class SchematicLoading : public PluginFixture
{
protected:
    void useLibDefs(const QByteArray &text) { writeFile(tempPath(QStringLiteral("work/lib.defs")), text); }
    void useBundledKit() { useLibDefs("INCLUDE " + testData(QStringLiteral("aureo-mini/lib.defs")).toUtf8() + "\n"); }
    // A library "lib" in the temp dir holding a copy of the bundled resistor.
    QString makeResistorLibrary()
    {
        const QString dir = makeLibrary(QStringLiteral("libs/lib"));
        copyTree(bundledResistor(), dir + QStringLiteral("/resistor"));
        useLibDefs("DEFINE lib ../libs/lib\n");
        return dir;
    }
    // Writes one design file of a temp library through our own database writer.
    void writeDesign(const QString &relativeFile, const oa::WriteDesign &design)
    {
        QString error;
        ASSERT_TRUE(oa::writeDesign(tempPath(relativeFile), design, error)) << error.toStdString();
    }
    // A master view holding only these terminals, in this order (terminal types 0, 1, 2, 3, ... so
    // that its kind words differ), written by our own writer.
    void writeMaster(const QString &relativeFile, const QString &cell, const QStringList &terminals)
    {
        oa::WriteDesign master;
        master.cellName = cell;
        for (const QString &name : terminals) {
            oa::WriteTermRecord term;
            term.name = name;
            term.termType = quint8(master.connectivity.terms.size());
            master.connectivity.terms << term;
        }
        writeDesign(relativeFile, master);
    }
    // The lines of the signals named, in order, as one text.
    std::string linesOf(const char *name) const
    {
        return signalLines(signalsNamed(name)).join(QLatin1Char('\n')).toStdString();
    }
    // The ports of each device of a netlist, one "name: port port ..." per device.
    std::string devicePorts() const
    {
        QStringList lines;
        for (const RecordedSignal &d : signalsNamed("netlistAddDevice"))
            lines << d.args.value(0).toString() + QStringLiteral(": ") + d.args.value(2).toStringList().join(' ');
        return lines.join(QLatin1Char('\n')).toStdString();
    }
    // The terminal names (angle brackets) of a master view of the kit, by position; empty when the
    // master lies outside the kit or has no terminals.
    QStringList masterTerminals(const QString &lib, const QString &cell, const QString &view)
    {
        const QString key = lib + QLatin1Char('/') + cell + QLatin1Char('/') + view;
        if (!terminalCache.contains(key)) {
            QStringList names;
            const QString dir = core->getLibraryPath(lib) + QLatin1Char('/') + key.mid(lib.size() + 1);
            const QStringList files = QDir(dir).entryList({QStringLiteral("*.oa")}, QDir::Files);
            oa::OaDbReader reader;
            const bool inKit = !core->getLibraryPath(lib).isEmpty() && !files.isEmpty();
            if (inKit && reader.open(dir + QLatin1Char('/') + files.first())) {
                for (const oa::TermRecord &t : reader.terms())
                    names << QString(t.name).replace(QLatin1Char('['), QLatin1Char('<')).replace(QLatin1Char(']'),
                                                                                               QLatin1Char('>'));
            }
            terminalCache.insert(key, names);
        }
        return terminalCache.value(key);
    }
    struct Placement {
        QStringList masterTerminals;
        QList<QPair<QString, QString>> connections; // port, net
    };
    struct SweepStats {
        int wires = 0, wiresWithNet = 0, placements = 0, placementsWithConnections = 0;
    } stats;
    QHash<QString, QStringList> terminalCache;
    bool useRealKit()
    {
        kit = oatest::samplesRoot();
        if (kit.isEmpty())
            return false;
        useLibDefs("INCLUDE " + kit.toUtf8() + "/cds.lib\n");
        return true;
    }
    QString kit;
};

// Checked by hand against the rows of sch.oa: five design properties; three placements whose
// masters lie in libraries this kit lacks: R0's two terminals (master positions 0 and 1, on TERM1
// and TERM2) are named PLUS and MINUS by the list the design keeps for its master; the pins PIN0 and
// PIN1 are the figures of the schematic's own pins, not instances with terminals; the names of the
// terminals TERM1 and TERM2 beside the pins (attribute displays, at their own places); four wires,
// the two from PIN0 to R0's upper end on TERM1 and the two from its lower end to PIN1 on TERM2.
TEST_F(SchematicLoading, BundledResistorSchematicGolden)
{
    useBundledKit();
    core->openSchematic(QStringLiteral("aureo_lib"), QStringLiteral("resistor"), QStringLiteral("schematic"), QString());
    const QStringList expected = {
        QStringLiteral("addCellData(\"connectivityLastUpdated\", \"100\")"),
        QStringLiteral("addCellData(\"lastSchematicExtraction\", \"Thu Jul  6 22:56:47 2023\")"),
        QStringLiteral("addCellData(\"schGeometryVersion\", \"\"sch.ds.gm.1.4\"\")"),
        QStringLiteral("addCellData(\"schGeometryLastUpdated\", \"100\")"),
        QStringLiteral("addCellData(\"pin#\", \"2\")"),
        QStringLiteral("addPlacement(\"res\", \"analogLib.oa\", (-150,60), \"\")"),
        QStringLiteral("setDataString(\"devicename\", \"R0\")"),
        QStringLiteral("setVectorPlacementConnection(\"PLUS\", \"TERM1\")"),
        QStringLiteral("setVectorPlacementConnection(\"MINUS\", \"TERM2\")"),
        QStringLiteral("addPlacement(\"symbolr@iopin\", \"basic.oa\", (-170,90), \"\")"),
        QStringLiteral("setDataString(\"devicename\", \"PIN0\")"),
        QStringLiteral("addPlacement(\"symbolr@iopin\", \"basic.oa\", (-170,-30), \"\")"),
        QStringLiteral("setDataString(\"devicename\", \"PIN1\")"),
        QStringLiteral("addText((-195,90), \"pinColor\", \"TERM1\", 0, 10)"),
        QStringLiteral("addWire([(-170,90) (-150,90)], \"TERM1\")"),
        QStringLiteral("addText((-195,-30), \"pinColor\", \"TERM2\", 0, 10)"),
        QStringLiteral("addWire([(-150,60) (-150,90)], \"TERM1\")"),
        QStringLiteral("addWire([(-150,-30) (-150,0)], \"TERM2\")"),
        QStringLiteral("addWire([(-180,-30) (-150,-30)], \"TERM2\")"),
    };
    EXPECT_EQ(signalLines(host.log()).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
}

// The symbol's pin rectangles name no pin in the file: each label beside a rectangle picks its
// terminal, so both terminals get their port at the rectangle's centre.
TEST_F(SchematicLoading, BundledResistorSymbolGolden)
{
    useBundledKit();
    core->openSchematic(QStringLiteral("aureo_lib"), QStringLiteral("resistor"), QStringLiteral("symbol"), QString());
    const QStringList expected = {
        QStringLiteral("addCellData(\"pin#\", \"2\")"),
        QStringLiteral("addCellData(\"portOrder\", \"\"(\"TERM1\" \"TERM2\")\"\")"),
        QStringLiteral("addCellData(\"partName\", \"\"resistor\"\")"),
        QStringLiteral("addCellData(\"vendorName\", \"\"\"\")"),
        QStringLiteral("addCellData(\"interfaceLastChanged\", \"Thu Jul  6 22:55:33 2023\")"),
        QStringLiteral("addPort((0,0), \"TERM1\")"),
        QStringLiteral("addPolyline([(0,0) (40,0)], \"deviceColor\")"),
        QStringLiteral("addText((46,0), \"pinColor\", \"TERM1\", 0, 10)"),
        QStringLiteral("addPort((310,0), \"TERM2\")"),
        QStringLiteral("addPolyline([(310,0) (270,0)], \"deviceColor\")"),
        QStringLiteral("addText((264,0), \"pinColor\", \"TERM2\", 0, 10)"),
        QStringLiteral("addRect((0,-20), (310,20), \"instanceColor\")"),
        QStringLiteral("addText((270,20), \"instanceColor\", \"[@instanceName]\", 0, 10)"),
        QStringLiteral("addText((155,0), \"deviceColor\", \"[@partName]\", 0, 10)"),
        QStringLiteral("addRect((40,-20), (270,20), \"deviceColor\")"),
    };
    EXPECT_EQ(signalLines(host.log()).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
}

// Both terminals are nets of the schematic and so external; R0's two terminals sit on TERM1 and
// TERM2; its master library is not in this kit, so they are named PLUS and MINUS from the list the
// schematic keeps for its master; its parameter is the
// value stored on its instance; the pins are no devices with terminals.
TEST_F(SchematicLoading, BundledResistorNetlistGolden)
{
    useBundledKit();
    core->loadNetlist(QStringLiteral("aureo_lib"), QStringLiteral("resistor"), QStringLiteral("schematic"));
    const QStringList expected = {
        QStringLiteral("netlistAddNode(\"TERM1\", 1, true)"),
        QStringLiteral("netlistAddNode(\"TERM2\", 2, true)"),
        QStringLiteral("netlistAddDevice(\"R0\", \"res\", [PLUS, MINUS], [1, 2], [r], [\"pPar(\"R\")*1e-9\"])"),
        QStringLiteral("netlistAddDevice(\"PIN0\", \"iopin\", [], [], [], [])"),
        QStringLiteral("netlistAddDevice(\"PIN1\", \"iopin\", [], [], [], [])"),
    };
    EXPECT_EQ(signalLines(host.log()).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
}

// Checked by hand: the cell's description data, the layout and schematic references, then the
// symbol. Neither pin rectangle has a label within 20, so each takes the next free terminal (TERM1,
// then TERM2, not terminal 0 twice); "TERM2" is centre-right aligned: 3.75 * 10 to the left.
TEST_F(SchematicLoading, BundledResistorComponentGolden)
{
    useBundledKit();
    core->loadComponent(QStringLiteral("resistor"), QStringLiteral("aureo_lib"));
    const QList<RecordedSignal> log = host.log();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first().name, QByteArray("compData"));
    EXPECT_EQ(log.first().args.value(1).toInt(), 1);
    EXPECT_TRUE(log.first().args.value(0).toString().startsWith(QStringLiteral("(promptWidth nil")));
    const QStringList expected = {
        QStringLiteral("compData(\"[oa]\n#condition\tlib\tcell\tview\n*\taureo_lib\tresistor\tlayout\n\", 2)"),
        QStringLiteral("compData(\"aureo_lib|resistor|schematic\", 9)"),
        QStringLiteral("compPolygon([(-4,-4) (-4,4) (4,4) (4,-4) (-4,-4)], \"pinColor\")"),
        QStringLiteral("compPort((0,0), \"TERM1\", \"digitalInOut\")"),
        QStringLiteral("compPolyline([(0,0) (40,0)], \"deviceColor\")"),
        QStringLiteral("compText((46,-5), \"pinColor\", \"TERM1\", 10)"),
        QStringLiteral("setDataString(\"rotation\", \"0\")"),
        QStringLiteral("compPolygon([(306,-4) (306,4) (314,4) (314,-4) (306,-4)], \"pinColor\")"),
        QStringLiteral("compPort((310,0), \"TERM2\", \"digitalInOut\")"),
        QStringLiteral("compPolyline([(310,0) (270,0)], \"deviceColor\")"),
        QStringLiteral("compText((227,-5), \"pinColor\", \"TERM2\", 10)"),
        QStringLiteral("setDataString(\"rotation\", \"0\")"),
        QStringLiteral("compRect((0,-20), (310,20), \"instanceColor\")"),
        QStringLiteral("compData(\"@(270;20;10;;4)$devicename\n\", 4)"),
        QStringLiteral("compData(\"@(155;0;10;;5)$partName\n\", 4)"),
        QStringLiteral("compRect((40,-20), (270,20), \"deviceColor\")"),
        QStringLiteral("compOffset((318,20))"),
    };
    EXPECT_EQ(signalLines(log.mid(1)).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
}

// Two devices each leave their terminal B unconnected: each such terminal is a node of its own, so
// the two are not shorted. Their terminals A share one net, which the writer stores without a name
// the loader can use: they still share that net's node. Ports are the master's terminals by position.
TEST_F(SchematicLoading, UnconnectedTerminalsAreNotShorted)
{
    makeLibrary(QStringLiteral("libs/lib"));
    useLibDefs("DEFINE lib ../libs/lib\n");
    oa::WriteDesign master;
    master.cellName = QStringLiteral("dev");
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B")}) {
        oa::WriteNetRecord net;
        net.name = name;
        master.connectivity.nets << net;
        oa::WriteTermRecord term;
        term.name = name;
        term.net = qint32(master.connectivity.nets.size()) - 1;
        master.connectivity.terms << term;
    }
    writeDesign(QStringLiteral("libs/lib/dev/symbol/symbol.oa"), master);

    oa::WriteDesign top;
    top.cellName = QStringLiteral("top");
    oa::WriteNetRecord shared;
    shared.name = QStringLiteral("n1");
    top.connectivity.nets << shared;
    for (int i = 0; i < 2; ++i) {
        oa::WriteInstRecord inst;
        inst.name = QStringLiteral("I%1").arg(i);
        inst.libName = QStringLiteral("lib");
        inst.cellName = QStringLiteral("dev");
        inst.viewName = QStringLiteral("symbol");
        inst.origin = {100 * i, 0};
        top.instances << inst;
        top.connectivity.instTerms << oa::WriteInstTermRecord{i, 0, 0} << oa::WriteInstTermRecord{i, -1, 1};
    }
    writeDesign(QStringLiteral("libs/lib/top/schematic/sch.oa"), top);

    core->loadNetlist(QStringLiteral("lib"), QStringLiteral("top"), QStringLiteral("schematic"));
    EXPECT_TRUE(signalsNamed("reportError").isEmpty());
    QSet<int> announced;
    for (const RecordedSignal &s : signalsNamed("netlistAddNode"))
        announced.insert(s.args.value(1).toInt());
    const QList<RecordedSignal> devices = signalsNamed("netlistAddDevice");
    ASSERT_EQ(devices.size(), 2);
    QList<QList<int>> nodes;
    for (const RecordedSignal &d : devices) {
        EXPECT_EQ(d.args.value(2).toStringList(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QList<int> toNode;
        for (const QVariant &n : d.args.value(3).toList()) {
            toNode << n.toInt();
            EXPECT_TRUE(announced.contains(n.toInt()));
        }
        ASSERT_EQ(toNode.size(), 2);
        nodes << toNode;
    }
    EXPECT_EQ(devices[0].args.value(0).toString(), QStringLiteral("I0"));
    EXPECT_EQ(nodes[0][0], nodes[1][0]); // A and A: one net
    EXPECT_NE(nodes[0][1], nodes[1][1]); // B and B: not shorted
    EXPECT_NE(nodes[0][1], nodes[0][0]);
    EXPECT_NE(nodes[1][1], nodes[0][0]);
}

// The bundled resistor schematic keeps the names of its master analogLib/res as they were when it
// was saved (PLUS, MINUS). However that master reads today (its terminals reordered, renamed, or
// behind a freed row), R0's terminals keep those names and their nets in the placements and the
// netlist (the master's own table named them before: MINUS on TERM1, P on TERM1, GONE on TERM1).
TEST_F(SchematicLoading, TerminalsAreNamedAsThePlacingDesignKeptThem)
{
    makeResistorLibrary();
    makeLibrary(QStringLiteral("libs/analogLib"));
    useLibDefs("DEFINE lib ../libs/lib\nDEFINE analogLib ../libs/analogLib\n");
    const QString masterFile = QStringLiteral("libs/analogLib/res/symbol/symbol.oa");
    const struct {
        const char *what;
        QStringList terminals;
        bool freeFirst;
    } cases[] = {
        {"reordered", {QStringLiteral("MINUS"), QStringLiteral("PLUS")}, false},
        {"renamed", {QStringLiteral("P"), QStringLiteral("M")}, false},
        {"a freed row first", {QStringLiteral("GONE"), QStringLiteral("PLUS"), QStringLiteral("MINUS")}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeMaster(masterFile, QStringLiteral("res"), c.terminals);
        if (c.freeFirst) {
            ASSERT_TRUE(freeFirstTermRow(tempPath(masterFile), {0x03, 0x13, 0x23}));
        }
        host.recorder().clear();
        core->openSchematic(QStringLiteral("lib"), QStringLiteral("resistor"), QStringLiteral("schematic"), QString());
        EXPECT_EQ(linesOf("setVectorPlacementConnection"), "setVectorPlacementConnection(\"PLUS\", \"TERM1\")\n"
                                                           "setVectorPlacementConnection(\"MINUS\", \"TERM2\")");
        host.recorder().clear();
        core->loadNetlist(QStringLiteral("lib"), QStringLiteral("resistor"), QStringLiteral("schematic"));
        EXPECT_EQ(linesOf("netlistAddNode"), "netlistAddNode(\"TERM1\", 1, true)\nnetlistAddNode(\"TERM2\", 2, true)");
        EXPECT_EQ(devicePorts(), "R0: PLUS MINUS\nPIN0: \nPIN1: ");
        const QList<RecordedSignal> devices = signalsNamed("netlistAddDevice");
        ASSERT_FALSE(devices.isEmpty());
        EXPECT_EQ(devices[0].args.value(3).toList(), (QVariantList{1, 2}));
        EXPECT_TRUE(signalsNamed("reportError").isEmpty());
    }
}

// A design that keeps no names of its masters' terminals (our own writer's) counts positions among
// the master's live terminals: a freed row takes none, so position 0 is A (the freed row's stale
// name GONE came first before), and a save counts the same way.
TEST_F(SchematicLoading, WithoutKeptNamesPositionsCountTheMastersLiveTerminals)
{
    makeLibrary(QStringLiteral("libs/lib"));
    useLibDefs("DEFINE lib ../libs/lib\n");
    const QString masterFile = QStringLiteral("libs/lib/dev/symbol/symbol.oa");
    writeMaster(masterFile, QStringLiteral("dev"), {QStringLiteral("GONE"), QStringLiteral("A"), QStringLiteral("B")});
    ASSERT_TRUE(freeFirstTermRow(tempPath(masterFile), {0x03, 0x13, 0x23}));
    oa::WriteDesign top;
    top.cellName = QStringLiteral("top");
    top.connectivity.nets << oa::WriteNetRecord{QStringLiteral("n0"), 3, 0, 0}
                          << oa::WriteNetRecord{QStringLiteral("n1"), 3, 0, 0};
    oa::WriteInstRecord inst;
    inst.name = QStringLiteral("I0");
    inst.libName = QStringLiteral("lib");
    inst.cellName = QStringLiteral("dev");
    inst.viewName = QStringLiteral("symbol");
    top.instances << inst;
    top.connectivity.instTerms << oa::WriteInstTermRecord{0, 0, 0} << oa::WriteInstTermRecord{0, 1, 1};
    writeDesign(QStringLiteral("libs/lib/top/schematic/sch.oa"), top);

    core->openSchematic(QStringLiteral("lib"), QStringLiteral("top"), QStringLiteral("schematic"), QString());
    EXPECT_EQ(linesOf("setVectorPlacementConnection"),
              "setVectorPlacementConnection(\"A\", \"n0\")\nsetVectorPlacementConnection(\"B\", \"n1\")");
    host.recorder().clear();
    core->loadNetlist(QStringLiteral("lib"), QStringLiteral("top"), QStringLiteral("schematic"));
    EXPECT_EQ(devicePorts(), "I0: A B");

    core->saveSchematic(QStringLiteral("lib"), QStringLiteral("saved"), QStringLiteral("schematic"));
    core->saveNet(1, QStringLiteral("n1"), 0);
    core->saveInstance("lib", "dev", "symbol", QStringLiteral("I0"), QPoint(0, 0), QString());
    core->saveVectorPlacementConnection(QStringLiteral("B"), QStringLiteral("n1"));
    core->saveClose();
    oa::OaDbReader saved;
    ASSERT_TRUE(saved.open(tempPath(QStringLiteral("libs/lib/saved/schematic/schematic.oa"))));
    ASSERT_EQ(saved.instTerms().size(), 1);
    EXPECT_EQ(saved.instTerms()[0].term, 1);
}

// A view without a design file and a design file that is no database both end the load with
// "Aborted." and the cause, before any drawing signal.
TEST_F(SchematicLoading, UnreadableViewsAbortWithTheirCause)
{
    makeLibrary(QStringLiteral("libs/lib"), {QStringLiteral("bad/schematic/sch.oa")});
    useLibDefs("DEFINE lib ../libs/lib\n");
    struct Case { const char *cell; const char *view; const char *cause; };
    const Case cases[] = {{"bad", "schematic", nullptr}, {"missing", "schematic", "can not open design"},
                          {"bad", "..", "can not open design"}};
    for (const Case &c : cases) {
        for (int op = 0; op < 2; ++op) {
            host.recorder().clear();
            if (op == 0)
                core->openSchematic(QStringLiteral("lib"), QLatin1String(c.cell), QLatin1String(c.view), QString());
            else
                core->loadNetlist(QStringLiteral("lib"), QLatin1String(c.cell), QLatin1String(c.view));
            const QList<RecordedSignal> log = host.log();
            ASSERT_EQ(log.size(), 2) << c.cell << '/' << c.view;
            EXPECT_EQ(log[0].toText(), QStringLiteral("reportError(\"Aborted.\", 0, \"\")"));
            if (c.cause)
                EXPECT_EQ(log[1].args.value(0).toString(), QLatin1String(c.cause));
            else
                EXPECT_FALSE(log[1].args.value(0).toString().isEmpty());
        }
    }
}

// A cell directory that is a link to a design outside the library is not read.
TEST_F(SchematicLoading, DesignsLinkedFromOutsideTheLibraryAreNotRead)
{
    makeLibrary(QStringLiteral("libs/lib"));
    ASSERT_TRUE(QFile::link(bundledResistor(), tempPath(QStringLiteral("libs/lib/outside"))));
    useLibDefs("DEFINE lib ../libs/lib\n");
    core->openSchematic(QStringLiteral("lib"), QStringLiteral("outside"), QStringLiteral("schematic"), QString());
    ASSERT_EQ(host.log().size(), 2);
    EXPECT_EQ(host.log()[1].args.value(0).toString(), QStringLiteral("can not open design"));
    host.recorder().clear();
    core->loadComponent(QStringLiteral("outside"), QStringLiteral("lib"));
    EXPECT_TRUE(signalsNamed("compPort").isEmpty());
    EXPECT_TRUE(signalsNamed("compPolygon").isEmpty());
}

// The library's side file plays no part in a component: a damaged one is a warning and the load
// goes on. The cell's own side file carries its data: a damaged one ends the load.
TEST_F(SchematicLoading, DamagedSideFiles)
{
    const QString dir = makeResistorLibrary();
    writeFile(dir + QStringLiteral("/data.dm"), "garbage, not a database");
    core->loadComponent(QStringLiteral("resistor"), QStringLiteral("lib"));
    const QList<RecordedSignal> errors = signalsNamed("reportError");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].args.value(1).toInt(), 2);
    EXPECT_EQ(signalsNamed("compPort").size(), 2);

    host.recorder().clear();
    QFile::remove(dir + QStringLiteral("/resistor/data.dm"));
    writeFile(dir + QStringLiteral("/resistor/data.dm"), "garbage, not a database");
    core->loadComponent(QStringLiteral("resistor"), QStringLiteral("lib"));
    EXPECT_TRUE(aborted(host.log()));
    EXPECT_TRUE(signalsNamed("compData").isEmpty());
}

// Data sheets: plain files of the cell's "dataSheet" folder; design files, "master.tag" and links
// that lead out of the library are left out.
TEST_F(SchematicLoading, DataSheetsStayInsideTheLibrary)
{
    const QString dir = makeResistorLibrary();
    const QString sheets = dir + QStringLiteral("/resistor/dataSheet/");
    writeFile(sheets + QStringLiteral("spec.pdf"), "pdf");
    writeFile(sheets + QStringLiteral("Snapshot.png"), "png");
    writeFile(sheets + QStringLiteral("snapshot.png"), "png");
    writeFile(sheets + QStringLiteral("master.tag"), "tag");
    writeFile(sheets + QStringLiteral("x.OA"), "oa");
    writeFile(tempPath(QStringLiteral("secret.txt")), "secret");
    ASSERT_TRUE(QFile::link(tempPath(QStringLiteral("secret.txt")), sheets + QStringLiteral("leak.txt")));
    core->loadComponent(QStringLiteral("resistor"), QStringLiteral("lib"));
    QStringList files;
    for (const RecordedSignal &s : signalsNamed("compData"))
        if (s.args.value(1).toInt() == 11)
            files << QFileInfo(s.args.value(0).toString().mid(5)).fileName();
    files.sort();
    EXPECT_EQ(files, (QStringList{QStringLiteral("Snapshot.png"), QStringLiteral("spec.pdf")}));
}

// A cell whose side file holds the host's own data yields that alone.
TEST_F(SchematicLoading, ComponentNamesAndViews)
{
    makeResistorLibrary();
    // A view without a design falls back to the symbol.
    core->loadComponent(QStringLiteral("nothing@resistor"), QStringLiteral("lib"));
    EXPECT_EQ(signalsNamed("compPort").size(), 2);
    EXPECT_FALSE(aborted(host.log()));
    host.recorder().clear();
    // A cell without views: no layout, no schematic, no symbol.
    core->loadComponent(QStringLiteral("absent"), QStringLiteral("lib"));
    EXPECT_EQ(signalLines(host.log()),
              (QStringList{QStringLiteral("compData(\"[ignore]\n*\n\", 2)"), QStringLiteral("compData(\"\", 9)")}));
}

// A component made of a design file cut short is not sent in part: the load ends with the reader's
// reason before any of it is sent. A schematic placing a symbol cut short still opens, and says why
// its placements of that master are not connected by the master's terminals.
TEST_F(SchematicLoading, DesignFilesCutShortAreReportedByComponentsAndPlacements)
{
    const QString dir = makeResistorLibrary();
    oa::WriteDesign top;
    top.cellName = QStringLiteral("top");
    top.connectivity.nets << oa::WriteNetRecord{QStringLiteral("n1"), 3, 0, 0};
    oa::WriteInstRecord inst;
    inst.name = QStringLiteral("R0");
    inst.libName = QStringLiteral("lib");
    inst.cellName = QStringLiteral("resistor");
    inst.viewName = QStringLiteral("symbol");
    top.instances << inst;
    top.connectivity.instTerms << oa::WriteInstTermRecord{0, 0, 0};
    writeDesign(QStringLiteral("libs/lib/top/schematic/sch.oa"), top);
    core->openSchematic(QStringLiteral("lib"), QStringLiteral("top"), QStringLiteral("schematic"), QString());
    ASSERT_EQ(signalLines(signalsNamed("setVectorPlacementConnection")),
              QStringList{QStringLiteral("setVectorPlacementConnection(\"TERM1\", \"n1\")")});

    const struct {
        const char *file;
        int percent;
        bool placedMaster; // the schematic's placement reads it
    } cases[] = {
        {"/resistor/symbol/symbol.oa", 50, true},
        {"/resistor/symbol/symbol.oa", 15, true},
        {"/resistor/layout/layout.oa", 50, false},
        {"/resistor/layout/layout.oa", 30, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 cut to %2%").arg(QLatin1String(c.file)).arg(c.percent).toStdString());
        const QString file = dir + QLatin1String(c.file);
        const QByteArray whole = testFileBytes(file);
        writeFile(file, whole.left(whole.size() * c.percent / 100));

        host.recorder().clear();
        core->loadComponent(QStringLiteral("resistor"), QStringLiteral("lib"));
        const QList<RecordedSignal> log = host.log();
        ASSERT_EQ(log.size(), 2);
        EXPECT_EQ(log[0].toText(), QStringLiteral("reportError(\"Aborted.\", 0, \"\")"));
        EXPECT_TRUE(log[1].args.value(0).toString().startsWith(file + QStringLiteral(": ")))
            << log[1].args.value(0).toString().toStdString();

        host.recorder().clear();
        core->openSchematic(QStringLiteral("lib"), QStringLiteral("top"), QStringLiteral("schematic"), QString());
        EXPECT_FALSE(aborted(host.log()));
        EXPECT_EQ(signalsNamed("addPlacement").size(), 1);
        const QList<RecordedSignal> reports = signalsNamed("reportError");
        if (c.placedMaster) {
            ASSERT_EQ(reports.size(), 1);
            EXPECT_EQ(reports[0].args.value(1).toInt(), 1);
            EXPECT_TRUE(reports[0].args.value(0).toString().startsWith(file + QStringLiteral(": ")));
            EXPECT_EQ(reports[0].args.value(2).toString(), QStringLiteral("lib/resistor/symbol"));
            EXPECT_TRUE(signalsNamed("setVectorPlacementConnection").isEmpty());
        } else {
            EXPECT_TRUE(reports.isEmpty());
            EXPECT_EQ(signalsNamed("setVectorPlacementConnection").size(), 1);
        }
        writeFile(file, whole);
    }
}

// Every schematic and symbol of the real kit opens (the two empty sample files excepted), every
// placement names a master that exists, every wire has two points and a net of the netlist, every
// placement of a kit master is connected by its master's terminal names, a symbol's ports are its
// terminals.
TEST_F(SchematicLoading, EveryRealSchematicAndSymbolOpens)
{
    OATEST_REQUIRE_SAMPLES(useRealKit() ? kit : QString());
    int opened = 0;
    QStringList failures;
    for (const QString &lib : core->getLibraries()) {
        for (const QString &cell : core->getCells(lib)) {
            for (const QString &view : core->getViews(lib, cell)) {
                const QString type = core->getViewType(lib, cell, view);
                if (type != QLatin1String("schematic") && type != QLatin1String("schematicSymbol"))
                    continue;
                host.recorder().clear();
                core->openSchematic(lib, cell, view, QString());
                QStringList problems;
                QSet<QString> ports;
                QSet<QString> wireNets;
                QList<Placement> placements;
                for (const RecordedSignal &s : host.log()) {
                    if (s.name == "reportError" && s.args.value(1).toInt() == 0) {
                        problems << QStringLiteral("aborted");
                    } else if (s.name == "addWire") {
                        if (s.args.value(0).value<QPolygon>().size() < 2)
                            problems << QStringLiteral("wire of fewer than two points");
                        // Every wire of the kit's schematics belongs to a net.
                        ++stats.wires;
                        if (s.args.value(1).toString().isEmpty())
                            problems << QStringLiteral("wire without a net");
                        else
                            ++stats.wiresWithNet;
                        wireNets.insert(s.args.value(1).toString());
                    } else if (s.name == "addWireLabel") {
                        wireNets.insert(s.args.value(1).toString());
                    } else if (s.name == "addPort") {
                        ports.insert(s.args.value(1).toString());
                    } else if (s.name == "setVectorPlacementConnection" && !placements.isEmpty()) {
                        placements.last().connections
                            << qMakePair(s.args.value(0).toString(), s.args.value(1).toString());
                    } else if (s.name == "addPlacement") {
                        // Masters in libraries this kit does not ship (analogLib, basic) cannot be checked.
                        QString masterLib = s.args.value(1).toString();
                        masterLib.chop(3);
                        const QString name = s.args.value(0).toString();
                        const qsizetype at = name.indexOf(QLatin1Char('@'));
                        const QString masterCell = at < 0 ? name : name.mid(at + 1);
                        const QString masterView = at < 0 ? QStringLiteral("symbol") : name.left(at);
                        if (core->isLibrary(core->getLibraryPath(masterLib))
                            && !core->getViews(masterLib, masterCell).contains(masterView))
                            problems << QStringLiteral("missing master ") + masterLib + QLatin1Char('/') + name;
                        placements << Placement{masterTerminals(masterLib, masterCell, masterView), {}};
                    }
                }
                // Wires and connections name nets of the schematic's netlist.
                QSet<QString> nodes;
                if (type == QLatin1String("schematic")) {
                    host.recorder().clear();
                    core->loadNetlist(lib, cell, view);
                    for (const RecordedSignal &n : signalsNamed("netlistAddNode"))
                        nodes.insert(n.args.value(0).toString());
                    for (const QString &net : std::as_const(wireNets))
                        if (!net.isEmpty() && !nodes.contains(net))
                            problems << QStringLiteral("wire on net ") + net + QStringLiteral(" outside the netlist");
                }
                // A placement of a master in the kit connects its terminals, each at most once, by the
                // master's names; a master outside the kit is named by what the placing design keeps.
                for (const Placement &p : placements) {
                    ++stats.placements;
                    stats.placementsWithConnections += p.connections.isEmpty() ? 0 : 1;
                    if (!p.masterTerminals.isEmpty() && p.connections.isEmpty())
                        problems << QStringLiteral("placement of a kit master without connections");
                    QSet<QString> seen;
                    for (const auto &c : p.connections) {
                        if ((!p.masterTerminals.isEmpty() && !p.masterTerminals.contains(c.first))
                            || seen.contains(c.first))
                            problems << QStringLiteral("connection of port ") + c.first;
                        seen.insert(c.first);
                        if (!nodes.contains(c.second))
                            problems << QStringLiteral("connection to net ") + c.second
                                            + QStringLiteral(" outside the netlist");
                    }
                }
                const QFileInfo file(core->getLibraryPath(lib) + QLatin1Char('/') + cell + QLatin1Char('/') + view + QStringLiteral("/sch.oa"));
                const bool emptySample = file.exists() && file.size() == 0;
                if (view == QLatin1String("symbol")) {
                    // The symbol's ports are its terminals, as its component load also finds them.
                    host.recorder().clear();
                    core->loadComponent(cell, lib);
                    QSet<QString> componentPorts;
                    for (const RecordedSignal &s : signalsNamed("compPort"))
                        componentPorts.insert(s.args.value(1).toString());
                    if (ports != componentPorts)
                        problems << QStringLiteral("ports differ from the component's");
                }
                if (emptySample)
                    problems.removeAll(QStringLiteral("aborted"));
                if (!problems.isEmpty())
                    failures << lib + QLatin1Char('/') + cell + QLatin1Char('/') + view + QStringLiteral(": ")
                                    + problems.mid(0, 3).join(QStringLiteral("; "));
                ++opened;
            }
        }
    }
    EXPECT_GE(opened, 38);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    // The kit's schematics draw 1063 wires, all on nets; 553 of the 740 placements are connected: 315 of
    // masters in the kit, 238 of analogLib and basic masters named by the placing design (the rest are
    // pins and masters without terminals).
    EXPECT_EQ(stats.wiresWithNet, stats.wires);
    EXPECT_GE(stats.wires, 1063);
    EXPECT_GE(stats.placementsWithConnections, 553);
}

// The netlist of every real schematic: nodes are announced before the devices that use them, once
// each, and a device names each terminal of its master at most once.
TEST_F(SchematicLoading, EveryRealNetlistLoads)
{
    OATEST_REQUIRE_SAMPLES(useRealKit() ? kit : QString());
    int loaded = 0, connections = 0, namedConnections = 0;
    QStringList failures;
    for (const QString &lib : core->getLibraries()) {
        for (const QString &cell : core->getCells(lib)) {
            if (core->getViewType(lib, cell, QStringLiteral("schematic")) != QLatin1String("schematic"))
                continue;
            host.recorder().clear();
            core->loadNetlist(lib, cell, QStringLiteral("schematic"));
            QSet<int> nodes;
            QSet<QString> names;
            QStringList problems;
            for (const RecordedSignal &s : host.log()) {
                if (s.name == "netlistAddNode") {
                    nodes.insert(s.args.value(1).toInt());
                    if (names.contains(s.args.value(0).toString()))
                        problems << QStringLiteral("node announced twice");
                    names.insert(s.args.value(0).toString());
                } else if (s.name == "netlistAddDevice") {
                    for (const QVariant &n : s.args.value(3).toList())
                        if (!nodes.contains(n.toInt()))
                            problems << QStringLiteral("unknown node");
                    // A device's ports are distinct terminals of its master.
                    const QStringList ports = s.args.value(2).toStringList();
                    QSet<QString> seen;
                    for (const QString &port : ports) {
                        ++connections;
                        if (port == QLatin1String("unnamed"))
                            continue;
                        ++namedConnections;
                        if (seen.contains(port))
                            problems << QStringLiteral("port twice: ") + port;
                        seen.insert(port);
                    }
                } else if (s.name == "reportError" && s.args.value(1).toInt() == 0) {
                    problems << QStringLiteral("aborted");
                }
            }
            const QFileInfo file(core->getLibraryPath(lib) + QLatin1Char('/') + cell + QStringLiteral("/schematic/sch.oa"));
            if (!problems.isEmpty() && !(file.exists() && file.size() == 0))
                failures << lib + QLatin1Char('/') + cell + QStringLiteral(": ") + problems.mid(0, 3).join(QStringLiteral("; "));
            ++loaded;
        }
    }
    EXPECT_GE(loaded, 20);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    // All 970 device connections of the kit name their master's terminal, masters of libraries the kit
    // lacks included (by the names the placing design keeps for them).
    EXPECT_GE(connections, 970);
    EXPECT_EQ(namedConnections, connections);
}

// Every component of every real library loads without an abort; a symbol's ports are its terminals.
TEST_F(SchematicLoading, EveryRealComponentLoads)
{
    OATEST_REQUIRE_SAMPLES(useRealKit() ? kit : QString());
    int loaded = 0;
    QStringList failures;
    for (const QString &lib : core->getLibraries()) {
        for (const QString &component : core->getComponents(lib, QString())) {
            host.recorder().clear();
            core->loadComponent(component, lib);
            if (aborted(host.log()))
                failures << lib + QLatin1Char('/') + component;
            ++loaded;
        }
    }
    EXPECT_GE(loaded, 14);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}
