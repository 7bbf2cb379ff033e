// What the schematic saves compute before calling the kit: bundle names, pin types and cells,
// label alignments and evaluated-text lines.
#include "schematic/SchematicWrite.h"

#include "kit/Conversions.h"

#include <gtest/gtest.h>

using namespace oalink;
using namespace OpenAccess_4;

namespace {

QString nameText(const oaBundleName &bundle)
{
    oaString text;
    bundle.get(nativeNS(), text);
    return text.text();
}

} // namespace

TEST(SchematicWrite, BundleNamesFromBusTexts)
{
    const struct
    {
        const char *host, *kit;
        unsigned members;
    } cases[] = {
        {"2*A<0:3:2>,B", "2*A[0:3:2],B", 2},
        {"DATA<0:7>", "DATA[0:7]", 1},
        {"D<7:0>", "D[7:0]", 1},
        {"x<0:3:-2>", "x[0:3:2]", 1},   // the step's absolute value
        {"x<0:3:0>", "x[0:3]", 1},      // step 0 counts 1
        {"a<3>", "a[3]", 1},            // one bit
        {"<3>", "<3>", 1},              // a bit needs a base: a scalar
        {"0*c, d ,,", "0*c,d", 2},      // a repeat below 1 stays in the name
        {"q<a:b>", "q[0:0]", 1},        // numbers that are no numbers count 0
        {",", "", 0},
    };
    for (const auto &c : cases) {
        const oaBundleName bundle = parseBundleName(QString::fromLatin1(c.host));
        EXPECT_EQ(bundle.getNumMembers(), c.members) << c.host;
        EXPECT_EQ(nameText(bundle), QString::fromLatin1(c.kit)) << c.host;
    }
    EXPECT_EQ(parseBundleName(QStringLiteral("2*A<0:3:2>,B")).getRepeat(0), 2u);
}

TEST(SchematicWrite, PinTypesBusBitsAndLabelAlignments)
{
    EXPECT_EQ(pinTypesOf(QStringLiteral("analogOut")).sigType, 7);
    EXPECT_EQ(pinTypesOf(QStringLiteral("analogOut")).termType, 1);
    EXPECT_EQ(pinTypesOf(QStringLiteral("ground")).sigType, 2);
    EXPECT_EQ(pinTypesOf(QStringLiteral("digitalIn")).termType, 0);
    EXPECT_EQ(pinTypesOf(QStringLiteral("Power")).sigType, 0); // compared exactly
    EXPECT_EQ(pinTypesOf(QStringLiteral("Power")).termType, 2);

    QString base;
    int bit = -1;
    EXPECT_TRUE(busBitOf(QStringLiteral("D<3>"), &base, &bit));
    EXPECT_EQ(base, QStringLiteral("D"));
    EXPECT_EQ(bit, 3);
    EXPECT_TRUE(busBitOf(QStringLiteral("D< 2 >y"), &base, &bit));
    EXPECT_EQ(base, QStringLiteral("Dy"));
    EXPECT_EQ(bit, 2);
    // Only one bit index makes a bit: a range, an empty or a negative index, or no number is a name.
    for (const char *name : {"D>3<", "D<5:0>", "D<>", "D<x>y", "D<-1>"})
        EXPECT_FALSE(busBitOf(QLatin1String(name), &base, &bit)) << name;

    // 4 characters at height 10: w 28; 6 characters: w 41 (4.2 x 10 truncated), not 42.
    EXPECT_EQ(wireLabelAlignment(QStringLiteral("abcd"), QPoint(0, 0), 10), 2);
    EXPECT_EQ(wireLabelAlignment(QStringLiteral("abcd"), QPoint(0, -5), 10), 0);
    EXPECT_EQ(wireLabelAlignment(QStringLiteral("abcdef"), QPoint(-10, 0), 10), 5);
    // (-3 x 41) / 4 = -30: the centre column ends there.
    EXPECT_EQ(wireLabelAlignment(QStringLiteral("abcdef"), QPoint(-29, 0), 10), 5);
    EXPECT_EQ(wireLabelAlignment(QStringLiteral("abcdef"), QPoint(-30, 0), 10), 8);
    EXPECT_EQ(wireLabelAlignment(QStringLiteral("abcdef"), QPoint(-31, -6), 10), 6);
}

TEST(SchematicWrite, PinsOfSaveModeOne)
{
    const struct
    {
        const char *type, *symbol, *cell, *orientation;
        int labelAlign;
    } cases[] = {
        {"digitalInOut", "pinLeft", "iopin", "", 7}, {"analogOut", "pinLeft", "opin", "R180", 7},
        {"analogIn", "pinTop", "ipin", "R270", 4},   {"analog", "pinRight", "iopin", "R180", 1},
        {"ground", "pinBottom", "iopin", "R90", 3},  {"", "", "pin", "", 0},
        {"digitalOut", "pinRight", "opin", "", 1},
    };
    for (const auto &c : cases) {
        const BasicPin pin = basicPinFor(QLatin1String(c.type), QLatin1String(c.symbol));
        EXPECT_EQ(pin.cell, QLatin1String(c.cell)) << c.type << " " << c.symbol;
        EXPECT_EQ(pin.orientation, QLatin1String(c.orientation)) << c.type << " " << c.symbol;
        EXPECT_EQ(pinLabelAlignment(QLatin1String(c.symbol)), c.labelAlign) << c.symbol;
    }
    EXPECT_EQ(termLabelText(QStringLiteral("A")), QStringLiteral("cdsTerm(\"A\")"));
}

TEST(SchematicWrite, EvaluatedTextLines)
{
    const QStringList params{QStringLiteral("l"), QStringLiteral("w")};
    EvalTextLine line = readEvalTextLine(QStringLiteral("  $devicename "), QStringLiteral("res"), params, 0);
    EXPECT_FALSE(line.directive);
    EXPECT_EQ(line.text, QStringLiteral("[@instanceName]"));
    EXPECT_EQ(readEvalTextLine(QStringLiteral("res"), QStringLiteral("res"), params, 0).text, QStringLiteral("[@cellName]"));

    line = readEvalTextLine(QStringLiteral("@(10;-20;8;R90;9;red)w=$w"), QStringLiteral("res"), params, 1);
    EXPECT_TRUE(line.directive);
    EXPECT_EQ(line.text, QStringLiteral("cdsParam(2)"));
    EXPECT_EQ(line.pos, QPoint(10, -20));
    EXPECT_EQ(line.height, 8);
    EXPECT_EQ(line.orient, 3); // the host's R90 is the kit's R270
    EXPECT_EQ(line.hostAlign, 9);
    EXPECT_TRUE(line.hasColour);
    EXPECT_EQ(line.colour, QStringLiteral("red"));
    EXPECT_EQ(line.layer, kEvalTextLayer);
    EXPECT_EQ(line.purpose, kDrawingPurpose);
    // In mode 0 a parameter label reads as the parameter; a label of another name stays.
    EXPECT_EQ(readEvalTextLine(QStringLiteral("@(0;0)w=$w"), QString(), params, 0).text, QStringLiteral("[@w]"));
    EXPECT_EQ(readEvalTextLine(QStringLiteral("@(0;0)x=$x"), QString(), params, 1).text, QStringLiteral("[@x]"));
    EXPECT_EQ(readEvalTextLine(QStringLiteral("@(0;0)x=$y"), QString(), params, 1).text, QStringLiteral("x=$y"));
    line = readEvalTextLine(QStringLiteral("@(1;2)$devicename"), QString(), params, 1);
    EXPECT_EQ(line.text, QStringLiteral("[@instanceName]"));
    EXPECT_EQ(line.layer, kInstanceLayer);
    EXPECT_EQ(line.purpose, kLabelPurpose);
    EXPECT_EQ(line.height, 12); // the default
    EXPECT_FALSE(line.hasColour);
    line = readEvalTextLine(QStringLiteral("@(1;2;3;R45)res"), QStringLiteral("res"), params, 1);
    EXPECT_EQ(line.text, QStringLiteral("[@cellName]"));
    EXPECT_EQ(line.layer, kDrawingLayer);
    EXPECT_EQ(line.orient, 0); // not a quarter turn
}
