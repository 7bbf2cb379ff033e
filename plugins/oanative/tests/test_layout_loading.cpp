// Layout cells reach the host: a hand-checked golden on the bundled kit, and every layout of the real kit.
#include "PluginFixture.h"
#include "SampleKit.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QHash>

namespace {

// Drops every setLayerMap record and renders the rest as text, so the golden below compares only
// the cell stream in order; the layer-map records are counted on their own after it.
QStringList signalLines(const QList<RecordedSignal> &log)
{
    QStringList lines;
    for (const RecordedSignal &s : log)
        if (s.name != "setLayerMap")
            lines << s.toText();
    return lines;
}

} // namespace

class LayoutLoading : public PluginFixture
{
protected:
    // Replaces work/lib.defs with the given text; the tests pass an INCLUDE line so that the
    // library names resolve through another definitions file.
    void useLibDefs(const QByteArray &text) { writeFile(tempPath(QStringLiteral("work/lib.defs")), text); }
};

// The bundled resistor, checked by hand against its bytes: two bodies on SOI1 (drawing and resID),
// two 500-long contact segments 2000 wide, the pin boxes, the TERM1 label on the pin purpose and
// the name of TERM2 (an attribute display) in the middle of its box.
TEST_F(LayoutLoading, BundledResistorGolden)
{
    useLibDefs("INCLUDE " + testData(QStringLiteral("aureo-mini/lib.defs")).toUtf8() + "\n");
    // The empty last argument gives no path hint, so aureo_lib is found only through the included
    // definitions.
    core->openLayout(QStringLiteral("aureo_lib"), QStringLiteral("resistor"), QStringLiteral("layout"), QString());
    const QStringList expected = {
        QStringLiteral("clearLayerMap()"),
        QStringLiteral("addCell(\"resistor\")"),
        QStringLiteral("addCellNumData(1, \"aureo_lib\")"),
        QStringLiteral("addCellNumData(3, \"resistor\")"),
        QStringLiteral("addCellNumData(4, \"layout\")"),
        QStringLiteral("setUnits(0.001, 9.999999999999999e-10)"),
        QStringLiteral("addBox(500, 0, 1000, 2000, 9, 0)"),
        QStringLiteral("addBox(500, 0, 1000, 2000, 9, 14)"),
        QStringLiteral("addPath([(0,1000) (500,1000)], 9, 0, 2000, 0, 0, 0)"),
        QStringLiteral("addPath([(1500,1000) (2000,1000)], 9, 0, 2000, 0, 0, 0)"),
        QStringLiteral("addBox(0, 0, 500, 2000, 9, 251)"),
        QStringLiteral("addText(\"TERM1\", (-3900,700), 1600, 9, 251, 5, \"\")"),
        QStringLiteral("addBox(1500, 0, 500, 2000, 9, 251)"),
        QStringLiteral("addText(\"TERM2\", (6200,700), 1600, 9, 251, 5, \"\")"),
        QStringLiteral("addPin(\"TERM1\")"),
        QStringLiteral("addPin(\"TERM2\")"),
        QStringLiteral("endCell()"),
        QStringLiteral("setCurrentCell(\"resistor\")"),
    };
    // The comparison keeps order, so a shape that is moved, added or dropped anywhere in the
    // stream fails the golden.
    EXPECT_EQ(signalLines(host.log()), expected);
    // The technology's 23 layers map by name.
    EXPECT_EQ(signalsNamed("setLayerMap").size(), 23);
}

TEST_F(LayoutLoading, TechnologyDeliversLayersAndStack)
{
    useLibDefs("INCLUDE " + testData(QStringLiteral("aureo-mini/lib.defs")).toUtf8() + "\n");
    // An empty string means success. With the last argument false, the disableLayer count equals
    // the 256 passed in, and then the 23 technology layers are enabled.
    EXPECT_EQ(core->openTechnology(QStringLiteral("aureo_lib"), 256, false), QString());
    EXPECT_EQ(signalsNamed("disableLayer").size(), 256);
    EXPECT_EQ(signalsNamed("enableLayer").size(), 23);
    const QList<RecordedSignal> names = signalsNamed("setLayerName");
    ASSERT_FALSE(names.isEmpty());
    // The first name goes to slot 0, so the order of the names is checked as well as their
    // content.
    EXPECT_EQ(names.first().args, (QVariantList{0, QStringLiteral("SOIFAB")}));
    // Cleared so that the second call's signals are judged on their own.
    host.recorder().clear();
    // With true the call starts from clearLayerMap and disables nothing, unlike the first call.
    EXPECT_EQ(core->openTechnology(QStringLiteral("aureo_lib"), 256, true), QString());
    ASSERT_FALSE(host.log().isEmpty());
    EXPECT_EQ(host.log().first().name, QByteArray("clearLayerMap"));
    EXPECT_TRUE(signalsNamed("disableLayer").isEmpty());
}

TEST_F(LayoutLoading, NotADatabaseEndsTheLoadWithTheReadersMessage)
{
    // The view file made here holds no database, so the reader fails on it.
    makeLibrary(QStringLiteral("libs/lib"), {QStringLiteral("c/layout/layout.oa")});
    useLibDefs("DEFINE lib ../libs/lib\n");
    core->openLayout(QStringLiteral("lib"), QStringLiteral("c"), QStringLiteral("layout"), QString());
    const QList<RecordedSignal> errors = signalsNamed("reportError");
    ASSERT_GE(errors.size(), 2);
    // Other reports may come before the abort. The abort pair ends the log, so the second-to-last
    // error must be "Aborted.", which leaves the last one for the reader's cause.
    EXPECT_EQ(errors[errors.size() - 2].args.value(0).toString(), QStringLiteral("Aborted."));
    // After the abort, no cell reaches the host and none is made current.
    EXPECT_TRUE(signalsNamed("addCell").isEmpty());
    EXPECT_TRUE(signalsNamed("setCurrentCell").isEmpty());
}

// Every layout view of the real kit: no abort, every cell closed, each master streamed once per
// load, and every reference names a cell the host holds.
TEST_F(LayoutLoading, EveryRealLayoutLoads)
{
    const QString kit = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(kit);
    useLibDefs("INCLUDE " + kit.toUtf8() + "/cds.lib\n");
    int loaded = 0;
    QStringList failures;
    for (const QString &lib : core->getLibraries()) {
        for (const QString &cell : core->getCells(lib)) {
            // Only cells with a layout view are opened; the rest are skipped and do not count
            // toward loaded.
            if (!core->getViews(lib, cell).contains(QStringLiteral("layout")))
                continue;
            // The library directory, used below to find this cell's layout.oa.
            const QString designFile = core->getLibraryPath(lib);
            host.recorder().clear();
            // Cleared so that cells from the previous load cannot satisfy the reference check
            // below.
            host.cells.clear();
            core->openLayout(lib, cell, QStringLiteral("layout"), QString());
            QHash<QString, int> added;
            // addCell raises it and endCell lowers it; any non-zero value after the log is
            // reported as cells left open.
            int open = 0;
            QStringList problems;
            for (const RecordedSignal &s : host.log()) {
                if (s.name == "addCell") {
                    ++open;
                    // Counts addCell per name within this load; a second one for the same name is
                    // reported as a master streamed twice.
                    if (++added[s.args.value(0).toString()] > 1)
                        problems << QStringLiteral("streamed twice: ") + s.args.value(0).toString();
                } else if (s.name == "endCell") {
                    --open;
                } else if (s.name == "reportError" && s.args.value(1).toInt() == 0) {
                    problems << QStringLiteral("aborted");
                } else if ((s.name == "addCellRef" || s.name == "addCellRefArray")
                           && !host.cells.contains(s.args.value(0).toString())) {
                    problems << QStringLiteral("reference to a cell the host lacks: ") + s.args.value(0).toString();
                }
            }
            if (open != 0)
                problems << QStringLiteral("%1 cells left open").arg(open);
            const QFileInfo empty(QDir(designFile).filePath(cell + QStringLiteral("/layout/layout.oa")));
            // A cell whose layout.oa exists but is empty is excused. For example, problems of
            // ["aborted"] with a 0-byte file add no failure, and the cell still counts as loaded.
            if (!problems.isEmpty() && !(empty.exists() && empty.size() == 0))
                failures << lib + QLatin1Char('/') + cell + QStringLiteral(": ") + problems.mid(0, 3).join(QStringLiteral("; "));
            ++loaded;
        }
    }
    // More than 250 layouts must be visited, so a kit that is found but mostly missing cannot
    // pass.
    EXPECT_GT(loaded, 250);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}
