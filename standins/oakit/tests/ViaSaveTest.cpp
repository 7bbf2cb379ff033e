// Designs holding vias saved through the writer: standard vias of the technology's definitions and
// custom vias read back with their values; a via on a definition made since the technology was
// read has the technology saved first.
#include "KitFixture.h"

#include <QtCore/QFile>

using namespace kittest;

namespace {

// Returns the definition found under `defName` only when it is a standard via definition; a
// definition of another kind gives null through dynamic_cast, and a null pointer from the lookup
// stays null, so callers ASSERT_NE before use.
oaStdViaDef *stdDef(oaTech *tech, const char *defName)
{
    return dynamic_cast<oaStdViaDef *>(oaViaDef::find(tech, oaString(defName)));
}

// Builds one comparable text per via from its type name, definition name, origin and orientation
// as an int; the first arg() fills %1 and %2 and each later arg() fills the next number, giving
// for example "StdVia HM1xHM2 (100,-200) 1".
QString viaLine(oaVia *via)
{
    oaString defName;
    via->getViaDefName(defName);
    oaPoint origin;
    via->getOrigin(origin);
    return QStringLiteral("%1 %2 (%3,%4) %5")
        .arg(text(via->getType().getName()), text(defName))
        .arg(origin.x())
        .arg(origin.y())
        .arg(int(via->getOrient()));
}

} // namespace

using KitVias = KitTest;

// Saves three standard vias and one custom via, then reads them back twice: once after the first
// save, and once after a second save of the design opened for appending.
TEST_F(KitVias, StandardAndCustomViasAreSavedAndReadBackWithTheirValues)
{
    const QByteArray lib = uniqueName("vias");
    oaLib *l = openSampleCopy(lib.constData());
    oaTech *tech = oaTech::open(l, 'r');
    oaStdViaDef *hm = stdDef(tech, "HM1xHM2");
    oaStdViaDef *poly = stdDef(tech, "POLY1xHM1");
    ASSERT_NE(hm, nullptr);
    ASSERT_NE(poly, nullptr);

    oaDesign *design = oaDesign::open(name(lib.constData()), name("v"), name("layout"),
                                      oaViewType::get(oaReservedViewType(0)), 'w');
    oaBlock *block = oaBlock::create(design);
    oaRect::create(block, 1, 0, oaBox(0, 0, 10, 10));
    // Starts from the definition's own values and changes four of them, so a read-back equal to
    // `own` shows that the via's values were stored rather than taken again from the definition.
    oaViaParam own;
    hm->getParams(own);
    own.setCutWidth(own.getCutWidth() + 700);
    own.setCutColumns(3);
    own.setCutSpacing(oaVector(250, 300));
    own.setLayer2Offset(oaVector(-5, 5));
    oaStdVia::create(block, hm, oaTransform(oaPoint(100, -200), oaOrient(1)), &own);
    // No parameters are given here, so this via is expected to read back with exactly `poly`'s
    // values, as checked against `plain` below.
    oaStdVia::create(block, poly, oaTransform(oaPoint(-7, 9)));
    oaStdVia::create(block, hm, oaTransform(oaPoint(300, 0), oaOrient(6)), &own);
    // A custom via keeps its master and its definition's name in the design; the definition, made
    // here, is not kept.
    oaCustomViaDef *custom = nullptr;
    // The technology was opened with 'r' above; it is reopened with 'a' so that the custom
    // definition can be created, and an empty failure text means the call went through.
    EXPECT_EQ(kitFailure([&] { tech->reopen('a'); }), QString());
    EXPECT_EQ(kitFailure([&] { custom = oaCustomViaDef::create(tech, oaString("CV"), name(lib.constData()), name("a"),
                                                    name("layout"), hm->getLayer1(), hm->getLayer2()); }), QString());
    // The custom via's master is library/a/layout, which is read back below through the via's
    // header.
    oaCustomVia::create(block, custom, oaTransform(oaPoint(1, 2), oaOrient(3)));
    EXPECT_EQ(kitFailure([&] { design->save(); }), QString());
    design->close();

    oaDesign *again = oaDesign::open(name(lib.constData()), name("v"), name("layout"), 'r');
    QStringList lines;
    QList<oaVia *> vias;
    oaIter<oaVia> it(again->getTopBlock()->getVias());
    // Both lists keep the iteration order; the expected lines below require it to match the order
    // in which the vias were created.
    while (oaVia *via = it.getNext()) {
        lines << viaLine(via);
        vias << via;
    }
    EXPECT_EQ(lines, (QStringList{"StdVia HM1xHM2 (100,-200) 1", "StdVia POLY1xHM1 (-7,9) 0",
                                  "StdVia HM1xHM2 (300,0) 6", "CustomVia CV (1,2) 3"}));
    // Stops here when the count differs, because the indexed casts below assume four vias whose
    // types follow the order of the expected lines.
    ASSERT_EQ(vias.size(), 4);
    oaViaParam got;
    static_cast<oaStdVia *>(vias.at(0))->getViaParams(got);
    EXPECT_TRUE(got == own);
    static_cast<oaStdVia *>(vias.at(2))->getViaParams(got);
    EXPECT_TRUE(got == own);
    oaViaParam plain;
    poly->getParams(plain);
    static_cast<oaStdVia *>(vias.at(1))->getViaParams(got);
    EXPECT_TRUE(got == plain);
    // The via read from the file resolves to the same definition object as the one held by the
    // still-open technology.
    EXPECT_EQ(vias.at(1)->getViaDef(), poly);
    oaScalarName cell;
    static_cast<oaCustomVia *>(vias.at(3))->getHeader()->getCellName(cell);
    EXPECT_EQ(cell.kitText(), QStringLiteral("a"));

    // Saved again unchanged, the file reads back the same vias.
    oaDesign *append = oaDesign::open(name(lib.constData()), name("v"), name("layout"), 'a');
    // Adding a rectangle gives the append save a change to write, while the vias go through this
    // second save unchanged from what was read.
    oaRect::create(append->getTopBlock(), 1, 0, oaBox(20, 20, 30, 30));
    append->save();
    append->close();
    again->close();
    oaDesign *third = oaDesign::open(name(lib.constData()), name("v"), name("layout"), 'r');
    QStringList thirdLines;
    oaIter<oaVia> it3(third->getTopBlock()->getVias());
    while (oaVia *via = it3.getNext())
        thirdLines << viaLine(via);
    EXPECT_EQ(thirdLines, lines);
    // A new iterator starts again at the first via, which must still carry the changed values in
    // `own` after both saves.
    oaIter<oaVia> first(third->getTopBlock()->getVias());
    static_cast<oaStdVia *>(first.getNext())->getViaParams(got);
    EXPECT_TRUE(got == own);
    third->close();
}

// The layer and the definition are made only in memory under an open for appending; the design
// save must succeed, and a fresh library open must then find both the technology's new definition
// and the design's vias on it.
TEST_F(KitVias, AViaOnADefinitionMadeSinceTheTechnologyWasReadSavesTheTechnologyFirst)
{
    const QByteArray lib = uniqueName("newdef");
    oaLib *l = openSampleCopy(lib.constData());
    oaTech *tech = oaTech::open(l, 'a');
    oaStdViaDef *hm = stdDef(tech, "HM1xHM2");
    ASSERT_NE(hm, nullptr);
    oaViaParam params;
    hm->getParams(params);
    params.setCutWidth(params.getCutWidth() + 100);
    params.setCutRows(2);
    // The layer number 300 is checked after the reopen, which shows that the new second layer
    // reached the technology's file as well.
    oaPhysicalLayer *top = oaPhysicalLayer::create(tech, oaString("TOPMETAL"), 300, oaMaterial(9), 7);
    oaStdViaDef *made = oaStdViaDef::create(tech, oaString("MADE"), hm->getLayer1(), top, params);
    oaDesign *design = oaDesign::open(name(lib.constData()), name("a"), name("layout"), 'a');
    // The first via gets the definition's values unchanged, and the second gets a copy with four
    // cut columns, so the two read back differently.
    oaViaParam own = params;
    own.setCutColumns(4);
    oaStdVia::create(design->getTopBlock(), made, oaTransform(oaPoint(0, 0)), &params);
    oaStdVia::create(design->getTopBlock(), made, oaTransform(oaPoint(50, 60), oaOrient(2)), &own);
    EXPECT_EQ(kitFailure([&] { design->save(); }), QString());
    design->close();

    // A fresh open of the library reads the technology and the design from their files.
    const QString dirPath = l->directory();
    // Closing and reopening the library by its directory drops everything held in memory, so what
    // follows is read from the files.
    l->close();
    l = oaLib::open(name(lib.constData()), str(dirPath));
    oaTech *again = oaTech::open(l, 'r');
    oaStdViaDef *read = stdDef(again, "MADE");
    ASSERT_NE(read, nullptr);
    oaViaParam readParams;
    read->getParams(readParams);
    EXPECT_TRUE(readParams == params);
    ASSERT_NE(read->getLayer2(), nullptr);
    EXPECT_EQ(read->getLayer2()->getNumber(), 300u);
    EXPECT_EQ(read->getLayer1(), stdDef(again, "HM1xHM2")->getLayer1());
    oaDesign *reopened = oaDesign::open(name(lib.constData()), name("a"), name("layout"), 'r');
    QStringList lines;
    QList<oaViaParam> values;
    oaIter<oaVia> it(reopened->getTopBlock()->getVias());
    while (oaVia *via = it.getNext()) {
        lines << viaLine(via);
        // The sample design may hold other vias, so values are collected only for vias on MADE and
        // the lines are checked with contains instead of equality.
        if (via->getViaDef() == read) {
            oaViaParam v;
            static_cast<oaStdVia *>(via)->getViaParams(v);
            values << v;
        }
    }
    EXPECT_TRUE(lines.contains(QStringLiteral("StdVia MADE (0,0) 0"))) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("StdVia MADE (50,60) 2"))) << lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(values.size(), 2);
    // The order of `values` follows iteration, which is expected to be the order in which the two
    // vias were created.
    EXPECT_TRUE(values.at(0) == params);
    EXPECT_TRUE(values.at(1) == own);
    reopened->close();
}

// The definition exists only in memory when the technology is reopened for reading; saving a
// design that uses it must fail with a fixed message and leave both files byte for byte as they
// were.
TEST_F(KitVias, AViaOnANewDefinitionOfATechnologyOpenForReadingIsRefusedAndNothingIsWritten)
{
    const QByteArray lib = uniqueName("readonly");
    oaLib *l = openSampleCopy(lib.constData());
    oaTech *tech = oaTech::open(l, 'a');
    oaStdViaDef *hm = stdDef(tech, "HM1xHM2");
    ASSERT_NE(hm, nullptr);
    oaViaParam params;
    hm->getParams(params);
    oaStdViaDef *made = oaStdViaDef::create(tech, oaString("MADE"), hm->getLayer1(), hm->getLayer2(), params);
    tech->reopen('r');
    const QString dirPath = l->directory();
    // These copies of the files, taken before the save, are what the two files must still equal
    // after the refused save.
    const QByteArray techBefore = readFile(dirPath + QStringLiteral("/tech.db"));
    const QByteArray designBefore = readFile(dirPath + QStringLiteral("/a/layout/layout.oa"));
    oaDesign *design = oaDesign::open(name(lib.constData()), name("a"), name("layout"), 'a');
    oaStdVia::create(design->getTopBlock(), made, oaTransform(oaPoint(0, 0)), &params);
    EXPECT_EQ(kitFailure([&] { design->save(); }),
              QStringLiteral("cannot save design %1/a/layout: its via definition MADE is not in the technology's file, "
                             "and the technology is not open for writing")
                  .arg(QString::fromLatin1(lib)));
    EXPECT_EQ(readFile(dirPath + QStringLiteral("/tech.db")), techBefore);
    EXPECT_EQ(readFile(dirPath + QStringLiteral("/a/layout/layout.oa")), designBefore);
    design->close();
}
