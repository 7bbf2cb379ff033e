// Host cell names: every cell view the host receives has a name of its own.
#include "PluginFixture.h"

#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRect>

#include <diZedeLib/OaDbReader.h>

namespace {

// The boxes each delivered cell holds, by host name (nested cells are told apart by a stack).
QHash<QString, QList<QRect>> boxesByCell(const QList<RecordedSignal> &log)
{
    QHash<QString, QList<QRect>> boxes;
    QStringList open;
    for (const RecordedSignal &s : log) {
        if (s.name == "addCell") {
            open.append(s.args.value(0).toString());
            boxes[open.last()];
        } else if (s.name == "endCell" && !open.isEmpty()) {
            open.removeLast();
        } else if (s.name == "addBox" && !open.isEmpty()) {
            boxes[open.last()].append(QRect(s.args.value(0).toInt(), s.args.value(1).toInt(), s.args.value(2).toInt(),
                                            s.args.value(3).toInt()));
        }
    }
    return boxes;
}

QStringList placedNames(const QList<RecordedSignal> &log)
{
    QStringList names;
    for (const RecordedSignal &s : log)
        if (s.name == "addCellRef")
            names << s.args.value(0).toString();
    return names;
}

class HostNames : public PluginFixture
{
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        copyAureoLib();
    }
    void saveBoxCell(const QString &cell, const QString &view, const QRect &box)
    {
        core->saveLayout(QStringLiteral("aureo_lib"), cell, view, false, {}, {});
        core->saveBox(box, 1, 0, QString());
        core->saveClose();
    }
    void savePlacingCell(const QString &cell, const QList<std::pair<QString, QString>> &masters)
    {
        core->saveLayout(QStringLiteral("aureo_lib"), cell, QStringLiteral("layout"), false, {}, {});
        int x = 0;
        for (const auto &[master, view] : masters)
            core->saveCellrefMultiplier(QStringLiteral("aureo_lib"), master, view, QPoint(x += 1000, 0), QString(),
                                        master + view, {}, {}, {}, {});
        core->saveClose();
    }
};

} // namespace

// Cell pc view lay2 and cell pc_lay2 view layout both read "pc_lay2" in the plain form: the second
// to arrive gets a name of its own and shows its own geometry.
TEST_F(HostNames, TwoMastersNeverShareAName)
{
    saveBoxCell(QStringLiteral("pc"), QStringLiteral("lay2"), QRect(0, 0, 10, 10));
    saveBoxCell(QStringLiteral("pc_lay2"), QStringLiteral("layout"), QRect(0, 0, 70, 30));
    savePlacingCell(QStringLiteral("top"), {{QStringLiteral("pc"), QStringLiteral("lay2")},
                                            {QStringLiteral("pc_lay2"), QStringLiteral("layout")}});
    // Written before any load: once the names are given, "pc_lay2" in a save means cell pc's view lay2.
    savePlacingCell(QStringLiteral("top2"), {{QStringLiteral("pc_lay2"), QStringLiteral("layout")},
                                             {QStringLiteral("pc"), QStringLiteral("lay2")}});
    core->openLayout(QStringLiteral("aureo_lib"), QStringLiteral("top"), QStringLiteral("layout"), QString());
    const QStringList placed = placedNames(host.log());
    ASSERT_EQ(placed, (QStringList{QStringLiteral("pc_lay2"), QStringLiteral("pc_lay2#2")}));
    const QHash<QString, QList<QRect>> boxes = boxesByCell(host.log());
    EXPECT_EQ(boxes.value(QStringLiteral("pc_lay2")), QList<QRect>{QRect(0, 0, 10, 10)});
    EXPECT_EQ(boxes.value(QStringLiteral("pc_lay2#2")), QList<QRect>{QRect(0, 0, 70, 30)});

    // The names stay with their cell views: a second top cell placing them in the other order, and
    // opening one of them on its own, get the same names (the host already holds both cells).
    host.recorder().clear();
    core->openLayout(QStringLiteral("aureo_lib"), QStringLiteral("top2"), QStringLiteral("layout"), QString());
    EXPECT_EQ(placedNames(host.log()), (QStringList{QStringLiteral("pc_lay2#2"), QStringLiteral("pc_lay2")}));
    host.recorder().clear();
    EXPECT_EQ(core->loadCell(QStringLiteral("aureo_lib"), QStringLiteral("pc_lay2"), QStringLiteral("layout"),
                             QString(), {}, {}),
              QStringLiteral("pc_lay2#2"));
}

// Names that do not collide keep the plain form.
TEST_F(HostNames, UniqueNamesKeepTheirPlainForm)
{
    saveBoxCell(QStringLiteral("pc"), QStringLiteral("lay2"), QRect(0, 0, 10, 10));
    saveBoxCell(QStringLiteral("pc"), QStringLiteral("layout"), QRect(0, 0, 20, 10));
    savePlacingCell(QStringLiteral("top"), {{QStringLiteral("pc"), QStringLiteral("lay2")},
                                            {QStringLiteral("pc"), QStringLiteral("layout")},
                                            {QStringLiteral("pc"), QStringLiteral("lay2")}});
    core->openLayout(QStringLiteral("aureo_lib"), QStringLiteral("top"), QStringLiteral("layout"), QString());
    EXPECT_EQ(placedNames(host.log()),
              (QStringList{QStringLiteral("pc_lay2"), QStringLiteral("pc"), QStringLiteral("pc_lay2")}));
    EXPECT_EQ(signalsNamed("addCell").size(), 3);
}

// The host saves its cells under the names it was given: cell pc's view lay2 is "pc_lay2", cell
// pc_lay2 is "pc_lay2#2". Each save, placement and data write reaches the cell view the name stands
// for, and no cell of a given name is made.
TEST_F(HostNames, ASaveUnderAGivenNameWritesTheCellViewItStandsFor)
{
    const QString lib = QStringLiteral("aureo_lib"), layout = QStringLiteral("layout");
    saveBoxCell(QStringLiteral("pc"), QStringLiteral("lay2"), QRect(0, 0, 10, 10));
    saveBoxCell(QStringLiteral("pc_lay2"), layout, QRect(0, 0, 70, 30));
    saveBoxCell(QStringLiteral("pc"), layout, QRect(0, 0, 20, 10));
    savePlacingCell(QStringLiteral("top"), {{QStringLiteral("pc"), QStringLiteral("lay2")},
                                            {QStringLiteral("pc_lay2"), layout},
                                            {QStringLiteral("pc"), layout}});
    core->openLayout(lib, QStringLiteral("top"), layout, QString());
    ASSERT_EQ(placedNames(host.log()),
              (QStringList{QStringLiteral("pc_lay2"), QStringLiteral("pc_lay2#2"), QStringLiteral("pc")}));

    saveBoxCell(QStringLiteral("pc_lay2"), layout, QRect(0, 0, 11, 11));
    saveBoxCell(QStringLiteral("pc_lay2#2"), layout, QRect(0, 0, 71, 31));
    savePlacingCell(QStringLiteral("top"),
                    {{QStringLiteral("pc_lay2#2"), layout}, {QStringLiteral("pc_lay2"), layout}});
    core->writeLayoutData(lib, QStringLiteral("pc_lay2"), QStringLiteral("of pc"));
    core->writeLayoutData(lib, QStringLiteral("pc_lay2#2"), QStringLiteral("of pc_lay2"));
    core->writeCdfData(lib, QStringLiteral("pc_lay2#2"), QStringLiteral("cdf of pc_lay2"));
    core->removeLayoutData(lib, QStringLiteral("pc_lay2"));
    EXPECT_TRUE(signalsNamed("reportError").isEmpty());

    EXPECT_FALSE(QFileInfo::exists(tempPath(QStringLiteral("libs/aureo_lib/pc_lay2#2"))));
    EXPECT_TRUE(QFileInfo(tempPath(QStringLiteral("libs/aureo_lib/pc/data.dm"))).isFile());
    EXPECT_EQ(sideFileProperties(tempPath(QStringLiteral("libs/aureo_lib/pc/data.dm"))), (QHash<QString, QString>{}));
    EXPECT_EQ(sideFileProperties(tempPath(QStringLiteral("libs/aureo_lib/pc_lay2/data.dm"))),
              (QHash<QString, QString>{{QStringLiteral("PlandrelData"), QStringLiteral("\"of pc_lay2\"")},
                                       {QStringLiteral("cdfData"), QStringLiteral("\"cdf of pc_lay2\"")}}));

    // Read back: top places cell pc_lay2 ("pc_lay2#2", 71 wide) and then pc's lay2 ("pc_lay2", 11
    // wide); pc's own layout was left alone.
    host.recorder().clear();
    host.cells.clear();
    core->openLayout(lib, QStringLiteral("top"), layout, QString());
    EXPECT_EQ(placedNames(host.log()), (QStringList{QStringLiteral("pc_lay2#2"), QStringLiteral("pc_lay2")}));
    const QHash<QString, QList<QRect>> boxes = boxesByCell(host.log());
    EXPECT_EQ(boxes.value(QStringLiteral("pc_lay2")), QList<QRect>{QRect(0, 0, 11, 11)});
    EXPECT_EQ(boxes.value(QStringLiteral("pc_lay2#2")), QList<QRect>{QRect(0, 0, 71, 31)});
    host.recorder().clear();
    host.cells.clear();
    core->openLayout(lib, QStringLiteral("pc"), layout, QString());
    EXPECT_EQ(boxesByCell(host.log()).value(QStringLiteral("pc")), QList<QRect>{QRect(0, 0, 20, 10)});
}

// inv of two libraries: the later one's is "inv#2". Saves, placements and data writes under it reach
// that library's inv; a name never given keeps meaning the cell of that name.
TEST_F(HostNames, TheSecondLibrarysCellIsWrittenUnderItsNumberedName)
{
    makeLibrary(QStringLiteral("libs/libY"));
    makeLibrary(QStringLiteral("libs/libX"));
    writeFile(tempPath(QStringLiteral("work/lib.defs")), "DEFINE libY ../libs/libY\nDEFINE libX ../libs/libX\n");
    const QString layout = QStringLiteral("layout"), inv = QStringLiteral("inv"), top = QStringLiteral("top");
    const QString libX = QStringLiteral("libX");
    for (const QString &lib : {QStringLiteral("libY"), libX}) {
        core->saveLayout(lib, inv, layout, false, {}, {});
        core->saveBox(QRect(0, 0, 2, 1), 1, 0, QString());
        core->saveClose();
        core->saveLayout(lib, top, layout, false, {}, {});
        core->saveCellrefMultiplier(lib, inv, layout, QPoint(), QString(), QString(), {}, {}, {}, {});
        core->saveClose();
        core->openLayout(lib, top, layout, QString());
    }
    ASSERT_EQ(placedNames(host.log()), (QStringList{inv, QStringLiteral("inv#2")}));

    host.recorder().clear();
    core->saveLayout(libX, QStringLiteral("top#2"), layout, false, {}, {});
    core->saveCellrefMultiplier(libX, QStringLiteral("inv#2"), layout, QPoint(7, 0), QString(), QString(), {}, {}, {},
                                {});
    core->saveClose();
    core->saveLayout(libX, QStringLiteral("inv#2"), layout, false, {}, {});
    core->saveBox(QRect(0, 0, 3, 1), 1, 0, QString());
    core->saveClose();
    core->saveSymbol(libX, QStringLiteral("inv#2"), QStringLiteral("symbol"));
    core->saveColorRect(0, 0, 5, 5, QStringLiteral("red"));
    core->saveClose();
    core->writeLayoutData(libX, QStringLiteral("inv#2"), QStringLiteral("x"));
    core->writeCdfData(libX, QStringLiteral("inv#2"), QStringLiteral("cdf"));
    core->removeLayoutData(libX, QStringLiteral("inv#2"));
    core->writeLayoutData(libX, QStringLiteral("fresh"), QStringLiteral("new"));
    EXPECT_TRUE(signalsNamed("reportError").isEmpty());

    EXPECT_EQ(core->getCells(libX), (QStringList{inv, top}));
    EXPECT_EQ(core->getViews(libX, inv), (QStringList{layout, QStringLiteral("symbol")}));
    EXPECT_EQ(core->getViews(QStringLiteral("libY"), inv), QStringList{layout});
    EXPECT_EQ(sideFileProperties(tempPath(QStringLiteral("libs/libX/inv/data.dm"))),
              (QHash<QString, QString>{{QStringLiteral("cdfData"), QStringLiteral("\"cdf\"")}}));
    EXPECT_EQ(sideFileProperties(tempPath(QStringLiteral("libs/libX/fresh/data.dm"))),
              (QHash<QString, QString>{{QStringLiteral("PlandrelData"), QStringLiteral("\"new\"")}}));
    EXPECT_FALSE(QFileInfo::exists(tempPath(QStringLiteral("libs/libY/inv/data.dm"))));
    host.recorder().clear();
    host.cells.clear();
    core->openLayout(libX, top, layout, QString());
    EXPECT_EQ(placedNames(host.log()), QStringList{QStringLiteral("inv#2")});
    EXPECT_EQ(boxesByCell(host.log()).value(QStringLiteral("inv#2")), QList<QRect>{QRect(0, 0, 3, 1)});
}
