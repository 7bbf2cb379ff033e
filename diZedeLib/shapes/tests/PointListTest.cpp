// The compact point list of a decoded shape: it must behave as the list it stands for.
#include <diZedeLib/shapes/ShapeRecord.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using namespace oa;

TEST(PointList, HoldsCopiesMovesAndGrowsLikeAList)
{
    PointList empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.begin(), empty.end());
    EXPECT_EQ(empty.toList(), QList<Point>());

    PointList a{{1, 2}, {3, 4}};
    const QList<Point> expected{{1, 2}, {3, 4}};
    EXPECT_EQ(a, expected);
    EXPECT_EQ(a.size(), 2);
    EXPECT_EQ(a.constLast(), (Point{3, 4}));

    // Copies are deep: changing one leaves the other.
    PointList b = a;
    b[0] = {9, 9};
    EXPECT_EQ(a.first(), (Point{1, 2}));
    EXPECT_NE(a, b);

    // Appends past any capacity keep every point, in order.
    QList<Point> many;
    for (qint32 i = 0; i < 1000; ++i) {
        b.append({i, -i});
        many.append({i, -i});
    }
    EXPECT_EQ(b.size(), 1002);
    EXPECT_TRUE(std::equal(b.begin() + 2, b.end(), many.cbegin()));

    // A move leaves the source empty; self-assignment keeps the points.
    PointList c = std::move(b);
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(c.size(), 1002);
    const PointList &alias = c;
    c = alias;
    EXPECT_EQ(c.size(), 1002);
    std::reverse(c.begin(), c.end());
    EXPECT_EQ(c.first(), (Point{999, -999}));

    // Assigning a shorter or an empty list replaces the points.
    c = QList<Point>{{5, 5}};
    EXPECT_EQ(c, (QList<Point>{{5, 5}}));
    c = QList<Point>();
    EXPECT_TRUE(c.isEmpty());
    c.clear();
    EXPECT_TRUE(c.isEmpty());
}

TEST(ShapeRecord, SmallFieldsKeepTheirValues)
{
    ShapeRecord r;
    EXPECT_TRUE(r.visible());
    EXPECT_TRUE(r.drafting());
    EXPECT_EQ(r.fontName(), QString());
    EXPECT_EQ(r.assocValue1(), -1);
    r.editText().alignment = 8;
    r.editText().orientation = 7;
    r.editText().font = 8;
    r.assocKind = 3;
    r.assocValue = 41;
    EXPECT_EQ(r.alignment(), 8);
    EXPECT_EQ(r.orientation(), 7);
    EXPECT_EQ(r.fontName(), QStringLiteral("milSpec"));
    EXPECT_EQ(r.assocValue1(), -1);
    EXPECT_EQ(r.assocValue3(), 41);
}

// Only texts carry text fields; a copy shares them until one side edits its own.
TEST(ShapeRecord, TextFieldsStayWithTheirRecord)
{
    ShapeRecord rect;
    EXPECT_FALSE(rect.hasTextFields());
    EXPECT_EQ(rect.text(), QString());
    EXPECT_EQ(rect.origin(), Point());
    EXPECT_EQ(rect.height(), 0);
    EXPECT_FALSE(rect.hasTextFields()); // reading made none

    ShapeRecord a;
    a.editText().text = QStringLiteral("VDD");
    a.editText().origin = {3, 4};
    ShapeRecord b = a;
    b.editText().text = QStringLiteral("VSS");
    b.editText().height = 9;
    EXPECT_EQ(a.text(), QStringLiteral("VDD"));
    EXPECT_EQ(a.height(), 0);
    EXPECT_EQ(b.text(), QStringLiteral("VSS"));
    EXPECT_EQ(b.origin(), (Point{3, 4}));

    // Records move as bytes when their list grows; the fields go with them.
    QList<ShapeRecord> list;
    for (int i = 0; i < 100; ++i) {
        ShapeRecord r;
        if (i % 3 == 0)
            r.editText().text = QString::number(i);
        list.append(r);
    }
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(list[i].text(), i % 3 == 0 ? QString::number(i) : QString()) << i;
}

// A decoder's texts share blocks of fields: each record still reads its own, an edit never reaches a
// sibling or a copy, and a block lives as long as any record pointing into it (ASan sees the rest).
TEST(ShapeRecord, TextFieldsFromAPoolStayApart)
{
    QList<ShapeRecord> list;
    {
        TextFieldsPool pool(2); // the third text opens a second block
        for (int i = 0; i < 5; ++i) {
            ShapeRecord r;
            TextFields &t = r.editText(pool);
            t.text = QString::number(i);
            t.height = i;
            list.append(r);
        }
    }
    ShapeRecord copy = list[1];
    copy.editText().text = QStringLiteral("copy");
    list[3].editText().origin = {7, 8};
    list.remove(0, 1); // records go in any order; the blocks go with the last
    const QList<QString> texts{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(list[i].text(), texts[i]) << i;
        EXPECT_EQ(list[i].height(), i + 1) << i;
        EXPECT_EQ(list[i].origin(), (i == 2 ? Point{7, 8} : Point())) << i;
    }
    EXPECT_EQ(copy.text(), QStringLiteral("copy"));
    EXPECT_EQ(copy.height(), 1);
    list.clear();
    EXPECT_EQ(copy.text(), QStringLiteral("copy"));
}
