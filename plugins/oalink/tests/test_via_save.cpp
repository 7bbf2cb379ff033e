// Vias saved through the link plug-in: standard vias of the technology's definitions are written
// into the design and read back with their values through the link plug-in and the native one;
// a definition the save has to make goes into the technology's file first.
#include "FileSizeLimit.h"
#include "LayoutStreams.h"
#include "LinkFixture.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/Vocabulary.h>
#include <optional>

using namespace linktest;

namespace {

struct ViaPlacement {
    QPoint at;
    QString orientation;
    QStringList names, values;
};

// The via masters of a load by the name their references use: each master's cell data pairs.
QMap<QString, QStringList> viaMasterData(const QList<RecordedSignal> &log)
{
    QMap<QString, QStringList> out;
    QString cell;
    for (const RecordedSignal &s : log) {
        if (s.name == "addCell")
            cell = s.args.value(0).toString();
        else if (s.name == "addCellData" && !cell.isEmpty())
            out[cell] << s.args.value(0).toString() << s.args.value(1).toString();
    }
    return out;
}

// "defName (x,y) orientation: pairs" per via reference of a load, in the order they came.
QStringList viasOfLoad(const QList<RecordedSignal> &log)
{
    const QMap<QString, QStringList> data = viaMasterData(log);
    QStringList out;
    for (const RecordedSignal &s : log) {
        const QString master = s.args.value(0).toString();
        if (s.name != "addCellRef" || !data.contains(master))
            continue;
        const QPoint at = s.args.value(1).toPoint();
        out << QStringLiteral("%1 (%2,%3) %4: %5")
                   .arg(s.args.value(3).toString())
                   .arg(at.x())
                   .arg(at.y())
                   .arg(s.args.value(2).toString(), data.value(master).join(QLatin1Char(' ')));
    }
    return out;
}

// The value of key in a list of name/value pairs.
QString pairValue(const QStringList &pairs, const QString &key)
{
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        if (pairs.at(i) == key)
            return pairs.at(i + 1);
    return QString();
}

void saveVias(oaPlugInCore *core, const QString &lib, const QString &cell, const QList<ViaPlacement> &vias)
{
    core->saveLayout(lib, cell, QStringLiteral("layout"), false, {}, {});
    core->saveBox(QRect(0, 0, 100, 100), 1, 0, QString());
    for (const ViaPlacement &v : vias)
        core->saveVia(lib, QStringLiteral("via"), QStringLiteral("layout"), v.at, v.orientation, QString(), v.names,
                      v.values, {}, {});
    core->saveClose();
}

QStringList loadVias(TestHost &host, oaPlugInCore *core, const QString &lib, const QString &cell)
{
    host.recorder().clear();
    host.cells.clear();
    core->openLayout(lib, cell, QStringLiteral("layout"), QString());
    return viasOfLoad(host.log());
}

} // namespace

using LinkViaSave = LinkTest;

TEST_P(LinkViaSave, StandardViasOfTheTechnologyReadBackWithTheirValues)
{
    addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    const QString lib = QStringLiteral("mini");
    const QList<ViaPlacement> vias = {
        {QPoint(100, 200), QStringLiteral("R90"),
         {"oaType", "oaViaDefName", "cutWidth", "cutHeight", "cutColumns", "cutRows", "cutSpacing", "layer1Enc",
          "layer2Enc", "cutLayer"},
         {"oaStdVia", "HM1xHM2", "2000", "2000", "2", "1", "400/400", "0/1000", "1000/0", "14"}},
        // Only the definition: every value as the defaults of the save give it.
        {QPoint(-300, 0), QString(), {"oaType", "oaViaDefName"}, {"oaStdVia", "POLY1xHM1"}},
        {QPoint(100, -200), QStringLiteral("M"),
         {"oaType", "oaViaDefName", "cutWidth", "cutHeight", "cutColumns", "cutRows", "cutSpacing", "layer1Enc",
          "layer2Enc", "cutLayer"},
         {"oaStdVia", "HM1xHM2", "2000", "2000", "2", "1", "400/400", "0/1000", "1000/0", "14"}},
    };
    host.recorder().clear();
    EXPECT_EQ(capturedOutput([&] { saveVias(core, lib, QStringLiteral("v"), vias); }), QString());
    EXPECT_TRUE(host.recorder().named("reportError").isEmpty());

    const QStringList read = loadVias(host, core, lib, QStringLiteral("v"));
    ASSERT_EQ(read.size(), 3) << read.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(read.at(0).startsWith(QStringLiteral("HM1xHM2 (100,200) R90: oaType oaStdVia oaViaDefName HM1xHM2 "
                                                     "layer1Enc 0/1000 layer2Enc 1000/0 ")))
        << read.at(0).toStdString();
    EXPECT_TRUE(read.at(0).contains(QStringLiteral(" cutSpacing 400/400 originOffset 0/0 cutWidth 2000 cutHeight 2000 "
                                                   "cutLayer 14 cutColumns 2 cutRows 1 ")))
        << read.at(0).toStdString();
    EXPECT_TRUE(read.at(1).startsWith(QStringLiteral("POLY1xHM1 (-300,0) : "))) << read.at(1).toStdString();
    EXPECT_TRUE(read.at(1).contains(QStringLiteral(" cutSpacing 100/100 "))) << read.at(1).toStdString();
    EXPECT_TRUE(read.at(2).startsWith(QStringLiteral("HM1xHM2 (100,-200) M: "))) << read.at(2).toStdString();

    // The values read back are what a host saves again: a second save of them reads back the same.
    QList<ViaPlacement> again;
    const QMap<QString, QStringList> data = viaMasterData(host.log());
    for (const RecordedSignal &s : host.log()) {
        if (s.name != "addCellRef" || !data.contains(s.args.value(0).toString()))
            continue;
        ViaPlacement v{s.args.value(1).toPoint(), s.args.value(2).toString(), {}, {}};
        const QStringList pairs = data.value(s.args.value(0).toString());
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
            v.names << pairs.at(i);
            v.values << pairs.at(i + 1);
        }
        again << v;
    }
    ASSERT_EQ(again.size(), 3);
    saveVias(core, lib, QStringLiteral("w"), again);
    EXPECT_EQ(loadVias(host, core, lib, QStringLiteral("w")), read);

    // The native plug-in reads the same vias from the file: definition, place and orientation (it
    // draws no via without a cut, as the one of defaults is).
    NativePlugin native;
    native.host.recorder().clear();
    native.core->openLayout(lib, QStringLiteral("v"), QStringLiteral("layout"), path(QStringLiteral("libs/mini")));
    QStringList nativeRefs;
    for (const RecordedSignal &s : native.host.recorder().named("addCellRef")) {
        const QPoint at = s.args.value(1).toPoint();
        nativeRefs << QStringLiteral("%1 (%2,%3) %4")
                          .arg(s.args.value(0).toString().section(QLatin1Char('~'), 0, 0))
                          .arg(at.x())
                          .arg(at.y())
                          .arg(s.args.value(2).toString());
    }
    EXPECT_EQ(nativeRefs, (QStringList{"HM1xHM2 (100,200) R90", "HM1xHM2 (100,-200) M"}));
    // Its via master is drawn with the via's own cuts: two of 2000 by 2000.
    int ownCuts = 0;
    for (const RecordedSignal &s : native.host.recorder().named("addBox"))
        ownCuts += s.args.value(2).toInt() == 2000 && s.args.value(3).toInt() == 2000 ? 1 : 0;
    EXPECT_EQ(ownCuts, 2);
    EXPECT_EQ(pairValue(data.first(), QStringLiteral("oaType")), QStringLiteral("oaStdVia"));
}

TEST_P(LinkViaSave, AViaOnADefinitionTheSaveMakesReadsBackThroughBothPlugInsAndAFreshKit)
{
    addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    const QString lib = QStringLiteral("mini");
    const QString techFile = path(QStringLiteral("libs/mini/tech.db"));
    const QByteArray techBefore = readFile(techFile);
    host.recorder().clear();
    // NEWVIA goes into the technology with layer 12 and a layer 999 the save makes ("via-layer2":
    // the technology has no layer 300); a custom definition is made for a master of the library.
    const QStringList newVia = {"oaType", "oaViaDefName", "layer1", "layer2", "cutWidth", "cutHeight", "cutColumns",
                                "cutRows", "cutSpacing", "cutLayer", "layer1Enc"};
    const QStringList newValues = {"oaStdVia", "NEWVIA", "12", "300", "10", "20", "2", "1", "30/30", "12", "5/5"};
    const QString out = capturedOutput([&] {
        saveVias(core, lib, QStringLiteral("n"),
                 {{QPoint(0, 0), QString(), newVia, newValues},
                  {QPoint(5, 5), QString(), {"oaType", "oaViaDefName", "cutWidth", "cutHeight", "cutLayer"},
                   {"oaStdVia", "HM1xHM2", "2000", "2000", "14"}},
                  {QPoint(40, 0), QStringLiteral("R180"), newVia, newValues}});
    });
    EXPECT_EQ(out, QString());
    EXPECT_TRUE(host.recorder().named("reportError").isEmpty());
    EXPECT_NE(readFile(techFile), techBefore);

    const QStringList read = loadVias(host, core, lib, QStringLiteral("n"));
    ASSERT_EQ(read.size(), 3) << read.join(QLatin1Char('\n')).toStdString();
    const QString values = QStringLiteral(" cutSpacing 30/30 originOffset 0/0 cutWidth 10 cutHeight 20 cutLayer 12 "
                                          "cutColumns 2 cutRows 1 ");
    EXPECT_TRUE(read.at(0).startsWith(QStringLiteral("NEWVIA (0,0) : oaType oaStdVia oaViaDefName NEWVIA layer1Enc 5/5 ")))
        << read.at(0).toStdString();
    EXPECT_TRUE(read.at(0).contains(values)) << read.at(0).toStdString();
    EXPECT_TRUE(read.at(1).startsWith(QStringLiteral("HM1xHM2 (5,5) "))) << read.at(1).toStdString();
    EXPECT_TRUE(read.at(2).startsWith(QStringLiteral("NEWVIA (40,0) R180: "))) << read.at(2).toStdString();

    // A fresh kit reads the definition and the layer from the technology's file.
    TestHost second;
    oaPlugInCore *fresh = nullptr;
    loadFreshPlugin(second, &fresh);
    ASSERT_NE(fresh, nullptr);
    fresh->init(false);
    EXPECT_EQ(loadVias(second, fresh, lib, QStringLiteral("n")), read);
    second.recorder().clear();
    EXPECT_EQ(fresh->openTechnology(lib, 64, true), QString());
    const QStringList map = linesOf(second, {"clearLayerMap", "setLayerMap"});
    EXPECT_TRUE(map.join(QLatin1Char('\n')).contains(QStringLiteral("via-layer2"))) << map.join(QLatin1Char('\n')).toStdString();
    delete second.object();

    // The native plug-in reads the technology from the library: the definition draws its cuts.
    NativePlugin native;
    native.host.recorder().clear();
    EXPECT_EQ(native.core->openTechnology(lib, 64, true), QString());
    EXPECT_EQ(linesOf(native.host, {"clearLayerMap", "setLayerMap"}), map);
    native.host.recorder().clear();
    native.core->openLayout(lib, QStringLiteral("n"), QStringLiteral("layout"), path(QStringLiteral("libs/mini")));
    QStringList nativeRefs;
    for (const RecordedSignal &s : native.host.recorder().named("addCellRef"))
        nativeRefs << QStringLiteral("%1 (%2,%3)")
                          .arg(s.args.value(0).toString().section(QLatin1Char('~'), 0, 0))
                          .arg(s.args.value(1).toPoint().x())
                          .arg(s.args.value(1).toPoint().y());
    EXPECT_EQ(nativeRefs, (QStringList{"NEWVIA (0,0)", "HM1xHM2 (5,5)", "NEWVIA (40,0)"}));
    int cuts = 0;
    for (const RecordedSignal &s : native.host.recorder().named("addBox"))
        cuts += s.args.value(2).toInt() == 10 && s.args.value(3).toInt() == 20 && s.args.value(4).toInt() == 12 ? 1 : 0;
    EXPECT_EQ(cuts, 2); // one master, two cuts
    for (const RecordedSignal &s : native.host.recorder().named("reportError"))
        ADD_FAILURE() << s.toText().toStdString();
}

// A custom via read in a later session names the definition its file holds, so the host saves it
// back: it stays a custom via of that definition, and the technology keeps one definition of the name.
TEST_P(LinkViaSave, ACustomViaReadFromItsFileNamesItsDefinitionAndSavesBack)
{
    addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    const QString lib = QStringLiteral("mini"), layout = QStringLiteral("layout");
    core->saveLayout(lib, QStringLiteral("via"), layout, false, {}, {});
    core->saveBox(QRect(0, 0, 4, 4), 12, 0, QString());
    core->saveClose();
    saveVias(core, lib, QStringLiteral("c"),
             {{QPoint(10, 0), QString(), {"oaType", "oaViaDefName"}, {"oaCustomVia", "poly_cust"}}});
    ASSERT_EQ(linesOf(host, {"reportError"}), QStringList());

    const auto customDefinitions = [&] {
        oa::OaDbReader tech;
        if (!tech.open(path(QStringLiteral("libs/mini/tech.db"))))
            return -1;
        int n = 0;
        for (const oa::NamedTechRow &row : tech.objectTables().namedTechRows.value(oa::code(oa::TechCode::ViaDef)))
            n += row.name == QLatin1String("poly_cust") ? 1 : 0;
        return n;
    };
    ASSERT_EQ(customDefinitions(), 1);
    const QString expected = QStringLiteral("poly_cust (10,0) : oaType oaCustomVia oaViaDefName poly_cust");
    for (int session = 0; session < 2; ++session) {
        SCOPED_TRACE(session);
        TestHost later;
        oaPlugInCore *fresh = nullptr;
        loadFreshPlugin(later, &fresh);
        ASSERT_NE(fresh, nullptr);
        fresh->init(false);
        const QStringList read = loadVias(later, fresh, lib, QStringLiteral("c"));
        ASSERT_EQ(read, QStringList{expected});
        // The host saves the cell back with the placement's cell data as it got them.
        QStringList names, values;
        const QStringList pairs = viaMasterData(later.log()).first();
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
            names << pairs[i];
            values << pairs[i + 1];
        }
        later.recorder().clear();
        saveVias(fresh, lib, QStringLiteral("c"), {{QPoint(10, 0), QString(), names, values}});
        EXPECT_EQ(linesOf(later, {"reportError"}), QStringList());
        EXPECT_EQ(customDefinitions(), 1);
        delete later.object();
    }
}

TEST_P(LinkViaSave, ASaveWhoseTechnologyCannotBeSavedWritesNothing)
{
    addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    core->setTechnologyWarnings(false);
    const QString lib = QStringLiteral("mini"), cell = QStringLiteral("n");
    const QString techFile = path(QStringLiteral("libs/mini/tech.db"));
    const QString designFile = path(QStringLiteral("libs/mini/n/layout/layout.oa"));
    const QByteArray techBefore = readFile(techFile);
    core->saveLayout(lib, cell, QStringLiteral("layout"), false, {}, {});
    for (int i = 0; i < 30; ++i)
        core->saveBox(QRect(20 * i, 0, 10, 10), 1, 0, QString());
    core->saveClose();
    const QByteArray designBefore = readFile(designFile);
    ASSERT_FALSE(designBefore.isEmpty());

    // The technology reads (or is refused) but cannot be written: cut short, or no room on the disk
    // for it (the design, far smaller, would fit).
    std::optional<oatest::FileSizeLimit> full;
    struct Case
    {
        const char *what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"a technology cut to 60%", [&] { writeFile(techFile, techBefore.left(techBefore.size() * 6 / 10)); }},
        {"no room for the technology", [&] { full.emplace(64 * 1024); }},
    };
    for (const Case &c : cases) {
        c.arrange();
        host.recorder().clear();
        capturedOutput([&] {
            saveVias(core, lib, cell,
                     {{QPoint(0, 0), QString(), {"oaType", "oaViaDefName", "layer1", "layer2", "cutLayer"},
                       {"oaStdVia", "NEWVIA", "12", "14", "12"}}});
        });
        full.reset();
        EXPECT_EQ(readFile(designFile), designBefore) << c.what;
        const QStringList reports = linesOf(host, {"reportError"});
        const qsizetype aborted = reports.indexOf(QStringLiteral("reportError(\"Aborted.\", 0, \"\")"));
        ASSERT_GE(aborted, 0) << c.what << ": " << reports.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(aborted, reports.size() - 2) << c.what;
        EXPECT_TRUE(reports.last().contains(QLatin1String("tech"), Qt::CaseInsensitive))
            << c.what << ": " << reports.last().toStdString();
        writeFile(techFile, techBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, LinkViaSave, ::testing::ValuesIn(kReleases), releaseName);
