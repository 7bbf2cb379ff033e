// Defaults of the write records.
#include <diZedeLib/writer/WriteRecords.h>

#include <gtest/gtest.h>

using namespace oa;

// The bitwise OR of the six sizes is 0 only when every one of them is 0, so one check covers them
// all. The same holds for the style, alignment and orientation code.
TEST(WriteRecords, ShapeDefaults)
{
    const WriteShapeRecord s;
    EXPECT_EQ(s.font, 3);
    EXPECT_EQ(s.net, -1);
    EXPECT_EQ(s.pin, -1);
    EXPECT_EQ(s.kind, WriteShapeKind::Rect);
    EXPECT_EQ(s.box, ObjBox{});
    EXPECT_TRUE(s.points.isEmpty());
    EXPECT_EQ(s.width | s.beginExt | s.endExt | s.height | s.donutRadius | s.donutHoleRadius, 0);
    EXPECT_EQ(s.pathStyle | s.alignment | code(s.orientation), 0);
    EXPECT_EQ(s.arcStart, 0.0);
    EXPECT_EQ(s.arcStop, 0.0);
    EXPECT_EQ(s.origin, ObjPoint{});
    EXPECT_EQ(s.donutCenter, ObjPoint{});
}

// Net, pin, term and owner links start at -1, instances at one row and one column, and properties
// at value type 4. These are the values a record keeps when the caller sets nothing.
TEST(WriteRecords, OtherDefaults)
{
    const WriteInstRecord i;
    EXPECT_EQ(i.rows, 1);
    EXPECT_EQ(i.columns, 1);
    EXPECT_EQ(i.kind, InstKind::Scalar);
    const WriteNetRecord n;
    EXPECT_EQ(n.flags, 3);
    EXPECT_EQ(n.sigType, 0);
    EXPECT_EQ(n.global, 0);
    const WriteTermRecord t;
    EXPECT_EQ(t.flags, 3);
    EXPECT_EQ(t.termType, 2);
    EXPECT_EQ(t.net, -1);
    EXPECT_EQ(WritePinRecord{}.term, -1);
    EXPECT_EQ(WriteInstTermRecord{}.term, -1);
    const WritePropRecord p;
    EXPECT_EQ(p.valueType, 4);
    EXPECT_EQ(p.ownerType, -1);
    EXPECT_EQ(p.owner, -1);
    const WriteContext c;
    EXPECT_FALSE(c.compress);
    EXPECT_TRUE(c.errorText.isEmpty());
}

// Changing the copy's point and text must leave the original as it was. The connectivity's
// property, with its owner set, must still be there after the move.
TEST(WriteRecords, CopiesAreIndependentValues)
{
    WriteShapeRecord a;
    a.points = {{1, 2}, {3, 4}};
    a.text = QStringLiteral("t");
    WriteShapeRecord b = a;
    b.points[0].x = 9;
    b.text += QLatin1Char('x');
    EXPECT_EQ(a.points[0].x, 1);
    EXPECT_EQ(a.text, QStringLiteral("t"));
    WriteConnectivity conn;
    conn.props.append(WritePropRecord{});
    conn.props.last().ownerType = 26;
    conn.props.last().owner = 3;
    const WriteConnectivity copy = std::move(conn);
    EXPECT_EQ(copy.props.size(), 1);
    EXPECT_EQ(copy.props[0].owner, 3);
}
