// Properties every decoded real layout's instances must show, and one hand-checked cell.
#include "SampleKit.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/insts/InstViaDecode.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

using namespace oa;

namespace {

// Library name -> directory, from cds.lib and the files it includes ($VAR paths kept as written).
QHash<QString, QString> libraryMap(const QString &root, const QString &file)
{
    QHash<QString, QString> libs;
    QFile f(root + QLatin1Char('/') + file);
    if (!f.open(QIODevice::ReadOnly))
        return libs;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList w = line.simplified().split(QLatin1Char(' '));
        if (w.size() >= 2 && w[0] == QLatin1String("INCLUDE"))
            libs.insert(libraryMap(root, w[1]));
        else if (w.size() >= 3 && w[0] == QLatin1String("DEFINE"))
            libs.insert(w[1], w[2].startsWith(QLatin1Char('$')) ? w[2] : QDir(root).filePath(w[2]));
    }
    return libs;
}

// Names on disk spell characters other than letters, digits, '_' and '-' as "#xx" (hex).
QString diskName(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-'))
            out += c;
        else
            out += QStringLiteral("#%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    }
    return out;
}

bool decodeFile(const QString &path, InstViaDecodeResult &out, QList<StringEntry> *strings = nullptr)
{
    OaDbReader handle;
    if (!handle.open(path))
        return false;
    const OaDbReaderImpl &d = handle.impl();
    if (!d.dataTblMapParsed || !d.stringTableParsed)
        return false;
    if (strings)
        *strings = d.strings.entries();
    decodeInstancesAndVias(d.fileImage, d.swapped, d.dataTblMap, d.toc, d.strings, out);
    return true;
}

// Checks every instance and via of one decoded file; returns the number of instances.
qint64 checkDecoded(const QString &root, const QHash<QString, QString> &libs, const QString &path,
                    const InstViaDecodeResult &r)
{
    for (const InstRecord &inst : r.instances) {
        const std::string where = path.toStdString() + " " + inst.name.toStdString();
        // aureo_scmv: a library the sample data names but its cds.lib no longer defines.
        if (inst.libName == QLatin1String("aureo_scmv"))
            continue;
        // A library folder beside cds.lib counts as known too (aureo_basic is not defined there).
        const QString libDir = libs.value(inst.libName, QDir(root).filePath(inst.libName));
        EXPECT_TRUE(libs.contains(inst.libName) || QDir(libDir).exists()) << where << " lib "
                                                                          << inst.libName.toStdString();
        // Masters the sample data refers to but the sample set does not contain.
        static const QStringList missing{QStringLiteral("aureo_test_structure/alignment_poly_metal")};
        if (!libDir.startsWith(QLatin1Char('$')) && !missing.contains(inst.libName + QLatin1Char('/') + inst.cellName)) {
            EXPECT_TRUE(QDir(libDir + QLatin1Char('/') + diskName(inst.cellName) + QLatin1Char('/') + diskName(inst.viewName)).exists())
                << where << " master " << inst.cellName.toStdString() << "/" << inst.viewName.toStdString();
        }
        EXPECT_LE(std::abs(qint64(inst.x)), 100000000) << where;
        EXPECT_LE(std::abs(qint64(inst.y)), 100000000) << where;
        EXPECT_LE(code(inst.orientation), 7) << where;
        EXPECT_GE(inst.headerIndex, 1) << where;
        if (inst.isArray) {
            EXPECT_GT(inst.rows, 0) << where;
            EXPECT_GT(inst.columns, 0) << where;
        }
    }
    for (const ViaRecord &via : r.vias) {
        const std::string where = path.toStdString() + " " + via.name.toStdString();
        EXPECT_TRUE(via.kind == ViaKind::Standard ? !via.viaDefName.isEmpty() : libs.contains(via.libName)) << where;
        EXPECT_LE(std::abs(qint64(via.x)), 100000000) << where;
        EXPECT_LE(std::abs(qint64(via.y)), 100000000) << where;
    }
    return r.instances.size();
}

// Via definition names the library's technology file lists as valid vias.
QStringList validVias(const QString &root)
{
    QFile f(root + QStringLiteral("/aureo.tf"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    const QRegularExpressionMatch list = QRegularExpression(QStringLiteral("validVias\\s*\\(([^)]*)\\)")).match(text);
    QStringList names;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("\"([^\"]+)\"")).globalMatch(list.captured(1));
    while (it.hasNext())
        names.append(it.next().captured(1));
    return names;
}

} // namespace

TEST(RealInstances, EveryMasterExistsAndEveryPlacementIsPlausible)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    const QHash<QString, QString> libs = libraryMap(root, QStringLiteral("cds.lib"));
    ASSERT_FALSE(libs.isEmpty());
    int files = 0, withInstances = 0;
    qint64 total = 0;
    QDirIterator it(root, {QStringLiteral("layout.oa")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ++files;
        InstViaDecodeResult r;
        bool opened = false;
        ASSERT_NO_THROW(opened = decodeFile(path, r)) << path.toStdString();
        if (!opened) {
            // e.g. an empty layout.oa among the samples: the open step's business, not this one's.
            std::printf("note: not opened: %s\n", qPrintable(path));
            continue;
        }
        if (!r.instances.isEmpty())
            ++withInstances;
        total += checkDecoded(root, libs, path, r);
    }
    EXPECT_GT(files, 0);
    EXPECT_GT(withInstances, 0);
    EXPECT_GT(total, 0);
}

// Hand-checked against the bytes of the file: three instances, two masters, one turned by R90.
TEST(RealInstances, HingePullerGolden)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    InstViaDecodeResult r;
    ASSERT_TRUE(decodeFile(root + QStringLiteral("/aureo_lib/hinge_puller/layout/layout.oa"), r));
    struct Want {
        const char *name, *cell;
        qint32 x, y;
        quint8 orientation;
        qint32 headerIndex;
    };
    const Want want[] = {{"I9", "contact_cross", -38000, 124500, 0, 5},
                         {"I2", "pin_holder", -75000, 174500, 3, 2},
                         {"I3", "contact_cross", -38000, 186500, 0, 5}};
    ASSERT_EQ(r.instances.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const InstRecord &got = r.instances[i];
        EXPECT_EQ(got.name, QLatin1String(want[i].name));
        EXPECT_EQ(got.libName, QLatin1String("aureo_lib"));
        EXPECT_EQ(got.cellName, QLatin1String(want[i].cell));
        EXPECT_EQ(got.viewName, QLatin1String("layout"));
        EXPECT_EQ(got.x, want[i].x);
        EXPECT_EQ(got.y, want[i].y);
        EXPECT_EQ(code(got.orientation), want[i].orientation);
        EXPECT_EQ(got.kind, InstKind::Scalar);
        EXPECT_EQ(got.headerIndex, want[i].headerIndex);
        EXPECT_EQ(got.isArray, 0);
    }
    EXPECT_TRUE(r.vias.isEmpty());
}

// Cells whose string table spans more than one 128 KiB page slot: keys start at 0 and the
// references of the instance and via tables land on real names.
TEST(RealInstances, LargeStringTablesNameRealMastersAndVias)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    const QHash<QString, QString> libs = libraryMap(root, QStringLiteral("cds.lib"));
    const QStringList vias = validVias(root);
    ASSERT_TRUE(vias.contains(QStringLiteral("HM1xHM2")));
    struct Want {
        const char *path, *firstText;
        int instances, vias;
        QList<std::pair<const char *, int>> masters; // lib/cell/view -> instance count
    };
    const Want want[] = {
        // More vias than their table has columns: every row counts.
        {"aureo_test_structure/Scm3cBreakoutSA", "breakout", 140, 46,
         {{"aureo_lib/contact_cross/layout", 76}, {"aureo_scm3c/contact_pad/layout", 63},
          {"aureo_scm3c/scm3c_footprint/layout", 1}}},
        {"aureo_scm3c/breakout_lyichen2", "breakout", 140, 43,
         {{"aureo_lib/contact_cross/layout", 76}, {"aureo_scm3c/contact_pad/layout", 63},
          {"aureo_scm3c/scm3c_footprint/layout", 1}}},
        {"aureo_mask_run/a_04_01", "a_04_01", 9865, 0,
         {{"aureo_lib/contact_cross/layout", 7840}, {"aureo_lib/beam_spring/layout", 1900},
          {"aureo_lib/pin_holder/layout", 25}, {"aureo_lib/HingeElectrical/layout", 50},
          {"aureo_lib/probe_pad/layout", 50}}},
    };
    for (const Want &w : want) {
        const QString path = root + QLatin1Char('/') + QLatin1String(w.path) + QStringLiteral("/layout/layout.oa");
        SCOPED_TRACE(w.path);
        InstViaDecodeResult r;
        QList<StringEntry> strings;
        ASSERT_TRUE(decodeFile(path, r, &strings));
        ASSERT_FALSE(strings.isEmpty());
        EXPECT_EQ(strings.first().offset, 0u);
        EXPECT_EQ(strings.first().text, QLatin1String(w.firstText));
        EXPECT_EQ(checkDecoded(root, libs, path, r), w.instances);
        QHash<QString, int> masters;
        for (const InstRecord &inst : r.instances)
            ++masters[inst.libName + QLatin1Char('/') + inst.cellName + QLatin1Char('/') + inst.viewName];
        EXPECT_EQ(masters.size(), w.masters.size());
        for (const auto &[master, count] : w.masters)
            EXPECT_EQ(masters.value(QLatin1String(master)), count) << master;
        ASSERT_EQ(r.vias.size(), w.vias);
        for (const ViaRecord &via : r.vias) {
            EXPECT_EQ(via.kind, ViaKind::Standard) << via.name.toStdString();
            EXPECT_TRUE(vias.contains(via.viaDefName)) << via.name.toStdString() << " " << via.viaDefName.toStdString();
        }
    }
}

namespace {

// What aureo.tf says of a standard via definition, in database units (1000 per micron).
struct TfViaDef {
    quint32 cutLayer = 0;
    qint32 cutWidth = 0, cutHeight = 0, enclosure = 0;
};

// The standardViaDefs of aureo.tf: name -> cut layer number (from techLayers), cut size, enclosure.
QHash<QString, TfViaDef> tfViaDefs(const QString &root)
{
    QFile f(root + QStringLiteral("/aureo.tf"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QHash<QString, quint32> layers;
    QString defs;
    bool inDefs = false;
    for (const QString &raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char(';')))
            continue;
        const QRegularExpressionMatch layer =
            QRegularExpression(QStringLiteral("^\\(\\s*(\\w+)\\s+(\\d+)\\s+\\w+\\s*\\)$")).match(line);
        if (layer.hasMatch())
            layers.insert(layer.captured(1), layer.captured(2).toUInt());
        if (line.startsWith(QLatin1String("standardViaDefs(")))
            inDefs = true;
        else if (line.startsWith(QLatin1String(");standardViaDefs")))
            inDefs = false;
        else if (inDefs)
            defs += line + QLatin1Char(' ');
    }
    QHash<QString, TfViaDef> out;
    const QRegularExpression entry(QStringLiteral(
        "\\(\\s*(\\w+)\\s+\\w+\\s+\\w+\\s+\\(\\s*\"(\\w+)\"\\s+([\\d.]+)\\s+([\\d.]+)\\s*\\)\\s*"
        "\\(\\s*1\\s+1\\s+\\([^)]*\\)\\s*\\)\\s*\\(\\s*([\\d.]+)"));
    QRegularExpressionMatchIterator it = entry.globalMatch(defs);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        TfViaDef d;
        d.cutLayer = layers.value(m.captured(2), 9999);
        d.cutWidth = qRound(m.captured(3).toDouble() * 1000);
        d.cutHeight = qRound(m.captured(4).toDouble() * 1000);
        d.enclosure = qRound(m.captured(5).toDouble() * 1000);
        out.insert(m.captured(1), d);
    }
    return out;
}

StdViaParams tfBlock(const TfViaDef &d)
{
    StdViaParams p;
    p.layer1Enc[0] = p.layer1Enc[1] = p.layer2Enc[0] = p.layer2Enc[1] = d.enclosure;
    p.cutWidth = d.cutWidth;
    p.cutHeight = d.cutHeight;
    p.cutLayer = d.cutLayer;
    return p;
}

} // namespace

// Every via of a definition that carries a parameter block gets the block of its own header row:
// the block's cut layer is the one aureo.tf gives the definition, its cut grid is sane and its
// mask keeps the unused high bits set.
TEST(RealInstances, StandardViaBlocksBelongToTheirDefinitions)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    const QHash<QString, TfViaDef> defs = tfViaDefs(root);
    ASSERT_EQ(defs.value(QStringLiteral("HM1xHM2")).cutLayer, 14u);
    ASSERT_EQ(defs.value(QStringLiteral("POLY1xHM1")).cutLayer, 13u);
    ASSERT_EQ(defs.value(QStringLiteral("POLY1xHM1")).enclosure, 500);
    int withParams = 0;
    QDirIterator it(root, {QStringLiteral("layout.oa")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        InstViaDecodeResult r;
        if (!decodeFile(path, r))
            continue;
        for (const ViaRecord &via : r.vias) {
            if (via.kind != ViaKind::Standard || !via.hasParams)
                continue;
            const std::string where = path.toStdString() + " " + via.name.toStdString();
            ++withParams;
            ASSERT_TRUE(defs.contains(via.viaDefName)) << where;
            EXPECT_EQ(via.params.cutLayer, defs.value(via.viaDefName).cutLayer) << where;
            EXPECT_GT(via.params.cutWidth, 0) << where;
            EXPECT_GT(via.params.cutHeight, 0) << where;
            EXPECT_GE(via.params.cutColumns, 1u) << where;
            EXPECT_LE(via.params.cutColumns, 100u) << where;
            EXPECT_GE(via.params.cutRows, 1u) << where;
            EXPECT_LE(via.params.cutRows, 100u) << where;
            EXPECT_EQ(via.params.overrideMask & 0xFFFFC000u, 0xFFFFC000u) << where;
        }
    }
    EXPECT_GT(withParams, 20);
}

// Hand-checked against the bytes: the design-via parameter column of a_04_04 is a marker word and
// five 88-byte blocks (no width word); the header rows refer to blocks 0 to 4 in order.
TEST(RealInstances, MaskRunViaParameterBlocks)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    InstViaDecodeResult r;
    ASSERT_TRUE(decodeFile(root + QStringLiteral("/aureo_mask_run/a_04_04/layout/layout.oa"), r));
    struct Want {
        qint32 enc1[2], enc2[2], spacing, cut;
        quint32 layer, grid, mask;
    };
    const Want want[] = {{{500, 500}, {500, 500}, 0, 1000, 13, 1, 0xFFFFFFFFu},
                         {{500, 500}, {500, 500}, 0, 2000, 13, 1, 0xFFFFCFFEu},
                         {{500, 500}, {500, 500}, 0, 1000, 14, 1, 0xFFFFFFFFu},
                         {{0, 0}, {0, 0}, 0, 2000, 14, 1, 0xFFFFCFF8u},
                         {{0, 1000}, {1000, 0}, 4000, 2000, 14, 2, 0xFFFFC8F8u}};
    // The table has five rows in use (its capacity is eight): one block each.
    ASSERT_EQ(r.viaParams.size(), 5);
    for (int k = 0; k < 5; ++k) {
        const StdViaParams &p = r.viaParams[k];
        const Want &w = want[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(p.layer1Enc[0], w.enc1[0]);
        EXPECT_EQ(p.layer1Enc[1], w.enc1[1]);
        EXPECT_EQ(p.layer2Enc[0], w.enc2[0]);
        EXPECT_EQ(p.layer2Enc[1], w.enc2[1]);
        EXPECT_EQ(p.cutSpacing[0], w.spacing);
        EXPECT_EQ(p.cutSpacing[1], w.spacing);
        EXPECT_EQ(p.cutWidth, w.cut);
        EXPECT_EQ(p.cutHeight, w.cut);
        EXPECT_EQ(p.cutLayer, w.layer);
        EXPECT_EQ(p.cutColumns, w.grid);
        EXPECT_EQ(p.cutRows, w.grid);
        EXPECT_EQ(p.overrideMask, w.mask);
    }

    // Each definition has a header row of its own block (rows 1 and 3, placed by no via: their
    // extents in the header are empty) and rows for the blocks its vias set. V__0 of POLY1xHM1 uses
    // header row 2, V__16 the 2 x 2 grid of row 5, the 41 other HM1xHM2 vias row 4: the extents of
    // those rows hold exactly their vias' origins, and their geometry boxes the blocks' cuts.
    ASSERT_EQ(r.vias.size(), 43);
    for (const ViaRecord &via : r.vias) {
        const bool first = via.name == QLatin1String("V__0"), grid2 = via.name == QLatin1String("V__16");
        const int block = first ? 2 : grid2 ? 5 : 4;
        EXPECT_EQ(via.viaDefName, QLatin1String(first ? "POLY1xHM1" : "HM1xHM2")) << via.name.toStdString();
        EXPECT_EQ(via.paramIndex, block) << via.name.toStdString();
        EXPECT_EQ(via.params, r.viaParams[block - 1]) << via.name.toStdString();
    }

    // Merged with the definition of aureo.tf, the 2 x 2 block keeps its own grid, spacing, cut and
    // enclosures, and takes the cut layer from the definition.
    const QHash<QString, TfViaDef> defs = tfViaDefs(root);
    StdViaParams grid = r.viaParams[4];
    mergeStdViaParams(grid, tfBlock(defs.value(QStringLiteral("HM1xHM2"))));
    EXPECT_EQ(grid.cutColumns, 2u);
    EXPECT_EQ(grid.cutRows, 2u);
    EXPECT_EQ(grid.cutSpacing[0], 4000);
    EXPECT_EQ(grid.cutWidth, 2000);
    EXPECT_EQ(grid.layer1Enc[1], 1000);
    EXPECT_EQ(grid.layer2Enc[1], 0);
    EXPECT_EQ(grid.cutLayer, 14u);
    StdViaParams plain = r.viaParams[2];
    mergeStdViaParams(plain, tfBlock(defs.value(QStringLiteral("HM1xHM2"))));
    EXPECT_EQ(plain.cutWidth, 1000);
    EXPECT_EQ(plain.layer1Enc[0], 500);
}

// Hand-checked against the bytes: scumv24_breakout's vias use resized POLY1xHM1 blocks (marker-only
// column of eleven blocks); after merging, the cut sizes and offsets are the via's own. Each via's
// header row has the extent that holds its origin and the geometry box of its block's cut.
TEST(RealInstances, ResizedStandardViasKeepTheirCuts)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    InstViaDecodeResult r;
    ASSERT_TRUE(decodeFile(root + QStringLiteral("/aureo_scumv24/scumv24_breakout/layout/layout.oa"), r));
    ASSERT_EQ(r.viaParams.size(), 11);
    const StdViaParams def = tfBlock(tfViaDefs(root).value(QStringLiteral("POLY1xHM1")));
    struct Want {
        const char *name;
        qint32 paramIndex, width, height, originY, enclosure;
    };
    const Want want[] = {{"V__0", 7, 9000, 9000, -1750, 0}, {"V__1", 8, 9000, 9000, -1450, 0},
                         {"V__2", 9, 5000, 9000, 0, 0},     {"V__3", 10, 9000, 9000, -1050, 0},
                         {"V__4", 11, 9000, 9000, 0, 0},    {"V__5", 11, 9000, 9000, 0, 0}};
    ASSERT_EQ(r.vias.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const ViaRecord &via = r.vias[i];
        const Want &w = want[i];
        SCOPED_TRACE(w.name);
        EXPECT_EQ(via.name, QLatin1String(w.name));
        EXPECT_EQ(via.viaDefName, QLatin1String("POLY1xHM1"));
        EXPECT_EQ(via.paramIndex, w.paramIndex);
        StdViaParams p = via.params;
        mergeStdViaParams(p, def);
        EXPECT_EQ(p.cutWidth, w.width);
        EXPECT_EQ(p.cutHeight, w.height);
        EXPECT_EQ(p.originOffset[0], 0);
        EXPECT_EQ(p.originOffset[1], w.originY);
        EXPECT_EQ(p.layer1Enc[0], w.enclosure);
        EXPECT_EQ(p.layer2Enc[1], w.enclosure);
        EXPECT_EQ(p.cutLayer, 13u);
        EXPECT_EQ(p.cutColumns, 1u);
        EXPECT_EQ(p.cutRows, 1u);
    }
}
