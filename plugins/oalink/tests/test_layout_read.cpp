// Technology, layer mapping, layout and parameterised-cell reading through the link plug-in on
// small libraries the tests make and on the real sample kit.
#include "LayoutStreams.h"
#include "LinkFixture.h"

#include <diZedeLib/writer/DesignWriter.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

using namespace linktest;

namespace {

QString md5(const char *bytes) { return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()); }

// A test's evaluator: one box on layer 1, as wide as the parameter width in thousandths.
int drawWidth(void *subMaster, const char *params, AddRect addRect)
{
    for (const QByteArray &line : QByteArray(params).split('\n'))
        if (line.startsWith("width="))
            addRect(subMaster, 1, 0, 0, 0, int(line.mid(6).toDouble() * 1000), 100);
    return 0;
}

int refuse(void *, const char *, AddRect) { return 1; }

// Library w, registered at libraryDir, with cell pc's view lay2 (a box 1 wide) and cell pc_lay2's view
// layout (2 wide): both take the host cell name pc_lay2. Answers the library's name.
QString saveCellsSharingAHostName(oaPlugInCore *core, const QString &libraryDir)
{
    core->init(false);
    EXPECT_EQ(core->registerLibrary(libraryDir), QString());
    core->setTechnologyWarnings(false);
    const QString lib = QStringLiteral("w");
    const auto saveBox = [&](const QString &cell, const QString &view, int width) {
        core->saveLayout(lib, cell, view, false, {}, {});
        core->saveBox(QRect(0, 0, width, 1), 1, 0, QString());
        core->saveClose();
    };
    saveBox(QStringLiteral("pc"), QStringLiteral("lay2"), 1);
    saveBox(QStringLiteral("pc_lay2"), QStringLiteral("layout"), 2);
    return lib;
}

} // namespace

using LinkLayoutRead = LinkTest;

TEST_P(LinkLayoutRead, TheTechnologyOfARealLibraryAsTheNativePlugInGivesIt)
{
    if (defineRealLibraries(path(QStringLiteral("home/lib.defs"))).isEmpty())
        GTEST_SKIP() << "the shared sample kit is not here";
    core->init(false);
    NativePlugin native;
    const QString lib = QStringLiteral("aureo_lib");
    EXPECT_EQ(core->openTechnology(lib, 64, false), QString());
    EXPECT_EQ(native.core->openTechnology(lib, 64, false), QString());
    QStringList expected;
    for (int i = 0; i < 64; ++i)
        expected << QStringLiteral("disableLayer(%1)").arg(i);
    expected += linesOf(native.host, {"enableLayer", "setLayerName"});
    // The real technology has no routing layers (no conductor with a direction, no cut): the
    // host's list is only reset.
    expected << QStringLiteral("removeTechnologyLayer()");
    EXPECT_EQ(linesOf(host, {}), expected);
    EXPECT_EQ(linesOf(host, {"enableLayer"}).size(), 23);

    host.recorder().clear();
    native.host.recorder().clear();
    EXPECT_EQ(core->openTechnology(lib, 64, true), QString());
    EXPECT_EQ(native.core->openTechnology(lib, 64, true), QString());
    EXPECT_EQ(linesOf(host, {"clearLayerMap", "setLayerMap"}), linesOf(native.host, {"clearLayerMap", "setLayerMap"}));
    EXPECT_EQ(linesOf(host, {"disableLayer", "enableLayer", "setLayerName"}), QStringList());

    // A technology file names its library by its directory; layer count 0 enables nothing.
    host.recorder().clear();
    const QString file = samplesDir() + QStringLiteral("/aureo-pdk/aureo_basic/tech.db");
    EXPECT_EQ(core->openTechnology(file, 0, false), QString());
    EXPECT_EQ(linesOf(host, {}), QStringList{"removeTechnologyLayer()"});
    // Only ".db" in that case marks a file; anything else is a library name.
    EXPECT_EQ(core->openTechnology(samplesDir() + QStringLiteral("/aureo-pdk/aureo_basic/tech.DB"), 0, false),
              QStringLiteral("OpenAccess library not found"));
    EXPECT_EQ(core->openTechnology(QStringLiteral("nosuch"), 0, false), QStringLiteral("OpenAccess library not found"));
}

TEST_P(LinkLayoutRead, ALayoutLoadMapsItsLibrarysLayersOrWarnsThatItHasNone)
{
    const QString mini = addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    core->openLayout(QStringLiteral("mini"), QStringLiteral("resistor"), QStringLiteral("layout"), mini);
    const QStringList map = linesOf(host, {"clearLayerMap", "setLayerMap"});
    ASSERT_FALSE(map.isEmpty());
    EXPECT_EQ(map.first(), QStringLiteral("clearLayerMap()"));
    EXPECT_EQ(linesOf(host, {"reportError"}), QStringList());
    // A cell the host holds already: only the question.
    host.recorder().clear();
    EXPECT_EQ(core->loadCell(QStringLiteral("mini"), QStringLiteral("resistor"), QStringLiteral("layout"), mini, {}, {}),
              QStringLiteral("resistor"));
    EXPECT_EQ(linesOf(host, {}).filter(QStringLiteral("Layer")).size(), linesOf(host, {}).size() - 1);
    EXPECT_EQ(linesOf(host, {"existCell", "addCell", "setUnits", "setCurrentCell"}), QStringList{R"(existCell("resistor"))"});

    ASSERT_EQ(core->registerLibrary(path(QStringLiteral("libs/bare"))), QString());
    core->saveLayout(QStringLiteral("bare"), QStringLiteral("c"), QStringLiteral("layout"), false, {}, {});
    core->saveBox(QRect(0, 0, 10, 10), 1, 0, QString());
    core->saveClose();
    for (const bool warnings : {true, false}) {
        core->setTechnologyWarnings(warnings);
        host.recorder().clear();
        core->openLayout(QStringLiteral("bare"), QStringLiteral("c"), QStringLiteral("layout"), QString());
        EXPECT_EQ(linesOf(host, {"reportError", "clearLayerMap", "setLayerMap"}),
                  warnings ? QStringList{QStringLiteral("reportError(\"No tech.db, map layer by number.\", 2, \"bare (%1/tech.db)\")")
                                             .arg(path(QStringLiteral("libs/bare")))}
                           : QStringList());
        EXPECT_EQ(linesOf(host, {"addBox"}), QStringList{"addBox(0, 0, 10, 10, 1, 0)"});
    }
    // The save attached the new library to the technology of the last layer map (mini's).
    host.recorder().clear();
    EXPECT_EQ(core->openTechnology(QStringLiteral("bare"), 0, true), QString());
    EXPECT_EQ(linesOf(host, {"setLayerMap"}), map.mid(1));
    ASSERT_EQ(core->registerLibrary(path(QStringLiteral("libs/empty"))), QString());
    EXPECT_EQ(core->openTechnology(QStringLiteral("empty"), 8, false),
              QStringLiteral("OpenAccess library empty has no technology"));
}

TEST_P(LinkLayoutRead, RealParameterisedCellsGoToTheHostToEvaluate)
{
    if (defineRealLibraries(path(QStringLiteral("home/lib.defs"))).isEmpty())
        GTEST_SKIP() << "the shared sample kit is not here";
    core->init(false);
    const QString lib = QStringLiteral("aureo_lib");
    QStringList names, types, defaults;
    core->getPcellParameters(lib, QStringLiteral("combfinger_pair"), QStringLiteral("layout"), names, types, defaults);
    EXPECT_EQ(names, (QStringList{"End_Gap", "Finger_Gap", "Multiplier", "Back_Gap", "Fillets", "Finger_Length"}));
    EXPECT_EQ(types, (QStringList{"double", "double", "double", "double", "list", "double"}));
    EXPECT_EQ(defaults, (QStringList{"2", "2", "1", "1", "true false", "4"}));
    // A cell that is not parameterised leaves the lists as they were.
    core->getPcellParameters(lib, QStringLiteral("TOP"), QStringLiteral("layout"), names, types, defaults);
    EXPECT_EQ(names.size(), 6);
    EXPECT_EQ(linesOf(host, {"reportError"}), QStringList());

    // No evaluator is installed for the kit's cells: the host gets the cell to evaluate itself.
    host.recorder().clear();
    core->openLayout(lib, QStringLiteral("bridge"), QStringLiteral("layout"), QString());
    const QList<RecordedSignal> missing = host.recorder().named("pcellPluginMissing");
    ASSERT_EQ(missing.size(), 1);
    const QVariantList &a = missing[0].args;
    const QString name = a.value(0).toString();
    EXPECT_TRUE(name.startsWith(QStringLiteral("bridge~"))) << name.toStdString();
    EXPECT_EQ(name.size(), 7 + 32);
    EXPECT_EQ(a.value(1).toString(), QStringLiteral("bridge"));
    EXPECT_FALSE(a.value(2).toString().isEmpty()); // the evaluator the cell names
    EXPECT_EQ(a.value(3).toString(), lib);
    EXPECT_EQ(a.value(4).toString(), QStringLiteral("layout"));
    EXPECT_EQ(QDir::cleanPath(a.value(5).toString()), QDir::cleanPath(samplesDir() + QStringLiteral("/aureo-pdk/aureo_lib")));
    EXPECT_EQ(a.value(6).toStringList(), QStringList{"width"});
    EXPECT_EQ(a.value(7).toStringList(), QStringList{"2"});
    EXPECT_EQ(a.value(8).toStringList(), QStringList{"float"});
    EXPECT_EQ(linesOf(host, {"existCell", "setCurrentCell", "addCell"}),
              (QStringList{QStringLiteral("existCell(\"%1\")").arg(name), QStringLiteral("setCurrentCell(\"%1\")").arg(name)}));

    // The host's values replace the defaults (and so give the variant a name of its own).
    host.recorder().clear();
    const QString variant = core->loadCell(lib, QStringLiteral("bridge"), QStringLiteral("layout"), QString(),
                                           {QStringLiteral("width"), QStringLiteral("nosuch")},
                                           {QStringLiteral("3.5"), QStringLiteral("1")});
    EXPECT_TRUE(variant.startsWith(QStringLiteral("bridge~")));
    EXPECT_NE(variant, name);
    ASSERT_EQ(host.recorder().named("pcellPluginMissing").size(), 1);
    EXPECT_EQ(host.recorder().named("pcellPluginMissing")[0].args.value(7).toStringList(), QStringList{"3.5"});
    EXPECT_EQ(core->loadCell(lib, QStringLiteral("bridge"), QStringLiteral("layout"), QString(), {}, {}), name);
}

TEST_P(LinkLayoutRead, ADesignCutShortDoesNotOpen)
{
    const QString mini = addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    core->setTechnologyWarnings(false);
    const QString file = mini + QStringLiteral("/ProbePad2/layout/layout.oa");
    const QByteArray whole = readFile(file);
    ASSERT_GT(whole.size(), 10000);
    core->openLayout(QStringLiteral("mini"), QStringLiteral("ProbePad2"), QStringLiteral("layout"), mini);
    const QList<QByteArray> geometry{"addCell", "addBox", "addPolygon", "addPath", "addText", "addCellRef", "setCurrentCell"};
    ASSERT_EQ(linesOf(host, geometry).size(), 5);
    QStringList reasons;
    for (const qsizetype size : {whole.size() * 6 / 10, qsizetype(5000)}) {
        writeFile(file, whole.left(size));
        host.recorder().clear();
        host.cells.clear();
        core->openLayout(QStringLiteral("mini"), QStringLiteral("ProbePad2"), QStringLiteral("layout"), mini);
        const QList<RecordedSignal> reports = host.recorder().named("reportError");
        ASSERT_EQ(reports.size(), 2) << size;
        EXPECT_EQ(reports[0].args.value(0).toString(), QStringLiteral("Aborted."));
        reasons << reports[1].args.value(0).toString();
        EXPECT_TRUE(reasons.last().startsWith(QStringLiteral("cannot read design mini/ProbePad2/layout")))
            << reasons.last().toStdString();
        EXPECT_EQ(linesOf(host, geometry), QStringList()) << size;
        EXPECT_EQ(core->loadCell(QStringLiteral("mini"), QStringLiteral("ProbePad2"), QStringLiteral("layout"), mini, {}, {}),
                  QString());
    }
    EXPECT_TRUE(reasons.first().contains(QStringLiteral("lies beyond the end of the file"))) << reasons.first().toStdString();
}

// A technology cut short is refused as a design cut short is: the layout load ends with the kit's
// reason and the technology's layers are not asked for, or answered with it.
TEST_P(LinkLayoutRead, ATechnologyCutShortIsRefusedAsADesignIs)
{
    const QString mini = addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    const QString file = mini + QStringLiteral("/tech.db");
    const QByteArray whole = readFile(file);
    const QList<QByteArray> layers{"clearLayerMap", "setLayerMap", "enableLayer",
                                   "setLayerName",  "addCell",     "setCurrentCell"};
    for (const int percent : {50, 30, 15}) {
        SCOPED_TRACE(percent);
        writeFile(file, whole.left(whole.size() * percent / 100));
        host.recorder().clear();
        host.cells.clear();
        core->openLayout(QStringLiteral("mini"), QStringLiteral("ProbePad2"), QStringLiteral("layout"), mini);
        const QList<RecordedSignal> reports = host.recorder().named("reportError");
        ASSERT_EQ(reports.size(), 2);
        EXPECT_EQ(reports[0].args.value(0).toString(), QStringLiteral("Aborted."));
        const QString reason = reports[1].args.value(0).toString();
        EXPECT_TRUE(reason.startsWith(QStringLiteral("cannot read technology "))) << reason.toStdString();
        EXPECT_EQ(linesOf(host, layers), QStringList());
        EXPECT_EQ(core->openTechnology(QStringLiteral("mini"), 256, false), reason);
        EXPECT_EQ(linesOf(host, layers), QStringList());
    }
}

TEST_P(LinkLayoutRead, EachCellViewAndVariantHasOneHostNameAndIsSentOncePerLoad)
{
    addSampleLibrary(QStringLiteral("mini"));
    const QString lib = saveCellsSharingAHostName(core, path(QStringLiteral("libs/w")));
    core->saveLayout(lib, QStringLiteral("top"), QStringLiteral("layout"), false, {}, {});
    for (const char *cell : {"pc", "pc_lay2", "pc", "pc_lay2"})
        core->saveCellrefMultiplier(lib, QString::fromLatin1(cell),
                                    QLatin1String(cell) == QLatin1String("pc") ? QStringLiteral("lay2") : QStringLiteral("layout"),
                                    QPoint(), QString(), QString(), {}, {}, {}, {});
    // A parameterised cell without an evaluator, placed three times.
    for (int i = 0; i < 3; ++i)
        core->saveCellrefMultiplier(QStringLiteral("mini"), QStringLiteral("bridge"), QStringLiteral("layout"),
                                    QPoint(10 * i, 0), QString(), QString(), {}, {}, {}, {});
    core->saveClose();
    host.recorder().clear();
    core->openLayout(lib, QStringLiteral("top"), QStringLiteral("layout"), QString());
    EXPECT_EQ(linesOf(host, {"addCell", "addBox"}),
              (QStringList{R"(addCell("top"))", R"(addCell("pc_lay2"))", R"(addBox(0, 0, 1, 1, 1, 0))",
                           R"(addCell("pc_lay2#2"))", R"(addBox(0, 0, 2, 1, 1, 0))"}));
    QStringList masters;
    for (const RecordedSignal &ref : host.recorder().named("addCellRef"))
        masters << ref.args.value(0).toString();
    ASSERT_EQ(masters.size(), 7);
    EXPECT_EQ(masters.mid(0, 4), (QStringList{"pc_lay2", "pc_lay2#2", "pc_lay2", "pc_lay2#2"}));
    const QList<RecordedSignal> asked = host.recorder().named("pcellPluginMissing");
    ASSERT_EQ(asked.size(), 1);
    const QString variant = asked[0].args.value(0).toString();
    EXPECT_TRUE(variant.startsWith(QStringLiteral("bridge~mini~"))) << variant.toStdString();
    EXPECT_EQ(masters.mid(4), (QStringList{variant, variant, variant}));
}

namespace {

// The first box of each cell the log sends, by host name (a cell's own signals follow its addCell
// until the next addCell: masters are sent whole before the placing cell goes on).
QHash<QString, QString> firstBoxByCell(const QList<RecordedSignal> &log)
{
    QHash<QString, QString> boxes;
    QStringList open;
    for (const RecordedSignal &s : log) {
        if (s.name == "addCell")
            open.append(s.args.value(0).toString());
        else if (s.name == "endCell" && !open.isEmpty())
            open.removeLast();
        else if (s.name == "addBox" && !open.isEmpty() && !boxes.contains(open.last()))
            boxes.insert(open.last(),
                         QStringLiteral("%1x%2").arg(s.args.value(2).toInt()).arg(s.args.value(3).toInt()));
    }
    return boxes;
}

QStringList placedMasters(const TestHost &host)
{
    QStringList masters;
    for (const RecordedSignal &ref : host.recorder().named("addCellRef"))
        masters << ref.args.value(0).toString();
    return masters;
}

} // namespace

// Two libraries each with a top cell placing its own inv, opened one after the other: the host
// holds both, each under a name of its own, and a save under a name the plug-in gave reaches the
// cell view it stands for.
TEST_P(LinkLayoutRead, CellsOfLaterLoadsKeepNamesOfTheirOwnForTheSession)
{
    core->init(false);
    core->setTechnologyWarnings(false);
    const QString layout = QStringLiteral("layout"), top = QStringLiteral("top"), inv = QStringLiteral("inv");
    for (const auto &[lib, width] : {std::pair{QStringLiteral("libY"), 1}, std::pair{QStringLiteral("libX"), 2}}) {
        ASSERT_EQ(core->registerLibrary(path(QStringLiteral("libs/") + lib)), QString());
        core->saveLayout(lib, inv, layout, false, {}, {});
        core->saveBox(QRect(0, 0, width, 1), 1, 0, QString());
        core->saveClose();
        core->saveLayout(lib, top, layout, false, {}, {});
        core->saveBox(QRect(0, 0, 10 * width, 5), 2, 0, QString());
        core->saveCellrefMultiplier(lib, inv, layout, QPoint(), QString(), QString(), {}, {}, {}, {});
        core->saveClose();
    }
    host.recorder().clear();
    core->openLayout(QStringLiteral("libY"), top, layout, QString());
    EXPECT_EQ(linesOf(host, {"addCell", "setCurrentCell"}),
              (QStringList{R"(addCell("top"))", R"(addCell("inv"))", R"(setCurrentCell("top"))"}));
    host.recorder().clear();
    core->openLayout(QStringLiteral("libX"), top, layout, QString());
    EXPECT_EQ(linesOf(host, {"addCell", "existCell", "setCurrentCell"}),
              (QStringList{R"(addCell("top#2"))", R"(existCell("inv#2"))", R"(addCell("inv#2"))",
                           R"(setCurrentCell("top#2"))"}));
    EXPECT_EQ(placedMasters(host), QStringList{"inv#2"});
    const QHash<QString, QString> boxes = firstBoxByCell(host.log());
    EXPECT_EQ(boxes.value(QStringLiteral("top#2")), QStringLiteral("20x5"));
    EXPECT_EQ(boxes.value(QStringLiteral("inv#2")), QStringLiteral("2x1"));

    // Opened again, each cell view has the name it had; the host holds them all.
    host.recorder().clear();
    EXPECT_EQ(core->loadCell(QStringLiteral("libY"), inv, layout, QString(), {}, {}), inv);
    EXPECT_EQ(core->loadCell(QStringLiteral("libX"), inv, layout, QString(), {}, {}), QStringLiteral("inv#2"));
    EXPECT_EQ(linesOf(host, {"addCell"}), QStringList());

    // The host saves its cell top#2 placing inv#2: libX's top is rewritten and places libX's inv.
    core->saveLayout(QStringLiteral("libX"), QStringLiteral("top#2"), layout, false, {}, {});
    core->saveBox(QRect(0, 0, 30, 5), 2, 0, QString());
    core->saveCellrefMultiplier(QStringLiteral("libX"), QStringLiteral("inv#2"), layout, QPoint(7, 0), QString(),
                                QString(), {}, {}, {}, {});
    core->saveClose();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("libs/libX/top#232"))));
    host.recorder().clear();
    host.cells.clear();
    core->openLayout(QStringLiteral("libX"), top, layout, QString());
    EXPECT_EQ(linesOf(host, {"addCell", "addBox", "addCellRef"}),
              (QStringList{R"(addCell("top#2"))", R"(addBox(0, 0, 30, 5, 2, 0))", R"(addCell("inv#2"))",
                           R"(addBox(0, 0, 2, 1, 1, 0))", R"(addCellRef("inv#2", (7,0), "", "I__0"))"}));
}

// Cell pc's view lay2 and cell pc_lay2's view layout share a host cell name: the name made unique
// in one load stays with its cell view in the next, which opens that cell view alone.
TEST_P(LinkLayoutRead, ACellViewNamedUniqueInOneLoadKeepsThatNameInTheNext)
{
    const QString lib = saveCellsSharingAHostName(core, path(QStringLiteral("libs/w")));
    core->saveLayout(lib, QStringLiteral("top"), QStringLiteral("layout"), false, {}, {});
    core->saveCellrefMultiplier(lib, QStringLiteral("pc"), QStringLiteral("lay2"), QPoint(), QString(), QString(), {},
                                {}, {}, {});
    core->saveCellrefMultiplier(lib, QStringLiteral("pc_lay2"), QStringLiteral("layout"), QPoint(), QString(),
                                QString(), {}, {}, {}, {});
    core->saveClose();
    core->openLayout(lib, QStringLiteral("top"), QStringLiteral("layout"), QString());
    EXPECT_EQ(placedMasters(host), (QStringList{"pc_lay2", "pc_lay2#2"}));
    host.recorder().clear();
    core->openLayout(lib, QStringLiteral("pc_lay2"), QStringLiteral("layout"), QString());
    EXPECT_EQ(linesOf(host, {"addCell", "addBox"}),
              (QStringList{R"(addCell("pc_lay2#2"))", R"(addBox(0, 0, 2, 1, 1, 0))"}));
}

TEST_P(LinkLayoutRead, AnEvaluatorTheKitHasBuildsTheParameterisedCells)
{
    const QString mini = addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    core->setTechnologyWarnings(false);
    const QString lib = QStringLiteral("mini"), cell = QStringLiteral("bridge"), view = QStringLiteral("layout");
    core->openLayout(lib, cell, view, mini);
    ASSERT_EQ(host.recorder().named("pcellPluginMissing").size(), 1);
    const QString evaluator = host.recorder().named("pcellPluginMissing")[0].args.value(2).toString();
    registerEvaluator(evaluator, &drawWidth);

    // Opened as a whole: the sub-master of the default parameters.
    host.recorder().clear();
    host.cells.clear();
    core->openLayout(lib, cell, view, mini);
    const QString defaults = QStringLiteral("bridge~") + md5("width=2;");
    EXPECT_EQ(linesOf(host, {"reportError", "pcellPluginMissing", "addCell", "addBox", "endCell", "setCurrentCell"}),
              (QStringList{R"(reportError("Parametric cell, open with default parameter", 2, ""))",
                           QStringLiteral("addCell(\"%1\")").arg(defaults), R"(addBox(0, 0, 2000, 100, 1, 0))",
                           "endCell()", QStringLiteral("setCurrentCell(\"%1\")").arg(defaults)}));
    EXPECT_EQ(host.recorder().named("setUnits").size(), 1);

    // Loaded with the host's value, and again: the host holds that variant then.
    host.recorder().clear();
    const QString wide = QStringLiteral("bridge~") + md5("width=3.5;");
    EXPECT_EQ(core->loadCell(lib, cell, view, mini, {QStringLiteral("width")}, {QStringLiteral("3.5")}), wide);
    EXPECT_EQ(linesOf(host, {"addBox"}), QStringList{"addBox(0, 0, 3500, 100, 1, 0)"});
    EXPECT_EQ(core->loadCell(lib, cell, view, mini, {QStringLiteral("width")}, {QStringLiteral("3.5")}), wide);
    EXPECT_EQ(host.recorder().named("addBox").size(), 1);

    // Placed without parameters in a cell of another library: the sub-master of the defaults.
    ASSERT_EQ(core->registerLibrary(path(QStringLiteral("libs/w"))), QString());
    core->saveLayout(QStringLiteral("w"), QStringLiteral("top"), view, false, {}, {});
    core->saveCellrefMultiplier(lib, cell, view, QPoint(), QString(), QString(), {}, {}, {}, {});
    core->saveClose();
    host.recorder().clear();
    host.cells.clear();
    core->openLayout(QStringLiteral("w"), QStringLiteral("top"), view, QString());
    const QString placed = QStringLiteral("bridge~mini~") + md5("width=2;");
    EXPECT_EQ(linesOf(host, {"addCell", "addBox", "addCellRef", "pcellPluginMissing"}),
              (QStringList{R"(addCell("top"))", QStringLiteral("addCell(\"%1\")").arg(placed),
                           R"(addBox(0, 0, 2000, 100, 1, 0))", QStringLiteral("addCellRef(\"%1\", (0,0), \"\", \"I__0\")").arg(placed)}));

    // The parameters the host shows are the defaults, and the kit builds the default variant once.
    QStringList names, types, values;
    core->getPcellParameters(lib, cell, view, names, types, values);
    EXPECT_EQ(names, QStringList{"width"});
    EXPECT_EQ(types, QStringList{"double"});
    EXPECT_EQ(values, QStringList{"2"});

    // An evaluator that cannot draw the cell: "can not create parametric cell" ends the load.
    registerEvaluator(evaluator, &refuse);
    host.recorder().clear();
    EXPECT_EQ(core->loadCell(lib, cell, view, mini, {QStringLiteral("width")}, {QStringLiteral("7")}), QString());
    EXPECT_EQ(linesOf(host, {"reportError", "addCell"}),
              (QStringList{R"(reportError("Aborted.", 0, ""))", R"(reportError("can not create parametric cell", 1, ""))"}));
}

// A terminal name the file shows with a text display reaches the host as that text, and the
// terminal gets no label of its own; a terminal named by a plain text is labelled as before.
TEST_P(LinkLayoutRead, ATerminalNameTheFileDisplaysIsSentAsItsTextInsteadOfALabel)
{
    addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    core->setTechnologyWarnings(false);
    core->openLayout(QStringLiteral("mini"), QStringLiteral("resistor"), QStringLiteral("layout"), QString());
    EXPECT_EQ(linesOf(host, {"addText", "addPin"}),
              (QStringList{"addPin(\"TERM1\")", "addText(\"TERM1\", (-3900,700), 1600, 9, 251, 5, \"\")",
                           "addPin(\"TERM2\")", "addText(\"TERM2\", (6200,700), 1600, 9, 251, 5, \"\")",
                           "addText(\"TERM1\", (250,1000), 0, 9, 251, 0, \"\")"}));
}

// Figures a program adds through the kit to an open layout (path segments and each kind of text
// display, those of an instance included) reach the host as the layout's own paths and texts.
TEST_P(LinkLayoutRead, FiguresAProgramAddsThroughTheKitReachTheHost)
{
    addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    core->setTechnologyWarnings(false);
    const struct
    {
        const char *cell;
        Figure figure;
    } added[] = {
        {"probe_pad", {kPropDisplay, "", "pad=P1", 9, 251, 0, 0, 1000}},
        {"ProbePad2", {kPathSeg, "", "", 9, 251, 0, 5000, 2000}},
        {"ProbePad2", {kPathSeg, "", "1 1", 9, 251, 0, 6000, 2000}},
        {"ProbePad2", {kPathSeg, "", "0 1", 9, 251, 0, 7000, 2000}},
        {"ProbePad2", {kPropDisplay, "", "corner=NE", 9, 251, 100, 200, 500}},
        {"ProbePad2", {kAttrDisplay, "PAD", "", 9, 251, 300, 400, 600}},
        {"ProbePad2", {kScalarInst, "I1", "probe_pad", 0, 0, 20000, 0, 0}},
        {"ProbePad2", {kTextOverride, "", "", 9, 251, 500, 600, 700}},
        {"ProbePad2", {kInstPropDisplay, "", "role=probe", 9, 251, 700, 800, 800}},
        {"ProbePad2", {kInstAttrDisplay, "", "", 9, 251, 900, 1000, 900}},
    };
    for (const auto &a : added)
        ASSERT_EQ(addFigure("mini", a.cell, "layout", a.figure), QString()) << a.cell << ' ' << a.figure.type;
    const QString trace = capturedOutput([&] {
        core->init(true); // with traces
        core->openLayout(QStringLiteral("mini"), QStringLiteral("ProbePad2"), QStringLiteral("layout"), QString());
        core->init(false);
    });
    EXPECT_TRUE(trace.contains(QStringLiteral("path seg, path seg, path seg, text  \"corner=NE\", text  \"PAD\", "
                                              "text  \"pad=P1\", text  \"role=probe\", text  \"probe_pad\", ")))
        << trace.toStdString();
    // A segment with one extended end is sent as its outline; the instance's displays show its
    // master's text display, its property and its master's name.
    EXPECT_EQ(linesOf(host, {"addPath", "addPolygon", "addText", "addCellRef", "reportError"}),
              (QStringList{"addPath([(0,5000) (2000,5000)], 9, 251, 200, 0, 0, 0)",
                           "addPath([(0,6000) (2000,6000)], 9, 251, 200, 2, 0, 0)",
                           "addPolygon([(0,7100) (2100,7100) (2100,6900) (0,6900)], 9, 251)",
                           "addText(\"corner=NE\", (100,200), 500, 9, 251, 0, \"\")",
                           "addText(\"PAD\", (300,400), 600, 9, 251, 0, \"\")",
                           "addText(\"pad=P1\", (500,600), 700, 9, 251, 0, \"\")",
                           "addText(\"role=probe\", (700,800), 800, 9, 251, 0, \"\")",
                           "addText(\"probe_pad\", (900,1000), 900, 9, 251, 0, \"\")",
                           "addCellRef(\"probe_pad\", (20000,0), \"\", \"I1\")"}));
    const QString dump = core->dumpView(QStringLiteral("mini"), QStringLiteral("ProbePad2"), QStringLiteral("layout"));
    for (const char *line : {"shape PropDisplay ((100,-300) (2800,200)) on 9/251, value: \"corner=NE\", position (100,200), "
                             "height 500, alignment upper-left\n",
                             "shape AttrDisplay ((300,-200) (1380,400)) on 9/251, value: \"PAD\", position (300,400), "
                             "height 600, alignment upper-left, terminal name, to object ScalarTerm\n",
                             "shape TextOverride ((500,-100) (3020,600)) on 9/251\n"})
        EXPECT_TRUE(dump.contains(QLatin1String(line))) << dump.toStdString();
}

INSTANTIATE_TEST_SUITE_P(OneBuild, LinkLayoutRead, ::testing::ValuesIn(kOneRelease), releaseName);

// Saves and side-file writes under the names the plug-in gave: the cell view each name stands for,
// on every build.
using LinkHostNameSaves = LinkTest;

// Cell pc's view lay2 is "pc_lay2", cell pc_lay2 is "pc_lay2#2": the host's saves, placements and
// data writes under those names reach those cell views, and no cell of a given name is made.
TEST_P(LinkHostNameSaves, ASaveUnderAGivenNameWritesTheCellViewItStandsFor)
{
    const QString lib = saveCellsSharingAHostName(core, path(QStringLiteral("libs/w")));
    const QString layout = QStringLiteral("layout"), pcLay2 = QStringLiteral("pc_lay2"),
                  numbered = QStringLiteral("pc_lay2#2");
    const auto saveBox = [&](const QString &cell, const QString &view, int width) {
        core->saveLayout(lib, cell, view, false, {}, {});
        core->saveBox(QRect(0, 0, width, 1), 1, 0, QString());
        core->saveClose();
    };
    const auto saveTop = [&](const QStringList &masters) {
        core->saveLayout(lib, QStringLiteral("top"), layout, false, {}, {});
        for (const QString &master : masters)
            core->saveCellrefMultiplier(lib, master.section(u'/', 0, 0), master.section(u'/', 1), QPoint(), QString(),
                                        QString(), {}, {}, {}, {});
        core->saveClose();
    };
    saveBox(QStringLiteral("pc"), layout, 3);
    saveTop({QStringLiteral("pc/lay2"), QStringLiteral("pc_lay2/layout"), QStringLiteral("pc/layout")});
    core->openLayout(lib, QStringLiteral("top"), layout, QString());
    ASSERT_EQ(placedMasters(host), (QStringList{pcLay2, numbered, QStringLiteral("pc")}));

    host.recorder().clear();
    saveBox(pcLay2, layout, 11);
    saveBox(numbered, layout, 21);
    saveTop({QStringLiteral("pc_lay2#2/layout"), QStringLiteral("pc_lay2/layout")});
    core->writeLayoutData(lib, pcLay2, QStringLiteral("of pc"));
    core->writeLayoutData(lib, numbered, QStringLiteral("of pc_lay2"));
    core->writeCdfData(lib, numbered, QStringLiteral("cdf of pc_lay2"));
    core->removeLayoutData(lib, pcLay2);
    EXPECT_EQ(linesOf(host, {"reportError"}), QStringList());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("libs/w/pc_lay2#232"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("libs/w/pc_lay2#2"))));
    EXPECT_EQ(propertiesOf(path(QStringLiteral("libs/w/pc/data.dm"))), QStringList());
    EXPECT_EQ(propertiesOf(path(QStringLiteral("libs/w/pc_lay2/data.dm"))),
              (QStringList{"PlandrelData=of pc_lay2", "cdfData=cdf of pc_lay2"}));

    // Read back: top places cell pc_lay2 ("pc_lay2#2", 21 wide), then pc's lay2 ("pc_lay2", 11 wide);
    // pc's own layout was left alone.
    host.recorder().clear();
    host.cells.clear();
    core->openLayout(lib, QStringLiteral("top"), layout, QString());
    EXPECT_EQ(placedMasters(host), (QStringList{numbered, pcLay2}));
    const QHash<QString, QString> boxes = firstBoxByCell(host.log());
    EXPECT_EQ(boxes.value(pcLay2), QStringLiteral("11x1"));
    EXPECT_EQ(boxes.value(numbered), QStringLiteral("21x1"));
    host.recorder().clear();
    host.cells.clear();
    core->openLayout(lib, QStringLiteral("pc"), layout, QString());
    EXPECT_EQ(firstBoxByCell(host.log()).value(QStringLiteral("pc")), QStringLiteral("3x1"));
}

// inv of two libraries: the later one's is "inv#2". Its data writes, removal and symbol save reach
// that library's inv; a name given in another library keeps meaning the cell of that name.
TEST_P(LinkHostNameSaves, TheSecondLibrarysCellIsWrittenUnderItsNumberedName)
{
    core->init(false);
    core->setTechnologyWarnings(false);
    const QString layout = QStringLiteral("layout"), top = QStringLiteral("top"), inv = QStringLiteral("inv");
    const QString libX = QStringLiteral("libX"), invX = QStringLiteral("inv#2");
    for (const QString &lib : {QStringLiteral("libY"), libX}) {
        ASSERT_EQ(core->registerLibrary(path(QStringLiteral("libs/") + lib)), QString());
        core->saveLayout(lib, inv, layout, false, {}, {});
        core->saveBox(QRect(0, 0, 2, 1), 1, 0, QString());
        core->saveClose();
        core->saveLayout(lib, top, layout, false, {}, {});
        core->saveCellrefMultiplier(lib, inv, layout, QPoint(), QString(), QString(), {}, {}, {}, {});
        core->saveClose();
        core->openLayout(lib, top, layout, QString());
    }
    ASSERT_EQ(placedMasters(host), (QStringList{inv, invX}));

    host.recorder().clear();
    core->writeLayoutData(libX, invX, QStringLiteral("x"));
    core->writeCdfData(libX, invX, QStringLiteral("cdf"));
    core->removeLayoutData(libX, invX);
    core->saveSymbol(libX, invX, QStringLiteral("symbol"));
    core->saveClose();
    // "top" was given to libY's top: libX's top keeps its own name in libX.
    core->writeLayoutData(libX, top, QStringLiteral("new"));
    EXPECT_EQ(linesOf(host, {"reportError"}), QStringList());
    EXPECT_EQ(propertiesOf(path(QStringLiteral("libs/libX/inv/data.dm"))), QStringList{"cdfData=cdf"});
    EXPECT_EQ(propertiesOf(path(QStringLiteral("libs/libX/top/data.dm"))), QStringList{"PlandrelData=new"});
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("libs/libY/inv/data.dm"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("libs/libY/top/data.dm"))));
    EXPECT_EQ(core->getViews(libX, inv), (QStringList{layout, QStringLiteral("symbol")}));
    EXPECT_EQ(core->getViews(QStringLiteral("libY"), inv), QStringList{layout});
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, LinkHostNameSaves, ::testing::ValuesIn(kReleases), releaseName);

using LinkLayoutPlacements = LinkTest;

// Extracted views place ordinary cells with their devices' values as parameters: such a placement
// is placed as the cell it names, as one without parameters is and as the native plug-in places it.
TEST_P(LinkLayoutPlacements, AnOrdinaryCellPlacedWithParametersIsPlacedAsTheCellItIs)
{
    const QString mini = addSampleLibrary(QStringLiteral("mini"));
    oa::WriteParamRecord width;
    width.name = QStringLiteral("w");
    width.valueType = oa::ParamValueType::Double;
    width.doubleValue = 2e-6;
    oa::WriteParamRecord model;
    model.name = QStringLiteral("model");
    model.stringValue = QStringLiteral("rppoly");
    oa::WriteDesign extracted;
    extracted.cellName = QStringLiteral("extracted");
    const struct {
        const char *name;
        int x;
        QList<oa::WriteParamRecord> params;
    } placements[] = {{"R0", 0, {width, model}}, {"R1", 100, {}}, {"R2", 200, {model}}};
    for (const auto &p : placements) {
        oa::WriteInstRecord inst;
        inst.name = QString::fromLatin1(p.name);
        inst.origin = oa::ObjPoint{p.x, 0};
        inst.libName = QStringLiteral("mini");
        inst.cellName = QStringLiteral("resistor");
        inst.viewName = QStringLiteral("layout");
        inst.params = p.params;
        extracted.instances << inst;
    }
    QString error;
    ASSERT_TRUE(oa::writeDesign(mini + QStringLiteral("/extracted/layout/layout.oa"), extracted, error))
        << error.toStdString();

    core->init(false);
    core->setTechnologyWarnings(false);
    core->openLayout(QStringLiteral("mini"), QStringLiteral("extracted"), QStringLiteral("layout"), QString());
    EXPECT_EQ(linesOf(host, {"reportError", "pcellPluginMissing"}), QStringList());
    EXPECT_EQ(linesOf(host, {"addCellRef"}),
              (QStringList{R"(addCellRef("resistor", (0,0), "", "R0"))", R"(addCellRef("resistor", (100,0), "", "R1"))",
                           R"(addCellRef("resistor", (200,0), "", "R2"))"}));
    EXPECT_EQ(linesOf(host, {"addCell"}).filter(QStringLiteral("resistor")), QStringList{R"(addCell("resistor"))"});
    NativePlugin native;
    native.core->openLayout(QStringLiteral("mini"), QStringLiteral("extracted"), QStringLiteral("layout"), QString());
    EXPECT_EQ(linesOf(native.host, {"addCellRef"}), linesOf(host, {"addCellRef"}));
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, LinkLayoutPlacements, ::testing::ValuesIn(kReleases), releaseName);
