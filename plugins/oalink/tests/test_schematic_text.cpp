// Texts and positions of schematic reading against the rules' edge cases.
#include "schematic/SchematicText.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print a failing QPoint as (x,y) instead of its raw bytes.
inline void PrintTo(const QPoint &p, std::ostream *os) { *os << '(' << p.x() << ',' << p.y() << ')'; }

using namespace oalink;

TEST(SchematicText, NamesAndLabelOffsets)
{
    // Each member's square brackets become angle brackets, and the comma list is kept in order.
    EXPECT_EQ(busBitText(QStringLiteral("a[0:3],b[1]")), QStringLiteral("a<0:3>,b<1>"));
    EXPECT_EQ(vectorBaseName(QStringLiteral("I1[0:3]")), QStringLiteral("I1"));
    // A name that starts with a bracket has no base, so its whole text comes back.
    EXPECT_EQ(vectorBaseName(QStringLiteral("[0]x")), QStringLiteral("[0]x"));
    EXPECT_EQ(componentNameFor(QStringLiteral("res"), QStringLiteral("symbol")), QStringLiteral("res"));
    // A view other than "symbol" is put in front of the cell name, joined by @.
    EXPECT_EQ(componentNameFor(QStringLiteral("res"), QStringLiteral("sym2")), QStringLiteral("sym2@res"));
    EXPECT_EQ(effectiveLayer(-3, 256), 0);
    EXPECT_EQ(effectiveLayer(228, 228), 0);
    EXPECT_EQ(effectiveLayer(228, 229), 228);
    // A leading space or a missing separator gives (0,0), while a non-numeric x counts 0 and y is
    // still read.
    const struct { const char *text; QPoint offset; } offsets[] = {
        {"3 -4", {3, -4}}, {"12 7 ", {12, 7}}, {" 3 4", {0, 0}}, {"34", {0, 0}}, {"x 5", {0, 5}}, {"", {0, 0}},
    };
    for (const auto &c : offsets)
        EXPECT_EQ(parseLabelOffset(QString::fromLatin1(c.text)), c.offset) << c.text;
}

TEST(SchematicText, MirroredAlignmentsAnchorsAndTurns)
{
    QString o = QStringLiteral("R180M");
    // The mirror is taken out of the orientation: R180M is cleared entirely, but R90, which has no
    // M, stays and leaves the alignment unchanged.
    EXPECT_EQ(unmirrorAlignment(2, &o), 8);
    EXPECT_EQ(o, QString());
    o = QStringLiteral("M");
    EXPECT_EQ(unmirrorAlignment(3, &o), 5);
    o = QStringLiteral("M");
    EXPECT_EQ(unmirrorAlignment(4, &o), 4);
    o = QStringLiteral("R90");
    EXPECT_EQ(unmirrorAlignment(0, &o), 0);
    EXPECT_EQ(o, QStringLiteral("R90"));
    // A lower-right text of 5 characters and height 10: x = 5 x -0.7 x 10.
    EXPECT_EQ(alignmentOffset(8, 10, 5 * -0.35, 5 * -0.7), QPoint(-35, 0));
    EXPECT_EQ(alignmentOffset(1, 11, -1, -2), QPoint(0, -5));
    EXPECT_EQ(alignmentOffset(3, 10, 3 * -0.35, 0), QPoint(-10, -10));
    EXPECT_EQ(rotateOffset(QPoint(10, 0), -90), QPoint(0, -10));
    EXPECT_EQ(rotateOffset(QPoint(3, 4), 180), QPoint(-3, -4));
    // At 45 degrees both coordinates of 7.07 round to 7.
    EXPECT_EQ(rotateOffset(QPoint(10, 0), 45), QPoint(7, 7));
    EXPECT_EQ(orientationAngle(QStringLiteral("R270M"), QStringLiteral("RM")), 270.0);
    // An empty first orientation gives 0.
    EXPECT_EQ(orientationAngle(QString(), QStringLiteral("R")), 0.0);
}
