// Opens every database file of the shared sample libraries: all must open with a map and no
// string-table warning. Skips when the samples are absent.
#include "DecodedProperties.h"
#include "ImageBuilder.h"
#include "TestFiles.h"

#include <diZedeLib/DecodeCompleteness.h>
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/StringTable.h>
#include <diZedeLib/TextDisplay.h>

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

using namespace oa;
using namespace oatest;

// Parameter rows as comparable texts.
static QStringList paramRows(const QList<ParamRecord> &rows)
{
    QStringList out;
    for (const ParamRecord &p : rows)
        out << QStringList{QString::number(p.id), p.name, QString::number(p.valueType), p.value,
                           QString::number(p.ownerType), QString::number(p.ownerIndex), QString::number(p.valueBits)}
                   .join(QLatin1Char('|'));
    return out;
}

// Layer-name and via-definition rows as comparable texts.
static QStringList techRows(const QList<NamedTechRow> &names, const QList<ViaDefRecord> &vias)
{
    QStringList out;
    for (const NamedTechRow &n : names)
        out << QStringLiteral("%1|%2|%3").arg(n.id).arg(n.number).arg(n.name);
    for (const ViaDefRecord &v : vias) {
        quint32 words[StdViaParams::kWords];
        v.params.toWords(words);
        QStringList params;
        for (quint32 w : words)
            params << QString::number(w);
        out << QStringLiteral("%1|%2|%3|%4").arg(v.name).arg(v.layer1).arg(v.layer2).arg(params.join(' '));
    }
    return out;
}

TEST(RealFiles, EveryDatabaseFileOpens)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    const QStringList files = databaseFiles(root);
    ASSERT_GT(files.size(), 400);
    QStringList failures;
    int opened = 0, emptyFiles = 0, withSkill = 0, technologies = 0, withVias = 0;
    for (const QString &path : files) {
        // Zero-byte design files exist in the repository the samples come from (views whose
        // contents were never checked in); they cannot be databases and must fail cleanly.
        if (QFileInfo(path).size() == 0) {
            OaDbReader r;
            EXPECT_FALSE(r.open(path));
            EXPECT_EQ(r.lastError(), "file too small to be an OA database (0 bytes)");
            ++emptyFiles;
            continue;
        }
        OaDbReader r;
        const bool ok = r.open(path);
        const OaDbReaderImpl &d = r.impl();
        const QString rel = path.mid(root.size() + 1);
        if (!ok) {
            failures << rel + ": " + r.lastError();
            continue;
        }
        if (!r.warning().isEmpty())
            failures << rel + ": warning: " + r.warning();
        if (!d.stringTableParsed || d.strings.entries().isEmpty())
            failures << rel + ": no string table";
        if (!d.dataTblMapParsed)
            failures << rel + ": map not parsed";
        for (const ObjectTableInfo &t : d.objectTables)
            if (!t.complete)
                failures << rel + QStringLiteral(": incomplete object table 0x%1").arg(t.dataID, 0, 16);
        if (!d.hasDataModelRev || !d.hasSoftwareBuildInfo || !d.kitBuild.startsWith("22.60"))
            failures << rel + ": header fields " + d.kitBuild;
        withSkill += d.skillPcellDef.found ? 1 : 0;
        const QList<ParamRecord> params =
            decodeDesignParams(d.fileImage, d.swapped, d.dbType, d.dataTblMap, d.toc, d.strings);
        const QList<NamedTechRow> layerNames =
            decodeTechLayerNames(d.fileImage, d.swapped, d.dbType, d.dataTblMap, d.toc, d.strings);
        const QList<ViaDefRecord> viaDefs =
            decodeTechViaDefs(d.fileImage, d.swapped, d.dbType, d.dataTblMap, d.toc, d.strings);
        r.decodeTables(kDecodeCellView);
        if (d.dbType == quint16(DbType::Design) && paramRows(params) != paramRows(r.designParams()))
            failures << rel + ": the parameter tables alone give other rows than the whole decode";
        if (d.dbType == quint16(DbType::Tech)) {
            ++technologies;
            const ObjectTableLists &whole = r.objectTables();
            withVias += whole.viaDefs.isEmpty() ? 0 : 1;
            if (whole.layerNames.isEmpty()
                || techRows(layerNames, viaDefs) != techRows(whole.layerNames, whole.viaDefs))
                failures << rel + ": the layer and via tables alone give other rows than the whole decode";
        } else if (!layerNames.isEmpty() || !viaDefs.isEmpty()) {
            failures << rel + ": layers or vias of a database that is no technology";
        }
        const QString shortfall = incompleteDecodeReason(r);
        if (!shortfall.isEmpty())
            failures << rel + ": not decoded completely: " + shortfall;
        for (const QString &fault : decodedPropertyFaults(r))
            failures << rel + ": " + fault;
        ++opened;
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    EXPECT_EQ(emptyFiles, 3);
    EXPECT_EQ(opened + emptyFiles, files.size());
    EXPECT_EQ(withSkill, 45);
    EXPECT_EQ(technologies, 3);
    EXPECT_EQ(withVias, 2);
}

TEST(RealFiles, KindsAndMaps)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    struct Case { const char *file; DbType type; int mapSize; };
    for (Case c : {Case{"aureo_mask_run/a_04_01/layout/layout.oa", DbType::Design, 73 + 8 + 1},
                   Case{"aureo_basic/tech.db", DbType::Tech, -1},
                   Case{"aureo_scumv22/data.dm", DbType::DMData, -1}}) {
        OaDbReader r;
        ASSERT_TRUE(r.open(root + "/" + c.file)) << c.file;
        const auto &d = r.impl();
        EXPECT_EQ(d.dbType, quint16(c.type)) << c.file;
        if (c.mapSize >= 0) {
            EXPECT_EQ(d.dataTblMap.size(), c.mapSize) << c.file;
        }
        // The second map group lies packed after the first group's codes; read that way it
        // holds the DatabaseTbl slot with an all-ones code.
        EXPECT_EQ(d.dataTblMap.value(0x24), 0xFFFFFFFFu) << c.file;
        EXPECT_FALSE(d.dataTblMap.contains(0)) << c.file;
    }
}

// The text displays of the kit (the terminal names of pins in schematics and layouts) show their
// terminal's name inside their own box: the origin lies in the box, the box is as tall as the text
// or a little taller, and a name of n characters spans about n times nine tenths of the height.
TEST(RealFiles, TextDisplaysShowTheirTerminalInTheirBox)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    int displays = 0;
    QSet<QString> views;
    for (const QString &path : databaseFiles(root)) {
        if (!path.endsWith(QLatin1String(".oa")) || QFileInfo(path).size() == 0)
            continue;
        OaDbReader r;
        if (!r.open(path))
            continue;
        const TextDisplayNames names = textDisplayNames(r);
        for (const ShapeRecord &s : r.shapes()) {
            if (!isTextDisplayKind(s.kind))
                continue;
            SCOPED_TRACE(QStringLiteral("%1 shape #%2").arg(path).arg(s.row + 1).toStdString());
            ++displays;
            views.insert(path);
            const std::optional<QString> shown = names.shown(s);
            ASSERT_TRUE(shown.has_value());
            EXPECT_GE(s.origin().x, s.box.x1);
            EXPECT_LE(s.origin().x, s.box.x2);
            EXPECT_GE(s.origin().y, s.box.y1);
            EXPECT_LE(s.origin().y, s.box.y2);
            EXPECT_GE(qint64(s.box.y2) - s.box.y1, s.height());
            EXPECT_LE(qint64(s.box.y2) - s.box.y1, 2 * s.height());
            const double perCharacter = double(qint64(s.box.x2) - s.box.x1) / shown->size() / s.height();
            EXPECT_GT(perCharacter, 0.6) << shown->toStdString();
            EXPECT_LT(perCharacter, 1.3) << shown->toStdString();
        }
    }
    // Terminal names in 16 views: 12 schematics and 4 layouts.
    EXPECT_EQ(displays, 191);
    EXPECT_EQ(views.size(), 16);
}

// One display by hand against its bytes: the resistor's second terminal, named in the middle of
// its box on the layout.
TEST(RealFiles, TextDisplayOfTheResistorLayout)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    OaDbReader r;
    ASSERT_TRUE(r.open(root + QStringLiteral("/aureo_lib/resistor/layout/layout.oa")));
    const QList<ShapeRecord> &shapes = r.shapes();
    const auto it = std::find_if(shapes.cbegin(), shapes.cend(), [](const ShapeRecord &s) { return s.kind == ShapeKind::AttrDisplay; });
    ASSERT_NE(it, shapes.cend());
    EXPECT_EQ(it->row, 7);
    EXPECT_EQ(it->box, (Box{2390, -100, 10010, 1500}));
    EXPECT_EQ(it->origin(), (Point{6200, 700}));
    EXPECT_EQ(it->height(), 1600);
    EXPECT_EQ(it->alignment(), 4); // centre, centre
    EXPECT_EQ(it->orientation(), 0);
    EXPECT_EQ(textDisplayNames(r).shown(*it), QStringLiteral("TERM2"));
}

TEST(RealFiles, SkillPcellOfACrosshair)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    OaDbReader r;
    ASSERT_TRUE(r.open(root + "/aureo_test_structure/crosshair/layout/layout.oa"));
    ensureSkillPcellDef(r.impl());
    const SkillPcellDef &s = r.impl().skillPcellDef;
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.dataID, 0x100u);
    EXPECT_TRUE(s.source.startsWith("procedure("));
    EXPECT_FALSE(s.procedure.isEmpty());
    EXPECT_FALSE(r.pcellSource().isEmpty());
}

TEST(RealFiles, BuilderHeaderMatchesAWrittenLayout)
{
    // The hand-made images place the header sub-sections exactly where the commercial writer does.
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    OaDbReader real, made;
    ASSERT_TRUE(real.open(root + "/aureo_mask_run/a_04_01/layout/layout.oa"));
    ASSERT_TRUE(made.openImage(ImageBuilder().build()));
    const qint64 realH = firstTocEntry(real.impl().toc, 1)->offset;
    const qint64 madeH = firstTocEntry(made.impl().toc, 1)->offset;
    EXPECT_EQ(realH % 8, madeH % 8);
    for (quint64 id : {42, 28, 29, 4, 5, 25, 6, 7, 31}) {
        const FileTocEntry *r = firstTocEntry(real.impl().toc, id);
        const FileTocEntry *m = firstTocEntry(made.impl().toc, id);
        ASSERT_TRUE(r && m) << id;
        EXPECT_EQ(r->offset - realH, m->offset - madeH) << id;
        EXPECT_EQ(r->size, m->size) << id;
        EXPECT_EQ(r->inHeaderBody, m->inHeaderBody) << id;
    }
    EXPECT_TRUE(firstTocEntry(real.impl().toc, 37)->empty);
}

TEST(RealFiles, StringDataEndsWithItsSection)
{
    // Whatever the capacity, the string data read by the open ends at the section end less at most
    // three bytes of padding; reading it from the wrong place shows as a longer tail.
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    int checked = 0, pastOnePage = 0;
    for (const QString &path : databaseFiles(root)) {
        OaDbReader r;
        if (!r.open(path) || !r.impl().stringTableParsed || r.impl().stringDataSize == 0)
            continue;
        const OaDbReaderImpl &d = r.impl();
        const FileTocEntry *e = firstTocEntry(d.toc, 43);
        if (!e || e->empty)
            e = firstTocEntry(d.toc, 10);
        ASSERT_TRUE(e && !e->empty) << path.toStdString();
        ByteReader br(d.fileImage, d.swapped);
        br.pos = e->offset;
        const quint32 capacity = br.readU32();
        const qint64 dataStart = align4(e->offset + 12 + 5 * qint64(stringPageCount(capacity)));
        const qint64 tail = e->offset + qint64(e->size) - (dataStart + qint64(d.stringDataSize));
        EXPECT_TRUE(tail >= 0 && tail <= 3) << path.toStdString() << " capacity " << capacity << " tail " << tail;
        ++checked;
        if (capacity >= 131072)
            ++pastOnePage;
    }
    EXPECT_GT(checked, 300);
    EXPECT_GE(pastOnePage, 4); // a_04_01, LackInspiration and the two breakout cells
}
