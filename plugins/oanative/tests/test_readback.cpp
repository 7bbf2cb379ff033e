// Designs written by our own database writer and opened through the plug-in: what the file holds reaches the host.
#include "PluginFixture.h"
#include "../loaders/SymbolGeometry.h"

#include <diZedeLib/writer/DesignWriter.h>

#include <QtCore/QFile>

namespace {

class ReadBack : public PluginFixture
{
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        makeLibrary(QStringLiteral("libs/lib"));
        writeFile(tempPath(QStringLiteral("work/lib.defs")), "DEFINE lib ../libs/lib\n");
    }

    // Writes one view of library "lib" through the database writer.
    QString write(const QString &cell, const QString &view, oa::WriteDesign design)
    {
        design.cellName = cell;
        const QString file = tempPath(QStringLiteral("libs/lib/%1/%2/%2.oa").arg(cell, view));
        QString error;
        EXPECT_TRUE(oa::writeDesign(file, design, error)) << error.toStdString();
        return file;
    }

    QStringList signalsText(const char *name) const
    {
        QStringList out;
        for (const RecordedSignal &s : signalsNamed(name))
            out << s.toText();
        return out;
    }
};

oa::WriteShapeRecord box(qint32 layer, qint32 purpose, oa::ObjBox b)
{
    oa::WriteShapeRecord s;
    s.kind = oa::WriteShapeKind::Rect;
    s.layer = layer;
    s.purpose = purpose;
    s.box = b;
    return s;
}

} // namespace

// Colours are stored bare, as real files store their string values; the symbol hands them to the host bare.
TEST_F(ReadBack, SymbolColoursReachTheHostWithoutQuotes)
{
    core->saveSymbol(QStringLiteral("lib"), QStringLiteral("dev"), QStringLiteral("symbol"));
    core->saveColorRect(0, 0, 40, 20, QStringLiteral("red"));
    core->saveColorLine(QPolygon(QList<QPoint>{{0, 0}, {40, 0}}), QStringLiteral("blue"));
    core->saveColorText(QStringLiteral("R"), QPoint(5, 5), QStringLiteral("green"), 0, 10);
    core->saveClose();
    const QString file = tempPath(QStringLiteral("libs/lib/dev/symbol/symbol.oa"));
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_TRUE(bytes.contains(QByteArray("\0red\0", 5))) << "the file keeps the colour bare";
    EXPECT_FALSE(bytes.contains("\"red\""));

    host.recorder().clear();
    core->loadComponent(QStringLiteral("dev"), QStringLiteral("lib"));
    QStringList colours;
    for (const char *name : {"compRect", "compPolyline", "compText"})
        for (const RecordedSignal &s : signalsNamed(name))
            colours << QString::fromLatin1(name) + QLatin1Char(' ') + s.args.value(name == QByteArray("compText") ? 1 : s.args.size() - 1).toString();
    colours.sort();
    EXPECT_EQ(colours.join(QLatin1Char('\n')).toStdString(),
              QStringLiteral("compPolyline blue\ncompRect red\ncompText green").toStdString());
}

// A wire label's offset is stored as the text "2 3"; the reader quotes it, the label still gets (2, 3).
TEST_F(ReadBack, WireLabelOffsetSurvivesTheReadersQuotes)
{
    core->saveSchematic(QStringLiteral("lib"), QStringLiteral("sch"), QStringLiteral("schematic"));
    core->saveNet(1, QStringLiteral("N1"), 0);
    core->saveWire(QPolygon(QList<QPoint>{{0, 0}, {10, 0}}), 1);
    core->saveWireLabel(QStringLiteral("N1"), QPoint(3, 0), QPoint(2, 3), 1, 10);
    core->saveWireLabel(QStringLiteral("N1"), QPoint(8, 0), QPoint(-40, 0), 1, 10);
    core->saveClose();
    host.recorder().clear();
    core->openSchematic(QStringLiteral("lib"), QStringLiteral("sch"), QStringLiteral("schematic"), QString());
    EXPECT_EQ(signalsText("addWireLabel").join(QLatin1Char('\n')).toStdString(),
              "addWireLabel((3,0), \"N1\", (2,3))\naddWireLabel((8,0), \"N1\", (-40,0))");
}

// The offset text as the reader hands it over (quoted) reads like the bare text; hostile forms give (0, 0).
TEST(LabelOffsetText, QuotedAndBareFormsReadAlike)
{
    const struct {
        const char *text;
        QPoint expected;
    } cases[] = {
        {"\"2 3\"", {2, 3}},   {"2 3", {2, 3}},         {"\"-40 0\"", {-40, 0}}, {"\"\"", {0, 0}},
        {"\"", {0, 0}},        {"\"7\"", {0, 0}},      {"\" 7 8\"", {0, 0}},    {"\"2 3", {0, 3}},
        {"\"x y\"", {0, 0}},  {"\"99999999999 1\"", {0, 1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseLabelOffset(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// An array instance read from the file reaches the host as one array placement with its step and counts.
TEST_F(ReadBack, ArrayInstanceArrivesAsAnArray)
{
    oa::WriteDesign leaf;
    leaf.shapes << box(1, 0, {0, 0, 10, 10});
    write(QStringLiteral("leaf"), QStringLiteral("layout"), leaf);
    oa::WriteDesign top;
    oa::WriteInstRecord array;
    array.kind = oa::InstKind::Array;
    array.name = QStringLiteral("A0");
    array.libName = QStringLiteral("lib");
    array.cellName = QStringLiteral("leaf");
    array.viewName = QStringLiteral("layout");
    array.origin = {5, 7};
    array.dx = 20;
    array.dy = 30;
    array.columns = 4;
    array.rows = 2;
    top.instances << array;
    write(QStringLiteral("top"), QStringLiteral("layout"), top);
    core->openLayout(QStringLiteral("lib"), QStringLiteral("top"), QStringLiteral("layout"), QString());
    EXPECT_TRUE(signalsNamed("addCellRef").isEmpty()) << signalsText("addCellRef").join(' ').toStdString();
    EXPECT_EQ(signalsText("addCellRefArray").join(QLatin1Char('\n')).toStdString(),
              "addCellRefArray(\"leaf\", (5,7), 20, 30, 4, 2, \"\", \"A0\")");
}

// Layer-purpose pairs as the file holds them: several purposes of one layer shared by shapes of
// different kinds, the highest layer and purpose numbers, a text on a purpose of its own.
TEST_F(ReadBack, LayerPurposePairsArriveAsWritten)
{
    oa::WriteDesign top;
    top.shapes << box(9, 0, {500, 0, 1500, 2000}) << box(9, 14, {500, 0, 1500, 2000});
    oa::WriteShapeRecord path;
    path.kind = oa::WriteShapeKind::Path;
    path.layer = 9;
    path.points = {{0, 1000}, {500, 1000}};
    path.width = 2000;
    top.shapes << path << box(9, 251, {0, 0, 500, 2000}) << box(255, 0, {0, 0, 5, 5}) << box(3, 252, {0, 0, 6, 6});
    oa::WriteShapeRecord text;
    text.kind = oa::WriteShapeKind::Text;
    text.layer = 9;
    text.purpose = 251;
    text.text = QStringLiteral("VDD");
    text.origin = {10, 20};
    text.height = 5;
    top.shapes << text;
    // Empty texts keep their own heights, also a height of 0.
    text.text.clear();
    text.layer = 4;
    text.purpose = 0;
    text.height = 7;
    top.shapes << text;
    text.origin = {0, 0};
    text.height = 0;
    top.shapes << text;
    write(QStringLiteral("top"), QStringLiteral("layout"), top);
    core->openLayout(QStringLiteral("lib"), QStringLiteral("top"), QStringLiteral("layout"), QString());
    QStringList got = signalsText("addBox") + signalsText("addPath") + signalsText("addText");
    EXPECT_EQ(got.join(QLatin1Char('\n')).toStdString(),
              QStringList({QStringLiteral("addBox(500, 0, 1000, 2000, 9, 0)"),
                           QStringLiteral("addBox(500, 0, 1000, 2000, 9, 14)"),
                           QStringLiteral("addBox(0, 0, 500, 2000, 9, 251)"),
                           QStringLiteral("addBox(0, 0, 5, 5, 255, 0)"),
                           QStringLiteral("addBox(0, 0, 6, 6, 3, 252)"),
                           QStringLiteral("addPath([(0,1000) (500,1000)], 9, 0, 2000, 0, 0, 0)"),
                           QStringLiteral("addText(\"VDD\", (10,20), 5, 9, 251, 0, \"\")"),
                           QStringLiteral("addText(\"\", (10,20), 7, 4, 0, 0, \"\")"),
                           QStringLiteral("addText(\"\", (0,0), 0, 4, 0, 0, \"\")")})
                  .join(QLatin1Char('\n'))
                  .toStdString());
}
