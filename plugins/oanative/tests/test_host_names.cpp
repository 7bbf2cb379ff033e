// Host cell names: every cell view the host receives has a name of its own.
#include "PluginFixture.h"

#include <QtCore/QHash>
#include <QtCore/QRect>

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
    core->openLayout(QStringLiteral("aureo_lib"), QStringLiteral("top"), QStringLiteral("layout"), QString());
    const QStringList placed = placedNames(host.log());
    ASSERT_EQ(placed, (QStringList{QStringLiteral("pc_lay2"), QStringLiteral("pc_lay2#2")}));
    const QHash<QString, QList<QRect>> boxes = boxesByCell(host.log());
    EXPECT_EQ(boxes.value(QStringLiteral("pc_lay2")), QList<QRect>{QRect(0, 0, 10, 10)});
    EXPECT_EQ(boxes.value(QStringLiteral("pc_lay2#2")), QList<QRect>{QRect(0, 0, 70, 30)});

    // The names stay with their cell views: a second top cell placing them in the other order, and
    // opening one of them on its own, get the same names (the host already holds both cells).
    savePlacingCell(QStringLiteral("top2"), {{QStringLiteral("pc_lay2"), QStringLiteral("layout")},
                                             {QStringLiteral("pc"), QStringLiteral("lay2")}});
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
