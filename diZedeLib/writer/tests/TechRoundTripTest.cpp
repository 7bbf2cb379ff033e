// Technology databases written by the technology writer and read back through the reader: the real
// kit's three technologies field by field, a made technology with layers, purposes, standard and
// custom via definitions and units, and the technologies the writer refuses.
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/TextReport.h>
#include <diZedeLib/writer/DesignWriter.h>
#include <diZedeLib/writer/TechWriter.h>

#include "SampleKit.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

using namespace oa;

namespace {

// Fills a fixed array of StdViaParams::kWords words through toWords and copies it into a
// value-initialised ViaParamWords, so any elements past kWords stay zero; the copy needs
// ViaParamWords to hold at least kWords elements.
ViaParamWords wordsOf(const StdViaParams &p)
{
    quint32 w[StdViaParams::kWords];
    p.toWords(w);
    ViaParamWords out{};
    std::copy(std::begin(w), std::end(w), out.begin());
    return out;
}

// What the reader gives of a technology, as the writer takes it.
WriteTechnology writeRecordsOf(const ObjectTableLists &t)
{
    // Layers come from the decoded layer records and purposes from the purpose name rows, keeping
    // only number and name (row ids are dropped). Via definitions come only from decoded records,
    // so a custom definition, which has a named row but no record, is not carried.
    WriteTechnology out;
    for (const TechLayerRecord &l : t.techLayers)
        out.layers.append({l.number, l.name, l.maskNumber, l.material, l.routingDirection});
    for (const NamedTechRow &p : t.purposeNames)
        out.purposes.append({p.number, p.name});
    for (const ViaDefRecord &v : t.viaDefs) {
        WriteViaDef d;
        d.name = v.name;
        d.layer1 = v.layer1;
        d.layer2 = v.layer2;
        d.params = wordsOf(v.params);
        out.viaDefs.append(d);
    }
    // Units the reader marks as assumed are skipped, so only units that were actually stored are
    // written again. A technology written with no units reads back with assumed ones, as the
    // empty-technology test checks.
    for (const ViewTypeUnits &u : t.viewTypeUnits)
        if (!u.assumed)
            out.viewTypeUnits.append({u.viewType, u.dbuPerUserUnit, u.userUnit});
    return out;
}

// The same row for row (free rows where a table has rows without a name), carried over with the
// file it was read from.
WriteTechnology carriedRecordsOf(const ObjectTableLists &t, const QByteArray &file)
{
    // Setting base to the original file's bytes makes the writer carry that file over, instead of
    // building the technology from the lists alone.
    WriteTechnology out;
    out.base = file;
    // Maps each layer number to its first decoded record; later records with the same number are
    // ignored because of the contains check. The stored pointers point into t.techLayers, so t
    // must not change while they are used.
    QHash<quint32, const TechLayerRecord *> detail;
    for (const TechLayerRecord &l : t.techLayers)
        if (!detail.contains(l.number))
            detail.insert(l.number, &l);
    // Layer name rows set the order, and their ids are 1-based positions. Default free rows are
    // padded in until the row lands at index id-1. For example, with ids 1 and 4, the row for id 4
    // ends up at index 3 after two free rows.
    for (const NamedTechRow &n : t.layerNames) {
        while (quint32(out.layers.size()) + 1 < n.id)
            out.layers.append(WriteTechLayer());
        // A named layer without a matching decoded record keeps mask -1, material 0 and direction
        // 0.
        WriteTechLayer l{n.number, n.name, -1, 0, 0};
        if (const TechLayerRecord *d = detail.value(n.number, nullptr))
            l = {n.number, n.name, d->maskNumber, d->material, d->routingDirection};
        out.layers.append(l);
    }
    for (const NamedTechRow &n : t.purposeNames) {
        while (quint32(out.purposes.size()) + 1 < n.id)
            out.purposes.append(WriteTechPurpose());
        out.purposes.append({n.number, n.name});
    }
    // Via definitions follow the named rows under the ViaDef code, padded the same way as the
    // layers. A name with no matching record stays custom. The loop does not break, so if several
    // records share a name, the last one supplies the layers and params.
    for (const NamedTechRow &n : t.namedTechRows.value(code(TechCode::ViaDef))) {
        while (quint32(out.viaDefs.size()) + 1 < n.id)
            out.viaDefs.append(WriteViaDef());
        WriteViaDef d;
        d.name = n.name;
        d.custom = true;
        for (const ViaDefRecord &v : t.viaDefs) {
            if (v.name != n.name)
                continue;
            d.custom = false;
            d.layer1 = v.layer1;
            d.layer2 = v.layer2;
            d.params = wordsOf(v.params);
        }
        out.viaDefs.append(d);
    }
    return out;
}

// Returns an empty array if the file cannot be opened.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The report's listing of every decoded object table (what follows the table summary).
QString objectListing(OaDbReader &reader)
{
    ReportOptions options;
    options.showObjectTables = true;
    const QString report = dumpText(reader, options);
    // Keeps the report only from the object table listing onward, so parts of the report before
    // that heading are not compared.
    return report.mid(report.indexOf(QStringLiteral("Object table blocks")));
}

// Writes the technology and reads it back (the reader is kept by the caller).
void writeAndRead(const WriteTechnology &tech, QTemporaryDir &dir, OaDbReader &reader)
{
    // A failed ASSERT here returns from this helper only; the calling test carries on with
    // whatever the reader holds.
    const QString path = dir.filePath(QStringLiteral("tech.db"));
    QString error;
    ASSERT_TRUE(writeTechnology(path, tech, error)) << error.toStdString();
    ASSERT_TRUE(reader.open(path)) << reader.lastError().toStdString();
    // The tables must be decoded after open and before objectTables() is read, or the lists the
    // tests compare are not filled in.
    reader.decodeTables(kDecodeTech);
}

// Everything a technology's users read of it, field by field. Purpose ids are row positions (real
// files leave unnamed rows between them), so purposes compare by number and name.
void expectSameTechnology(const ObjectTableLists &got, const ObjectTableLists &want)
{
    // Each size is asserted before its loop so that the at() calls on got stay in range. Layer
    // name rows are compared by id as well, unlike purposes.
    ASSERT_EQ(got.techLayers.size(), want.techLayers.size());
    for (qsizetype i = 0; i < want.techLayers.size(); ++i) {
        const TechLayerRecord &g = got.techLayers.at(i), &w = want.techLayers.at(i);
        SCOPED_TRACE(w.name.toStdString());
        EXPECT_EQ(g.number, w.number);
        EXPECT_EQ(g.name, w.name);
        EXPECT_EQ(g.maskNumber, w.maskNumber);
        EXPECT_EQ(g.material, w.material);
        EXPECT_EQ(g.routingDirection, w.routingDirection);
        EXPECT_EQ(g.minWidth, w.minWidth);
        EXPECT_EQ(g.minSpacing, w.minSpacing);
    }
    ASSERT_EQ(got.layerNames.size(), want.layerNames.size());
    for (qsizetype i = 0; i < want.layerNames.size(); ++i) {
        EXPECT_EQ(got.layerNames.at(i).id, want.layerNames.at(i).id);
        EXPECT_EQ(got.layerNames.at(i).number, want.layerNames.at(i).number);
        EXPECT_EQ(got.layerNames.at(i).name, want.layerNames.at(i).name);
    }
    ASSERT_EQ(got.purposeNames.size(), want.purposeNames.size());
    for (qsizetype i = 0; i < want.purposeNames.size(); ++i) {
        EXPECT_EQ(got.purposeNames.at(i).number, want.purposeNames.at(i).number);
        EXPECT_EQ(got.purposeNames.at(i).name, want.purposeNames.at(i).name);
    }
    ASSERT_EQ(got.viaDefs.size(), want.viaDefs.size());
    for (qsizetype i = 0; i < want.viaDefs.size(); ++i) {
        const ViaDefRecord &g = got.viaDefs.at(i), &w = want.viaDefs.at(i);
        SCOPED_TRACE(w.name.toStdString());
        EXPECT_EQ(g.name, w.name);
        EXPECT_EQ(g.layer1, w.layer1);
        EXPECT_EQ(g.layer2, w.layer2);
        EXPECT_EQ(g.implant1Layer, w.implant1Layer);
        EXPECT_EQ(g.implant2Layer, w.implant2Layer);
        EXPECT_TRUE(g.params == w.params);
    }
    // Collects "id name" for each via definition row, so the ids of custom definitions, which have
    // no record, must match too.
    const auto defNames = [](const ObjectTableLists &t) {
        QStringList out;
        for (const NamedTechRow &r : t.namedTechRows.value(code(TechCode::ViaDef)))
            out << QStringLiteral("%1 %2").arg(r.id).arg(r.name);
        return out;
    };
    EXPECT_EQ(defNames(got), defNames(want));
    ASSERT_EQ(got.viewTypeUnits.size(), want.viewTypeUnits.size());
    for (qsizetype i = 0; i < want.viewTypeUnits.size(); ++i) {
        const ViewTypeUnits &g = got.viewTypeUnits.at(i), &w = want.viewTypeUnits.at(i);
        EXPECT_EQ(g.viewType, w.viewType);
        EXPECT_EQ(g.dbuPerUserUnit, w.dbuPerUserUnit);
        EXPECT_EQ(g.userUnit, w.userUnit);
        // Whether units were assumed must also agree, so writing stored units must not make them
        // read back as defaults, and the reverse.
        EXPECT_EQ(g.assumed, w.assumed);
    }
}

} // namespace

// Parameterised by the name of a kit technology directory; the three instances are listed in
// INSTANTIATE_TEST_SUITE_P.
class RealTechRoundTrip : public ::testing::TestWithParam<const char *> {};

TEST_P(RealTechRoundTrip, ReadWrittenAndReadAgainGivesTheSameTechnology)
{
    const QString file = oatest::samplePath(QStringLiteral("aureo-pdk/%1/tech.db").arg(QLatin1String(GetParam())));
    OATEST_REQUIRE_SAMPLES(file);
    OaDbReader original;
    ASSERT_TRUE(original.open(file)) << original.lastError().toStdString();
    original.decodeTables(kDecodeTech);
    const ObjectTableLists &want = original.objectTables();
    // A technology without layers would make the field-by-field comparison pass with nothing
    // compared.
    ASSERT_FALSE(want.techLayers.isEmpty());

    QTemporaryDir dir;
    OaDbReader written;
    // Written from the lists alone, with no base file to carry over.
    writeAndRead(writeRecordsOf(want), dir, written);
    expectSameTechnology(written.objectTables(), want);
    // The units every view type reads through the reader handle's own lookup.
    for (const ViewTypeUnits &u : want.viewTypeUnits) {
        qint32 dbu = 0, gotDbu = 0;
        quint8 unit = 0, gotUnit = 0;
        // Both the return value and the dbu and unit outputs of the lookup must agree with the
        // original's.
        EXPECT_EQ(written.unitsForViewType(u.viewType, &gotDbu, &gotUnit),
                  original.unitsForViewType(u.viewType, &dbu, &unit));
        EXPECT_EQ(gotDbu, dbu);
        EXPECT_EQ(gotUnit, unit);
    }
}

TEST_P(RealTechRoundTrip, CarriedOverWithItsFileEveryDecodedTableReadsBackTheSame)
{
    const QString file = oatest::samplePath(QStringLiteral("aureo-pdk/%1/tech.db").arg(QLatin1String(GetParam())));
    OATEST_REQUIRE_SAMPLES(file);
    OaDbReader original;
    ASSERT_TRUE(original.open(file)) << original.lastError().toStdString();
    original.decodeTables(kDecodeTech);
    // Kept mutable so that the same records can be grown and written a second time below.
    WriteTechnology tech = carriedRecordsOf(original.objectTables(), fileBytes(file));
    QTemporaryDir dir;
    OaDbReader written;
    writeAndRead(tech, dir, written);
    expectSameTechnology(written.objectTables(), original.objectTables());
    // The whole object listing is compared, which also covers decoded tables that
    // expectSameTechnology does not look at.
    EXPECT_EQ(objectListing(written), objectListing(original));

    // A layer and a definition added: the file's rows keep their places and the new ones follow.
    tech.layers.append({500, QStringLiteral("ADDED"), 2, 9, 3});
    // The new definition's layer1 is the added layer 500, so the writer accepts it as a layer the
    // technology holds; layer2 keeps its default.
    WriteViaDef added;
    added.name = QStringLiteral("ADDEDVIA");
    added.layer1 = 500;
    tech.viaDefs.append(added);
    QTemporaryDir dir2;
    OaDbReader grown;
    writeAndRead(tech, dir2, grown);
    const ObjectTableLists &g = grown.objectTables();
    // Exactly one more layer record and one more via record, with the new ones last, shows that
    // the original rows kept their places.
    ASSERT_EQ(g.techLayers.size(), original.objectTables().techLayers.size() + 1);
    EXPECT_EQ(g.techLayers.last().name, "ADDED");
    EXPECT_EQ(g.techLayers.last().maskNumber, 2);
    ASSERT_EQ(g.viaDefs.size(), original.objectTables().viaDefs.size() + 1);
    EXPECT_EQ(g.viaDefs.last().layer1, 500);
    // Value and property tables carried over from the base file keep their sizes when layers and
    // definitions are added.
    EXPECT_TRUE(g.values.size() == original.objectTables().values.size());
    EXPECT_EQ(g.properties.size(), original.objectTables().properties.size());
}

INSTANTIATE_TEST_SUITE_P(AureoKit, RealTechRoundTrip, ::testing::Values("aureo_lib", "aureo_basic", "mems_demo_tf"));

TEST(TechRoundTrip, AMadeTechnologyReadsBackWithEveryLayerPurposeDefinitionAndUnit)
{
    // A technology built by hand, covering edge values: layer 0, layer numbers above 16 bits, a
    // mask of 65536, and a layer named like a purpose.
    WriteTechnology tech;
    // Layer 0 and large numbers, masks and attributes, a name shared with a purpose.
    tech.layers = {{0, QStringLiteral("base"), 3, 2, 1},
                   {7, QStringLiteral("metal1"), -1, 0, 2},
                   {998, QStringLiteral("via-layer1"), -1, 0, 0},
                   {70000, QStringLiteral("drawing"), 65536, 255, 7}};
    // These purpose numbers print back as -1 and -10 once cast to qint32, as checked against the
    // purpose list below.
    tech.purposes = {{0xFFFFFFFFu, QStringLiteral("drawing")}, {0xFFFFFFF6u, QStringLiteral("fill")},
                     {0, QStringLiteral("zero")}, {300, QStringLiteral("pin")}};
    StdViaParams p;
    p.layer1Enc[0] = -100;
    p.layer1Enc[1] = 50;
    p.cutSpacing[0] = p.cutSpacing[1] = 100;
    p.originOffset[1] = -2147483647;
    p.cutWidth = 88; // the width word of a block array: must not be taken for one
    p.cutHeight = 400;
    p.cutLayer = 998;
    p.cutColumns = 3;
    p.cutRows = 2;
    p.overrideMask = 0x1234;
    WriteViaDef v1;
    v1.name = QStringLiteral("M1_BASE");
    v1.layer1 = 0;
    v1.layer2 = 7;
    v1.params = wordsOf(p);
    WriteViaDef custom;
    custom.name = QStringLiteral("CUSTOM");
    custom.custom = true;
    custom.layer1 = 7;
    custom.layer2 = 998;
    WriteViaDef plain;
    plain.name = QStringLiteral("PLAIN");
    plain.layer1 = 70000;
    // A copy of M1_BASE named "88" whose first parameter word is also 88, written ahead of it to
    // check that this word and name are read back as given.
    WriteViaDef first = v1;
    first.name = QStringLiteral("88");
    first.params[0] = 88;
    // This order decides the named row order checked below: 88, M1_BASE, CUSTOM, PLAIN.
    tech.viaDefs = {first, v1, custom, plain};
    tech.viewTypeUnits = {{QStringLiteral("maskLayout"), 2000, 1},
                          {QStringLiteral("schematic"), 160, 5},
                          {QStringLiteral("oaHierDesign"), 1000000, 0}};

    QTemporaryDir dir;
    OaDbReader r;
    writeAndRead(tech, dir, r);
    const ObjectTableLists &t = r.objectTables();
    ASSERT_EQ(t.techLayers.size(), 4);
    const TechLayerRecord &base = t.techLayers.at(0), &wide = t.techLayers.at(3);
    EXPECT_EQ(base.number, 0u);
    EXPECT_EQ(base.name, "base");
    EXPECT_EQ(base.maskNumber, 3);
    EXPECT_EQ(base.material, 2);
    EXPECT_EQ(base.routingDirection, 1);
    EXPECT_EQ(t.techLayers.at(1).maskNumber, -1);
    EXPECT_EQ(t.techLayers.at(2).number, 998u);
    EXPECT_EQ(wide.number, 70000u);
    EXPECT_EQ(wide.name, "drawing");
    EXPECT_EQ(wide.maskNumber, 65536);
    EXPECT_EQ(wide.material, 255);
    EXPECT_EQ(wide.routingDirection, 7);
    QStringList purposes;
    for (const NamedTechRow &n : t.purposeNames)
        purposes << QStringLiteral("%1 %2").arg(qint32(n.number)).arg(n.name);
    EXPECT_EQ(purposes, (QStringList{"-1 drawing", "-10 fill", "0 zero", "300 pin"}));
    // Custom definitions are named rows without a record; the others keep layers and values.
    ASSERT_EQ(t.viaDefs.size(), 3);
    EXPECT_EQ(t.viaDefs.at(0).name, "88");
    EXPECT_EQ(wordsOf(t.viaDefs.at(0).params), first.params);
    EXPECT_EQ(t.viaDefs.at(1).name, "M1_BASE");
    EXPECT_EQ(t.viaDefs.at(1).layer1, 0);
    EXPECT_EQ(t.viaDefs.at(1).layer2, 7);
    EXPECT_TRUE(t.viaDefs.at(1).params == p);
    EXPECT_EQ(t.viaDefs.at(2).name, "PLAIN");
    EXPECT_EQ(t.viaDefs.at(2).layer1, 70000);
    EXPECT_EQ(t.viaDefs.at(2).layer2, 0);
    // PLAIN set no params, so it reads back as default StdViaParams, and its unset layer2 reads as
    // 0.
    EXPECT_TRUE(t.viaDefs.at(2).params == StdViaParams());
    QStringList named;
    for (const NamedTechRow &n : t.namedTechRows.value(code(TechCode::ViaDef)))
        named << n.name;
    EXPECT_EQ(named, (QStringList{"88", "M1_BASE", "CUSTOM", "PLAIN"}));
    // Looking up the lowercase name still finds M1_BASE.
    EXPECT_NE(r.findStdViaDef(QStringLiteral("m1_base")), nullptr);
    QStringList units;
    for (const ViewTypeUnits &u : t.viewTypeUnits)
        units << QStringLiteral("%1 %2 %3 %4").arg(u.viewType).arg(u.dbuPerUserUnit).arg(u.userUnit).arg(u.assumed);
    // The last field is assumed, printed as 0 for all three, because every unit was written
    // explicitly.
    EXPECT_EQ(units, (QStringList{"maskLayout 2000 1 0", "schematic 160 5 0", "oaHierDesign 1000000 0 0"}));

    // Written again from what was read, the file reads back the same.
    QTemporaryDir dir2;
    OaDbReader again;
    // writeRecordsOf drops CUSTOM because it has no record. Inserting it back at index 2 restores
    // the named row order, so the ids match what was read.
    WriteTechnology second = writeRecordsOf(t);
    second.viaDefs.insert(2, custom);
    writeAndRead(second, dir2, again);
    expectSameTechnology(again.objectTables(), t);
}

// With nothing given, no layer, purpose or definition reads back, but the reader still reports
// units, and the first of them is marked assumed.
TEST(TechRoundTrip, AnEmptyTechnologyReadsBackWithTheDefaultUnits)
{
    QTemporaryDir dir;
    OaDbReader r;
    writeAndRead(WriteTechnology(), dir, r);
    const ObjectTableLists &t = r.objectTables();
    EXPECT_TRUE(t.techLayers.isEmpty());
    EXPECT_TRUE(t.purposeNames.isEmpty());
    EXPECT_TRUE(t.viaDefs.isEmpty());
    ASSERT_FALSE(t.viewTypeUnits.isEmpty());
    EXPECT_TRUE(t.viewTypeUnits.front().assumed);
}

TEST(TechRoundTrip, TechnologiesThatWouldReadBackOtherwiseAreRefusedAndNothingIsWritten)
{
    const auto layer = [](quint32 n, const char *name) { return WriteTechLayer{n, QString::fromLatin1(name), -1, 0, 0}; };
    const auto def = [](const char *name, qint32 l1, qint32 l2) {
        WriteViaDef d;
        d.name = QString::fromLatin1(name);
        d.layer1 = l1;
        d.layer2 = l2;
        return d;
    };
    const auto tech = [](QList<WriteTechLayer> layers, QList<WriteTechPurpose> purposes, QList<WriteViaDef> defs,
                         QList<WriteViewTypeUnits> units, QByteArray base = QByteArray()) {
        WriteTechnology t;
        t.layers = std::move(layers);
        t.purposes = std::move(purposes);
        t.viaDefs = std::move(defs);
        t.viewTypeUnits = std::move(units);
        t.base = std::move(base);
        return t;
    };
    // A written design file, used later as a base that is not a technology.
    QByteArray design;
    {
        QTemporaryDir dir;
        WriteDesign d;
        d.cellName = QStringLiteral("top");
        QString error;
        ASSERT_TRUE(writeDesign(dir.filePath(QStringLiteral("layout.oa")), d, error)) << error.toStdString();
        QFile f(dir.filePath(QStringLiteral("layout.oa")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        design = f.readAll();
    }
    // A written technology with one word of a section changed: the size of the string table's TOC
    // entry, or its capacity word.
    QByteArray written;
    {
        QTemporaryDir dir;
        QString error;
        // A written one-layer technology whose bytes the lambdas below patch.
        ASSERT_TRUE(writeTechnology(dir.filePath(QStringLiteral("t.db")), tech({layer(1, "a")}, {}, {}, {}), error));
        written = fileBytes(dir.filePath(QStringLiteral("t.db")));
    }
    // Reads the section count as a u32 at offset 20. The table of contents then holds count ids
    // from offset 24, followed by count offsets and count sizes, 8 bytes each. For example, with
    // count 3, entry 1 has its id at 32, its offset at 56 and its size at 80.
    const auto patched = [&](bool tocSize) {
        QByteArray b = written;
        quint32 count = 0;
        std::memcpy(&count, b.constData() + 20, 4);
        for (quint32 i = 0; i < count; ++i) {
            quint64 sectionId = 0, offset = 0;
            std::memcpy(&sectionId, b.constData() + 24 + 8 * i, 8);
            std::memcpy(&offset, b.constData() + 24 + 8 * (count + i), 8);
            // Only section 0xa, the string table named in the comment above, is changed.
            if (sectionId != 0xa)
                continue;
            const quint64 huge = quint64(1) << 40;
            const quint32 tiny = 0;
            // When tocSize is true, the section's size is set to 2^40 so that it reaches past the
            // end of the file. Otherwise the first word of the section, its capacity, is set to 0.
            if (tocSize)
                std::memcpy(b.data() + 24 + 8 * (2 * count + i), &huge, 8);
            else
                std::memcpy(b.data() + offset, &tiny, 4);
        }
        return b;
    };
    // A technology whose table of contents claims more sections than a technology holds, each listed.
    QByteArray manySections = written;
    {
        // Sets both count words, at 16 and 20, to one more than the limit quoted in the expected
        // error. The file is grown to 24 + 24 × count bytes, so every id, offset and size entry of
        // the listing lies inside it.
        const quint32 count = 100001;
        manySections.resize(24 + 24 * qsizetype(count));
        std::memcpy(manySections.data() + 16, &count, 4);
        std::memcpy(manySections.data() + 20, &count, 4);
    }
    // Each case pairs a technology with the exact error writeTechnology must report for it.
    const struct {
        const char *what;
        WriteTechnology tech;
        const char *error;
    } cases[] = {
        {"layer number twice", tech({layer(1, "a"), layer(1, "b")}, {}, {}, {}), "layer b (1) is given twice"},
        {"layer name twice", tech({layer(1, "a"), layer(2, "a")}, {}, {}, {}), "layer a (2) is given twice"},
        {"largest layer number", tech({layer(0xFFFFFFFFu, "top")}, {}, {}, {}),
         "layer top has number 4294967295, which cannot be stored"},
        {"purpose number that reads as none", tech({}, {{0xFFFFFFEBu, QStringLiteral("p")}}, {}, {}),
         "purpose p has number -21, which cannot be stored"},
        {"definition twice", tech({layer(1, "a")}, {}, {def("V", 1, 1), def("V", 1, -1)}, {}),
         "via definition V is given twice"},
        {"definition on a layer not held", tech({layer(1, "a")}, {}, {def("V", 1, 9)}, {}),
         "via definition V names layer 9, which the technology does not hold"},
        {"definition on a free row's number", tech({layer(1, "a"), layer(9, "")}, {}, {def("V", 1, 9)}, {}),
         "via definition V names layer 9, which the technology does not hold"},
        {"units out of range", tech({}, {}, {}, {{QStringLiteral("maskLayout"), 0, 0}}),
         "view type maskLayout: 0 database units per user unit (1 to 1000000)"},
        {"unprintable view type", tech({}, {}, {}, {{QStringLiteral("mask layout"), 1000, 0}}),
         "view type name \"mask layout\" is empty or not printable"},
        {"hierarchical units alone", tech({}, {}, {}, {{QStringLiteral("oaHierDesign"), 1000, 0}}),
         "the hierarchical design's units need the units of another view type"},
        {"hierarchical units not last",
         tech({}, {}, {}, {{QStringLiteral("oaHierDesign"), 1000, 0}, {QStringLiteral("maskLayout"), 1000, 0}}),
         "the hierarchical design's units must come last"},
        {"base that is no database", tech({layer(1, "a")}, {}, {}, {}, QByteArray(64, 'x')),
         "cannot carry over the technology's file: it is not a database of this byte order"},
        {"base that is a design", tech({layer(1, "a")}, {}, {}, {}, design),
         "cannot carry over the technology's file: it is not a technology database"},
        {"base cut short", tech({layer(1, "a")}, {}, {}, {}, design.left(20).replace(4, 1, "\x01")),
         "cannot carry over the technology's file: its table of contents does not read: read past end of file (need 4 "
         "at 20 of 20)"},
        {"base listing implausibly many sections", tech({layer(1, "a")}, {}, {}, {}, manySections),
         "cannot carry over the technology's file: its table of contents lists 100001 sections (at most 100000)"},
        {"base with a section past its end", tech({layer(1, "a")}, {}, {}, {}, patched(true)),
         "cannot carry over the technology's file: section 0xa lies outside the file"},
        {"base whose string table does not read", tech({layer(1, "a")}, {}, {}, {}, patched(false)),
         "cannot carry over the technology's file: its string table does not read"},
    };
    // Each refused technology must fail with exactly its error text and leave no file at the
    // target path.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tech.db"));
        QString error;
        EXPECT_FALSE(writeTechnology(path, c.tech, error));
        EXPECT_EQ(error, QString::fromLatin1(c.error));
        EXPECT_FALSE(QFile::exists(path));
    }
}
