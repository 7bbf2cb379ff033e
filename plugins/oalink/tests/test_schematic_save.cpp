// Schematic and symbol saves through the link plug-in: a host's save sequence read back through the
// link plug-in and through the native plug-in, the rules of save mode 1, and failures.
#include "LinkFixture.h"
#include "SchematicSignals.h"

#include <diZedeLib/OaDbReader.h>

#include <diZedeLib/insts/InstRecords.h>
#include <diZedeLib/tables/TableRecords.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QFileInfo>

#include <algorithm>

using namespace linktest;

namespace {

QPolygon poly(std::initializer_list<QPoint> points) { return QPolygon(QList<QPoint>(points)); }

// A symbol: terminals of every figure kind, a bus terminal, coloured drawing, evaluated texts.
void saveSymbolScript(oaPlugInCore *core, const QString &lib)
{
    core->saveSymbol(lib, QStringLiteral("res"), QStringLiteral("symbol"));
    core->saveTermText(QStringLiteral("A"), QPoint(0, 40), QStringLiteral("analogIn"));
    core->saveTermRectLabel(-6, -46, 6, -34, QStringLiteral("B"), QStringLiteral("analogOut"));
    core->saveTermPolygonLabel(poly({{20, 0}, {30, 0}, {30, 10}}), QStringLiteral("C"), QStringLiteral("power"));
    core->busport(QStringLiteral("Q<0:1>"), QPoint(-20, 0), false, QStringLiteral("digitalOut"), QStringLiteral("pinLeft"));
    core->saveColorRect(-10, -30, 10, 30, QStringLiteral("deviceColor"));
    core->saveColorRect(-12, -32, 12, 32, QStringLiteral("instanceLayer:green"));
    core->saveColorLine(poly({{0, 30}, {0, 40}}), QStringLiteral("deviceColor"));
    core->saveColorPolygon(poly({{-5, 0}, {5, 0}, {0, 8}}), QStringLiteral("red"));
    core->saveColorEllipse(-3, -3, 3, 3, QStringLiteral("blue"));
    core->saveColorText(QStringLiteral("R"), QPoint(12, 0), QStringLiteral("textColor"), 0, 0);
    core->saveEvalText(QStringLiteral("@(14;-10;8;R0;8;red)$devicename\nr=$r"), QPoint(14, -30),
                       {QStringLiteral("r")});
    core->saveClose();
}

// A sheet placing it: nets with and without terminals, a bus bit, global nets, wires, a bus, dots,
// a label, pins, a bus port, a scalar and a vector instance with properties and connections.
void saveSchematicScript(oaPlugInCore *core, const QString &lib)
{
    core->saveSchematic(lib, QStringLiteral("top"), QStringLiteral("schematic"));
    core->saveNet(1, QStringLiteral("n1"), 0);
    core->saveNet(2, QStringLiteral("IN"), 1);
    core->saveNet(3, QStringLiteral("D<3>"), 1);
    core->saveNet(4, QStringLiteral("VDD"), 2);
    core->saveGlobalNet(QStringLiteral("gnd!"));
    core->saveWire(poly({{0, 40}, {0, 100}}), 2);
    core->saveWire(poly({{0, -40}, {0, -100}, {100, -100}}), 1);
    core->saveWire(poly({{200, 0}, {300, 0}}), 3);
    core->saveWire(poly({{500, 0}, {600, 0}}), 99); // an unknown net: a plain wire
    core->saveBus(poly({{0, 200}, {300, 200}}), QStringLiteral("D<0:7>"));
    core->saveBus(poly({{0, 250}, {300, 250}}), QString());
    core->saveBus(poly({{0, 260}}), QStringLiteral("X<0:1>")); // one point: nothing
    core->saveWireDot(QPoint(0, -100), 1);
    core->saveWireLabel(QStringLiteral("n1"), QPoint(50, -100), QPoint(0, -12), 1, 10);
    core->saveNetDot(4, QPoint(400, 400));
    core->savePinInstance(2, QPoint(0, 100), false, QStringLiteral("analogIn"), QStringLiteral("pinLeft"));
    core->savePinInstance(4, QPoint(400, 420), true, QStringLiteral("power"), QString());
    core->busport(QStringLiteral("DATA<0:7>"), QPoint(300, 200), false, QStringLiteral("digitalIn"), QString());
    core->busport(QStringLiteral("DATA<0:7>"), QPoint(300, 220), false, QStringLiteral("digitalIn"), QString());
    core->saveInstance(lib, QStringLiteral("res"), QStringLiteral("symbol"), QStringLiteral("R0"), QPoint(0, 0), QString());
    core->saveStringProperty(QStringLiteral("r"), QStringLiteral("1k"));
    core->saveIntProperty(QStringLiteral("m"), 2);
    core->saveDoubleProperty(QStringLiteral("w"), 1.5);
    core->saveBoolProperty(QStringLiteral("on"), true);
    core->savePointProperty(QStringLiteral("at"), QPoint(10, -20));
    core->savePlacementConnection(2, QStringLiteral("A"));
    core->savePlacementConnection(1, QStringLiteral("B"));
    core->savePlacementConnection(77, QStringLiteral("C")); // an unknown net: nothing
    core->saveVectorPlacementConnection(QStringLiteral("Q<0:1>"), QStringLiteral("D<0:1>"));
    core->saveVectorInstance(lib, QStringLiteral("res"), QStringLiteral("symbol"), QStringLiteral("I1"), QPoint(200, 0),
                             QStringLiteral("R90"), 0, 3);
    core->saveIntProperty(QStringLiteral("m"), 4);
    core->saveVectorPlacementConnection(QStringLiteral("A"), QStringLiteral("D<4:7>"));
    core->saveDesignStringProperty(QStringLiteral("note"), QStringLiteral("kept"));
    core->saveDesignIntProperty(QStringLiteral("rev"), 3);
    core->saveClose();
}

QList<RecordedSignal> readView(TestHost &host, oaPlugInCore *core, const QString &lib, const QString &cell,
                               const QString &view, const QString &libPath)
{
    host.recorder().clear();
    core->openSchematic(lib, cell, view, libPath);
    return host.log();
}

QStringList netlistOf(TestHost &host, oaPlugInCore *core, const QString &lib, const QString &cell)
{
    host.recorder().clear();
    core->loadNetlist(lib, cell, QStringLiteral("schematic"));
    return deviceConnections(host.log());
}

// What both readers deliver by the same rules, bus bits in the host's brackets: the signals one
// reader's own rules add (cell identity, net types, shape and instance properties, design data)
// are left out, and so is each device-name line.
QStringList comparable(const QList<RecordedSignal> &log)
{
    static const QSet<QByteArray> own{"addCellNumData", "reportError", "netType", "setDataString", "setGlobal",
                                      "addCellData", "setDataPoint", "setDataPointString"};
    QStringList lines;
    for (const RecordedSignal &s : log)
        if (!own.contains(s.name))
            lines << s.toText().replace(QLatin1Char('['), QLatin1Char('<')).replace(QLatin1Char(']'), QLatin1Char('>'));
    lines.sort();
    return lines;
}

// "- line" for lines only the link plug-in read, "+ line" for lines only the native one read.
QStringList differences(const QStringList &link, const QStringList &native)
{
    QStringList out;
    for (const QString &l : link)
        if (!native.contains(l))
            out << QStringLiteral("- ") + l;
    for (const QString &l : native)
        if (!link.contains(l))
            out << QStringLiteral("+ ") + l;
    return out;
}

// The design file's rows as lines: shapes (kind, layer/purpose, text, origin, alignment,
// orientation), instances, nets, terminals and pins. The reader keeps no number for a reserved
// purpose (the kit's drawing purpose -1 and the others below 0).
QStringList fileRows(const QString &file)
{
    oa::OaDbReader reader;
    if (!reader.open(file))
        return {QStringLiteral("cannot read: ") + reader.lastError()};
    QStringList rows;
    for (const oa::ShapeRecord &r : reader.shapes())
        rows << QStringLiteral("shape %1 %2/%3 \"%4\" at %5,%6 align %7 orient %8")
                    .arg(oa::code(r.kind))
                    .arg(r.layer)
                    .arg(r.reservedPurpose ? QStringLiteral("reserved") : QString::number(r.purpose))
                    .arg(r.text())
                    .arg(r.origin().x)
                    .arg(r.origin().y)
                    .arg(r.alignment())
                    .arg(r.orientation());
    for (const oa::InstRecord &r : reader.instances())
        rows << QStringLiteral("inst %1 %2/%3/%4 orient %5")
                    .arg(r.name, r.libName, r.cellName, r.viewName)
                    .arg(oa::code(r.orientation));
    for (const oa::NetRecord &r : reader.nets())
        rows << QStringLiteral("net %1 sig %2 global %3").arg(r.name).arg(r.sigType).arg(r.isGlobal);
    for (const oa::TermRecord &r : reader.terms())
        rows << QStringLiteral("term %1 type %2").arg(r.name).arg(r.termType);
    for (const oa::PinRecord &r : reader.pins())
        rows << QStringLiteral("pin %1").arg(r.name);
    return rows;
}

// One placement of a sheet as the link plug-in sent it.
struct ReadPlacement
{
    QString lib, cell, view, name, trans;
    QPoint pos;
    QList<std::pair<QString, QString>> props;
    QPoint labelOffset;
    bool hasLabelOffset = false, vector = false;
    int start = 0, stop = 0;
    QList<std::pair<QString, QString>> busConnections;
};

QList<ReadPlacement> placementsOf(const QList<RecordedSignal> &log)
{
    static const QSet<QByteArray> ofPlacement{"setDataString", "setDataPoint", "upgradeToVectorPlacement",
                                              "setVectorPlacementConnection"};
    QList<ReadPlacement> out;
    bool open = false; // the signals that follow a placement belong to it
    for (const RecordedSignal &s : log) {
        const QVariantList &a = s.args;
        open = open && ofPlacement.contains(s.name);
        if (s.name == "addPlacement") {
            open = true;
            ReadPlacement p;
            QString lib = a.value(1).toString();
            const QString component = a.value(0).toString();
            const qsizetype at = component.indexOf(QLatin1Char('@'));
            p.cell = at > 0 ? component.mid(at + 1) : component;
            p.view = at > 0 ? component.left(at) : QStringLiteral("symbol");
            if (lib.endsWith(QLatin1String(".oa")))
                lib.chop(3);
            else
                p.view = QStringLiteral("PlandrelComponent");
            p.lib = lib;
            p.pos = a.value(2).toPoint();
            p.trans = a.value(3).toString();
            out.append(p);
        } else if (!open) {
            continue;
        } else if (s.name == "setDataString" && a.value(0).toString() == QLatin1String("devicename")) {
            out.last().name = a.value(1).toString();
        } else if (s.name == "setDataString") {
            out.last().props.append({a.value(0).toString(), a.value(1).toString()});
        } else if (s.name == "setDataPoint") {
            out.last().labelOffset = a.value(1).toPoint();
            out.last().hasLabelOffset = true;
        } else if (s.name == "upgradeToVectorPlacement") {
            out.last().vector = true;
            out.last().start = a.value(0).toInt();
            out.last().stop = a.value(1).toInt();
        } else if (s.name == "setVectorPlacementConnection") {
            out.last().busConnections.append({a.value(0).toString(), a.value(1).toString()});
        }
    }
    return out;
}

// Each placement as one line: master, name, place, properties, range and bus connections.
QStringList placementLines(const QList<RecordedSignal> &log)
{
    QStringList lines;
    for (const ReadPlacement &p : placementsOf(log)) {
        QString line = QStringLiteral("%1/%2/%3 %4 (%5,%6) %7")
                           .arg(p.lib, p.cell, p.view, p.name)
                           .arg(p.pos.x())
                           .arg(p.pos.y())
                           .arg(p.trans);
        for (const auto &prop : p.props)
            line += QStringLiteral(" %1=%2").arg(prop.first, prop.second);
        if (p.hasLabelOffset)
            line += QStringLiteral(" labelOffset=%1,%2").arg(p.labelOffset.x()).arg(p.labelOffset.y());
        if (p.vector)
            line += QStringLiteral(" <%1:%2>").arg(p.start).arg(p.stop);
        for (const auto &c : p.busConnections)
            line += QStringLiteral(" %1->%2").arg(c.first, c.second);
        lines << line;
    }
    lines.sort();
    return lines;
}

// Saves a sheet again as a host that read it saves it: its nets as the netlist numbers them, its
// placements with their properties, and each device's terminals on their nets.
void resave(TestHost &host, oaPlugInCore *core, const ViewRef &from, const QString &toLib)
{
    host.recorder().clear();
    core->openSchematic(from.lib, from.cell, from.view, QString());
    const QList<ReadPlacement> placements = placementsOf(host.log());
    host.recorder().clear();
    core->loadNetlist(from.lib, from.cell, from.view);
    const QList<RecordedSignal> netlist = host.log();

    core->saveSchematic(toLib, from.cell, from.view);
    QHash<QString, std::pair<QStringList, QList<int>>> devices;
    for (const RecordedSignal &s : netlist) {
        if (s.name == "netlistAddNode" && !s.args.value(0).toString().startsWith(QLatin1String("unnamed")))
            core->saveNet(s.args.value(1).toInt(), s.args.value(0).toString(), s.args.value(2).toBool() ? 1 : 0);
        else if (s.name == "netlistAddDevice")
            devices.insert(s.args.value(0).toString(),
                           {s.args.value(2).toStringList(), s.args.value(3).value<QList<int>>()});
    }
    for (const ReadPlacement &p : placements) {
        if (p.vector)
            core->saveVectorInstance(p.lib, p.cell, p.view, p.name, p.pos, p.trans, p.start, p.stop);
        else
            core->saveInstance(p.lib, p.cell, p.view, p.name, p.pos, p.trans);
        for (const auto &prop : p.props)
            core->saveStringProperty(prop.first, prop.second);
        if (p.hasLabelOffset)
            core->savePointProperty(QStringLiteral("labelOffset"), p.labelOffset);
        for (const auto &c : p.busConnections)
            core->saveVectorPlacementConnection(c.first, c.second);
        if (p.vector)
            continue;
        const auto device = devices.value(p.name);
        for (qsizetype i = 0; i < device.first.size() && i < device.second.size(); ++i)
            if (!device.first[i].contains(QLatin1Char('<')))
                core->savePlacementConnection(device.second[i], device.first[i]);
    }
    core->saveClose();
}

} // namespace

using LinkSchematicSave = LinkTest;

TEST_P(LinkSchematicSave, ASavedSymbolAndSchematicReadBackEqualThroughBothPlugIns)
{
    core->init(false);
    NativePlugin native;
    const QString libPath = path(QStringLiteral("libs/sl"));
    ASSERT_EQ(core->registerLibrary(libPath), QString());
    const QString lib = QStringLiteral("sl");
    const QString printed = capturedOutput([&] {
        saveSymbolScript(core, lib);
        saveSchematicScript(core, lib);
    });
    EXPECT_EQ(printed, QString());
    EXPECT_TRUE(QFileInfo::exists(libPath + QStringLiteral("/res/symbol/symbol.oa")));
    EXPECT_TRUE(QFileInfo::exists(libPath + QStringLiteral("/top/schematic/sch.oa")));

    // The connectivity as the file keeps it: bus bit D<3> with its terminal bit, VDD global with the
    // power type from its pin, the bus port's one pin named by the digest of its text (the second
    // port of the same bus joined it), a global net from saveGlobalNet.
    const QStringList rows = fileRows(libPath + QStringLiteral("/top/schematic/sch.oa"));
    const QString busPin =
        QStringLiteral("pin bus") + QString::fromLatin1(QCryptographicHash::hash("DATA<0:7>", QCryptographicHash::Md5).toHex());
    for (const QString &row : {QStringLiteral("net D[3] sig 0 global 0"), QStringLiteral("term D[3] type 2"),
                               QStringLiteral("net VDD sig 1 global 1"), QStringLiteral("term VDD type 2"),
                               QStringLiteral("net gnd! sig 0 global 1"), QStringLiteral("net IN sig 7 global 0"),
                               QStringLiteral("term IN type 0"), QStringLiteral("term DATA[0:7] type 2"), busPin})
        EXPECT_EQ(rows.count(row), 1) << row.toStdString() << "\n" << rows.join('\n').toStdString();

    const auto both = [&](const QString &cell, const QString &view) {
        const QStringList byLink = comparable(readView(host, core, lib, cell, view, libPath));
        return differences(byLink, comparable(readView(native.host, native.core, lib, cell, view, libPath)));
    };
    // The readers' own rules: the native one colours a terminal polygon and a plain evaluated text
    // by their layers.
    EXPECT_EQ(both(QStringLiteral("res"), QStringLiteral("symbol")), (QStringList{
        "- addPolygon(<(20,0) (30,0) (30,10) (20,0)>, \"deviceColor\")",
        "- addText((14,-30), \"deviceColor\", \"r=$r\n\", 0, 12)",
        "+ addPolygon(<(20,0) (30,0) (30,10) (20,0)>, \"pinColor\")",
        "+ addText((14,-30), \"textColor\", \"r=$r\n\", 0, 12)",
    }));
    // Again the readers' own rules: the link plug-in draws a line on a multi-bit net as a bus, an
    // ellipse on the wire layer as a wire dot, each pin figure as a port and a global pin by its
    // net, and sends only multi-bit connections with the placement (the netlist has the rest); the
    // native one names a global pin by the label nearest to it and sends one port per name.
    EXPECT_EQ(both(QStringLiteral("top"), QStringLiteral("schematic")), (QStringList{
        "- addBus(<(0,200) (300,200)>)",
        "- addPort((300,220), \"DATA<0:7>\")",
        "- addPort((400,420), \"VDD\")",
        "- addWireDot((0,-100))",
        "+ addCircle((-5,-105), (5,-95), \"#309030\")",
        "+ addPort((400,420), \"D<3>\")",
        "+ addWire(<(0,200) (300,200)>, \"D<0:7>\")",
        "+ setVectorPlacementConnection(\"A\", \"IN\")",
        "+ setVectorPlacementConnection(\"B\", \"n1\")",
    }));
    // Every connection reads back through both; the link plug-in's netlist has one device per bit
    // of a vector instance.
    EXPECT_EQ(netlistOf(host, core, lib, QStringLiteral("top")),
              (QStringList{"I1<0>: A=D<4>", "I1<1>: A=D<5>", "I1<2>: A=D<6>", "I1<3>: A=D<7>",
                           "R0: A=IN B=n1 Q[0:1]=D<0:1>"}));
    EXPECT_EQ(netlistOf(native.host, native.core, lib, QStringLiteral("top")),
              (QStringList{"I1[0:3]: A=D<4:7>", "R0: A=IN B=n1 Q<0:1>=D<0:1>"}));
}

TEST_P(LinkSchematicSave, SaveModeOnePlacesBasicPinsAndEvaluatedLabels)
{
    core->init(false);
    ASSERT_EQ(core->registerLibrary(path(QStringLiteral("libs/basic"))), QString());
    ASSERT_EQ(core->registerLibrary(path(QStringLiteral("libs/m1"))), QString());
    const QString lib = QStringLiteral("m1");
    core->setSaveMode(1);
    const QString printed = capturedOutput([&] {
        core->saveSchematic(lib, QStringLiteral("top"), QStringLiteral("schematic"));
        core->saveNet(1, QStringLiteral("IN"), 1);
        core->saveNet(2, QStringLiteral("OUT"), 1);
        core->savePinInstance(1, QPoint(0, 0), false, QStringLiteral("digitalInOut"), QStringLiteral("pinLeft"));
        core->savePinInstance(2, QPoint(100, 0), false, QStringLiteral("analogOut"), QStringLiteral("pinLeft"));
        core->saveWireLabel(QStringLiteral("abcd"), QPoint(0, 10), QPoint(0, 0), 1, 10);
        core->saveWireDot(QPoint(0, 20), 1);
        core->saveColorText(QStringLiteral("p"), QPoint(5, 5), QStringLiteral("pinColor"), 0, 0);
        core->saveColorPolygon(QPolygon(QList<QPoint>{{0, 0}, {5, 0}, {5, 5}}), QStringLiteral("red"));
        core->saveEvalText(QStringLiteral("@(1;2;8;R0;9)w=$w\n@(3;4)$devicename\n@(5;6)top"), QPoint(), {"l", "w"});
        core->saveTermRectLabel(10, 10, 21, 31, QStringLiteral("T"), QStringLiteral("ground"));
        core->saveInstance(QStringLiteral("basic"), QStringLiteral("ipin"), QStringLiteral("symbol"),
                           QStringLiteral("P9"), QPoint(7, 7), QString());
        core->saveClose();
    });
    core->setSaveMode(0);
    EXPECT_EQ(printed, QString());
    const QStringList rows = fileRows(path(QStringLiteral("libs/m1/top/schematic/sch.oa")));
    // Pins as unnamed instances of basic (an output pin on the left turned R180, the kit's code 2),
    // their terminals labelled by attribute displays (written as the texts they show); the label
    // aligned by its offset; parameter, instance-name and cell-name labels; the terminal figure's
    // cdsTerm label at the rectangle's centre; drawing on the drawing purpose, no colour property.
    const QStringList expected{
                        R"r(shape 9 229/237 "IN" at 0,0 align 7 orient 0)r",
                        R"r(shape 9 229/237 "OUT" at 100,0 align 7 orient 0)r",
                        R"r(shape 9 228/237 "abcd" at 0,10 align 2 orient 0)r",
                        R"r(shape 3 228/reserved "" at 0,0 align 0 orient 0)r",
                        R"r(shape 9 229/reserved "p" at 5,5 align 2 orient 0)r",
                        R"r(shape 7 231/reserved "" at 0,0 align 0 orient 0)r",
                        R"r(shape 10 230/reserved "cdsParam(2)" at 1,2 align 5 orient 0)r",
                        R"r(shape 10 236/237 "[@instanceName]" at 3,4 align 0 orient 0)r",
                        R"r(shape 10 231/237 "[@cellName]" at 5,6 align 0 orient 0)r",
                        R"r(shape 8 229/reserved "" at 0,0 align 0 orient 0)r",
                        R"r(shape 10 237/248 "cdsTerm("T")" at 15,20 align 5 orient 0)r",
                        R"r(inst I__0 basic/iopin/symbol orient 0)r",
                        R"r(inst I__1 basic/opin/symbol orient 2)r",
                        R"r(inst I__2 basic/ipin/symbol orient 0)r",
                        R"r(net IN sig 0 global 0)r",
                        R"r(net OUT sig 7 global 0)r",
                        R"r(net T sig 2 global 0)r",
                        R"r(term IN type 2)r",
                        R"r(term OUT type 1)r",
                        R"r(term T type 2)r",
                        R"r(pin IN)r",
                        R"r(pin OUT)r",
                        R"r(pin T)r",
    };
    EXPECT_EQ(rows, expected) << rows.join('\n').toStdString();
    EXPECT_FALSE(readFile(path(QStringLiteral("libs/m1/top/schematic/sch.oa"))).contains("red"))
        << "no colour property in save mode 1";
}

TEST_P(LinkSchematicSave, NetlistJoinsWhatSharesANetAndTellsVectorInstancesApart)
{
    core->init(false);
    ASSERT_EQ(core->registerLibrary(path(QStringLiteral("libs/nl"))), QString());
    const QString lib = QStringLiteral("nl");
    const QString printed = capturedOutput([&] {
        saveSymbolScript(core, lib);
        core->saveSchematic(lib, QStringLiteral("top"), QStringLiteral("schematic"));
        core->saveNet(1, QStringLiteral("n1"), 0);
        core->saveBus(poly({{0, 200}, {300, 200}}), QStringLiteral("D<0:1>"));
        // Two scalar instances on one bus, taken whole.
        for (const char *r : {"R0", "R1"}) {
            core->saveInstance(lib, QStringLiteral("res"), QStringLiteral("symbol"), QLatin1String(r), QPoint(0, 0),
                               QString());
            core->saveVectorPlacementConnection(QStringLiteral("Q<0:1>"), QStringLiteral("D<0:1>"));
        }
        // Two vector instances of one base name, and a net of one bit on every bit of them.
        core->saveVectorInstance(lib, QStringLiteral("res"), QStringLiteral("symbol"), QStringLiteral("I"), QPoint(100, 0),
                                 QString(), 0, 1);
        core->saveVectorPlacementConnection(QStringLiteral("A"), QStringLiteral("n1"));
        core->saveVectorInstance(lib, QStringLiteral("res"), QStringLiteral("symbol"), QStringLiteral("I"), QPoint(200, 0),
                                 QString(), 2, 3);
        core->saveClose();
    });
    EXPECT_EQ(printed, QString());

    host.recorder().clear();
    core->loadNetlist(lib, QStringLiteral("top"), QStringLiteral("schematic"));
    QHash<QString, int> busNode; // device -> node of its Q[0:1]
    QStringList devices;
    for (const RecordedSignal &s : host.recorder().named("netlistAddDevice")) {
        devices << s.args.value(0).toString();
        const QStringList terms = s.args.value(2).toStringList();
        const qsizetype q = terms.indexOf(QStringLiteral("Q[0:1]"));
        if (q >= 0)
            busNode.insert(s.args.value(0).toString(), s.args.value(3).value<QList<int>>().value(q));
    }
    devices.sort();
    EXPECT_EQ(devices, (QStringList{"I<0>", "I<1>", "I<2>", "I<3>", "R0", "R1"}));
    ASSERT_TRUE(busNode.contains(QStringLiteral("R0")) && busNode.contains(QStringLiteral("R1")));
    EXPECT_EQ(busNode.value(QStringLiteral("R0")), busNode.value(QStringLiteral("R1")));
    const QStringList connections = netlistOf(host, core, lib, QStringLiteral("top"));
    EXPECT_TRUE(connections.contains(QStringLiteral("I<0>: A=n1"))) << connections.join('\n').toStdString();
    EXPECT_TRUE(connections.contains(QStringLiteral("I<1>: A=n1"))) << connections.join('\n').toStdString();

    // The sheet gives each vector instance its own range.
    QStringList ranges;
    for (const RecordedSignal &s : readView(host, core, lib, QStringLiteral("top"), QStringLiteral("schematic"),
                                            path(QStringLiteral("libs/nl"))))
        if (s.name == "upgradeToVectorPlacement")
            ranges << s.toText();
    ranges.sort();
    EXPECT_EQ(ranges, (QStringList{"upgradeToVectorPlacement(0, 1)", "upgradeToVectorPlacement(2, 3)"}));
}

TEST_P(LinkSchematicSave, OnlyANameWithOneBitIndexIsSavedAsABusBit)
{
    core->init(false);
    ASSERT_EQ(core->registerLibrary(path(QStringLiteral("libs/bb"))), QString());
    capturedOutput([&] {
        core->saveSchematic(QStringLiteral("bb"), QStringLiteral("top"), QStringLiteral("schematic"));
        core->saveNet(1, QStringLiteral("D<3>"), 0);
        core->saveNet(2, QStringLiteral("E<5:0>"), 0);
        core->saveNet(3, QStringLiteral("F<>"), 0);
        core->saveClose();
    });
    const QStringList nets = fileRows(path(QStringLiteral("libs/bb/top/schematic/sch.oa"))).filter(QStringLiteral("net "));
    EXPECT_TRUE(nets.contains(QStringLiteral("net D[3] sig 0 global 0"))) << nets.join('\n').toStdString();
    // Neither is bit 0 of its name, as they were saved before.
    EXPECT_TRUE(nets.filter(QStringLiteral("[0]")).isEmpty()) << nets.join('\n').toStdString();
}

TEST_P(LinkSchematicSave, EvaluatedLabelsOfAComponentComeBackWithTheirBracketsRewritten)
{
    core->init(false);
    ASSERT_EQ(core->registerLibrary(path(QStringLiteral("libs/sl"))), QString());
    // "[@name:%]" becomes "$name"; "[:a]" names nothing before its colon and becomes "a".
    const QString printed = capturedOutput([&] {
        core->saveSymbol(QStringLiteral("sl"), QStringLiteral("lab"), QStringLiteral("symbol"));
        core->saveEvalText(QStringLiteral("@(0;0;10;R0;0)w=[@w:%] [:a][:b]"), QPoint(), {});
        core->saveClose();
        core->loadComponent(QStringLiteral("lab"), QStringLiteral("sl"));
    });
    EXPECT_EQ(printed, QString());
    QStringList data;
    for (const RecordedSignal &s : host.recorder().named("compData"))
        data << s.args.value(0).toString();
    EXPECT_TRUE(std::any_of(data.begin(), data.end(), [](const QString &d) { return d.endsWith(")w=$w ab\n"); }))
        << data.join('|').toStdString();
}

// Net and terminal names of a schematic with any Latin-1 character are stored as the reader
// decodes them, each its own.
TEST_P(LinkSchematicSave, LatinOneNetNamesAreStoredAsTheReaderDecodesThem)
{
    core->init(false);
    const QString libPath = path(QStringLiteral("libs/sl"));
    ASSERT_EQ(core->registerLibrary(libPath), QString());
    const QStringList names{QString::fromUtf8("n_\u00b5"), QString::fromUtf8("n_\u00e9"),
                            QString::fromUtf8("n_\u00c3\u00a9")};
    core->saveSchematic(QStringLiteral("sl"), QStringLiteral("top"), QStringLiteral("schematic"));
    for (int i = 0; i < names.size(); ++i) {
        core->saveNet(i + 1, names[i], i % 2);
        core->saveWire(poly({{0, 100 * i}, {50, 100 * i}}), i + 1);
    }
    core->saveClose();
    EXPECT_EQ(linesOf(host, {"reportError"}), QStringList());
    const QStringList rows = fileRows(libPath + QStringLiteral("/top/schematic/sch.oa"));
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(rows.count(QStringLiteral("net %1 sig 0 global 0").arg(names[i])), 1)
            << names[i].toStdString() << "\n" << rows.join('\n').toStdString();
        EXPECT_EQ(rows.count(QStringLiteral("term %1 type 2").arg(names[i])), i % 2) << names[i].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, LinkSchematicSave, ::testing::ValuesIn(kReleases), releaseName);

using LinkSchematicResave = LinkTest;

TEST_P(LinkSchematicResave, EveryAureoSchematicSavedAgainReadsBackWithItsPlacementsAndConnections)
{
    const QStringList libs = defineRealLibraries(path(QStringLiteral("home/lib.defs")));
    if (libs.isEmpty())
        GTEST_SKIP() << "the shared sample kit is not here";
    core->init(false);
    ASSERT_EQ(core->registerLibrary(path(QStringLiteral("libs/again"))), QString());
    const QString again = QStringLiteral("again");
    int sheets = 0, devices = 0;
    for (const ViewRef &v : viewsNamed(core, libs, {QStringLiteral("schematic")})) {
        SCOPED_TRACE((v.lib + QLatin1Char('/') + v.cell).toStdString());
        host.recorder().clear();
        core->openSchematic(v.lib, v.cell, v.view, QString());
        if (host.recorder().named("addCellNumData").isEmpty())
            continue; // a file the reader refuses (the kit's empty ones)
        const QStringList placements = placementLines(host.log());
        // A master outside the libraries on disk (basic, analogLib) is placed unbound: its
        // terminals are kept by their position in the master, which nobody here can tell.
        QSet<QString> unbound;
        for (const ReadPlacement &p : placementsOf(host.log()))
            if (!libs.contains(p.lib))
                unbound.insert(p.name + QLatin1Char(':'));
        const auto bound = [&](QStringList lines) {
            lines.removeIf([&](const QString &line) { return unbound.contains(line.section(QLatin1Char(' '), 0, 0)); });
            return lines;
        };
        host.recorder().clear();
        core->loadNetlist(v.lib, v.cell, v.view);
        const QStringList connections = bound(deviceConnections(host.log()));

        EXPECT_EQ(capturedOutput([&] { resave(host, core, v, again); }), QString());
        host.recorder().clear();
        core->openSchematic(again, v.cell, v.view, QString());
        EXPECT_EQ(placementLines(host.log()), placements);
        host.recorder().clear();
        core->loadNetlist(again, v.cell, v.view);
        EXPECT_EQ(bound(deviceConnections(host.log())), connections);
        ++sheets;
        devices += int(connections.size());
    }
    EXPECT_GE(sheets, 15);
    EXPECT_GT(devices, 20);
}

INSTANTIATE_TEST_SUITE_P(OneBuild, LinkSchematicResave, ::testing::ValuesIn(kOneRelease), releaseName);

using LinkSchematicSaveFailures = LinkTest;

TEST_P(LinkSchematicSaveFailures, EachOperationPrintsItsOwnLineAndTheSaveGoesOn)
{
    core->init(false);
    const QString libPath = path(QStringLiteral("libs/f"));
    ASSERT_EQ(core->registerLibrary(libPath), QString());
    const QString lib = QStringLiteral("f");
    const QPolygon line(QList<QPoint>{{0, 0}, {10, 0}});

    // A begin that fails leaves no save: what follows has nothing to go into and nothing is written.
    QString out = capturedOutput([&] {
        core->saveSymbol(QStringLiteral("nolib"), QStringLiteral("s"), QStringLiteral("symbol"));
        core->saveColorRect(0, 0, 1, 1, QStringLiteral("red"));
        core->saveNet(1, QStringLiteral("n"), 1);
        core->saveClose();
    });
    EXPECT_TRUE(out.startsWith(QStringLiteral("OpenAccess Exception: ")) && out.count(QLatin1Char('\n')) == 1)
        << out.toStdString();
    out = capturedOutput([&] { core->saveSchematic(QStringLiteral("nolib"), QStringLiteral("s"), QStringLiteral("schematic")); });
    EXPECT_TRUE(out.startsWith(QStringLiteral("ERROR (saveSchematic): ")) && out.endsWith(QStringLiteral(" \n")))
        << out.toStdString();

    core->saveSymbol(lib, QStringLiteral("sym"), QStringLiteral("symbol"));
    core->saveTermText(QStringLiteral("A"), QPoint(0, 0), QString());
    core->saveClose();
    out = capturedOutput([&] {
        core->saveSchematic(lib, QStringLiteral("top"), QStringLiteral("schematic"));
        core->saveNet(1, QStringLiteral("n"), 0);
        core->saveNet(2, QStringLiteral("n"), 0); // the same name again: refused, the save goes on
        core->saveWire(line, 2);
        core->saveInstance(lib, QStringLiteral("sym"), QStringLiteral("symbol"), QStringLiteral("R0"), QPoint(), QString());
        core->savePlacementConnection(1, QStringLiteral("A"));
        core->saveInstance(lib, QStringLiteral("sym"), QStringLiteral("symbol"), QStringLiteral("R0"), QPoint(9, 9),
                           QString()); // the same name again: refused
        // The placement that failed was the last: what belonged to it goes nowhere, not to R0.
        core->saveIntProperty(QStringLiteral("m"), 2);
        core->savePlacementConnection(1, QStringLiteral("B"));
        core->saveClose();
    });
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("ERROR (saveNet): "))) << out.toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("ERROR (saveInstance): "))) << out.toStdString();
    const QStringList back = signalLines(readView(host, core, lib, QStringLiteral("top"), QStringLiteral("schematic"), libPath),
                                         {"addPlacement", "setDataString", "addWire"});
    EXPECT_EQ(back, (QStringList{R"(addPlacement("sym", "f.oa", (0,0), ""))", R"(setDataString("devicename", "R0"))",
                                 R"(addWire([(0,0) (10,0)], ""))"}));
    EXPECT_EQ(netlistOf(host, core, lib, QStringLiteral("top")), QStringList{"R0: A=n"});

    // The closed sheet's instance and nets are gone with it: a later save gives them nothing.
    out = capturedOutput([&] {
        core->saveLayout(lib, QStringLiteral("lay"), QStringLiteral("layout"), false, {}, {});
        core->saveIntProperty(QStringLiteral("late"), 1);
        core->savePlacementConnection(1, QStringLiteral("A"));
        core->saveWire(line, 1);
        core->saveClose();
    });
    EXPECT_EQ(out, QString());
    EXPECT_EQ(fileRows(libPath + QStringLiteral("/lay/layout/layout.oa")),
              QStringList{"shape 4 228/reserved \"\" at 0,0 align 0 orient 0"});
}

INSTANTIATE_TEST_SUITE_P(OneBuild, LinkSchematicSaveFailures, ::testing::ValuesIn(kOneRelease), releaseName);

