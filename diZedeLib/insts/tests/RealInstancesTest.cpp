// Properties every decoded real layout's instances must show, and one hand-checked cell.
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

QString samplesRoot()
{
    const char *env = std::getenv("PLANDREL_SAMPLES");
    const QString root = QString::fromLocal8Bit(env ? env : "") + QStringLiteral("/aureo-pdk");
    return env && QDir(root).exists() ? root : QString();
}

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
        *strings = d.strings;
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
        EXPECT_LE(inst.orientation, 7) << where;
        EXPECT_GE(inst.headerIndex, 1) << where;
        if (inst.isArray) {
            EXPECT_GT(inst.rows, 0) << where;
            EXPECT_GT(inst.columns, 0) << where;
        }
    }
    for (const ViaRecord &via : r.vias) {
        const std::string where = path.toStdString() + " " + via.name.toStdString();
        EXPECT_TRUE(via.kind == 0 ? !via.viaDefName.isEmpty() : libs.contains(via.libName)) << where;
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
    const QString root = samplesRoot();
    if (root.isEmpty())
        GTEST_SKIP() << "PLANDREL_SAMPLES/aureo-pdk not present";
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
    const QString root = samplesRoot();
    if (root.isEmpty())
        GTEST_SKIP() << "PLANDREL_SAMPLES/aureo-pdk not present";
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
        EXPECT_EQ(got.orientation, want[i].orientation);
        EXPECT_EQ(got.kind, 1);
        EXPECT_EQ(got.headerIndex, want[i].headerIndex);
        EXPECT_EQ(got.isArray, 0);
    }
    EXPECT_TRUE(r.vias.isEmpty());
}

// Cells whose string table spans more than one 128 KiB page slot: keys start at 0 and the
// references of the instance and via tables land on real names.
TEST(RealInstances, LargeStringTablesNameRealMastersAndVias)
{
    const QString root = samplesRoot();
    if (root.isEmpty())
        GTEST_SKIP() << "PLANDREL_SAMPLES/aureo-pdk not present";
    const QHash<QString, QString> libs = libraryMap(root, QStringLiteral("cds.lib"));
    const QStringList vias = validVias(root);
    ASSERT_TRUE(vias.contains(QStringLiteral("HM1xHM2")));
    struct Want {
        const char *path, *firstText;
        int instances, vias;
        QList<std::pair<const char *, int>> masters; // lib/cell/view -> instance count
    };
    const Want want[] = {
        {"aureo_test_structure/Scm3cBreakoutSA", "breakout", 140, 12,
         {{"aureo_lib/contact_cross/layout", 76}, {"aureo_scm3c/contact_pad/layout", 63},
          {"aureo_scm3c/scm3c_footprint/layout", 1}}},
        {"aureo_scm3c/breakout_lyichen2", "breakout", 140, 9,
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
            EXPECT_EQ(via.kind, 0) << via.name.toStdString();
            EXPECT_TRUE(vias.contains(via.viaDefName)) << via.name.toStdString() << " " << via.viaDefName.toStdString();
        }
    }
}
