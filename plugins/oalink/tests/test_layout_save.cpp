// Layout saves through the link plug-in: the host's save sequence, read back through the link
// plug-in and through the native plug-in, and the same sequence replayed through the native one.
#include "FileSizeLimit.h"
#include "LayoutStreams.h"
#include "LinkFixture.h"

#include <QtCore/QFileInfo>

using namespace linktest;

namespace {

// Builds a QPolygon from a brace list of points, so the saves below can be written inline.
QPolygon polygon(std::initializer_list<QPoint> points) { return QPolygon(QList<QPoint>(points)); }

// What a host sends to save a leaf cell and a top cell placing it in every way a layout can.
void saveScript(oaPlugInCore *core, const QString &lib)
{
    // The leaf is saved first with no nets or terminals, one box and a close. The top cell's
    // placements refer to this leaf.
    core->saveLayout(lib, QStringLiteral("leaf"), QStringLiteral("layout"), false, {}, {});
    core->saveBox(QRect(0, 0, 100, 50), 1, 0, QString());
    core->saveClose();

    // The top cell has nets A and B, with a terminal only for B. The box pinned to B below is its
    // terminal figure.
    core->saveLayout(lib, QStringLiteral("top"), QStringLiteral("layout"), true, {"A", "B"}, {"B"});
    core->saveBox(QRect(10, 20, 200, 100), 5, 7, QStringLiteral("B"));
    core->saveBox(QRect(-50, -60, 30, 40), 6, 0, QStringLiteral("A"));
    // Polygon arguments are layer, datatype, points and pin. This call reads back as
    // addPolygon(..., 3, 1).
    core->savePolygon(3, 1, polygon({{0, 0}, {100, 0}, {100, 100}, {50, 150}}), QString());
    // The arguments are points, width, layer, datatype, caps and pin. The three paths cover caps
    // 0, 1 and 2 with widths 0, 20 and 30. In the stream they come back as addPath(points, layer,
    // datatype, width, caps, 0, 0), for example addPath([(0,0) (0,-500)], 4, 2, 20, 1, 0, 0).
    core->savePath(polygon({{0, 0}, {0, 500}, {300, 500}}), 0, 4, 0, 0, QString());
    core->savePath(polygon({{0, 0}, {0, -500}}), 20, 4, 2, 1, QString());
    core->savePath(polygon({{10, 0}, {10, -500}}), 30, 4, 0, 2, QString());
    // Text arguments are layer, datatype, text, origin, a number, orientation and height. This
    // text reads back as addText("hello", (10,10), 30, 7, 0, 0, "R90").
    core->saveText(7, 0, QStringLiteral("hello"), QPoint(10, 10), 0, QStringLiteral("R90"), 30);
    // The terminal's name: an attribute display of terminal B.
    core->saveText(5, 7, QStringLiteral("B"), QPoint(60, 70), 4, QString(), 40);
    // A 4 by 2 array with steps of 200 and 100, named arr, reads back as addCellRefArray("leaf",
    // (1000,0), 200, 100, 4, 2, "", "arr").
    core->saveCellrefArray(lib, QStringLiteral("leaf"), QStringLiteral("layout"), QPoint(1000, 0), QString(),
                           QStringLiteral("arr"), {}, {}, 200, 100, 4, 2);
    // Three placements share the name M1 at y 500, 600 and 700. The link plug-in reads them back
    // as M1[0], M1[1] and M1[2], while the native save keeps each one as plain M1.
    for (int i = 0; i < 3; ++i)
        core->saveCellrefMultiplier(lib, QStringLiteral("leaf"), QStringLiteral("layout"), QPoint(0, 500 + 100 * i),
                                    QStringLiteral("R90"), QStringLiteral("M1"), {}, {}, {}, {});
    // This unnamed placement becomes I__0 through the link plug-in and I__4 through the native
    // one.
    core->saveCellrefMultiplier(lib, QStringLiteral("leaf"), QStringLiteral("layout"), QPoint(-700, 0),
                                QStringLiteral("M"), QString(), {}, {}, {}, {});
    // A via with no properties reads back as an ordinary addCellRef named X1 with R180.
    core->saveVia(lib, QStringLiteral("leaf"), QStringLiteral("layout"), QPoint(0, -900), QStringLiteral("R180"),
                  QStringLiteral("X1"), {}, {}, {}, {});
    // Of two boundaries, the link plug-in keeps the second (the large square) and the native
    // plug-in keeps the first triangle.
    core->savePrBoundary(polygon({{0, 0}, {10, 0}, {10, 10}}));
    core->savePrBoundary(polygon({{-1000, -1000}, {2000, -1000}, {2000, 2000}, {-1000, 2000}}));
    core->saveClose();
}

// The geometry of each cell of a load of lib/top.
QMap<QString, QStringList> readBack(TestHost &host, oaPlugInCore *core, const QString &lib, const QString &libPath)
{
    // The recorder and cells are cleared so that the log holds only this load. libPath is passed
    // through so the library can be read at that location.
    host.recorder().clear();
    host.cells.clear();
    core->openLayout(lib, QStringLiteral("top"), QStringLiteral("layout"), libPath);
    return cellContents(host.log(), geometrySignals());
}

// Saves layout cell of lib: one box, or one placement of master when master is given.
void saveCellOnMaster(oaPlugInCore *core, const QString &lib, const QString &cell, const QString &master)
{
    // The cell has no nets or terminals. An empty master gives a single 5 by 5 box; otherwise one
    // unnamed placement of master at (1,0) is made.
    core->saveLayout(lib, cell, QStringLiteral("layout"), false, {}, {});
    if (master.isEmpty())
        core->saveBox(QRect(0, 0, 5, 5), 1, 0, QString());
    else
        core->saveCellrefMultiplier(lib, master, QStringLiteral("layout"), QPoint(1, 0), QString(), QString(), {}, {}, {},
                                    {});
    core->saveClose();
}

// The pins of the top cell of a load of a layout of lib (in libPath when given): the names its addPin signals
// give, without repeats, sorted.
QStringList pinsOfLoad(TestHost &host, oaPlugInCore *core, const QString &lib, const QString &cell, const QString &view,
                       const QString &libPath = QString())
{
    // The clear makes the scan below see only this open.
    host.recorder().clear();
    host.cells.clear();
    core->openLayout(lib, cell, view, libPath);
    QStringList pins;
    // depth counts open addCell signals. Only signals at depth 1 are taken: inside an outermost
    // cell, but not inside a cell nested in it. For example, addCell top, addPin A, addCell leaf,
    // addPin X, endCell, endCell yields just A.
    int depth = 0;
    for (const RecordedSignal &s : host.log()) {
        depth += s.name == "addCell" ? 1 : s.name == "endCell" ? -1 : 0;
        if (s.name == "addPin" && depth == 1)
            pins << s.args.value(0).toString();
    }
    // One pin can have several figures, each followed by the same name, so repeats are dropped
    // before sorting.
    pins.removeDuplicates();
    pins.sort();
    return pins;
}

// The figures of the loaded top cell (not of its masters), each with the pin an addPin right after
// it names, as a host keeps them.
struct HostFigure
{
    RecordedSignal shape;
    QString pin;
};

// Pairs each depth-1 box, path or three-argument addPolygon with the pin named by the first addPin
// that follows it.
QList<HostFigure> topCellFigures(const QList<RecordedSignal> &log)
{
    QList<HostFigure> figures;
    int depth = 0;
    for (const RecordedSignal &s : log) {
        // addCell and endCell are tested before the depth check, so the depth always follows the
        // nesting even while other signals are skipped.
        if (s.name == "addCell")
            ++depth;
        else if (s.name == "endCell")
            --depth;
        else if (depth != 1)
            continue;
        else if (s.name == "addBox" || s.name == "addPath" || s.signature == "addPolygon(QPolygon,int,int)")
            figures.append({s, QString()});
        else if (s.name == "addPin" && !figures.isEmpty() && figures.last().pin.isEmpty())
            figures.last().pin = s.args.value(0).toString();
    }
    return figures;
}

// Saves the figures into lib/cell as a host does, with the figures' pins as the nets and terminals.
void saveFigures(oaPlugInCore *core, const QString &lib, const QString &cell, const QList<HostFigure> &figures)
{
    // Pin names are collected in first-seen order without repeats and are passed as both the nets
    // and the terminals. The pins flag is false when no figure carries a pin.
    QStringList pins;
    for (const HostFigure &f : figures)
        if (!f.pin.isEmpty() && !pins.contains(f.pin))
            pins << f.pin;
    core->saveLayout(lib, cell, QStringLiteral("layout"), !pins.isEmpty(), pins, pins);
    for (const HostFigure &f : figures) {
        const QVariantList &a = f.shape.args;
        // The box arguments are x, y, width, height, layer and datatype, as recorded by addBox.
        if (f.shape.name == "addBox")
            core->saveBox(QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()), a[4].toInt(), a[5].toInt(),
                          f.pin);
        else if (f.shape.name == "addPolygon")
            core->savePolygon(a[1].toInt(), a[2].toInt(), a[0].value<QPolygon>(), f.pin);
        else
            core->savePath(a[0].value<QPolygon>(), a[3].toInt(), a[1].toInt(), a[2].toInt(), 0, f.pin);
    }
    core->saveClose();
}

} // namespace

using LinkLayoutSave = LinkTest;

// The same save script is written once through each plug-in, and each library is read back through
// both.
TEST_P(LinkLayoutSave, AHostSaveReadsBackTheSameThroughBothPlugInsAndSoDoesTheNativeSave)
{
    core->init(false);
    NativePlugin native;
    // registerLibrary gives an empty string on success, so anything else fails the test here.
    ASSERT_EQ(core->registerLibrary(path(QStringLiteral("libs/bylink"))), QString());
    ASSERT_EQ(native.core->registerLibrary(path(QStringLiteral("libs/bynative"))), QString());
    // Through the link plug-in, the whole script prints nothing.
    const QString printed = capturedOutput([&] { saveScript(core, QStringLiteral("bylink")); });
    EXPECT_EQ(printed, QString());
    saveScript(native.core, QStringLiteral("bynative"));

    const QString byLink = path(QStringLiteral("libs/bylink")), byNative = path(QStringLiteral("libs/bynative"));
    const auto linkOfLink = readBack(host, core, QStringLiteral("bylink"), byLink);
    // The link plug-in reading its own library sends exactly one report, a level-2 notice that the
    // library has no tech.db.
    EXPECT_EQ(linesOf(host, {"reportError"}), QStringList{QStringLiteral("reportError(\"No tech.db, map layer by number.\", 2, \"bylink (%1/tech.db)\")").arg(byLink)});
    // Four reads, pairing each reader with each library.
    const auto nativeOfLink = readBack(native.host, native.core, QStringLiteral("bylink"), byLink);
    const auto linkOfNative = readBack(host, core, QStringLiteral("bynative"), byNative);
    const auto nativeOfNative = readBack(native.host, native.core, QStringLiteral("bynative"), byNative);
    ASSERT_TRUE(linkOfLink.contains(QStringLiteral("top")));
    const QStringList top = linkOfLink.value(QStringLiteral("top"));
    EXPECT_TRUE(top.contains(QStringLiteral("addBox(10, 20, 200, 100, 5, 7)"))) << top.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(linkOfLink.value(QStringLiteral("leaf")), QStringList{"addBox(0, 0, 100, 50, 1, 0)"});
    // Both readers give the same content for the link-saved files.
    EXPECT_EQ(contentDifferences(linkOfLink, nativeOfLink), QStringList());
    // The native save differs where its own rules differ: it numbers an unnamed instance by its
    // place, names every bit of a vector instance by the base name, and keeps the first PR
    // boundary where the link plug-in replaces the edges of the one boundary.
    const QStringList nativeSaveDifferences{
        R"(- [top] addCellRef("leaf", (-700,0), "M", "I__0"))",
        R"(- [top] addCellRef("leaf", (0,500), "R90", "M1[0]"))",
        R"(- [top] addCellRef("leaf", (0,600), "R90", "M1[1]"))",
        R"(- [top] addCellRef("leaf", (0,700), "R90", "M1[2]"))",
        R"(- [top] prBoundary([(-1000,-1000) (2000,-1000) (2000,2000) (-1000,2000)]))",
        R"(+ [top] addCellRef("leaf", (-700,0), "M", "I__4"))",
        R"(+ [top] addCellRef("leaf", (0,500), "R90", "M1"))",
        R"(+ [top] addCellRef("leaf", (0,600), "R90", "M1"))",
        R"(+ [top] addCellRef("leaf", (0,700), "R90", "M1"))",
        R"(+ [top] prBoundary([(0,0) (10,0) (10,10)]))",
    };
    // Both readers give the same differences against the native files, so these differences come
    // from the native save and not from reading. "-" lines are what the link save holds and "+"
    // lines are what the native save holds.
    EXPECT_EQ(contentDifferences(linkOfLink, linkOfNative), nativeSaveDifferences);
    EXPECT_EQ(contentDifferences(linkOfLink, nativeOfNative), nativeSaveDifferences);
    // And the whole top cell as the link plug-in wrote it.
    EXPECT_EQ(top, (QStringList{
                       R"(addBox(-50, -60, 30, 40, 6, 0))",
                       R"(addBox(10, 20, 200, 100, 5, 7))",
                       R"(addCellRef("leaf", (-700,0), "M", "I__0"))",
                       R"(addCellRef("leaf", (0,-900), "R180", "X1"))",
                       R"(addCellRef("leaf", (0,500), "R90", "M1[0]"))",
                       R"(addCellRef("leaf", (0,600), "R90", "M1[1]"))",
                       R"(addCellRef("leaf", (0,700), "R90", "M1[2]"))",
                       R"(addCellRefArray("leaf", (1000,0), 200, 100, 4, 2, "", "arr"))",
                       R"(addPath([(0,0) (0,-500)], 4, 2, 20, 1, 0, 0))",
                       R"(addPath([(0,0) (0,500) (300,500)], 4, 0, 0, 0, 0, 0))",
                       R"(addPath([(10,0) (10,-500)], 4, 0, 30, 2, 0, 0))",
                       R"(addPolygon([(0,0) (100,0) (100,100) (50,150)], 3, 1))",
                       R"(addText("B", (60,70), 40, 5, 7, 4, ""))",
                       R"(addText("hello", (10,10), 30, 7, 0, 0, "R90"))",
                       R"(prBoundary([(-1000,-1000) (2000,-1000) (2000,2000) (-1000,2000)]))",
                   }))
        << top.join(QLatin1Char('\n')).toStdString();
}

TEST_P(LinkLayoutSave, PinFiguresOfANativeSaveReadBackThroughBothPlugIns)
{
    core->init(false);
    // The link plug-in's technology warnings are switched off before the reads.
    core->setTechnologyWarnings(false);
    NativePlugin native;
    ASSERT_EQ(native.core->registerLibrary(path(QStringLiteral("libs/bynative"))), QString());
    const QString lib = QStringLiteral("bynative");
    // A and B have terminals; C is a net only, and a line is never a pin figure.
    native.core->saveLayout(lib, QStringLiteral("p"), QStringLiteral("layout"), true, {"A", "B", "C"}, {"A", "B"});
    native.core->saveBox(QRect(0, 0, 10, 10), 1, 0, QStringLiteral("A"));
    native.core->savePolygon(2, 0, polygon({{0, 0}, {20, 0}, {20, 20}}), QStringLiteral("B"));
    // This path has width 4, so it can be a pin figure of B. The zero-width path on A below
    // cannot.
    native.core->savePath(polygon({{100, 0}, {100, 50}}), 4, 3, 0, 0, QStringLiteral("B"));
    native.core->savePath(polygon({{0, 0}, {0, 50}}), 0, 3, 0, 0, QStringLiteral("A"));
    native.core->saveBox(QRect(50, 50, 10, 10), 1, 0, QStringLiteral("C"));
    native.core->saveClose();

    const QStringList expected{"A", "B"};
    const QString libPath = path(QStringLiteral("libs/bynative"));
    const QString cell = QStringLiteral("p"), view = QStringLiteral("layout");
    // Both readers give the pins A and B, and C is absent.
    EXPECT_EQ(pinsOfLoad(native.host, native.core, lib, cell, view, libPath), expected);
    EXPECT_EQ(pinsOfLoad(host, core, lib, cell, view, libPath), expected);
    // Each pin figure is followed by its pin, and each terminal gets its label on its first figure.
    const QStringList linkLines = linesOf(host, {"addBox", "addPolygon", "addPath", "addPin", "addText"});
    // The label for A sits at (5,5), the centre of A's box at (0,0) with size 10: 0 + 10 / 2 = 5.
    EXPECT_TRUE(linkLines.contains(R"(addText("A", (5,5), 0, 1, 0, 0, ""))"))
        << linkLines.join(QLatin1Char('\n')).toStdString();
    // Three pin figures are expected: A's box, B's polygon and B's 4-wide path. A's zero-width
    // path and C's box have none.
    EXPECT_EQ(linkLines.filter(QStringLiteral("addPin")).size(), 3) << linkLines.join(QLatin1Char('\n')).toStdString();
}

// Every layout of the real kit with terminals, its figures saved through the native plug-in as a
// host saves what the link plug-in showed it: both plug-ins read back the pins the original has.
using LinkLayoutSaveKit = LinkTest;

TEST_P(LinkLayoutSaveKit, EveryKitLayoutSavedByTheNativePlugInKeepsItsPinsForBothFamilies)
{
    const QStringList libs = defineRealLibraries(path(QStringLiteral("home/lib.defs")));
    if (libs.isEmpty())
        GTEST_SKIP() << "the shared sample kit is not here";
    core->init(false);
    core->setTechnologyWarnings(false);
    NativePlugin native;
    const QString resaved = QStringLiteral("resaved"), resavedPath = path(QStringLiteral("libs/resaved"));
    ASSERT_EQ(native.core->registerLibrary(resavedPath), QString());
    int withPins = 0;
    for (const QString &lib : libs) {
        for (const QString &cell : core->getCells(lib)) {
            // Every view: a view that holds no layout gives no pins.
            for (const QString &view : core->getViews(lib, cell)) {
                // Each view is loaded in turn, and views that give no depth-1 pins are skipped.
                const QStringList original = pinsOfLoad(host, core, lib, cell, view);
                if (original.isEmpty())
                    continue;
                ++withPins;
                // The copy is named library_cell_view, so the copies never collide within the
                // resaved library.
                const QString copy = QStringList{lib, cell, view}.join(QLatin1Char('_'));
                // This must come before the next pinsOfLoad, because host.log() still holds the
                // load of the original, and that load is what topCellFigures reads.
                saveFigures(native.core, resaved, copy, topCellFigures(host.log()));
                const QString layout = QStringLiteral("layout");
                EXPECT_EQ(pinsOfLoad(host, core, resaved, copy, layout, resavedPath), original) << copy.toStdString();
                EXPECT_EQ(pinsOfLoad(native.host, native.core, resaved, copy, layout, resavedPath), original)
                    << copy.toStdString();
            }
        }
    }
    // At least 30 views with pins must be found, so an almost empty walk cannot pass.
    EXPECT_GE(withPins, 30);
}

// A walk of the real kit through shared code: one build shows it.
INSTANTIATE_TEST_SUITE_P(OneBuild, LinkLayoutSaveKit, ::testing::ValuesIn(kOneRelease), releaseName);

TEST_P(LinkLayoutSave, SaveRulesForPurposesTextsDeviceBitsAndFiguresWithoutASave)
{
    core->init(false);
    ASSERT_EQ(core->registerLibrary(path(QStringLiteral("libs/r"))), QString());
    const QString lib = QStringLiteral("r");
    // Figures without a save have nothing to go into.
    EXPECT_EQ(capturedOutput([&] {
                  core->saveBox(QRect(0, 0, 1, 1), 1, 0, QString());
                  core->saveText(1, 0, QStringLiteral("t"), QPoint(), 0, QString(), 1);
                  core->saveVia(lib, QStringLiteral("x"), QStringLiteral("layout"), QPoint(), QString(), QString(),
                                {}, {}, {}, {});
                  core->saveClose();
              }),
              QString());
    // The leaf has terminal p on a layer-2 box. The placements below connect p to n1.
    core->saveLayout(lib, QStringLiteral("leaf"), QStringLiteral("layout"), true, {"p"}, {"p"});
    core->saveBox(QRect(0, 0, 10, 10), 2, 0, QStringLiteral("p"));
    core->saveClose();

    // Save mode 1 holds only for the top save below and is set back to 0 right after its close.
    core->setSaveMode(1);
    // The top cell has net n1 and no terminals.
    core->saveLayout(lib, QStringLiteral("top"), QStringLiteral("layout"), true, {"n1"}, {});
    core->saveBox(QRect(0, 0, 10, 10), 5, 7, QString());
    // An R45 text cannot be stored rotated. It gives the level-2 report and reads back with no
    // orientation.
    core->saveText(5, 7, QStringLiteral("slanted"), QPoint(1, 2), 0, QStringLiteral("R45"), 10);
    // An R30 placement gives the level-1 report and reads back with an empty orientation. Its name
    // M1 comes back as M1[0].
    core->saveCellrefMultiplier(lib, QStringLiteral("leaf"), QStringLiteral("layout"), QPoint(0, 0), QStringLiteral("R30"),
                                QStringLiteral("M1"), {}, {}, {QStringLiteral("p")}, {QStringLiteral("n1")});
    // A placement that is no via: a named instance with its terminal connected.
    core->saveVia(lib, QStringLiteral("leaf"), QStringLiteral("layout"), QPoint(50, 0), QString(), QStringLiteral("X"),
                  {QStringLiteral("oaType")}, {QStringLiteral("other")}, {QStringLiteral("p")}, {QStringLiteral("n1")});
    core->saveClose();
    core->setSaveMode(0);
    // Exactly two reports are expected, in save order: the text, then the placement.
    EXPECT_EQ(linesOf(host, {"reportError"}),
              (QStringList{R"(reportError("non orthogonal text is not supported in OpenAccess", 2, ""))",
                           R"(reportError("non orthogonal placing are not supported in OpenAccess", 1, ""))"}));

    host.recorder().clear();
    core->openLayout(lib, QStringLiteral("top"), QStringLiteral("layout"), QString());
    const QStringList top = cellContents(host.log(), geometrySignals()).value(QStringLiteral("top"));
    // Purpose -1 (drawing) reads back as datatype 0; the slanted text and placement are unrotated.
    EXPECT_EQ(top, (QStringList{R"(addBox(0, 0, 10, 10, 5, 0))", R"(addCellRef("leaf", (0,0), "", "M1[0]"))",
                                R"(addCellRef("leaf", (50,0), "", "X"))",
                                R"(addText("slanted", (1,2), 10, 5, 0, 0, ""))"}))
        << top.join(QLatin1Char('\n')).toStdString();

    // The device bits count from 0 again in the next save.
    core->saveLayout(lib, QStringLiteral("top"), QStringLiteral("layout"), false, {}, {});
    for (int i = 0; i < 2; ++i)
        core->saveCellrefMultiplier(lib, QStringLiteral("leaf"), QStringLiteral("layout"), QPoint(0, 10 * i), QString(),
                                    QStringLiteral("M1"), {}, {}, {}, {});
    core->saveClose();
    host.recorder().clear();
    core->openLayout(lib, QStringLiteral("top"), QStringLiteral("layout"), QString());
    EXPECT_EQ(cellContents(host.log(), geometrySignals()).value(QStringLiteral("top")),
              (QStringList{R"(addCellRef("leaf", (0,0), "", "M1[0]"))", R"(addCellRef("leaf", (0,10), "", "M1[1]"))"}));
}

TEST_P(LinkLayoutSave, ViaPlacementsReportWhatTheyLackAndTheKitsLimits)
{
    // addSampleLibrary returns the library's path, which is used at the end to check that the save
    // left it unlocked.
    const QString mini = addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    core->saveLayout(QStringLiteral("mini"), QStringLiteral("v"), QStringLiteral("layout"), false, {}, {});
    host.recorder().clear();
    // Four vias of master a give three reports. A standard via with no definition name and a
    // custom via with no definition name each give one. The custom via named CUSTOM gives none. A
    // standard via named CUSTOM gives one, with CUSTOM as the third argument.
    const QString out = capturedOutput([&] {
        core->saveVia(QStringLiteral("mini"), QStringLiteral("a"), QStringLiteral("layout"), QPoint(), QString(),
                      QString(), {QStringLiteral("oaType")}, {QStringLiteral("oaStdVia")}, {}, {});
        core->saveVia(QStringLiteral("mini"), QStringLiteral("a"), QStringLiteral("layout"), QPoint(), QString(),
                      QString(), {QStringLiteral("oaType")}, {QStringLiteral("oaCustomVia")}, {}, {});
        // A definition named like an existing custom one is not a standard definition.
        core->saveVia(QStringLiteral("mini"), QStringLiteral("a"), QStringLiteral("layout"), QPoint(), QString(),
                      QString(), {QStringLiteral("oaType"), QStringLiteral("oaViaDefName")},
                      {QStringLiteral("oaCustomVia"), QStringLiteral("CUSTOM")}, {}, {});
        core->saveVia(QStringLiteral("mini"), QStringLiteral("a"), QStringLiteral("layout"), QPoint(), QString(),
                      QString(), {QStringLiteral("oaType"), QStringLiteral("oaViaDefName")},
                      {QStringLiteral("oaStdVia"), QStringLiteral("CUSTOM")}, {}, {});
        core->saveClose();
    });
    EXPECT_EQ(linesOf(host, {"reportError"}),
              (QStringList{R"(reportError("error, std via not stored", 1, ""))",
                           R"(reportError("error, custom via not stored", 1, ""))",
                           R"(reportError("error, std via not stored", 1, "CUSTOM"))"}));
    // The via failures are reported to the host only, and nothing is printed.
    EXPECT_EQ(out, QString());
    EXPECT_TRUE(libraryUnlocked(mini));
}

TEST_P(LinkLayoutSave, OneUnreadableMasterCostsOnlyItsPlacement)
{
    core->init(false);
    ASSERT_EQ(core->registerLibrary(path(QStringLiteral("libs/h"))), QString());
    core->setTechnologyWarnings(false);
    const QString lib = QStringLiteral("h");
    const auto place = [&](const QString &cell, const QString &master) { saveCellOnMaster(core, lib, cell, master); };
    // good and bad are each a single box. top then places each as a 1 by 1 array named B and G.
    place(QStringLiteral("good"), QString());
    place(QStringLiteral("bad"), QString());
    core->saveLayout(lib, QStringLiteral("top"), QStringLiteral("layout"), false, {}, {});
    core->saveCellrefArray(lib, QStringLiteral("bad"), QStringLiteral("layout"), QPoint(), QString(), QStringLiteral("B"), {}, {}, 1, 1, 1, 1);
    core->saveCellrefArray(lib, QStringLiteral("good"), QStringLiteral("layout"), QPoint(), QString(), QStringLiteral("G"), {}, {}, 1, 1, 1, 1);
    core->saveClose();
    // bad's design file is overwritten after the saves, so only the later open meets the
    // unreadable file.
    writeFile(path(QStringLiteral("libs/h/bad/layout/layout.oa")), QByteArray("not a design"));
    host.recorder().clear();
    core->openLayout(lib, QStringLiteral("top"), QStringLiteral("layout"), QString());
    // The one report names the instance, B, not the master.
    EXPECT_EQ(linesOf(host, {"reportError"}), QStringList{R"(reportError("cell not found", 1, "B"))"});
    // Only the good array is sent, followed by the setCurrentCell for top.
    EXPECT_EQ(linesOf(host, {"addCellRefArray", "setCurrentCell"}),
              (QStringList{R"(addCellRefArray("good", (0,0), 1, 1, 1, 1, "", "G"))", R"(setCurrentCell("top"))"}));
}

TEST_P(LinkLayoutSave, ASaveThatLosesACellOrAnObjectTellsTheHost)
{
    core->init(false);
    ASSERT_EQ(core->registerLibrary(path(QStringLiteral("libs/f"))), QString());
    core->setTechnologyWarnings(false);
    const QString lib = QStringLiteral("f");
    saveCellOnMaster(core, lib, QStringLiteral("leaf"), QString());
    // operation is the name inside the "ERROR (...): " prefix of the printed line. wholeCell means
    // a level-0 "Aborted." comes before the level-1 message.
    struct Case
    {
        const char *what;
        std::function<void()> save;
        const char *operation; // of the printed line
        bool wholeCell;        // "Aborted." first
    };
    // A placement of leaf, named as given.
    const auto leafPlacement = [&](const QString &library, const QString &name) {
        core->saveCellrefArray(library, QStringLiteral("leaf"), QStringLiteral("layout"), QPoint(), QString(), name, {}, {},
                               1, 1, 1, 1);
    };
    // The text with a negative height and the design file replaced by a directory fail at
    // saveClose and lose the whole cell. The duplicate instance name and the empty library fail at
    // the placement itself.
    const Case cases[] = {
        {"a text of height -5",
         [&] { core->saveText(1, 0, QStringLiteral("t"), QPoint(), 0, QString(), -5); }, "saveClose", true},
        {"a duplicate instance name", [&] {
             leafPlacement(lib, QStringLiteral("I1"));
             leafPlacement(lib, QStringLiteral("I1"));
         },
         "saveCellrefArray", false},
        {"an instance with an empty library", [&] { leafPlacement(QString(), QStringLiteral("I2")); }, "saveCellrefArray", false},
        {"layout.oa replaced by a directory",
         [&] {
             core->saveBox(QRect(0, 0, 1, 1), 1, 0, QString());
             QDir(path(QStringLiteral("libs/f/top/layout"))).removeRecursively();
             QDir().mkpath(path(QStringLiteral("libs/f/top/layout/layout.oa")));
         },
         "saveClose", true},
    };
    for (const Case &c : cases) {
        // top is removed before every case, so each one saves a new cell.
        QDir(path(QStringLiteral("libs/f/top"))).removeRecursively();
        host.recorder().clear();
        const QString out = capturedOutput([&] {
            core->saveLayout(lib, QStringLiteral("top"), QStringLiteral("layout"), false, {}, {});
            c.save();
            core->saveClose();
        });
        const QString prefix = QStringLiteral("ERROR (%1): ").arg(QLatin1String(c.operation));
        // The printed line is the prefix, the message and then " \n". chopped(2) drops that space
        // and the newline, leaving the text that the level-1 report must repeat.
        ASSERT_TRUE(out.startsWith(prefix) && out.endsWith(QStringLiteral(" \n"))) << c.what << ": " << out.toStdString();
        const QString message = out.mid(prefix.size()).chopped(2);
        QStringList expected;
        if (c.wholeCell)
            expected << QStringLiteral("reportError(\"Aborted.\", 0, \"\")");
        expected << QStringLiteral("reportError(\"%1\", 1, \"\")").arg(message);
        EXPECT_EQ(linesOf(host, {"reportError"}), expected) << c.what;
    }
    // Side-file data the kit cannot hold (a property value over 64 KiB) is reported as lost.
    host.recorder().clear();
    // 70000 characters exceed 64 KiB (65536 bytes).
    const QString out = capturedOutput([&] { core->writeLayoutData(lib, QStringLiteral("leaf"), QString(70000, QLatin1Char('x'))); });
    ASSERT_TRUE(out.startsWith(QStringLiteral("ERROR (writeLayoutData): "))) << out.toStdString();
    EXPECT_EQ(linesOf(host, {"reportError"}),
              (QStringList{QStringLiteral("reportError(\"Aborted.\", 0, \"\")"),
                           QStringLiteral("reportError(\"%1\", 1, \"\")").arg(out.mid(25).chopped(2))}));
}

TEST_P(LinkLayoutSave, AFailedSaveOfANewCellOnAFullDiskLeavesNoDirectoryBehind)
{
    core->init(false);
    core->setTechnologyWarnings(false);
    NativePlugin native;
    struct Family
    {
        const char *name;
        TestHost &host;
        oaPlugInCore *core;
    };
    // Both plug-ins go through the same full-disk case.
    const Family families[] = {{"link", host, core}, {"native", native.host, native.core}};
    for (const Family &f : families) {
        const QString lib = QString::fromLatin1(f.name), libDir = path(QStringLiteral("libs/") + lib);
        ASSERT_EQ(f.core->registerLibrary(libDir), QString());
        // kept is saved before the limit, so its layout view must survive.
        saveCellOnMaster(f.core, lib, QStringLiteral("kept"), QString());
        f.host.recorder().clear();
        {
            // Room for the first bytes only, as on a full disk.
            const oatest::FileSizeLimit full(40);
            capturedOutput([&] {
                // One save creates a new cell, fresh, and the other creates a new view, wide, of
                // the existing cell kept. Both must abort, giving two "Aborted." reports.
                for (const char *cell : {"fresh", "kept"}) {
                    f.core->saveLayout(lib, QString::fromLatin1(cell), QStringLiteral("wide"), false, {}, {});
                    f.core->saveBox(QRect(0, 0, 100, 50), 1, 0, QString());
                    f.core->saveClose();
                }
            });
        }
        EXPECT_EQ(linesOf(f.host, {"reportError"}).filter(QStringLiteral("Aborted.")).size(), 2) << f.name;
        EXPECT_FALSE(QFileInfo::exists(libDir + QStringLiteral("/fresh"))) << f.name;
        EXPECT_FALSE(QFileInfo::exists(libDir + QStringLiteral("/kept/wide"))) << f.name;
        EXPECT_TRUE(QFileInfo::exists(libDir + QStringLiteral("/kept/layout/layout.oa"))) << f.name;
    }
}

TEST_P(LinkLayoutSave, NamesAreKeptExactlyOrRefused)
{
    core->init(false);
    ASSERT_EQ(core->registerLibrary(path(QStringLiteral("libs/n"))), QString());
    core->setTechnologyWarnings(false);
    const QString lib = QStringLiteral("n");
    const auto saveBoxOfWidth = [&](const QString &cell, int width) {
        core->saveLayout(lib, cell, QStringLiteral("layout"), false, {}, {});
        core->saveBox(QRect(0, 0, width, 1), 1, 0, QString());
        core->saveClose();
    };
    // Cells whose names differ only in letter case are three cells.
    const QString printed = capturedOutput([&] {
        // The widths 1, 2 and 3 mark which cell is which. In the loop below, ++width gives 1 for
        // INV, 2 for inv and 3 for Inv.
        saveBoxOfWidth(QStringLiteral("INV"), 1);
        saveBoxOfWidth(QStringLiteral("inv"), 2);
        saveBoxOfWidth(QStringLiteral("Inv"), 3);
    });
    EXPECT_EQ(printed, QString());
    int width = 0;
    for (const char *cell : {"INV", "inv", "Inv"}) {
        host.recorder().clear();
        host.cells.clear();
        core->openLayout(lib, QString::fromLatin1(cell), QStringLiteral("layout"), QString());
        EXPECT_EQ(linesOf(host, {"addCell", "addBox"}),
                  (QStringList{QStringLiteral("addCell(\"%1\")").arg(QLatin1String(cell)),
                               QStringLiteral("addBox(0, 0, %1, 1, 1, 0)").arg(++width)}));
    }
    // Names the kit's Latin-1 names cannot hold are refused, not merged into "??".
    host.recorder().clear();
    const QString refused = capturedOutput([&] {
        saveBoxOfWidth(QString::fromUtf8("\u65e5\u672c"), 4);
        saveBoxOfWidth(QString::fromUtf8("\u4e2d\u56fd"), 5);
    });
    // The two refused names print one saveLayout error each and send four reportError signals
    // between them.
    EXPECT_EQ(refused.count(QStringLiteral("ERROR (saveLayout): ")), 2) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("outside Latin-1"))) << refused.toStdString();
    EXPECT_EQ(host.recorder().named("reportError").size(), 4);
    // Only the three case-variant cells exist. Sorting case-sensitively puts upper case first:
    // INV, Inv, inv.
    EXPECT_EQ(sortedCaseSensitive(core->getCells(lib)), (QStringList{"INV", "Inv", "inv"}));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("libs/n/??"))));
}

// A save into a view that holds a design of another type is refused by the kit and reported as a
// lost cell; the view's files stay as they were (a layout no longer replaces the schematic its
// master.tag names).
TEST_P(LinkLayoutSave, ASaveIntoAViewOfAnotherTypeIsRefusedAndLeavesItsFiles)
{
    core->init(false);
    ASSERT_EQ(core->registerLibrary(path(QStringLiteral("libs/t"))), QString());
    core->setTechnologyWarnings(false);
    const QString lib = QStringLiteral("t"), cell = QStringLiteral("c");
    // A layout view and a schematic view are made in the same cell, so each case can target a view
    // that already holds the other type.
    const QString made = capturedOutput([&] {
        core->saveLayout(lib, cell, QStringLiteral("layout"), false, {}, {});
        core->saveBox(QRect(0, 0, 5, 5), 1, 0, QString());
        core->saveClose();
        core->saveSchematic(lib, cell, QStringLiteral("schematic"));
        core->saveNet(1, QStringLiteral("n"), 0);
        core->saveWire(QPolygon(QList<QPoint>{{0, 0}, {10, 0}}), 1);
        core->saveClose();
    });
    ASSERT_EQ(made, QString());
    ASSERT_EQ(readFile(path(QStringLiteral("libs/t/c/schematic/master.tag"))).trimmed().split('\n').last(), "sch.oa");
    // Every file of both views, hidden ones included, is recorded by name with its contents in
    // hex. Any change to a byte therefore shows in the comparison.
    const auto viewFiles = [&] {
        QStringList files;
        for (const char *view : {"layout", "schematic"}) {
            const QDir dir(path(QStringLiteral("libs/t/c/%1").arg(QLatin1String(view))));
            for (const QString &f : dir.entryList(QDir::Files | QDir::Hidden))
                files << f + QLatin1Char(' ') + QString::fromLatin1(readFile(dir.filePath(f)).toHex());
        }
        return files;
    };
    const QStringList before = viewFiles();
    const struct {
        const char *what;
        std::function<void()> save;
        // type is the design type the refusal message must name for the view that is already
        // there.
        const char *type; // of the view there
    } cases[] = {
        {"layout into a schematic view",
         [&] { core->saveLayout(lib, cell, QStringLiteral("schematic"), false, {}, {}); }, "schematic"},
        {"schematic into a layout view", [&] { core->saveSchematic(lib, cell, QStringLiteral("layout")); },
         "maskLayout"},
        {"symbol into a schematic view", [&] { core->saveSymbol(lib, cell, QStringLiteral("schematic")); },
         "schematic"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        host.recorder().clear();
        const QString out = capturedOutput([&] {
            // The box, net and close after the refused open must write nothing into either view.
            c.save();
            core->saveBox(QRect(0, 0, 9, 9), 2, 0, QString());
            core->saveNet(2, QStringLiteral("m"), 0);
            core->saveClose();
        });
        EXPECT_TRUE(out.contains(QStringLiteral("is a %1 view").arg(QLatin1String(c.type)))) << out.toStdString();
        const QStringList errors = linesOf(host, {"reportError"});
        // Exactly two reports: "Aborted." at level 0, then the refusal naming the view's type.
        ASSERT_EQ(errors.size(), 2);
        EXPECT_EQ(errors[0], QStringLiteral("reportError(\"Aborted.\", 0, \"\")"));
        EXPECT_TRUE(errors[1].contains(QStringLiteral("is a %1 view").arg(QLatin1String(c.type))))
            << errors[1].toStdString();
        EXPECT_EQ(viewFiles(), before);
    }
}

// Names inside a design with any Latin-1 character read back exactly through both plug-in families:
// pins (with their terminals and nets) and instances.
TEST_P(LinkLayoutSave, LatinOneNamesInsideADesignReadBackExactlyThroughBothPlugIns)
{
    core->init(false);
    ASSERT_EQ(core->registerLibrary(path(QStringLiteral("libs/n"))), QString());
    core->setTechnologyWarnings(false);
    NativePlugin native;
    const QString lib = QStringLiteral("n"), layout = QStringLiteral("layout");
    // Each with a character outside ASCII; the last ones' Latin-1 bytes would read as UTF-8 of
    // another text.
    const QStringList names{QString::fromUtf8("\u00b5"), QString::fromUtf8("\u00e9"), QString::fromUtf8("\u00ff"),
                            QString::fromUtf8("\u00c3\u00a9"), QString::fromUtf8("\u00c2\u00b0")};
    QStringList pins, insts;
    for (const QString &name : names) {
        // Pins are "net" plus the name and instances are "I" plus the name, so both kinds of name
        // carry every test character.
        pins << QStringLiteral("net") + name;
        insts << QStringLiteral("I") + name;
    }
    core->saveLayout(lib, QStringLiteral("leaf"), layout, false, {}, {});
    core->saveBox(QRect(0, 0, 10, 10), 1, 0, QString());
    core->saveClose();
    core->saveLayout(lib, QStringLiteral("top"), layout, true, pins, pins);
    // Pin i's box is at x = 100 * i, and instance i sits 500 above it as a 1 by 1 array with zero
    // steps.
    for (int i = 0; i < pins.size(); ++i) {
        core->saveBox(QRect(100 * i, 0, 10, 10), 2, 0, pins[i]);
        core->saveCellrefArray(lib, QStringLiteral("leaf"), layout, QPoint(100 * i, 500), QString(), insts[i], {}, {},
                               0, 0, 1, 1);
    }
    core->saveClose();
    EXPECT_EQ(linesOf(host, {"reportError"}), QStringList());

    // Both families read the same files from the library's own path.
    for (auto [h, plugin] : {std::pair{&host, core}, std::pair{&native.host, native.core}}) {
        h->recorder().clear();
        h->cells.clear();
        plugin->openLayout(lib, QStringLiteral("top"), layout, path(QStringLiteral("libs/n")));
        QStringList readPins, readInsts;
        // An instance can come back as an array, with its name at argument 7, or as a single
        // placement, with its name at argument 3, so both are collected.
        for (const RecordedSignal &s : h->recorder().named("addPin"))
            readPins << s.args.value(0).toString();
        for (const RecordedSignal &s : h->recorder().named("addCellRefArray"))
            readInsts << s.args.value(7).toString();
        for (const RecordedSignal &s : h->recorder().named("addCellRef"))
            readInsts << s.args.value(3).toString();
        // Both sides are sorted, so only the names themselves are compared, not their order.
        EXPECT_EQ(sortedCaseSensitive(readPins), sortedCaseSensitive(pins)) << (h == &host ? "link" : "native");
        EXPECT_EQ(sortedCaseSensitive(readInsts), sortedCaseSensitive(insts)) << (h == &host ? "link" : "native");
    }
}

// Texts keep every Latin-1 character; one the kit's Latin-1 cannot hold is refused by name and not
// written as "?", and the rest of the save goes on.
TEST_P(LinkLayoutSave, TextsOutsideLatinOneAreRefusedByNameTheOthersKept)
{
    core->init(false);
    ASSERT_EQ(core->registerLibrary(path(QStringLiteral("libs/t"))), QString());
    core->setTechnologyWarnings(false);
    NativePlugin native;
    const QString lib = QStringLiteral("t"), cell = QStringLiteral("texts"), layout = QStringLiteral("layout");
    const struct
    {
        const char *text;
        bool kept;
    } cases[] = {
        {"w=10\u00b5m \u00e9", true},      {"\u00c3\u00a9\u00ff", true}, {"\u65e5\u672c\u20ac", false},
        {"a\u0100", false},                 {"\u00e9\U0001F600", false},
    };
    core->saveLayout(lib, cell, layout, false, {}, {});
    int y = 0;
    QStringList kept, reasons;
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // Each text sits 100 below the previous one, starting at y = 100.
        core->saveText(3, 0, text, QPoint(0, y += 100), 0, QString(), 10);
        (c.kept ? kept : reasons) << (c.kept ? text
                                             : QStringLiteral("the text \"%1\" has characters outside Latin-1, which "
                                                              "the kit cannot hold")
                                                   .arg(text));
    }
    core->saveBox(QRect(0, 0, 5, 5), 1, 0, QString());
    core->saveClose();
    QStringList reported;
    for (const RecordedSignal &s : host.recorder().named("reportError"))
        reported << s.args.value(0).toString();
    // The refusals come in save order, one per refused text.
    EXPECT_EQ(reported, reasons);

    for (auto [h, plugin] : {std::pair{&host, core}, std::pair{&native.host, native.core}}) {
        h->recorder().clear();
        h->cells.clear();
        plugin->openLayout(lib, cell, layout, path(QStringLiteral("libs/t")));
        QStringList texts;
        for (const RecordedSignal &s : h->recorder().named("addText"))
            texts << s.args.value(0).toString();
        EXPECT_EQ(texts, kept) << (h == &host ? "link" : "native");
        // The box saved after the refused texts is there, so the save went on past them.
        EXPECT_EQ(h->recorder().named("addBox").size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, LinkLayoutSave, ::testing::ValuesIn(kReleases), releaseName);

using LinkLayoutDepth = LinkTest;

TEST_P(LinkLayoutDepth, HierarchiesDeeperThanTheReaderFollowsStop)
{
    core->init(false);
    ASSERT_EQ(core->registerLibrary(path(QStringLiteral("libs/h"))), QString());
    core->setTechnologyWarnings(false);
    const QString lib = QStringLiteral("h");
    const auto place = [&](const QString &cell, const QString &master) { saveCellOnMaster(core, lib, cell, master); };
    // A chain deeper than the reader follows: the levels below the limit are not sent, and the
    // host gets no reference to a cell it lacks.
    place(QStringLiteral("c0"), QString());
    for (int i = 1; i <= 258; ++i)
        place(QStringLiteral("c%1").arg(i), QStringLiteral("c%1").arg(i - 1));
    host.existMode = TestHost::ExistMode::AlwaysFalse;
    host.recorder().clear();
    // From c258 down to c3 there are 258 - 3 + 1 = 256 cells sent. c3's placement of c2 is not
    // sent, which leaves 255 references. The report names c2, the first level not loaded.
    core->openLayout(lib, QStringLiteral("c258"), QStringLiteral("layout"), QString());
    EXPECT_EQ(linesOf(host, {"reportError"}),
              QStringList{R"(reportError("hierarchy deeper than 256 levels not loaded", 1, "c2"))"});
    EXPECT_EQ(host.recorder().named("addCell").size(), 256);
    EXPECT_EQ(host.recorder().named("endCell").size(), 256);
    EXPECT_EQ(host.recorder().named("addCellRef").size(), 255);
}

// The depth rule is shared code: one build shows it.
INSTANTIATE_TEST_SUITE_P(OneBuild, LinkLayoutDepth, ::testing::ValuesIn(kOneRelease), releaseName);
