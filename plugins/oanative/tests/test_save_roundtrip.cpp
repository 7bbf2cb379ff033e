// Saves through the plug-in's save operations and reads the written views back: the same content returns.
#include "PluginFixture.h"
#include "SampleKit.h"

#include <diZedeLib/FormatVocabulary.h>
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/writer/DesignWriter.h>
#include <diZedeLib/writer/TechWriter.h>

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>

#include <functional>

namespace {

// A master as the host knows it: library, cell and view of a loaded cell, and what the host hands
// back with each placement of it: a parameterised variant's values, a via's entries (its cell data).
struct MasterKey
{
    MasterKey() = default;
    MasterKey(QString lib, QString cell, QString view) : lib(std::move(lib)), cell(std::move(cell)), view(std::move(view)) {}

    QString lib, cell, view;
    QStringList paramNames, paramValues;
    QStringList dataNames, dataValues;
    bool isVia() const { return dataNames.contains(QStringLiteral("oaType")); }
    QStringList placementNames() const { return isVia() ? dataNames : paramNames; }
    QStringList placementValues() const { return isVia() ? dataValues : paramValues; }
    QString text() const
    {
        QString t = lib + QLatin1Char('/') + cell + QLatin1Char('/') + view;
        const QStringList names = placementNames(), values = placementValues();
        for (qsizetype i = 0; i < names.size(); ++i)
            t += QLatin1Char(' ') + names.at(i) + QLatin1Char('=') + values.value(i);
        return t;
    }
};

RecordedSignal sig(const char *name, QVariantList args)
{
    RecordedSignal s;
    s.name = name;
    s.args = std::move(args);
    return s;
}

// One loaded cell, as the host received it: its own signals (nested master loads left out).
struct ReceivedCell
{
    QString hostName;
    QList<RecordedSignal> content;
};

// Splits a load's signals into the top cell's content and the masters (host name -> key) it sent.
class StreamReader
{
public:
    ReceivedCell topCell(const QList<RecordedSignal> &log)
    {
        ReceivedCell top;
        QList<QString> stack;
        QString pendingName;
        for (const RecordedSignal &s : log) {
            if (s.name == "addCell") {
                stack.append(s.args.value(0).toString());
                pendingName = stack.last();
                if (masters.contains(pendingName)) { // sent again: its data comes again
                    masters[pendingName].dataNames.clear();
                    masters[pendingName].dataValues.clear();
                }
                if (stack.size() == 1)
                    top.hostName = pendingName;
                continue;
            }
            if (s.name == "endCell") {
                if (!stack.isEmpty())
                    stack.removeLast();
                continue;
            }
            if (s.name == "pcellPluginMissing") {
                // A parameterised master stands in under its cache name, with its variant's values.
                MasterKey key{s.args.value(3).toString(), s.args.value(1).toString(), s.args.value(4).toString()};
                key.paramNames = s.args.value(6).toStringList();
                key.paramValues = s.args.value(7).toStringList();
                masters.insert(s.args.value(0).toString(), key);
                continue;
            }
            if (s.name == "addCellData" && stack.size() > 1) {
                MasterKey &key = masters[stack.last()];
                key.dataNames << s.args.value(0).toString();
                key.dataValues << s.args.value(1).toString();
                continue;
            }
            if (s.name == "addCellNumData") {
                MasterKey &key = masters[pendingName];
                const QString value = s.args.value(1).toString();
                switch (s.args.value(0).toInt()) {
                case 1: key.lib = value; break;
                case 3: key.cell = value; break;
                case 4: key.view = value; break;
                default: break;
                }
                continue;
            }
            if (stack.size() == 1)
                top.content.append(s);
        }
        return top;
    }

    QHash<QString, MasterKey> masters;
};

std::string lines(const QStringList &list) { return list.join(QLatin1Char('\n')).toStdString(); }

// What a layout save cannot carry: compared loosely, named where a test uses it.
enum Loose : unsigned {
    Exact = 0,
    LayoutProperties = 1 // the layout save operations carry no shape or cell properties
};

RecordedSignal loosened(RecordedSignal s, unsigned loose)
{
    if ((loose & LayoutProperties) && (s.name == "addProperty" || s.name == "addCellData"))
        return RecordedSignal();
    return s;
}

// The signals that carry a layout's content, with master names replaced by their keys.
QStringList normalisedLayout(const QList<RecordedSignal> &content, const QHash<QString, MasterKey> &masters,
                             unsigned loose = Exact)
{
    static const QList<QByteArray> kContent = {"addBox", "addPolygon", "addPath", "addText", "addCellRef",
                                               "addCellRefArray", "addPin", "addCellData", "addProperty",
                                               "prBoundary"};
    QStringList lines;
    for (RecordedSignal s : content) {
        if (!kContent.contains(s.name))
            continue;
        if ((s.name == "addCellRef" || s.name == "addCellRefArray") && masters.contains(s.args.value(0).toString()))
            s.args[0] = masters.value(s.args.value(0).toString()).text();
        const RecordedSignal kept = loosened(s, loose);
        if (!kept.name.isEmpty())
            lines << kept.toText();
    }
    return lines;
}

// The signals that carry a schematic's content. The save operations have no arc: arcs are saved as
// lines. Polygons are compared without a closing point, which the reader adds to stored polygons.
// Values are compared as text: the host hands every value back as a string, and cell data and text
// values arrive in the reader's double quotes. An empty text's height is not compared: the saver
// gives an empty text the default height.
QString unquoted(const QString &value);

QStringList normalisedSchematic(const QList<RecordedSignal> &content)
{
    QStringList lines;
    for (RecordedSignal s : content) {
        if (s.name == "reportError" || s.name == "existCell")
            continue;
        if (s.name == "addArc")
            s.name = "addPolyline";
        if (s.name == "addPolygon") {
            QPolygon points = s.args.value(0).value<QPolygon>();
            if (points.size() > 1 && points.first() == points.last())
                points.removeLast();
            s.args[0] = QVariant::fromValue(points);
        }
        if (s.name == "addCellData")
            s.args[1] = unquoted(s.args[1].toString());
        if (s.name == "addText") {
            s.args[1] = unquoted(s.args[1].toString());
            if (s.args[2].toString().isEmpty())
                s.args[4] = QStringLiteral("height");
        }
        lines << s.toText();
    }
    return lines;
}

// The schematic lines without the connections of placements.
QStringList withoutConnections(QStringList lines)
{
    lines.removeIf([](const QString &line) { return line.startsWith(QLatin1String("setVectorPlacementConnection(")); });
    return lines;
}

// Text values of properties come back in double quotes; the host hands back the bare text.
QString unquoted(const QString &value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

// The host's cap code back to its path type (1 round, 2 extended).
int pathTypeOfCaps(int caps) { return caps == 1 ? 1 : caps == 2 ? 2 : 0; }

// Plays a received layout cell back through the save operations, as the host saves a layout.
void replayLayout(oaPlugInCore *core, const MasterKey &target, const QList<RecordedSignal> &content,
                  const QHash<QString, MasterKey> &masters)
{
    QStringList pins;
    for (const RecordedSignal &s : content)
        if (s.name == "addPin")
            pins << s.args.value(0).toString();
    core->saveLayout(target.lib, target.cell, target.view, !pins.isEmpty(), pins, pins);
    for (const RecordedSignal &s : content) {
        const QVariantList &a = s.args;
        if (s.name == "addBox") {
            core->saveBox(QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()), a[4].toInt(), a[5].toInt(),
                          QString());
        } else if (s.name == "addPolygon") {
            core->savePolygon(a[1].toInt(), a[2].toInt(), a[0].value<QPolygon>(), QString());
        } else if (s.name == "addPath") {
            core->savePath(a[0].value<QPolygon>(), a[3].toInt(), a[1].toInt(), a[2].toInt(),
                           pathTypeOfCaps(a[4].toInt()), QString());
        } else if (s.name == "addText") {
            core->saveText(a[3].toInt(), a[4].toInt(), a[0].toString(), a[1].toPoint(), a[5].toInt(), a[6].toString(),
                           a[2].toInt());
        } else if (s.name == "addCellRef") {
            const MasterKey m = masters.value(a[0].toString());
            // The host hands a via over as a via with the master's entries, a plain placement as a
            // placement of its device name; both with the master's parameters.
            if (m.isVia())
                core->saveVia(m.lib, m.cell, m.view, a[1].toPoint(), a[2].toString(), a[3].toString(), m.dataNames,
                              m.dataValues, {}, {});
            else
                core->saveCellrefMultiplier(m.lib, m.cell, m.view, a[1].toPoint(), a[2].toString(), a[3].toString(),
                                            m.paramNames, m.paramValues, {}, {});
        } else if (s.name == "addCellRefArray") {
            const MasterKey m = masters.value(a[0].toString());
            core->saveCellrefArray(m.lib, m.cell, m.view, a[1].toPoint(), a[6].toString(), a[7].toString(),
                                   m.paramNames, m.paramValues, a[2].toInt(), a[3].toInt(), a[4].toInt(), a[5].toInt());
        } else if (s.name == "prBoundary") {
            core->savePrBoundary(a[0].value<QPolygon>());
        }
    }
    core->saveClose();
}

// Plays a received schematic or symbol back through the save operations.
void replaySchematic(oaPlugInCore *core, const MasterKey &target, bool symbol, const QList<RecordedSignal> &content)
{
    if (symbol)
        core->saveSymbol(target.lib, target.cell, target.view);
    else
        core->saveSchematic(target.lib, target.cell, target.view);
    // Nets first: the host numbers its nets and names the ones with a terminal.
    QHash<QString, int> netIds;
    QSet<QString> ports;
    for (const RecordedSignal &s : content)
        if (s.name == "addPort")
            ports.insert(s.args.value(1).toString());
    auto netId = [&](const QString &name) {
        if (name.isEmpty())
            return -1;
        if (!netIds.contains(name)) {
            netIds.insert(name, int(netIds.size()) + 1);
            core->saveNet(netIds.value(name), name, !symbol && ports.contains(name) ? 1 : 0);
        }
        return netIds.value(name);
    };
    for (const RecordedSignal &s : content) {
        if (s.name == "addWire")
            netId(s.args.value(1).toString());
        else if (s.name == "addPort" && !symbol)
            netId(s.args.value(1).toString());
    }
    for (qsizetype i = 0; i < content.size(); ++i) {
        const RecordedSignal &s = content[i];
        const QVariantList &a = s.args;
        if (s.name == "addCellData") {
            core->saveDesignStringProperty(a[0].toString(), unquoted(a[1].toString()));
        } else if (s.name == "addPlacement") {
            // The placement's name, range and connections follow it.
            QString device;
            int start = 0, stop = 0;
            bool vector = false;
            QList<std::pair<QString, QString>> connections;
            while (i + 1 < content.size()) {
                const RecordedSignal &n = content[i + 1];
                if (n.name == "setDataString" && n.args.value(0).toString() == QLatin1String("devicename"))
                    device = n.args.value(1).toString();
                else if (n.name == "upgradeToVectorPlacement")
                    vector = true, start = n.args.value(0).toInt(), stop = n.args.value(1).toInt();
                else if (n.name == "setVectorPlacementConnection")
                    connections.append({n.args.value(0).toString(), n.args.value(1).toString()});
                else
                    break;
                ++i;
            }
            QString cell = a[0].toString();
            QString view = QStringLiteral("symbol");
            const qsizetype at = cell.indexOf(QLatin1Char('@'));
            if (at > 0) {
                view = cell.left(at);
                cell = cell.mid(at + 1);
            }
            QString lib = a[1].toString();
            if (lib.endsWith(QLatin1String(".oa")))
                lib.chop(3);
            else
                view = QStringLiteral("PlandrelComponent");
            if (vector)
                core->saveVectorInstance(lib, cell, view, device, a[2].toPoint(), a[3].toString(), start, stop);
            else
                core->saveInstance(lib, cell, view, device, a[2].toPoint(), a[3].toString());
            for (const auto &c : connections)
                core->saveVectorPlacementConnection(c.first, c.second);
        } else if (s.name == "addWire") {
            core->saveWire(a[0].value<QPolygon>(), netId(a[1].toString()));
        } else if (s.name == "addBus") {
            core->saveBus(a[0].value<QPolygon>(), QString());
        } else if (s.name == "addWireDot") {
            core->saveWireDot(a[0].toPoint(), -1);
        } else if (s.name == "addGround") {
            core->saveNetDot(-1, a[0].toPoint());
        } else if (s.name == "addWireLabel") {
            core->saveWireLabel(a[1].toString(), a[0].toPoint(), a[2].toPoint(), -1, 0);
        } else if (s.name == "addPort") {
            if (symbol)
                core->saveTermText(a[1].toString(), a[0].toPoint(), QString());
            else
                core->savePinInstance(netId(a[1].toString()), a[0].toPoint(), false, QString(), QString());
        } else if (s.name == "addText") {
            core->saveColorText(a[2].toString(), a[0].toPoint(), a[1].toString(), a[3].toInt(), a[4].toInt());
        } else if (s.name == "addRect") {
            const QPoint p = a[0].toPoint(), q = a[1].toPoint();
            core->saveColorRect(p.x(), p.y(), q.x(), q.y(), a[2].toString());
        } else if (s.name == "addCircle") {
            const QPoint p = a[0].toPoint(), q = a[1].toPoint();
            core->saveColorEllipse(p.x(), p.y(), q.x(), q.y(), a[2].toString());
        } else if (s.name == "addPolygon") {
            QPolygon points = a[0].value<QPolygon>();
            if (points.size() > 1 && points.first() == points.last())
                points.removeLast();
            core->saveColorPolygon(points, a[1].toString());
        } else if (s.name == "addPolyline" || s.name == "addArc") {
            core->saveColorLine(a[0].value<QPolygon>(), a[1].toString());
        }
    }
    core->saveClose();
}

struct RealCell
{
    const char *cell;
    const char *view;
    unsigned loose;
};

QString rootDir(const char *root)
{
    return qstrcmp(root, "testdata") == 0 ? qEnvironmentVariable("PLANDREL_TESTDATA") : oatest::samplesDir();
}

class SaveRoundTrip : public PluginFixture
{
protected:
    // An empty library "rtlib" for the saves, and any source libraries, defined in the work dir's lib.defs.
    void defineLibraries(const QList<std::pair<QString, QString>> &extra = {})
    {
        makeLibrary(QStringLiteral("libs/rtlib"));
        QByteArray defs = "DEFINE rtlib ../libs/rtlib\n";
        for (const auto &lib : extra)
            defs += "DEFINE " + lib.first.toUtf8() + ' ' + lib.second.toUtf8() + '\n';
        writeFile(tempPath(QStringLiteral("work/lib.defs")), defs);
    }

    QList<RecordedSignal> loadLog(const std::function<void()> &load)
    {
        host.recorder().clear();
        load();
        return host.log();
    }

    ReceivedCell openLayoutCell(const MasterKey &key)
    {
        return streams.topCell(loadLog([&] { core->openLayout(key.lib, key.cell, key.view, QString()); }));
    }

    QList<RecordedSignal> openSchematicView(const MasterKey &key)
    {
        return loadLog([&] { core->openSchematic(key.lib, key.cell, key.view, QString()); });
    }

    QStringList errorsOf(const QList<RecordedSignal> &log) const
    {
        QStringList errors;
        for (const RecordedSignal &s : log)
            if (s.name == "reportError" && s.args.value(1).toInt() < 2)
                errors << s.toText();
        return errors;
    }

    void roundTripLayouts(const char *root, const char *dir, const QList<RealCell> &cells);

    // A writable copy of the whole kit, its libraries defined through its own cds.lib (the
    // technology library among them); false when the kit is absent.
    bool useKitCopy()
    {
        const QString kit = oatest::samplesRoot();
        if (kit.isEmpty())
            return false;
        const QString copy = tempPath(QStringLiteral("kit"));
        copyTree(kit, copy);
        writeFile(tempPath(QStringLiteral("work/lib.defs")), "INCLUDE " + copy.toUtf8() + "/cds.lib\n");
        return true;
    }

    StreamReader streams;
};

// ---- a catalogue of host save scripts --------------------------------------------------------------

struct LayoutScript
{
    const char *what;
    QList<RecordedSignal> content;
    unsigned loose = Exact;
};

QPolygon poly(std::initializer_list<QPoint> points) { return QPolygon(QList<QPoint>(points)); }

QList<LayoutScript> layoutCatalogue()
{
    return {
        {"one box", {sig("addBox", {0, 0, 100, 50, 1, 0})}},
        {"boxes on several layers and datatypes",
         {sig("addBox", {-10, -20, 30, 40, 7, 0}), sig("addBox", {5, 5, 1, 1, 7, 3}),
          sig("addBox", {1000, 2000, 3000, 4000, 63, 40})}},
        {"shapes of several kinds on several purposes of one layer",
         {sig("addBox", {500, 0, 1000, 2000, 9, 0}), sig("addBox", {500, 0, 1000, 2000, 9, 14}),
          sig("addPath", {QVariant::fromValue(poly({{0, 1000}, {500, 1000}})), 9, 0, 2000, 0, 0, 0}),
          sig("addBox", {0, 0, 500, 2000, 9, 251})}},
        {"polygon",
         {sig("addPolygon", {QVariant::fromValue(poly({{0, 0}, {100, 0}, {100, 50}, {40, 90}, {0, 50}})), 3, 0})}},
        {"lines and paths of each style",
         {sig("addPath", {QVariant::fromValue(poly({{0, 0}, {100, 0}, {100, 100}})), 2, 0, 0, 0, 0, 0}),
          sig("addPath", {QVariant::fromValue(poly({{0, 10}, {200, 10}})), 2, 1, 10, 0, 0, 0}),
          sig("addPath", {QVariant::fromValue(poly({{0, 20}, {0, 220}})), 2, 1, 20, 1, 0, 0}),
          sig("addPath", {QVariant::fromValue(poly({{0, 30}, {300, 30}})), 4, 0, 8, 2, 0, 0})}},
        {"texts", {sig("addText", {QStringLiteral("VDD"), QPoint(10, 20), 5, 9, 0, 0, QString()})}},
        {"pins and shapes", {sig("addBox", {0, 0, 10, 10, 1, 0}), sig("addPin", {QStringLiteral("A")}),
                             sig("addPin", {QStringLiteral("D<0>")}), sig("addPin", {QStringLiteral("D<1>")})}},
        {"pr boundary",
         {sig("addBox", {0, 0, 10, 10, 1, 0}),
          sig("prBoundary", {QVariant::fromValue(poly({{0, 0}, {500, 0}, {500, 400}, {0, 400}}))})}},
        {"instances and arrays of a master",
         {sig("addCellRef", {QStringLiteral("leaf"), QPoint(100, 200), QString(), QStringLiteral("I0")}),
          sig("addCellRef", {QStringLiteral("leaf"), QPoint(-300, 50), QStringLiteral("R90"), QStringLiteral("I1")}),
          sig("addCellRefArray", {QStringLiteral("leaf"), QPoint(0, 0), 20, 30, 4, 2, QString(),
                                  QStringLiteral("A0")})}},
    };
}

// The master that the instance scripts place.
const QList<RecordedSignal> &leafContent()
{
    static const QList<RecordedSignal> leaf = {sig("addBox", {0, 0, 10, 10, 1, 0})};
    return leaf;
}

} // namespace

TEST_F(SaveRoundTrip, LayoutScriptsReadBackAsSaved)
{
    defineLibraries();
    const QHash<QString, MasterKey> masters = {
        {QStringLiteral("leaf"), MasterKey{QStringLiteral("rtlib"), QStringLiteral("leaf"), QStringLiteral("layout")}}};
    replayLayout(core, masters.value(QStringLiteral("leaf")), leafContent(), {});
    for (const LayoutScript &script : layoutCatalogue()) {
        SCOPED_TRACE(script.what);
        const MasterKey target{QStringLiteral("rtlib"), QStringLiteral("top"), QStringLiteral("layout")};
        host.recorder().clear();
        replayLayout(core, target, script.content, masters);
        EXPECT_TRUE(errorsOf(host.log()).isEmpty()) << errorsOf(host.log()).join('\n').toStdString();
        host.cells.clear();
        const ReceivedCell back = openLayoutCell(target);
        EXPECT_EQ(lines(normalisedLayout(back.content, streams.masters, script.loose)),
                  lines(normalisedLayout(script.content, masters, script.loose)));
    }
}


// ---- real cells ------------------------------------------------------------------------------------

// Opens each cell of a copied real library, saves what arrived into rtlib, opens the saved cell:
// the same content must arrive again. Skips when the library is absent.
void SaveRoundTrip::roundTripLayouts(const char *root, const char *dir, const QList<RealCell> &cells)
{
    const QString source = rootDir(root) + QLatin1Char('/') + QLatin1String(dir);
    if (qstrcmp(root, "samples") == 0) {
        OATEST_REQUIRE_SAMPLES(oatest::samplePath(QLatin1String(dir)));
    } else if (rootDir(root).isEmpty() || !QFileInfo::exists(source)) {
        GTEST_SKIP() << "sample library absent: " << source.toStdString();
    }
    const QString copy = tempPath(QStringLiteral("src/aureo_lib"));
    copyTree(source, copy);
    defineLibraries({{QStringLiteral("aureo_lib"), copy}});
    for (const RealCell &c : cells) {
        SCOPED_TRACE(c.cell);
        host.cells.clear();
        const MasterKey original{QStringLiteral("aureo_lib"), QLatin1String(c.cell), QLatin1String(c.view)};
        const ReceivedCell first = openLayoutCell(original);
        QStringList head;
        for (const RecordedSignal &s : host.log().mid(0, 6))
            head << s.toText().left(200);
        ASSERT_FALSE(first.content.isEmpty()) << head.join('\n').toStdString();
        const MasterKey saved{QStringLiteral("rtlib"), QLatin1String(c.cell), QLatin1String(c.view)};
        host.recorder().clear();
        replayLayout(core, saved, first.content, streams.masters);
        EXPECT_TRUE(errorsOf(host.log()).isEmpty()) << errorsOf(host.log()).join('\n').toStdString();
        host.cells.clear();
        const ReceivedCell back = openLayoutCell(saved);
        EXPECT_EQ(lines(normalisedLayout(back.content, streams.masters, c.loose)),
                  lines(normalisedLayout(first.content, streams.masters, c.loose)));
    }
}

TEST_F(SaveRoundTrip, RepositorySampleLayoutsReadBackAsSaved)
{
    roundTripLayouts("testdata", "aureo-mini/aureo_lib",
                     {{"ProbePad2", "layout", Exact}, {"resistor", "layout", Exact},
                      {"a", "layout", Exact},});
}

TEST_F(SaveRoundTrip, KitLayoutsReadBackAsSaved)
{
    roundTripLayouts("samples", "aureo-pdk/aureo_lib",
                     {{"leg", "layout", LayoutProperties}, {"dummy", "layout", LayoutProperties}, {"TOP", "layout", Exact},
                      {"inchworm_and_spring", "layout", Exact}});
}

// Opens real schematics and symbols, saves what arrived into rtlib, opens the saved view again.
TEST_F(SaveRoundTrip, RealSchematicsReadBackAsSaved)
{
    const QString source = rootDir("testdata") + QStringLiteral("/aureo-mini/aureo_lib");
    if (rootDir("testdata").isEmpty() || !QFileInfo::exists(source))
        GTEST_SKIP() << "sample library absent: " << source.toStdString();
    const QString copy = tempPath(QStringLiteral("src/aureo_lib"));
    copyTree(source, copy);
    defineLibraries({{QStringLiteral("aureo_lib"), copy}});
    struct View
    {
        const char *cell, *view;
        bool symbol;
    };
    for (const View &v : {View{"resistor", "schematic", false}, View{"bridge", "schematic", false},
                          View{"resistor", "symbol", true}, View{"MEMSPDemo", "symbol", true}}) {
        SCOPED_TRACE(std::string(v.cell) + "/" + v.view);
        const QList<RecordedSignal> first =
            openSchematicView(MasterKey{QStringLiteral("aureo_lib"), QLatin1String(v.cell), QLatin1String(v.view)});
        ASSERT_TRUE(errorsOf(first).isEmpty()) << errorsOf(first).join('\n').toStdString();
        ASSERT_FALSE(first.isEmpty());
        const MasterKey saved{QStringLiteral("rtlib"), QLatin1String(v.cell), QLatin1String(v.view)};
        host.recorder().clear();
        replaySchematic(core, saved, v.symbol, first);
        EXPECT_TRUE(errorsOf(host.log()).isEmpty()) << errorsOf(host.log()).join('\n').toStdString();
        const QList<RecordedSignal> back = openSchematicView(saved);
        // The writer does not keep the placing design's list of its masters' terminal names, so a
        // placement of a master outside the libraries on disk (analogLib's res here) comes back
        // without its connections.
        EXPECT_EQ(lines(withoutConnections(normalisedSchematic(back))),
                  lines(withoutConnections(normalisedSchematic(first))));
    }
}

// ---- faults -----------------------------------------------------------------------------------------

namespace {

// One text per row of a saved design file, sorted: rows(reader) gives the rows, text(row) the text.
template <class Rows, class Text>
QStringList sortedRowsOf(const QString &file, Rows rows, Text text)
{
    oa::OaDbReader reader;
    if (!reader.open(file))
        return {QStringLiteral("cannot open: ") + reader.lastError()};
    QStringList texts;
    for (const auto &row : rows(reader))
        texts << text(row);
    texts.sort();
    return texts;
}

QStringList netNamesOf(const QString &file)
{
    return sortedRowsOf(file, [](oa::OaDbReader &r) { return r.nets(); }, [](const auto &net) { return net.name; });
}

// The boxes of a saved design file's shapes, as "x1 y1 x2 y2".
QStringList storedBoxes(const QString &file)
{
    return sortedRowsOf(file, [](oa::OaDbReader &r) { return r.shapes(); }, [](const auto &shape) {
        return QStringLiteral("%1 %2 %3 %4").arg(shape.box.x1).arg(shape.box.y1).arg(shape.box.x2).arg(shape.box.y2);
    });
}

} // namespace

TEST_F(SaveRoundTrip, BusBitsKeepTheirOwnNames)
{
    defineLibraries();
    core->saveSchematic(QStringLiteral("rtlib"), QStringLiteral("bus"), QStringLiteral("schematic"));
    core->saveNet(1, QStringLiteral("D<0>"), 0);
    core->saveNet(2, QStringLiteral("D<1>"), 1);
    core->saveNet(3, QStringLiteral("A<0:3>"), 0);
    core->saveWire(poly({{0, 0}, {10, 0}}), 1);
    core->saveWire(poly({{0, 10}, {10, 10}}), 2);
    core->savePinInstance(2, QPoint(10, 10), false, QStringLiteral("inputOutput"), QString());
    core->saveClose();
    ASSERT_TRUE(errorsOf(host.log()).isEmpty()) << errorsOf(host.log()).join('\n').toStdString();
    const QStringList names = netNamesOf(tempPath(QStringLiteral("libs/rtlib/bus/schematic/schematic.oa")));
    // The reader may show bus bits in either bracket notation.
    QStringList angled;
    for (QString name : names)
        angled << name.replace(QLatin1Char('['), QLatin1Char('<')).replace(QLatin1Char(']'), QLatin1Char('>'));
    EXPECT_TRUE(angled.contains(QStringLiteral("D<0>"))) << angled.join(' ').toStdString();
    EXPECT_TRUE(angled.contains(QStringLiteral("D<1>"))) << angled.join(' ').toStdString();
    EXPECT_FALSE(angled.contains(QStringLiteral("D"))) << angled.join(' ').toStdString();
}

TEST_F(SaveRoundTrip, BoxesKeepTheirExtentWhateverTheCornerOrder)
{
    defineLibraries();
    struct Case
    {
        const char *what;
        std::function<void()> save;
        const char *file;
        QStringList boxes;
    };
    const QList<Case> cases = {
        {"layout boxes up to the int range wide",
         [&] {
             core->saveLayout("rtlib", "wide", "layout", false, {}, {});
             core->saveBox(QRect(QPoint(-1000000000, 0), QPoint(999999999, 9)), 1, 0, QString());
             core->saveBox(QRect(0, 0, 5, 5), 1, 0, QString());
         },
         "libs/rtlib/wide/layout/layout.oa", {"-1000000000 0 1000000000 10", "0 0 5 5"}},
        {"symbol rectangle, ellipse and terminal drawn towards the origin",
         [&] {
             core->saveSymbol("rtlib", "turned", "symbol");
             core->saveColorRect(10, 10, 0, 0, QStringLiteral("red"));
             core->saveColorEllipse(30, 10, 20, -10, QStringLiteral("green"));
             core->saveTermRectLabel(10, 20, 0, 15, QStringLiteral("A"), QStringLiteral("input"));
         },
         "libs/rtlib/turned/symbol/symbol.oa", {"0 0 10 10", "0 15 10 20", "20 -10 30 10"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        host.recorder().clear();
        c.save();
        core->saveClose();
        ASSERT_TRUE(errorsOf(host.log()).isEmpty()) << errorsOf(host.log()).join('\n').toStdString();
        EXPECT_EQ(lines(storedBoxes(tempPath(QLatin1String(c.file)))), lines(c.boxes));
    }

    // A box wider than a width can hold would be written and never read back (readers, and the host,
    // take widths as int): the save is refused and says why; computing it must not overflow either (the
    // sanitized build checks that).
    host.recorder().clear();
    core->saveLayout("rtlib", "wider", "layout", false, {}, {});
    core->saveBox(QRect(QPoint(-1100000000, 0), QPoint(1099999999, 9)), 1, 0, QString());
    core->saveBox(QRect(0, 0, 5, 5), 1, 0, QString());
    core->saveClose();
    const QStringList errors = errorsOf(host.log());
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[1].contains(QStringLiteral("a figure 2200000000 wide"))) << errors[1].toStdString();
    EXPECT_FALSE(QFileInfo::exists(tempPath(QStringLiteral("libs/rtlib/wider/layout/layout.oa"))));
}

TEST_F(SaveRoundTrip, AnUnclosedSaveGivesWayToTheNextBegin)
{
    defineLibraries();
    const MasterKey leaf{QStringLiteral("rtlib"), QStringLiteral("leaf"), QStringLiteral("layout")};
    replayLayout(core, leaf, leafContent(), {});

    // A layout the host gave up on, then a schematic: closing writes the schematic, not the layout.
    core->saveLayout("rtlib", "dropped", "layout", false, {}, {});
    core->saveBox(QRect(0, 0, 5, 5), 1, 0, QString());
    core->saveSchematic("rtlib", "sheet", "schematic");
    core->saveColorRect(0, 0, 5, 5, QStringLiteral("red"));
    core->saveClose();
    EXPECT_FALSE(QFileInfo::exists(tempPath(QStringLiteral("libs/rtlib/dropped"))));
    EXPECT_EQ(lines(storedBoxes(tempPath(QStringLiteral("libs/rtlib/sheet/schematic/schematic.oa")))), "0 0 5 5");

    // A schematic the host gave up on, then a layout: the placements belong to the layout.
    core->saveSchematic("rtlib", "dropped", "schematic");
    core->saveLayout("rtlib", "top", "layout", false, {}, {});
    core->saveCellrefMultiplier(leaf.lib, leaf.cell, leaf.view, QPoint(0, 0), QString(), QStringLiteral("M1"), {}, {},
                                {}, {});
    core->saveClose();
    ASSERT_TRUE(errorsOf(host.log()).isEmpty()) << errorsOf(host.log()).join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(tempPath(QStringLiteral("libs/rtlib/dropped"))));
    host.cells.clear();
    const ReceivedCell back =
        openLayoutCell(MasterKey{QStringLiteral("rtlib"), QStringLiteral("top"), QStringLiteral("layout")});
    EXPECT_EQ(lines(normalisedLayout(back.content, streams.masters)),
              "addCellRef(\"rtlib/leaf/layout\", (0,0), \"\", \"M1\")");
}

TEST_F(SaveRoundTrip, FailedWritesReachTheHost)
{
    defineLibraries();
    // A regular file where the cell's directory belongs: the design file cannot be written.
    writeFile(tempPath(QStringLiteral("libs/rtlib/blocked")), "a file, not a cell directory");
    struct Case
    {
        const char *what;
        std::function<void()> begin;
    };
    const QList<Case> cases = {
        {"layout", [&] { core->saveLayout("rtlib", "blocked", "layout", false, {}, {}); }},
        {"schematic", [&] { core->saveSchematic("rtlib", "blocked", "schematic"); }},
        {"symbol", [&] { core->saveSymbol("rtlib", "blocked", "symbol"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        host.recorder().clear();
        c.begin();
        core->saveBox(QRect(0, 0, 5, 5), 1, 0, QString());
        core->saveColorRect(0, 0, 5, 5, QStringLiteral("red"));
        core->saveClose();
        const QStringList errors = errorsOf(host.log());
        ASSERT_EQ(errors.size(), 2);
        EXPECT_EQ(errors[0], QStringLiteral("reportError(\"Aborted.\", 0, \"\")"));
        EXPECT_TRUE(errors[1].contains(QStringLiteral("blocked"))) << errors[1].toStdString();
        // The save ended with the failure: another close reports nothing.
        core->saveClose();
        EXPECT_EQ(errorsOf(host.log()).size(), 2);
    }
}

TEST_F(SaveRoundTrip, FailedBeginLeavesNoEarlierSaveActive)
{
    defineLibraries();
    struct Case
    {
        const char *what;
        std::function<void()> earlier;
        std::function<void()> failedBegin;
    };
    const QList<Case> cases = {
        {"layout, then an unknown library", [&] { core->saveLayout("rtlib", "early", "layout", false, {}, {}); },
         [&] { core->saveLayout("nosuch", "late", "layout", false, {}, {}); }},
        {"schematic, then an unknown library", [&] { core->saveSchematic("rtlib", "early", "schematic"); },
         [&] { core->saveSymbol("nosuch", "late", "symbol"); }},
        {"schematic, then a layout name outside the library",
         [&] { core->saveSchematic("rtlib", "early", "schematic"); },
         [&] { core->saveLayout("rtlib", "../late", "layout", false, {}, {}); }},
        {"layout, then a symbol view outside the library",
         [&] { core->saveLayout("rtlib", "early", "layout", false, {}, {}); },
         [&] { core->saveSymbol("rtlib", "late", "../../v"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.earlier();
        c.failedBegin();
        core->saveBox(QRect(0, 0, 5, 5), 1, 0, QString());
        core->saveColorRect(0, 0, 5, 5, QStringLiteral("red"));
        core->saveCellrefMultiplier("rtlib", "leaf", "layout", QPoint(0, 0), QString(), QStringLiteral("M1"), {}, {},
                                    {}, {});
        core->saveClose();
        EXPECT_FALSE(QFileInfo::exists(tempPath(QStringLiteral("libs/rtlib/early"))));
    }
}

TEST_F(SaveRoundTrip, NamesNeverLeadOutsideTheLibrary)
{
    defineLibraries();
    const QByteArray before = treeDigest();
    const QList<std::pair<QString, QString>> names = {
        {"../escape", "layout"}, {"c", "../../escape"}, {"/tmp/escape", "layout"}, {"c", "/abs"},
        {"..", "layout"},        {"", "layout"},        {"c", ""},                 {"c/d", "layout"}};
    for (const auto &n : names) {
        SCOPED_TRACE((n.first + QLatin1Char('|') + n.second).toStdString());
        host.recorder().clear();
        core->saveLayout(QStringLiteral("rtlib"), n.first, n.second, false, {}, {});
        core->saveBox(QRect(0, 0, 5, 5), 1, 0, QString());
        core->saveClose();
        core->saveSchematic(QStringLiteral("rtlib"), n.first, n.second);
        core->saveColorRect(0, 0, 5, 5, QStringLiteral("red"));
        core->saveClose();
        // Each refused begin is reported once: "Aborted." and the cause.
        EXPECT_EQ(errorsOf(host.log()).size(), 4);
    }
    EXPECT_EQ(treeDigest(), before);
}

// The cell's data side file and its hidden entries are no view: a save under such a view name is
// refused as a cell of a library's own names is, and the cell's data stays writable.
TEST_F(SaveRoundTrip, ViewNamesTheListingWouldNotShowAreRefused)
{
    defineLibraries();
    core->saveLayout(QStringLiteral("rtlib"), QStringLiteral("c"), QStringLiteral("layout"), false, {}, {});
    core->saveClose();
    const QByteArray before = treeDigest();
    for (const char *view : {".hidden", ".oalib", "data.dm"}) {
        SCOPED_TRACE(view);
        host.recorder().clear();
        core->saveLayout(QStringLiteral("rtlib"), QStringLiteral("c"), QLatin1String(view), false, {}, {});
        core->saveBox(QRect(0, 0, 5, 5), 1, 0, QString());
        core->saveClose();
        core->saveSymbol(QStringLiteral("rtlib"), QStringLiteral("c"), QLatin1String(view));
        core->saveColorRect(0, 0, 5, 5, QStringLiteral("red"));
        core->saveClose();
        const QStringList errors = errorsOf(host.log());
        ASSERT_EQ(errors.size(), 4);
        EXPECT_EQ(errors[0], QStringLiteral("reportError(\"Aborted.\", 0, \"\")"));
        EXPECT_TRUE(errors[1].contains(QStringLiteral("cannot name a view"))) << errors[1].toStdString();
        EXPECT_EQ(treeDigest(), before);
    }
    EXPECT_EQ(core->getViews(QStringLiteral("rtlib"), QStringLiteral("c")), QStringList{QStringLiteral("layout")});
    host.recorder().clear();
    core->writeLayoutData(QStringLiteral("rtlib"), QStringLiteral("c"), QStringLiteral("data"));
    EXPECT_TRUE(errorsOf(host.log()).isEmpty());
    EXPECT_TRUE(QFileInfo(tempPath(QStringLiteral("libs/rtlib/c/data.dm"))).isFile());
}

TEST_F(SaveRoundTrip, SavedViewIsTheOneReadBackBesideAnOlderDesignFile)
{
    defineLibraries();
    // A view as other tools leave it: its design file named "sch.oa" in master.tag.
    writeFile(tempPath(QStringLiteral("libs/rtlib/c/schematic/sch.oa")), "an older design");
    writeFile(tempPath(QStringLiteral("libs/rtlib/c/schematic/master.tag")), "-- Master.tag File, Rev:1.0\nsch.oa\n");
    core->saveSchematic(QStringLiteral("rtlib"), QStringLiteral("c"), QStringLiteral("schematic"));
    core->saveColorLine(poly({{0, 0}, {40, 0}, {40, 40}}), QStringLiteral("red"));
    core->saveClose();
    const QList<RecordedSignal> back =
        openSchematicView(MasterKey{QStringLiteral("rtlib"), QStringLiteral("c"), QStringLiteral("schematic")});
    ASSERT_TRUE(errorsOf(back).isEmpty()) << errorsOf(back).join('\n').toStdString();
    EXPECT_EQ(lines(normalisedSchematic(back)), "addPolyline([(0,0) (40,0) (40,40)], \"red\")");
}

TEST_F(SaveRoundTrip, MultiplierPlacementsReadBackAsPlacements)
{
    defineLibraries();
    const MasterKey leaf{QStringLiteral("rtlib"), QStringLiteral("leaf"), QStringLiteral("layout")};
    replayLayout(core, leaf, leafContent(), {});
    core->saveLayout(QStringLiteral("rtlib"), QStringLiteral("top"), QStringLiteral("layout"), false, {}, {});
    for (const QPoint &p : {QPoint(0, 0), QPoint(100, 0)})
        core->saveCellrefMultiplier(leaf.lib, leaf.cell, leaf.view, p, QString(), QStringLiteral("M1"), {}, {}, {}, {});
    core->saveCellrefMultiplier(leaf.lib, leaf.cell, leaf.view, QPoint(0, 50), QStringLiteral("R90"), QString(), {}, {},
                                {}, {});
    core->saveClose();
    ASSERT_TRUE(errorsOf(host.log()).isEmpty()) << errorsOf(host.log()).join('\n').toStdString();
    host.cells.clear();
    const ReceivedCell back =
        openLayoutCell(MasterKey{QStringLiteral("rtlib"), QStringLiteral("top"), QStringLiteral("layout")});
    const QStringList got = normalisedLayout(back.content, streams.masters);
    ASSERT_EQ(got.size(), 3) << lines(got);
    EXPECT_EQ(got[0], QStringLiteral("addCellRef(\"rtlib/leaf/layout\", (0,0), \"\", \"M1\")"));
    EXPECT_EQ(got[1], QStringLiteral("addCellRef(\"rtlib/leaf/layout\", (100,0), \"\", \"M1\")"));
    // An unnamed placement comes back under the name the reader gives unnamed instances.
    EXPECT_TRUE(got[2].startsWith(QStringLiteral("addCellRef(\"rtlib/leaf/layout\", (0,50), \"R90\", \"I__")))
        << got[2].toStdString();
}

namespace {

struct SchematicScript
{
    const char *what;
    bool symbol;
    QList<RecordedSignal> content;
};

QList<SchematicScript> schematicCatalogue()
{
    const QVariant line = QVariant::fromValue(poly({{0, 0}, {50, 0}, {50, 30}}));
    return {
        {"wires, bus, dots and a label", false,
         {sig("addWire", {line, QStringLiteral("n1")}), sig("addBus", {QVariant::fromValue(poly({{0, 100}, {80, 100}}))}),
          sig("addWireDot", {QPoint(50, 0)}), sig("addGround", {QPoint(0, -40)}),
          sig("addWireLabel", {QPoint(10, 5), QStringLiteral("n1"), QPoint(2, 3)})}},
        {"drawing", false,
         {sig("addRect", {QPoint(0, 0), QPoint(40, 20), QStringLiteral("red")}),
          sig("addCircle", {QPoint(-10, -10), QPoint(10, 10), QStringLiteral("blue")}),
          sig("addPolygon", {QVariant::fromValue(poly({{0, 0}, {30, 0}, {15, 25}, {0, 0}})), QStringLiteral("green")}),
          sig("addPolyline", {line, QStringLiteral("black")}),
          sig("addText", {QPoint(5, 5), QStringLiteral("black"), QStringLiteral("hello"), 90, 10}),
          sig("addText", {QPoint(9, 9), QStringLiteral("black"), QStringLiteral("upside"), 180, 14})}},
        {"placements", false,
         {sig("addPlacement", {QStringLiteral("res"), QStringLiteral("rtlib.oa"), QPoint(100, 0), QStringLiteral("R90")}),
          sig("setDataString", {QStringLiteral("devicename"), QStringLiteral("R0")}),
          sig("addPlacement", {QStringLiteral("res"), QStringLiteral("rtlib.oa"), QPoint(200, 0), QString()}),
          sig("setDataString", {QStringLiteral("devicename"), QStringLiteral("R1")})}},
        {"symbol ports and body", true,
         {sig("addRect", {QPoint(0, -20), QPoint(60, 20), QStringLiteral("deviceColor")}),
          sig("addPort", {QPoint(0, 0), QStringLiteral("A")}), sig("addPort", {QPoint(60, 0), QStringLiteral("B<0>")}),
          sig("addPort", {QPoint(60, 10), QStringLiteral("B<1>")})}},
    };
}

} // namespace

TEST_F(SaveRoundTrip, SchematicScriptsReadBackAsSaved)
{
    defineLibraries();
    // The master the placements name.
    core->saveSymbol(QStringLiteral("rtlib"), QStringLiteral("res"), QStringLiteral("symbol"));
    core->saveColorRect(0, 0, 10, 10, QStringLiteral("red"));
    core->saveClose();
    for (const SchematicScript &script : schematicCatalogue()) {
        SCOPED_TRACE(script.what);
        const MasterKey target{QStringLiteral("rtlib"), QStringLiteral("sheet"),
                               QLatin1String(script.symbol ? "symbol" : "schematic")};
        host.recorder().clear();
        replaySchematic(core, target, script.symbol, script.content);
        EXPECT_TRUE(errorsOf(host.log()).isEmpty()) << errorsOf(host.log()).join('\n').toStdString();
        const QList<RecordedSignal> back = openSchematicView(target);
        EXPECT_EQ(lines(normalisedSchematic(back)), lines(normalisedSchematic(script.content)));
    }
}

// A connection names the master's terminal it is made on: each comes back to the sheet and the netlist
// with its port (every port read back as "unnamed", or none at all, before).
TEST_F(SaveRoundTrip, ConnectionsComeBackOnTheirMastersTerminals)
{
    defineLibraries();
    core->saveSymbol(QStringLiteral("rtlib"), QStringLiteral("res"), QStringLiteral("symbol"));
    core->saveTermText(QStringLiteral("A"), QPoint(0, 40), QStringLiteral("input"));
    core->saveTermText(QStringLiteral("B"), QPoint(0, -40), QStringLiteral("output"));
    core->saveClose();
    core->saveSchematic(QStringLiteral("rtlib"), QStringLiteral("top"), QStringLiteral("schematic"));
    core->saveNet(1, QStringLiteral("n1"), 0);
    core->saveInstance("rtlib", "res", "symbol", QStringLiteral("R0"), QPoint(0, 0), QString());
    core->savePlacementConnection(1, QStringLiteral("A"));
    core->saveVectorPlacementConnection(QStringLiteral("B"), QStringLiteral("n2"));
    core->saveInstance("rtlib", "res", "symbol", QStringLiteral("R1"), QPoint(100, 0), QString());
    core->saveVectorPlacementConnection(QStringLiteral("B"), QStringLiteral("n1"));
    core->saveClose();
    ASSERT_TRUE(errorsOf(host.log()).isEmpty()) << errorsOf(host.log()).join('\n').toStdString();

    QStringList sheet;
    for (const RecordedSignal &s :
         openSchematicView(MasterKey{QStringLiteral("rtlib"), QStringLiteral("top"), QStringLiteral("schematic")}))
        if (s.name == "setVectorPlacementConnection" || s.name == "addPlacement")
            sheet << s.toText();
    EXPECT_EQ(lines(sheet), lines({R"(addPlacement("res", "rtlib.oa", (0,0), ""))",
                                   R"(setVectorPlacementConnection("A", "n1"))",
                                   R"(setVectorPlacementConnection("B", "n2"))",
                                   R"(addPlacement("res", "rtlib.oa", (100,0), ""))",
                                   R"(setVectorPlacementConnection("B", "n1"))"}));

    const QStringList devices =
        netlistDevices(loadLog([&] { core->loadNetlist("rtlib", "top", "schematic"); }));
    EXPECT_EQ(lines(devices), lines({"R0: A=n1 B=n2", "R1: B=n1"}));
}

// A vector placement comes back from a save in the order the host gave its bits: I<4:1> stays 4 then
// 1, so its bits meet the bits of its nets as before (a descending vector was saved ascending, every
// bit then on another bit of its nets). The sheet stands for one another tool wrote.
TEST_F(SaveRoundTrip, VectorPlacementsKeepTheOrderOfTheirBits)
{
    defineLibraries();
    core->saveSymbol(QStringLiteral("rtlib"), QStringLiteral("sel"), QStringLiteral("symbol"));
    core->saveTermText(QStringLiteral("A"), QPoint(0, 0), QStringLiteral("input"));
    core->saveTermText(QStringLiteral("Y"), QPoint(40, 0), QStringLiteral("output"));
    core->saveClose();
    struct Case {
        const char *cell;
        qint32 start, stop;
        const char *range;
    };
    for (const Case &c :
         {Case{"down", 4, 1, "upgradeToVectorPlacement(4, 1)"}, Case{"up", 1, 4, "upgradeToVectorPlacement(1, 4)"}}) {
        SCOPED_TRACE(c.cell);
        oa::WriteDesign sheet;
        sheet.cellName = QLatin1String(c.cell);
        oa::WriteInstRecord vector;
        vector.kind = oa::InstKind::Vector;
        vector.name = vector.baseName = QStringLiteral("I");
        vector.libName = QStringLiteral("rtlib");
        vector.cellName = QStringLiteral("sel");
        vector.viewName = QStringLiteral("symbol");
        vector.rangeStart = c.start;
        vector.rangeStop = c.stop;
        sheet.instances.append(vector);
        const QString range = QStringLiteral("<%1:%2>").arg(c.start).arg(c.stop);
        for (const QString &net : {QStringLiteral("a"), QStringLiteral("y")})
            sheet.connectivity.nets.append(oa::WriteNetRecord{net + range, 3, 0, 0});
        sheet.connectivity.instTerms = {oa::WriteInstTermRecord{0, 0, 0}, oa::WriteInstTermRecord{0, 1, 1}};
        const QString view = tempPath(QStringLiteral("libs/rtlib/%1/schematic/").arg(QLatin1String(c.cell)));
        QString error;
        ASSERT_TRUE(oa::writeDesign(view + QStringLiteral("sch.oa"), sheet, error)) << error.toStdString();
        writeFile(view + QStringLiteral("master.tag"), "-- Master.tag File, Rev:1.0\nsch.oa\n");

        const QList<RecordedSignal> first =
            openSchematicView(MasterKey{QStringLiteral("rtlib"), QLatin1String(c.cell), QStringLiteral("schematic")});
        ASSERT_TRUE(errorsOf(first).isEmpty()) << errorsOf(first).join('\n').toStdString();
        const QStringList loaded = normalisedSchematic(first);
        ASSERT_EQ(lines(loaded), lines({R"(addPlacement("sel", "rtlib.oa", (0,0), ""))",
                                        R"(setDataString("devicename", "I"))", QLatin1String(c.range),
                                        QStringLiteral(R"(setVectorPlacementConnection("A", "a%1"))").arg(range),
                                        QStringLiteral(R"(setVectorPlacementConnection("Y", "y%1"))").arg(range)}));

        const MasterKey copy{QStringLiteral("rtlib"), QLatin1String(c.cell) + QStringLiteral("_copy"),
                             QStringLiteral("schematic")};
        host.recorder().clear();
        replaySchematic(core, copy, false, first);
        ASSERT_TRUE(errorsOf(host.log()).isEmpty()) << errorsOf(host.log()).join('\n').toStdString();
        EXPECT_EQ(lines(normalisedSchematic(openSchematicView(copy))), lines(loaded));
    }
}

TEST_F(SaveRoundTrip, PropertiesBelongToTheirOwnObjects)
{
    defineLibraries();
    core->saveSchematic(QStringLiteral("rtlib"), QStringLiteral("props"), QStringLiteral("schematic"));
    core->saveIntProperty(QStringLiteral("ignored"), 1);  // before any instance: no owner, not kept
    core->saveInstance("rtlib", "res", "symbol", QStringLiteral("I0"), QPoint(0, 0), QString());
    core->saveInstance("rtlib", "res", "symbol", QStringLiteral("I1"), QPoint(50, 0), QString());
    core->saveIntProperty(QStringLiteral("w"), 7);
    core->saveColorRect(0, 0, 5, 5, QStringLiteral("red"));
    core->saveColorRect(0, 0, 9, 9, QStringLiteral("blue"));
    core->saveDesignStringProperty(QStringLiteral("note"), QStringLiteral("kept"));
    core->saveClose();
    ASSERT_TRUE(errorsOf(host.log()).isEmpty()) << errorsOf(host.log()).join('\n').toStdString();

    oa::OaDbReader reader;
    ASSERT_TRUE(reader.open(tempPath(QStringLiteral("libs/rtlib/props/schematic/schematic.oa"))))
        << reader.lastError().toStdString();
    QStringList owned;
    for (const auto &p : reader.properties())
        owned << QStringLiteral("%1 %2/%3").arg(p.name).arg(p.ownerType).arg(p.ownerIndex);
    owned.sort();
    // Owners are table rows: the second instance is row 1, the second rectangle row 1, the design's
    // own properties belong to its top block.
    EXPECT_EQ(owned.join(QStringLiteral(", ")), QStringLiteral("color 26/0, color 26/1, note 61/0, w 18/1"));
}

// ---- placement parameters and vias -----------------------------------------------------------------

namespace {

// Each placement of the top content as the normalised line of its master (with the values or entries
// the host hands back with it).
QStringList placedMasters(const QList<RecordedSignal> &content, const QHash<QString, MasterKey> &masters)
{
    QStringList out;
    for (const RecordedSignal &s : content)
        if (s.name == "addCellRef" || s.name == "addCellRefArray")
            out << masters.value(s.args.value(0).toString()).text();
    return out;
}

} // namespace

// A placement of a parameterised master keeps the values the host hands with it: the reload names
// the variant the load named, with equal values (every placement came back with the defaults).
TEST_F(SaveRoundTrip, ParameterisedPlacementsKeepTheirValues)
{
    if (!useKitCopy())
        OATEST_REQUIRE_SAMPLES(oatest::samplesRoot());
    const QString lib = QStringLiteral("aureo_scumv22"), cell = QStringLiteral("contact_pad"),
                  view = QStringLiteral("layout");
    QStringList names, types, defaults;
    core->getPcellParameters(lib, cell, view, names, types, defaults);
    ASSERT_EQ(names.size(), 2);
    ASSERT_TRUE(names.contains(QStringLiteral("xSize")) && names.contains(QStringLiteral("ySize")));
    ASSERT_EQ(defaults.join(QLatin1Char(',')).toStdString(), "200,200");
    // The master's line with its values in the master's order.
    const auto variant = [&](const QString &x, const QString &y) {
        QString line = lib + QStringLiteral("/contact_pad/layout");
        for (const QString &n : names)
            line += QLatin1Char(' ') + n + QLatin1Char('=') + (n == QLatin1String("xSize") ? x : y);
        return line;
    };

    core->saveLayout(lib, QStringLiteral("pads"), view, false, {}, {});
    core->saveCellrefMultiplier(lib, cell, view, QPoint(0, 0), QString(), QStringLiteral("P1"), names,
                                {QStringLiteral("250"), QStringLiteral("250")}, {}, {});
    core->saveCellrefMultiplier(lib, cell, view, QPoint(1000, 0), QStringLiteral("R90"), QStringLiteral("P2"),
                                {QStringLiteral("xSize")}, {QStringLiteral("312.5")}, {}, {});
    core->saveCellrefArray(lib, cell, view, QPoint(0, 5000), QString(), QStringLiteral("A1"), names,
                           {QStringLiteral("250"), QStringLiteral("250")}, 300, 300, 4, 12);
    core->saveCellrefMultiplier(lib, cell, view, QPoint(0, -1000), QString(), QStringLiteral("P3"), {}, {}, {}, {});
    core->saveClose();
    ASSERT_TRUE(errorsOf(host.log()).isEmpty()) << errorsOf(host.log()).join('\n').toStdString();

    host.cells.clear();
    const ReceivedCell back = openLayoutCell(MasterKey{lib, QStringLiteral("pads"), view});
    EXPECT_EQ(lines(placedMasters(back.content, streams.masters)),
              lines({variant("250", "250"), variant("312.5", "200"), variant("250", "250"), variant("200", "200")}));
}

// A placement of a master that does not read (no design file, no database, one cut short) keeps the
// values the host gave, as the texts it gave them, and the host hears why the master's own parameters
// are not known (the placement was saved without any parameters, and nothing was said).
TEST_F(SaveRoundTrip, PlacementsOfAMasterThatDoesNotReadKeepTheHostsValues)
{
    const QString libDir = copyAureoLib();
    const QString lib = QStringLiteral("aureo_lib"), view = QStringLiteral("layout");
    const QString padFile = libDir + QStringLiteral("/probe_pad/layout/layout.oa");
    QFile pad(padFile);
    ASSERT_TRUE(pad.open(QIODevice::ReadOnly));
    const QByteArray whole = pad.readAll();
    pad.close();
    const struct {
        const char *what, *cell;
        QByteArray bytes; // the master's design file
        const char *reason;
    } cases[] = {
        {"no design file", "no_pad", QByteArray(), "no design file of the master is found"},
        {"no database", "probe_pad", QByteArray(64, 'x'), "layout.oa: "},
        {"cut short", "probe_pad", whole.left(16000), "lies beyond the end of the file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.bytes.isEmpty())
            writeFile(padFile, c.bytes);
        const QString cell = QLatin1String(c.cell), top = QStringLiteral("top_") + QString::number(&c - cases);
        host.recorder().clear();
        core->saveLayout(lib, top, view, false, {}, {});
        core->saveCellrefMultiplier(lib, cell, view, QPoint(0, 0), QString(), QStringLiteral("P1"),
                                    {QStringLiteral("flip"), QStringLiteral("w")},
                                    {QStringLiteral("true"), QStringLiteral("2.5")}, {}, {});
        core->saveCellrefMultiplier(lib, cell, view, QPoint(100, 0), QString(), QStringLiteral("P2"),
                                    {QStringLiteral("flip")}, {QStringLiteral("nil")}, {}, {});
        core->saveClose();
        ASSERT_TRUE(errorsOf(host.log()).isEmpty()) << errorsOf(host.log()).join('\n').toStdString();
        QStringList warnings; // once for the master, not per placement
        for (const RecordedSignal &s : signalsNamed("reportError"))
            warnings << QStringLiteral("%1 [%2] %3")
                            .arg(s.args.value(1).toInt())
                            .arg(s.args.value(2).toString(), s.args.value(0).toString());
        const QString prefix =
            QStringLiteral("2 [%1/%2/%3] The parameters of the master do not read: ").arg(lib, cell, view);
        EXPECT_EQ(warnings.size(), 1) << lines(warnings);
        EXPECT_TRUE(warnings.value(0).startsWith(prefix) && warnings.value(0).contains(QLatin1String(c.reason)))
            << lines(warnings);

        oa::OaDbReader reader;
        ASSERT_TRUE(reader.open(libDir + QStringLiteral("/%1/layout/layout.oa").arg(top)))
            << reader.lastError().toStdString();
        QMap<qint32, QStringList> byHeader;
        for (const oa::ParamRecord &p : reader.designParams())
            byHeader[p.ownerIndex + 1] << QStringLiteral("%1:%2=%3").arg(p.name).arg(p.valueType).arg(p.value);
        ASSERT_EQ(reader.instances().size(), 2);
        EXPECT_EQ(byHeader.value(reader.instances().at(0).headerIndex).join(' '),
                  QStringLiteral("flip:2=\"true\" w:2=\"2.5\""));
        EXPECT_EQ(byHeader.value(reader.instances().at(1).headerIndex).join(' '), QStringLiteral("flip:2=\"nil\""));
    }
}

// Standard vias come back as vias of their definition with their values: a via master the reader
// names without a library was refused ("instance needs a lib/cell/view master reference"), and with
// a library it was written as an instance of a cell that is not there.
TEST_F(SaveRoundTrip, StandardViasComeBackAsViasOfTheirDefinition)
{
    if (!useKitCopy())
        OATEST_REQUIRE_SAMPLES(oatest::samplesRoot());
    const QString lib = QStringLiteral("aureo_scm3c");
    const ReceivedCell first = openLayoutCell(MasterKey{lib, QStringLiteral("breakout"), QStringLiteral("layout")});
    MasterKey via;
    for (const QString &line : placedMasters(first.content, streams.masters))
        for (const MasterKey &m : std::as_const(streams.masters))
            if (m.isVia() && m.text() == line)
                via = m;
    ASSERT_TRUE(via.isVia()) << "breakout places no standard via";
    ASSERT_TRUE(via.lib.isEmpty());

    // The real cell, and vias of the same definition with values of their own and with none.
    QStringList ownNames = via.dataNames, ownValues = via.dataValues;
    ownValues[ownNames.indexOf(QStringLiteral("cutColumns"))] = QStringLiteral("3");
    ownValues[ownNames.indexOf(QStringLiteral("cutRows"))] = QStringLiteral("2");
    ownValues[ownNames.indexOf(QStringLiteral("cutSpacing"))] = QStringLiteral("500/700");
    const MasterKey saved{lib, QStringLiteral("breakout_rt"), QStringLiteral("layout")};
    host.recorder().clear();
    replayLayout(core, saved, first.content, streams.masters);
    ASSERT_TRUE(errorsOf(host.log()).isEmpty()) << errorsOf(host.log()).join('\n').toStdString();
    core->saveLayout(lib, QStringLiteral("vias"), QStringLiteral("layout"), false, {}, {});
    core->saveVia(QString(), via.cell, via.view, QPoint(100, 200), QStringLiteral("R90"), QStringLiteral("V1"),
                  ownNames, ownValues, {}, {});
    core->saveVia(QString(), via.cell, via.view, QPoint(-100, 0), QString(), QStringLiteral("V2"), {}, {}, {}, {});
    core->saveClose();
    ASSERT_TRUE(errorsOf(host.log()).isEmpty()) << errorsOf(host.log()).join('\n').toStdString();

    host.cells.clear();
    const ReceivedCell back = openLayoutCell(saved);
    EXPECT_TRUE(errorsOf(host.log()).isEmpty()) << errorsOf(host.log()).join('\n').toStdString();
    EXPECT_EQ(lines(normalisedLayout(back.content, streams.masters)),
              lines(normalisedLayout(first.content, streams.masters)));

    host.cells.clear();
    const ReceivedCell vias = openLayoutCell(MasterKey{lib, QStringLiteral("vias"), QStringLiteral("layout")});
    EXPECT_TRUE(errorsOf(host.log()).isEmpty()) << errorsOf(host.log()).join('\n').toStdString();
    const QStringList placed = placedMasters(vias.content, streams.masters);
    ASSERT_EQ(placed.size(), 2);
    MasterKey own = via;
    own.dataValues = ownValues;
    EXPECT_EQ(placed[0].toStdString(), own.text().toStdString());
    // Without entries: the definition's own via.
    EXPECT_TRUE(placed[1].startsWith(QStringLiteral("/") + via.cell + QStringLiteral("/layout oaType=oaStdVia oaViaDefName=")
                                     + via.cell + QLatin1Char(' ')))
        << placed[1].toStdString();
}

static QStringList withoutViaRows(QStringList lines);

// The standard vias of a cell saved into a library that has no technology (one made by addLibrary)
// keep their definitions: the library is attached to the technology of the layout loaded last, as
// real libraries name theirs in data.dm, and the vias come back. Where no technology would define
// them on reading the cell again, the save is refused with the reason and nothing is written.
TEST_F(SaveRoundTrip, StandardViasAreSavedOnlyWhereTheirDefinitionsAreFound)
{
    if (!useKitCopy())
        OATEST_REQUIRE_SAMPLES(oatest::samplesRoot());
    const QString source = QStringLiteral("aureo_scm3c");
    const ReceivedCell first = openLayoutCell(MasterKey{source, QStringLiteral("breakout"), QStringLiteral("layout")});
    MasterKey via;
    for (const MasterKey &m : std::as_const(streams.masters))
        if (m.isVia())
            via = m;
    ASSERT_TRUE(via.isVia()) << "breakout places no standard via";

    ASSERT_TRUE(core->addLibrary(QStringLiteral("fresh"), tempPath(QStringLiteral("libs/fresh")), true));
    const MasterKey saved{QStringLiteral("fresh"), QStringLiteral("breakout"), QStringLiteral("layout")};
    host.recorder().clear();
    replayLayout(core, saved, first.content, streams.masters);
    ASSERT_TRUE(errorsOf(host.log()).isEmpty()) << errorsOf(host.log()).join('\n').toStdString();
    host.cells.clear();
    const ReceivedCell back = openLayoutCell(saved);
    EXPECT_TRUE(errorsOf(host.log()).isEmpty()) << errorsOf(host.log()).join('\n').toStdString();
    EXPECT_EQ(lines(withoutViaRows(normalisedLayout(back.content, streams.masters))),
              lines(withoutViaRows(normalisedLayout(first.content, streams.masters))));
    // The library names its technology as the real library the cell came from names it.
    const auto techLibName = [](const QString &libraryDir) {
        oa::OaDbReader reader;
        if (reader.open(libraryDir + QStringLiteral("/data.dm")))
            for (const oa::PropRecord &p : reader.properties())
                if (p.name == QLatin1String("techLibName"))
                    return QStringLiteral("%1 %2").arg(p.valueType).arg(p.value);
        return QString();
    };
    EXPECT_EQ(techLibName(tempPath(QStringLiteral("libs/fresh"))), techLibName(core->getLibraryPath(source)));
    EXPECT_TRUE(techLibName(core->getLibraryPath(source)).endsWith(QStringLiteral("aureo_lib\"")));

    // A cell without vias in a library without a technology: its load maps no technology.
    ASSERT_TRUE(core->addLibrary(QStringLiteral("bare"), tempPath(QStringLiteral("libs/bare")), true));
    core->saveLayout(QStringLiteral("bare"), QStringLiteral("plain"), QStringLiteral("layout"), false, {}, {});
    core->saveBox(QRect(0, 0, 5, 5), 1, 0, QString());
    core->saveClose();
    ASSERT_TRUE(core->addLibrary(QStringLiteral("named"), tempPath(QStringLiteral("libs/named")), true));
    QString error;
    ASSERT_TRUE(oa::writeDataDm(tempPath(QStringLiteral("libs/named/data.dm")),
                                QHash<QString, QString>{{QStringLiteral("techLibName"), QStringLiteral("nosuchlib")}},
                                error))
        << error.toStdString();
    ASSERT_TRUE(core->addLibrary(QStringLiteral("cut"), tempPath(QStringLiteral("libs/cut")), true));
    const QString techDb = core->getLibraryPath(QStringLiteral("aureo_lib")) + QStringLiteral("/tech.db");
    QFile whole(techDb);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    writeFile(tempPath(QStringLiteral("libs/cut/tech.db")), whole.readAll().left(whole.size() / 2));

    const struct {
        const char *what;
        const char *lib;
        const char *entry; // one of the via's entries the host hands back otherwise, or ""
        const char *value;
        bool loadsBare; // the layout loaded last is one of a library without a technology
        QString reason;
    } cases[] = {
        {"a definition the technology does not hold", "aureo_scm3c", "oaViaDefName", "NEWVIA", false,
         QStringLiteral("standard via definition NEWVIA is not in the technology of aureo_lib (")},
        {"a definition of that name on other layers", "fresh", "layer1", "999", false,
         QStringLiteral("standard via definition %1 of the technology of aureo_lib joins layers ").arg(via.cell)},
        {"no technology, and none loaded", "bare", "", "", true, QStringLiteral("library bare has no technology")},
        {"a technology library not in lib.defs", "named", "", "", false,
         QStringLiteral("technology library nosuchlib is not in lib.defs")},
        {"its own technology cut short", "cut", "", "", false, tempPath(QStringLiteral("libs/cut/tech.db: "))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString lib = QString::fromLatin1(c.lib);
        host.cells.clear();
        openLayoutCell(c.loadsBare
                           ? MasterKey{QStringLiteral("bare"), QStringLiteral("plain"), QStringLiteral("layout")}
                           : MasterKey{source, QStringLiteral("breakout"), QStringLiteral("layout")});
        QStringList values = via.dataValues;
        if (*c.entry)
            values[via.dataNames.indexOf(QLatin1String(c.entry))] = QString::fromLatin1(c.value);
        const QString libraryDir = core->getLibraryPath(lib);
        QFile sideFile(libraryDir + QStringLiteral("/data.dm"));
        const QByteArray sideBefore = sideFile.open(QIODevice::ReadOnly) ? sideFile.readAll() : QByteArray();
        sideFile.close();
        host.recorder().clear();
        core->saveLayout(lib, QStringLiteral("vias"), QStringLiteral("layout"), false, {}, {});
        core->saveBox(QRect(0, 0, 5, 5), 1, 0, QString());
        core->saveVia(QString(), via.cell, via.view, QPoint(100, 200), QString(), QStringLiteral("V1"), via.dataNames,
                      values, {}, {});
        core->saveClose();
        const QList<RecordedSignal> errors = signalsNamed("reportError");
        ASSERT_EQ(errors.size(), 2);
        EXPECT_EQ(errors[0].toText(), QStringLiteral("reportError(\"Aborted.\", 0, \"\")"));
        EXPECT_TRUE(errors[1].args.value(0).toString().startsWith(c.reason))
            << errors[1].args.value(0).toString().toStdString();
        EXPECT_FALSE(QFileInfo::exists(libraryDir + QStringLiteral("/vias")));
        QFile after(libraryDir + QStringLiteral("/data.dm"));
        EXPECT_EQ(after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray(), sideBefore);
    }
}

namespace {

// Saves of custom vias, on a library "vialib" made by the writers: its technology defines the custom
// vias CUT12 and PAD and the standard via STD12; its layout "top" places its cell "cut" as a custom
// via of CUT12 twice and as a plain instance once, and aureo_lib's parameterised "probe_pad" as a
// custom via of PAD (a custom via's master is read as it is stored, not as a variant).
class CustomViaSave : public SaveRoundTrip {
protected:
    void SetUp() override
    {
        SaveRoundTrip::SetUp();
        copyAureoLib();
        const QString dir = makeLibrary(QStringLiteral("libs/vialib"));
        writeFile(tempPath(QStringLiteral("work/lib.defs")),
                  "DEFINE aureo_lib ../libs/aureo_lib\nDEFINE vialib ../libs/vialib\n");
        oa::WriteTechnology tech;
        for (const auto &[number, name] : {std::pair{1, "M1"}, {2, "M2"}, {3, "CUT"}}) {
            oa::WriteTechLayer layer;
            layer.number = number;
            layer.name = QString::fromLatin1(name);
            tech.layers.append(layer);
        }
        for (const auto &[name, custom] : {std::pair{"CUT12", true}, {"PAD", true}, {"STD12", false}}) {
            oa::WriteViaDef def;
            def.name = QString::fromLatin1(name);
            def.custom = custom;
            def.layer1 = 1;
            def.layer2 = 2;
            tech.viaDefs.append(def);
        }
        QString error;
        ASSERT_TRUE(oa::writeTechnology(dir + QStringLiteral("/tech.db"), tech, error)) << error.toStdString();

        oa::WriteDesign cut;
        cut.cellName = QStringLiteral("cut");
        cut.shapes = {box(1, {-100, -100, 100, 100}), box(3, {-50, -50, 50, 50}), box(2, {-80, -120, 80, 120})};
        ASSERT_TRUE(oa::writeDesign(dir + QStringLiteral("/cut/layout/layout.oa"), cut, error)) << error.toStdString();

        oa::WriteDesign top;
        top.cellName = QStringLiteral("top");
        top.shapes = {box(1, {0, 0, 1000, 1000})};
        oa::WriteInstRecord plain;
        plain.name = QStringLiteral("I0");
        plain.libName = QStringLiteral("vialib");
        plain.cellName = QStringLiteral("cut");
        plain.viewName = QStringLiteral("layout");
        plain.origin = {700, 700};
        top.instances = {plain};
        top.vias = {customVia("CUT12", "vialib", "cut", {100, 200}, oa::Orientation::R0),
                    customVia("CUT12", "vialib", "cut", {300, 200}, oa::Orientation::R90),
                    customVia("PAD", "aureo_lib", "probe_pad", {500, 500}, oa::Orientation::R0)};
        ASSERT_TRUE(oa::writeDesign(dir + QStringLiteral("/top/layout/layout.oa"), top, error)) << error.toStdString();
    }

    static oa::WriteShapeRecord box(qint32 layer, oa::ObjBox b)
    {
        oa::WriteShapeRecord s;
        s.kind = oa::WriteShapeKind::Rect;
        s.layer = layer;
        s.box = b;
        return s;
    }

    static oa::WriteViaRecord customVia(const char *def, const char *lib, const char *cell, oa::ObjPoint at,
                                        oa::Orientation orientation)
    {
        oa::WriteViaRecord v;
        v.custom = true;
        v.viaDefName = QString::fromLatin1(def);
        v.libName = QString::fromLatin1(lib);
        v.cellName = QString::fromLatin1(cell);
        v.viewName = QStringLiteral("layout");
        v.origin = at;
        v.orientation = orientation;
        return v;
    }

    // The vias of a design file, "kind definition lib/cell/view (x,y) orientation", and the masters
    // of its instances.
    static QStringList storedPlacements(const QString &file)
    {
        oa::OaDbReader r;
        if (!r.open(file))
            return {r.lastError()};
        QStringList out;
        for (const oa::ViaRecord &v : r.vias())
            out << QStringLiteral("%1 %2 %3/%4/%5 (%6,%7) %8")
                       .arg(QLatin1String(v.kind == oa::ViaKind::Custom ? "custom" : "standard"), v.viaDefName,
                            v.libName, v.cellName, v.viewName)
                       .arg(v.x)
                       .arg(v.y)
                       .arg(oa::orientationName(oa::code(v.orientation)));
        for (const oa::InstRecord &i : r.instances())
            out << QStringLiteral("instance %1/%2/%3").arg(i.libName, i.cellName, i.viewName);
        return out;
    }

    // Saves one custom via of vialib's "cut" as the host hands it back, naming the definition given.
    void saveOneCustomVia(const QString &lib, const QString &definition)
    {
        core->saveLayout(lib, QStringLiteral("vias"), QStringLiteral("layout"), false, {}, {});
        core->saveBox(QRect(0, 0, 5, 5), 1, 0, QString());
        core->saveVia(QStringLiteral("vialib"), QStringLiteral("cut"), QStringLiteral("layout"), QPoint(100, 200),
                      QString(), QStringLiteral("V1"), {QStringLiteral("oaType"), QStringLiteral("oaViaDefName")},
                      {QStringLiteral("oaCustomVia"), definition}, {}, {});
        core->saveClose();
    }
};

} // namespace

// Custom vias loaded and saved back as the host saves them come back as custom vias of their
// definitions, with their masters' own shapes: they were saved as instances of the via masters,
// which read back as placements (of a parameterised master: as its variant with default values).
// Saved into a library made without a technology, the library takes the technology that defines
// them, as for standard vias.
TEST_F(CustomViaSave, CustomViasComeBackAsCustomViasOfTheirDefinitions)
{
    const MasterKey original{QStringLiteral("vialib"), QStringLiteral("top"), QStringLiteral("layout")};
    const ReceivedCell first = openLayoutCell(original);
    ASSERT_TRUE(errorsOf(host.log()).isEmpty()) << errorsOf(host.log()).join('\n').toStdString();
    // A custom via's master comes with the via's entries, a cell of its own beside the plain placement.
    const QString cutVia = QStringLiteral("vialib/cut/layout oaType=oaCustomVia oaViaDefName=CUT12");
    EXPECT_EQ(lines(placedMasters(first.content, streams.masters)),
              lines({QStringLiteral("vialib/cut/layout"), cutVia, cutVia,
                     QStringLiteral("aureo_lib/probe_pad/layout oaType=oaCustomVia oaViaDefName=PAD")}));
    const QString originalFile = tempPath(QStringLiteral("libs/vialib/top/layout/layout.oa"));

    ASSERT_TRUE(core->addLibrary(QStringLiteral("fresh"), tempPath(QStringLiteral("libs/fresh")), true));
    for (const MasterKey &saved :
         {MasterKey{QStringLiteral("vialib"), QStringLiteral("top_rt"), QStringLiteral("layout")},
          MasterKey{QStringLiteral("fresh"), QStringLiteral("top"), QStringLiteral("layout")}}) {
        SCOPED_TRACE(saved.text().toStdString());
        host.recorder().clear();
        replayLayout(core, saved, first.content, streams.masters);
        ASSERT_TRUE(errorsOf(host.log()).isEmpty()) << errorsOf(host.log()).join('\n').toStdString();
        host.cells.clear();
        const ReceivedCell back = openLayoutCell(saved);
        EXPECT_TRUE(errorsOf(host.log()).isEmpty()) << errorsOf(host.log()).join('\n').toStdString();
        EXPECT_TRUE(signalsNamed("pcellPluginMissing").isEmpty());
        EXPECT_EQ(lines(withoutViaRows(normalisedLayout(back.content, streams.masters))),
                  lines(withoutViaRows(normalisedLayout(first.content, streams.masters))));
        const QString file =
            core->getLibraryPath(saved.lib) + QStringLiteral("/") + saved.cell + QStringLiteral("/layout/layout.oa");
        EXPECT_EQ(lines(storedPlacements(file)), lines(storedPlacements(originalFile)));
    }
    // The new library names the technology its custom vias are defined in.
    oa::OaDbReader side;
    ASSERT_TRUE(side.open(tempPath(QStringLiteral("libs/fresh/data.dm")))) << side.lastError().toStdString();
    QStringList techLibName;
    for (const oa::PropRecord &p : side.properties())
        if (p.name == QLatin1String("techLibName"))
            techLibName << p.value;
    EXPECT_EQ(techLibName, QStringList{QStringLiteral("\"vialib\"")});
}

// A custom via is saved only where its definition is found as a custom one on reading the design
// again; otherwise the save is refused with the reason and nothing is written (it was written
// without a look at the technology).
TEST_F(CustomViaSave, CustomViasAreSavedOnlyWhereTheirDefinitionsAreFound)
{
    ASSERT_TRUE(core->addLibrary(QStringLiteral("bare"), tempPath(QStringLiteral("libs/bare")), true));
    core->saveLayout(QStringLiteral("bare"), QStringLiteral("plain"), QStringLiteral("layout"), false, {}, {});
    core->saveBox(QRect(0, 0, 5, 5), 1, 0, QString());
    core->saveClose();
    const struct {
        const char *what;
        const char *lib;
        const char *definition;
        QString reason;
    } cases[] = {
        {"a definition the technology does not hold", "vialib", "NOSUCH",
         QStringLiteral("custom via definition NOSUCH is not in the technology of vialib (")},
        {"a standard definition of that name", "vialib", "STD12",
         QStringLiteral("via definition STD12 of the technology of vialib is a standard one, the saved via a custom "
                        "via (")},
        {"no technology, and none loaded", "bare", "CUT12",
         QStringLiteral("library bare has no technology (no tech.db, no techLibName in data.dm) to define custom via "
                        "CUT12")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString lib = QString::fromLatin1(c.lib);
        host.cells.clear();
        openLayoutCell(MasterKey{lib, lib == QLatin1String("bare") ? QStringLiteral("plain") : QStringLiteral("top"),
                                 QStringLiteral("layout")});
        const QString libraryDir = core->getLibraryPath(lib);
        const QByteArray before = treeDigest();
        host.recorder().clear();
        saveOneCustomVia(lib, QString::fromLatin1(c.definition));
        const QList<RecordedSignal> errors = signalsNamed("reportError");
        ASSERT_EQ(errors.size(), 2);
        EXPECT_EQ(errors[0].toText(), QStringLiteral("reportError(\"Aborted.\", 0, \"\")"));
        EXPECT_TRUE(errors[1].args.value(0).toString().startsWith(c.reason))
            << errors[1].args.value(0).toString().toStdString();
        EXPECT_FALSE(QFileInfo::exists(libraryDir + QStringLiteral("/vias")));
        EXPECT_EQ(treeDigest(), before);
    }
    // The custom definition itself is saved.
    host.recorder().clear();
    saveOneCustomVia(QStringLiteral("vialib"), QStringLiteral("CUT12"));
    EXPECT_TRUE(signalsNamed("reportError").isEmpty());
    EXPECT_EQ(lines(storedPlacements(tempPath(QStringLiteral("libs/vialib/vias/layout/layout.oa")))),
              "custom CUT12 vialib/cut/layout (100,200) ");
}

// Every layout of the real kit that places standard vias, loaded, saved into a library made by
// addLibrary and loaded again, gives back the same content with its vias.
TEST_F(SaveRoundTrip, EveryKitLayoutWithStandardViasKeepsThemInANewLibrary)
{
    if (!useKitCopy())
        OATEST_REQUIRE_SAMPLES(oatest::samplesRoot());
    ASSERT_TRUE(core->addLibrary(QStringLiteral("fresh"), tempPath(QStringLiteral("libs/fresh")), true));
    int withVias = 0, placements = 0;
    QStringList differing;
    for (const QString &lib : core->getLibraries()) {
        if (lib == QLatin1String("fresh"))
            continue;
        for (const QString &cell : core->getCells(lib)) {
            for (const QString &view : core->getViews(lib, cell)) {
                if (core->getViewType(lib, cell, view) != QLatin1String("maskLayout"))
                    continue;
                const MasterKey original{lib, cell, view};
                host.cells.clear();
                streams = StreamReader();
                const ReceivedCell first = openLayoutCell(original);
                int vias = 0;
                for (const RecordedSignal &s : first.content)
                    if (s.name == "addCellRef" && streams.masters.value(s.args.value(0).toString()).isVia() &&
                        streams.masters.value(s.args.value(0).toString()).lib.isEmpty())
                        ++vias;
                if (vias == 0)
                    continue;
                ++withVias;
                placements += vias;
                const MasterKey saved{QStringLiteral("fresh"), lib + QLatin1Char('_') + cell, view};
                host.recorder().clear();
                replayLayout(core, saved, first.content, streams.masters);
                const QStringList saveErrors = errorsOf(host.log());
                host.cells.clear();
                const ReceivedCell back = openLayoutCell(saved);
                const QStringList loadErrors = errorsOf(host.log());
                const QStringList before =
                    withoutViaRows(normalisedLayout(first.content, streams.masters, LayoutProperties));
                const QStringList after =
                    withoutViaRows(normalisedLayout(back.content, streams.masters, LayoutProperties));
                if (!saveErrors.isEmpty() || !loadErrors.isEmpty() || before != after)
                    differing << original.text() + QStringLiteral(": ") + (saveErrors + loadErrors).mid(0, 2).join(' ');
            }
        }
    }
    EXPECT_GT(withVias, 0);
    EXPECT_TRUE(differing.isEmpty()) << differing.size() << " of " << withVias << " differ:\n"
                                     << differing.join(QLatin1Char('\n')).toStdString();
    std::printf("%d of %d kit layouts with standard vias (%d via placements) keep them in a new library\n",
                int(withVias - differing.size()), withVias, placements);
}

// A via has no name of its own: the reader names it by its table row ("V__<row>"), and a file whose
// via table has free rows numbers them otherwise than the saved file, which has none.
static QStringList withoutViaRows(QStringList lines)
{
    static const QRegularExpression row(QStringLiteral("\"V__[0-9]+\"\\)$"));
    for (QString &line : lines)
        line.replace(row, QStringLiteral("\"V__\")"));
    return lines;
}

// Every layout of the real kit, loaded, saved as the host saves it and loaded again, gives back the
// same shapes, placements, via placements and placement parameters.
TEST_F(SaveRoundTrip, EveryKitLayoutReadsBackAsSaved)
{
    // What the layout save operations cannot carry, apart from properties: a text whose alignment
    // the host has no number for, and a path of a style the host cannot hand over.
    const QStringList beyondTheSave = {QStringLiteral("aureo_scm3c/contact_pad/layout"),
                                       QStringLiteral("scm3c_outline/scm3c_chip/layout")};
    if (!useKitCopy())
        OATEST_REQUIRE_SAMPLES(oatest::samplesRoot());
    QList<MasterKey> layouts;
    for (const QString &lib : core->getLibraries())
        for (const QString &cell : core->getCells(lib))
            for (const QString &view : core->getViews(lib, cell))
                if (core->getViewType(lib, cell, view) == QLatin1String("maskLayout"))
                    layouts.append(MasterKey{lib, cell, view});
    ASSERT_GT(layouts.size(), 100);
    QStringList differing;
    int beyond = 0;
    for (const MasterKey &original : layouts) {
        SCOPED_TRACE(original.text().toStdString());
        host.cells.clear();
        const ReceivedCell first = openLayoutCell(original);
        const MasterKey saved{original.lib, original.cell + QStringLiteral("__rt"), original.view};
        host.recorder().clear();
        replayLayout(core, saved, first.content, streams.masters);
        const QStringList saveErrors = errorsOf(host.log());
        host.cells.clear();
        const ReceivedCell back = openLayoutCell(saved);
        // The layout save operations carry no shape or cell properties.
        const QStringList before = withoutViaRows(normalisedLayout(first.content, streams.masters, LayoutProperties));
        const QStringList after = withoutViaRows(normalisedLayout(back.content, streams.masters, LayoutProperties));
        if (before != after && beyondTheSave.contains(original.text())) {
            ++beyond;
            continue;
        }
        if (!saveErrors.isEmpty() || before != after) {
            qsizetype at = 0;
            while (at < before.size() && at < after.size() && before[at] == after[at])
                ++at;
            differing << original.text() + QStringLiteral(": ") + saveErrors.join(QLatin1Char(' '))
                             + QStringLiteral(" line %1 of %2/%3: %4 | %5")
                                   .arg(at)
                                   .arg(before.size())
                                   .arg(after.size())
                                   .arg(before.value(at).left(160), after.value(at).left(160));
        }
    }
    EXPECT_TRUE(differing.isEmpty()) << differing.size() << " of " << layouts.size() << " layouts differ:\n"
                                     << differing.join(QLatin1Char('\n')).toStdString();
    std::printf("%lld of %lld kit layouts read back as saved, %d differ only in what the save cannot carry\n",
                static_cast<long long>(layouts.size() - differing.size() - beyond),
                static_cast<long long>(layouts.size()), beyond);
}
