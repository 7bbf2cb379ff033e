// Vias written by the writer entry and read back through the reader, field by field: standard vias
// of the real kit's via definitions with and without values of their own, custom vias with their
// masters, many vias and many headers, and the records the writer refuses.
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/writer/DesignWriter.h>

#include "SampleKit.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

using namespace oa;

namespace {

StdViaParams blockOf(const WriteViaRecord &v)
{
    quint32 words[StdViaParams::kWords];
    std::copy(v.params.begin(), v.params.end(), words);
    StdViaParams b;
    b.fromWords(words);
    return b;
}

void setBlock(WriteViaRecord &v, const StdViaParams &b)
{
    quint32 words[StdViaParams::kWords];
    b.toWords(words);
    std::copy(std::begin(words), std::end(words), v.params.begin());
    v.hasParams = true;
}

WriteViaRecord stdVia(const QString &def, ObjPoint at, quint8 orientation)
{
    WriteViaRecord v;
    v.viaDefName = def;
    v.origin = at;
    v.orientation = Orientation(orientation);
    return v;
}

WriteShapeRecord rect(ObjBox box)
{
    WriteShapeRecord s;
    s.kind = WriteShapeKind::Rect;
    s.layer = 3;
    s.purpose = 1;
    s.box = box;
    return s;
}

// Writes the design and reads it back; the vias as the reader gives them.
QList<ViaRecord> roundTrip(const WriteDesign &d, bool compress = false)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layout.oa"));
    QString error;
    EXPECT_TRUE(writeDesign(path, d, error, compress)) << error.toStdString();
    OaDbReader r;
    EXPECT_TRUE(r.open(path)) << r.lastError().toStdString();
    return r.isOpen() ? r.vias() : QList<ViaRecord>();
}

void expectSameVias(const QList<WriteViaRecord> &written, const QList<ViaRecord> &read)
{
    ASSERT_EQ(read.size(), written.size());
    for (qsizetype i = 0; i < written.size(); ++i) {
        const WriteViaRecord &w = written.at(i);
        const ViaRecord &r = read.at(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(r.name, QStringLiteral("V__%1").arg(i));
        EXPECT_EQ(r.x, w.origin.x);
        EXPECT_EQ(r.y, w.origin.y);
        EXPECT_EQ(r.orientation, w.orientation);
        EXPECT_EQ(r.kind, w.custom ? ViaKind::Custom : ViaKind::Standard);
        if (w.custom) {
            EXPECT_EQ(r.libName, w.libName);
            EXPECT_EQ(r.cellName, w.cellName);
            EXPECT_EQ(r.viewName, w.viewName);
            continue;
        }
        EXPECT_EQ(r.viaDefName, w.viaDefName);
        // A via without values of its own comes back with the block that sets none.
        EXPECT_TRUE(r.hasParams);
        EXPECT_EQ(r.params, w.hasParams ? blockOf(w) : StdViaParams());
    }
}

TEST(ViaRoundTrip, StandardViasOfTheKitsDefinitionsReadBackFieldByField)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    OaDbReader tech;
    ASSERT_TRUE(tech.open(root + QStringLiteral("/aureo_lib/tech.db"))) << tech.lastError().toStdString();
    const QList<ViaDefRecord> defs = tech.objectTables().viaDefs;
    ASSERT_GE(defs.size(), 2);

    WriteDesign d;
    d.cellName = QStringLiteral("vias");
    d.shapes.append(rect({-500, -500, 500, 500}));
    qint32 x = 0;
    for (const ViaDefRecord &def : defs) {
        // The definition's values as they are, and with a cut size and a cut array of the via's own.
        WriteViaRecord plain = stdVia(def.name, {x, 100}, 0);
        setBlock(plain, def.params);
        StdViaParams own = def.params;
        own.cutWidth += 500;
        own.cutColumns = 3;
        own.cutRows = 2;
        own.overrideMask &= ~quint32(kOverrideCutWidth | kOverrideCutColumns | kOverrideCutRows);
        WriteViaRecord custom = stdVia(def.name, {x, -2000}, quint8(x / 1000 % 8));
        setBlock(custom, own);
        d.vias << plain << custom << stdVia(def.name, {x, -90000000}, 7);
        x += 1000;
    }
    // Vias sharing a definition and block share a header.
    d.vias.append(d.vias.at(1));
    d.vias.last().origin = {-77, 88};
    const QList<ViaRecord> read = roundTrip(d);
    expectSameVias(d.vias, read);

    // Merged with the technology's definition, a via's own values win where its mask says so.
    for (qsizetype i = 0; i + 2 < read.size(); i += 3) {
        const ViaDefRecord *def = tech.findStdViaDef(read.at(i).viaDefName);
        ASSERT_NE(def, nullptr);
        StdViaParams merged = read.at(i + 1).params;
        mergeStdViaParams(merged, def->params);
        EXPECT_EQ(merged.cutWidth, def->params.cutWidth + 500);
        EXPECT_EQ(merged.cutColumns, 3u);
        EXPECT_EQ(merged.cutLayer, def->params.cutLayer);
    }
}

// More vias than the via table has columns and more headers than a byte can number: every via
// comes back with its own header.
TEST(ViaRoundTrip, ManyViasWithManyHeaders)
{
    WriteDesign d;
    d.cellName = QStringLiteral("grid");
    for (qint32 i = 0; i < 700; ++i) {
        WriteViaRecord v = stdVia(QStringLiteral("V%1").arg(i % 3), {i * 10, -i * 7}, quint8(i % 8));
        StdViaParams b;
        b.cutWidth = 100 + i % 300; // 300 distinct blocks per definition name
        b.cutLayer = 14;
        b.overrideMask = ~quint32(kOverrideCutWidth);
        setBlock(v, b);
        d.vias.append(v);
    }
    expectSameVias(d.vias, roundTrip(d));
}

TEST(ViaRoundTrip, CustomViasKeepTheirMastersBesideInstancesAndStandardVias)
{
    WriteDesign d;
    d.cellName = QStringLiteral("mixed");
    WriteInstRecord inst;
    inst.name = QStringLiteral("I7");
    inst.libName = QStringLiteral("lib");
    inst.cellName = QStringLiteral("leaf");
    inst.viewName = QStringLiteral("layout");
    d.instances.append(inst);
    WriteViaRecord c;
    c.custom = true;
    c.viaDefName = QStringLiteral("myCustom");
    c.libName = QStringLiteral("vialib");
    c.cellName = QStringLiteral("viacell");
    c.viewName = QStringLiteral("layout");
    c.origin = {40, 50};
    c.orientation = Orientation::R180;
    WriteViaRecord other = c;
    other.viaDefName.clear(); // read back from a file, a custom via names no definition
    other.cellName = QStringLiteral("viacell2");
    other.origin = {-40, 7};
    d.vias << c << stdVia(QStringLiteral("HM1xHM2"), {1, 2}, 0) << other;
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("layout.oa"));
        QString error;
        ASSERT_TRUE(writeDesign(path, d, error, compress)) << error.toStdString();
        OaDbReader r;
        ASSERT_TRUE(r.open(path)) << r.lastError().toStdString();
        expectSameVias(d.vias, r.vias());
        ASSERT_EQ(r.instances().size(), 1);
        EXPECT_EQ(r.instances().at(0).name, inst.name);
        EXPECT_EQ(r.instances().at(0).cellName, inst.cellName);
    }
}

TEST(ViaRoundTrip, RefusedRecordsWriteNothing)
{
    {
        // As many distinct vias as readers can tell apart, and one more.
        WriteDesign d;
        d.cellName = QStringLiteral("many");
        for (qint32 i = 0; i < 2043; ++i) {
            WriteViaRecord v = stdVia(QStringLiteral("V"), {i, 0}, 0);
            StdViaParams b;
            b.cutWidth = i;
            setBlock(v, b);
            d.vias.append(v);
        }
        QTemporaryDir dir;
        QString error;
        EXPECT_FALSE(writeDesign(dir.filePath(QStringLiteral("layout.oa")), d, error));
        EXPECT_EQ(error, QStringLiteral("2043 distinct vias (definition, values or master): at most 2042 can be read back"));
        d.vias.removeLast();
        d.vias.first().origin = {-5, -6};
        expectSameVias(d.vias, roundTrip(d));
    }
    WriteViaRecord noDef = stdVia(QString(), {0, 0}, 0);
    WriteViaRecord noMaster;
    noMaster.custom = true;
    noMaster.viaDefName = QStringLiteral("c");
    noMaster.libName = QStringLiteral("lib");
    const struct {
        WriteViaRecord via;
        const char *error;
    } cases[] = {
        {noDef, "standard via needs a via definition name"},
        {noMaster, "custom via c needs a lib/cell/view master reference"},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("layout.oa"));
        WriteDesign d;
        d.cellName = QStringLiteral("bad");
        d.vias.append(c.via);
        QString error;
        EXPECT_FALSE(writeDesign(path, d, error));
        EXPECT_EQ(error, QString::fromLatin1(c.error));
        EXPECT_FALSE(QFile::exists(path));
    }
}

} // namespace
