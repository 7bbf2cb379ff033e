// The pure rules of symbol texts, labels, path outlines and port types, case by case.
#include "../loaders/SymbolGeometry.h"

#include <gtest/gtest.h>

// Each case passes text, height, alignment and an orientation string to textAnchorOffset, then
// checks the returned offset and the orientation the call rewrote in place. For example, "abc" at
// height 10 with alignment 0 gives (0, -10), and with "R90" that point turned by -90 degrees gives
// (-10, 0) with orientation "-90".
TEST(SymbolGeometry, TextAnchorOffsets)
{
    // angle is the orientation text expected after the call, and "-0" marks a case where it must
    // read as zero.
    struct Case { const char *text; int height; int alignment; const char *orientation; QPoint offset; const char *angle; };
    const Case cases[] = {
        {"abc", 10, 0, "", QPoint(0, -10), "-0"},
        {"MMM", 10, 8, "", QPoint(-28, 0), "-0"},      // factor 2.85
        {"MMM", 10, 4, "", QPoint(-14, -5), "-0"},
        {"abc", 10, 2, "", QPoint(0, 0), "-0"},
        {"abc", 10, 0, "R90", QPoint(-10, 0), "-90"},  // (0, -10) turned by -90 degrees
        {"abc", 10, 0, "R180", QPoint(0, 10), "-180"},
        {"MMM", 10, 0, "R180M", QPoint(-28, -10), "-0"}, // mirrored: alignment 6, no rotation
        {"MMM", 10, 0, "M", QPoint(-28, 0), "-0"},       // mirrored: alignment 8
        {"abc", 10, 0, "R90M", QPoint(10, 0), "90"},  // turned by +90 degrees
        {"abc", 10, 11, "", QPoint(0, 0), "-0"},
    };
    for (const Case &c : cases) {
        // The orientation is copied into a mutable QString because textAnchorOffset rewrites it,
        // and the check below reads the rewritten value.
        QString orientation = QLatin1String(c.orientation);
        const QPoint offset = textAnchorOffset(QLatin1String(c.text), c.height, c.alignment, orientation);
        // Tags any failure with the text, orientation and alignment, so the failing one of the ten
        // cases shows in the output.
        SCOPED_TRACE(std::string(c.text) + " " + c.orientation + " " + std::to_string(c.alignment));
        EXPECT_EQ(offset, c.offset);
        // Qt writes negative zero as it likes; only the other angles are compared literally.
        if (QLatin1String(c.angle) == QLatin1String("-0"))
            EXPECT_EQ(orientation.toDouble(), 0.0);
        else
            EXPECT_EQ(orientation, QLatin1String(c.angle));
    }
}

// For every alignment 0..8, "R180M" must map through r180m and leave the orientation empty, "M"
// must map through m, and "R90M" must return the alignment and the string unchanged.
TEST(SymbolGeometry, MirroredAlignments)
{
    // r180m swaps the first and last group of three (0 to 6, 7 to 1) and keeps the middle group,
    // while m swaps 0 with 8, 2 with 6 and 3 with 5 and keeps 1, 4 and 7.
    const int r180m[9] = {6, 7, 8, 3, 4, 5, 0, 1, 2};
    const int m[9] = {8, 1, 6, 5, 4, 3, 2, 7, 0};
    for (int a = 0; a < 9; ++a) {
        QString o = QStringLiteral("R180M");
        EXPECT_EQ(mirrorTextAlignment(a, o), r180m[a]);
        EXPECT_TRUE(o.isEmpty());
        o = QStringLiteral("M");
        EXPECT_EQ(mirrorTextAlignment(a, o), m[a]);
        o = QStringLiteral("R90M");
        EXPECT_EQ(mirrorTextAlignment(a, o), a);
        EXPECT_EQ(o, QStringLiteral("R90M"));
    }
    // An alignment outside 0..8, such as 12, comes back unchanged, yet "M" still empties the
    // orientation.
    QString o = QStringLiteral("M");
    EXPECT_EQ(mirrorTextAlignment(12, o), 12);
    EXPECT_TRUE(o.isEmpty());
}

// Each label is converted with cell name "inv". For example "[@w:w=%]" gives "w=$w", and "[@l:%u
// %]" puts "$l" at both percent signs.
TEST(SymbolGeometry, LabelExpressions)
{
    const struct { const char *in; const char *out; } cases[] = {
        {"[@instanceName]", "$devicename"},
        {"[@cellName]", "inv"},
        {"[@w:w=%]", "w=$w"},
        {"[@l:%u %]", "$lu $l"},
        {"a[b", "a[b"},
        {"[@x]:y", "$x:y"},
        {"cdsParam(1)", "cdsParam(1)"},
        {"[@instanceName]\n[@cellName] [@x]", "$devicename\ninv [@x]"},
        // What a bracket becomes is not read again: "%" turns into "$" and the name, so a label that
        // was scanned anew grew to millions of characters.
        {"[@a[%:%%]", "$a[%$a[%"},
        {"[@ab:[@c:%]]", "[@c:$ab]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(convertLabelExpression(QString::fromUtf8(c.in), QStringLiteral("inv")), QString::fromUtf8(c.out)) << c.in;
    // Nested brackets with many percent signs must give a result shorter than four times the
    // input, which bounds the growth the comment above describes.
    const QString grower = QStringLiteral("%[]%%[x%[%%:%%:xx%%%x:]]:x%:%:[[:x%]]x]");
    EXPECT_LT(convertLabelExpression(grower, QStringLiteral("inv")).size(), 4 * grower.size());
    // Expected host values: 0 gives 0, 1 gives 4, 5 gives 9, 8 gives 10, and 9 falls back to 0.
    EXPECT_EQ(hostTextAlignment(0), 0);
    EXPECT_EQ(hostTextAlignment(1), 4);
    EXPECT_EQ(hostTextAlignment(5), 9);
    EXPECT_EQ(hostTextAlignment(8), 10);
    EXPECT_EQ(hostTextAlignment(9), 0);
}

// A width of 10 offsets each side by 5 and keeps the ends flat. The corner at (100, 0) becomes the
// mitred points (105, -5) outside and (95, 5) inside.
TEST(SymbolGeometry, PathOutlines)
{
    EXPECT_EQ(pathOutline(QPolygon({QPoint(0, 0), QPoint(100, 0), QPoint(100, 100)}), 10),
              QPolygon({QPoint(0, -5), QPoint(105, -5), QPoint(105, 100), QPoint(95, 100), QPoint(95, 5), QPoint(0, 5)}));
    // Zero width, or a path whose two points coincide, gives an empty outline.
    EXPECT_TRUE(pathOutline(QPolygon({QPoint(0, 0), QPoint(100, 0)}), 0).isEmpty());
    EXPECT_TRUE(pathOutline(QPolygon({QPoint(5, 5), QPoint(5, 5)}), 10).isEmpty());
    // A straight-back turn takes the offset point of the second segment.
    EXPECT_EQ(pathOutline(QPolygon({QPoint(0, 0), QPoint(100, 0), QPoint(50, 0)}), 10),
              QPolygon({QPoint(0, -5), QPoint(100, 5), QPoint(50, 5), QPoint(50, -5), QPoint(100, -5), QPoint(0, 5)}));
    // Coordinates near the limits are clamped, never wrapped.
    const QPolygon far = pathOutline(QPolygon({QPoint(2147483600, 0), QPoint(2147483647, 0)}), 1000);
    // A single segment gives four corners, and the second one, at the far end, must stay at the
    // largest int.
    ASSERT_EQ(far.size(), 4);
    EXPECT_EQ(far[1].x(), 2147483647);
}

// The host's port types read both ways from one table, and the schematic layers' colours.
TEST(SymbolGeometry, PortTypeTableBothWays)
{
    // For every table entry, portTypeName of its two codes must give its name, and portTypeOf of
    // that name must give both codes back.
    for (const oaSchematic::PortType &t : oaSchematic::kPortTypes) {
        EXPECT_EQ(portTypeName(t.sigType, t.termType), QLatin1String(t.name));
        const std::optional<oaSchematic::PortType> back = oaSchematic::portTypeOf(QLatin1String(t.name));
        ASSERT_TRUE(back.has_value()) << t.name;
        EXPECT_EQ(back->sigType, t.sigType) << t.name;
        EXPECT_EQ(back->termType, t.termType) << t.name;
    }
    // A name that is absent from the table yields no value.
    EXPECT_FALSE(oaSchematic::portTypeOf(QStringLiteral("Power")).has_value());
    EXPECT_TRUE(oaSchematic::hasPortTypes(2));
    EXPECT_FALSE(oaSchematic::hasPortTypes(3));
    // The pin layer and layers 230, 231 and 236 name colour keys, while the wire layer, 237 and 0
    // all get "#309030".
    const struct {
        int layer;
        const char *colour;
    } layers[] = {
        {oaSchematic::kPinLayer, "pinColor"}, {230, "textColor"}, {231, "deviceColor"}, {236, "instanceColor"},
        {oaSchematic::kWireLayer, "#309030"}, {237, "#309030"},   {0, "#309030"},
    };
    for (const auto &c : layers)
        EXPECT_EQ(oaSchematic::layerDefaultColour(c.layer), QLatin1String(c.colour)) << c.layer;
}

TEST(SymbolGeometry, PortTypesAndLabelOffsets)
{
    // Term 255 gives "digitalInOut" like term 2, and sig 3 with term 0 gives "digitalIn" like sig
    // 0. Sig 3 with term 2 gives an empty name.
    const struct { int sig, term; const char *type; } cases[] = {
        {2, 0, "ground"}, {1, 1, "power"}, {7, 0, "analogIn"}, {0, 0, "digitalIn"}, {3, 0, "digitalIn"},
        {7, 1, "analogOut"}, {0, 1, "digitalOut"}, {7, 2, "analog"}, {0, 2, "digitalInOut"}, {0, 255, "digitalInOut"},
        {3, 2, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(portTypeName(c.sig, c.term), QLatin1String(c.type)) << c.sig << ' ' << c.term;
    // Two numbers separated by one space give (x, y). A single number or a leading space gives (0,
    // 0). With "x 7" the x counts as 0 and the 7 is still read.
    EXPECT_EQ(parseLabelOffset(QStringLiteral("10 -20")), QPoint(10, -20));
    EXPECT_EQ(parseLabelOffset(QStringLiteral("10")), QPoint(0, 0));
    EXPECT_EQ(parseLabelOffset(QStringLiteral(" 10 20")), QPoint(0, 0));
    EXPECT_EQ(parseLabelOffset(QStringLiteral("x 7")), QPoint(0, 7));
}
