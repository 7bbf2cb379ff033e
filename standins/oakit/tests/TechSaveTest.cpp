// Technologies saved through the writer: new layers and via definitions read back in a fresh open of
// the library while everything else of the file stays, a technology made in memory gets its
// library's tech.db, and a save that fails half-way leaves the old file as it was.
#include "FileSizeLimit.h"
#include "KitFixture.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/tables/ObjectTables.h>

#include <QtCore/QDir>

using namespace kittest;

namespace {

QStringList layerLines(oaTech *tech)
{
    QStringList out;
    oaIter<oaLayer> it(tech->getLayers());
    while (oaLayer *layer = it.getNext()) {
        const auto *p = static_cast<oaPhysicalLayer *>(layer);
        out << QStringLiteral("%1 %2 material %3 mask %4 dir %5")
                   .arg(layer->getNumber())
                   .arg(text(layer->name))
                   .arg(int(p->getMaterial()))
                   .arg(qint64(p->getMaskNumber()))
                   .arg(int(p->getPrefRoutingDir()));
    }
    return out;
}

QStringList viaDefLines(oaTech *tech)
{
    QStringList out;
    oaIter<oaViaDef> it(tech->getViaDefs());
    while (oaViaDef *def = it.getNext()) {
        QString line = text(def->name);
        for (oaLayer *layer : {def->getLayer1(), def->getLayer2()})
            line += layer ? QStringLiteral(" %1").arg(layer->getNumber()) : QStringLiteral(" -");
        if (const auto *standard = dynamic_cast<oaStdViaDef *>(def)) {
            oaViaParam p;
            standard->getParams(p);
            line += QStringLiteral(" cut %1x%2 on %3, %4x%5, enc %6/%7")
                        .arg(p.getCutWidth())
                        .arg(p.getCutHeight())
                        .arg(p.getCutLayer())
                        .arg(p.getCutColumns())
                        .arg(p.getCutRows())
                        .arg(p.getLayer1Enc().x())
                        .arg(p.getLayer2Enc().y());
        }
        out << line;
    }
    return out;
}

// What a technology file holds besides layers and definitions: values, constraints, their groups,
// properties and named rows, as the reader gives them.
QStringList otherTables(const QString &file)
{
    oa::OaDbReader reader;
    if (!reader.open(file))
        return {QStringLiteral("unreadable")};
    reader.decodeTables(oa::kDecodeTech);
    const oa::ObjectTableLists &t = reader.objectTables();
    QStringList out;
    for (const oa::ValueRecord &v : t.values)
        out << QStringLiteral("value %1 %2 %3").arg(v.id).arg(v.subType).arg(v.text);
    for (const oa::ConstraintRecord &c : t.constraints)
        out << QStringLiteral("constraint %1 %2 %3 %4").arg(c.id).arg(c.name).arg(c.def).arg(c.value);
    for (const oa::ConstraintGroupMemRecord &m : t.constraintGroupMems)
        out << QStringLiteral("member %1 %2 %3 %4").arg(m.id).arg(m.object).arg(m.type).arg(m.group);
    for (const oa::PropRecord &p : t.properties)
        out << QStringLiteral("prop %1 %2 on %3/%4").arg(p.name, p.value).arg(p.ownerType).arg(p.ownerIndex);
    for (const quint32 code : {7u, 9u, 28u})
        for (const oa::NamedTechRow &r : t.namedTechRows.value(code))
            out << QStringLiteral("named %1 %2 %3").arg(code).arg(r.id).arg(r.name);
    for (const oa::ViewTypeUnits &u : t.viewTypeUnits)
        out << QStringLiteral("units %1 %2 %3").arg(u.viewType).arg(u.dbuPerUserUnit).arg(u.userUnit);
    return out;
}

// Files of a directory that are not the given ones (a temporary file left by a failed save).
QStringList strayFiles(const QString &dir, const QStringList &known)
{
    QStringList out;
    for (const QString &f : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        if (!known.contains(f))
            out << f;
    return out;
}

} // namespace

using KitTechSave = KitTest;

TEST_F(KitTechSave, NewLayersAndDefinitionsReadBackInAFreshOpenOfTheLibrary)
{
    const QByteArray lib = uniqueName("techsave");
    oaLib *l = openSampleCopy(lib.constData());
    const QString dirPath = l->directory();
    oaTech *tech = oaTech::open(l, 'a');
    ASSERT_NE(tech, nullptr);
    const oaViewType *layout = oaViewType::get(oaReservedViewType(0));
    const oaViewType *schematic = oaViewType::get(oaReservedViewType(1));
    const oaUInt4 dbu = tech->getDBUPerUU(layout), schematicDbu = tech->getDBUPerUU(schematic);
    oaPhysicalLayer *metal = oaPhysicalLayer::create(tech, oaString("NEWMETAL"), 300, oaMaterial(9), 5);
    oaPhysicalLayer *zero = oaPhysicalLayer::create(tech, oaString("LAYER999"), 999);
    oaViaParam params;
    params.setCutWidth(40);
    params.setCutHeight(60);
    params.setCutLayer(999);
    params.setCutColumns(2);
    params.setLayer1Enc(oaVector(-5, 7));
    params.setLayer2Enc(oaVector(3, -9));
    oaStdViaDef::create(tech, oaString("NEWVIA"), metal, zero, params);
    const QStringList layers = layerLines(tech);
    const QStringList defs = viaDefLines(tech);
    const QStringList kept = otherTables(dirPath + QStringLiteral("/tech.db"));
    tech->save();
    tech->close();
    // Everything of the file the kit holds no objects for is still there.
    ASSERT_GT(kept.size(), 50);
    EXPECT_EQ(otherTables(dirPath + QStringLiteral("/tech.db")), kept);

    l->close();
    l = oaLib::open(name(lib.constData()), str(dirPath));
    oaTech *again = oaTech::open(l, 'r');
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(layerLines(again), layers);
    EXPECT_EQ(viaDefLines(again), defs);
    EXPECT_TRUE(layers.contains(QStringLiteral("300 NEWMETAL material 9 mask 5 dir 1")));
    EXPECT_EQ(again->getDBUPerUU(layout), dbu);
    EXPECT_EQ(again->getDBUPerUU(schematic), schematicDbu);
    EXPECT_EQ(strayFiles(dirPath, {".oalib", "cdsinfo.tag", "data.dm", "tech.db"}), QStringList());
    again->close();
}

TEST_F(KitTechSave, ATechnologyMadeInMemoryIsWrittenIntoItsLibrary)
{
    const QByteArray lib = uniqueName("made");
    const QString dirPath = path(QStringLiteral("made"));
    oaLib *l = oaLib::create(name(lib.constData()), str(dirPath));
    EXPECT_FALSE(oaTech::exists(l, true));
    oaTech *tech = oaTech::create(l);
    oaPhysicalLayer::create(tech, oaString("via-layer1"), 998);
    tech->save();
    EXPECT_TRUE(QFileInfo(dirPath + QStringLiteral("/tech.db")).isFile());
    EXPECT_TRUE(oaTech::exists(l, true));
    tech->close();
    l->close();
    l = oaLib::open(name(lib.constData()), str(dirPath));
    oaTech *again = oaTech::open(l, 'r');
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(layerLines(again), QStringList{"998 via-layer1 material 0 mask 4294967295 dir 1"});
    EXPECT_EQ(again->getDBUPerUU(oaViewType::get(oaReservedViewType(0))), 1000u);
    again->close();
}

TEST_F(KitTechSave, ASaveThatFailsHalfWayLeavesTheOldFileByteForByte)
{
    const QByteArray lib = uniqueName("full");
    oaLib *l = openSampleCopy(lib.constData());
    const QString dirPath = l->directory();
    const QString file = dirPath + QStringLiteral("/tech.db");
    const QString layoutFile = dirPath + QStringLiteral("/a/layout/layout.oa");
    const QByteArray techBefore = readFile(file), layoutBefore = readFile(layoutFile);
    oaTech *tech = oaTech::open(l, 'a');
    oaLayer *metal = oaPhysicalLayer::create(tech, oaString("NEWMETAL"), 300);
    oaStdViaDef *def = oaStdViaDef::create(tech, oaString("NEWVIA"), metal, metal, oaViaParam());
    oaDesign *design = oaDesign::open(name(lib.constData()), name("a"), name("layout"), 'a');
    oaStdVia::create(design->getTopBlock(), def, oaTransform(oaPoint(0, 0)));
    {
        // Room for the temporary file's first bytes only, as on a full disk.
        oatest::FileSizeLimit limit(1024);
        const QString techFailure = kitFailure([&] { tech->save(); });
        EXPECT_TRUE(techFailure.startsWith(QStringLiteral("cannot save the technology of %1: ").arg(QString::fromLatin1(lib))))
            << techFailure.toStdString();
        // The design's save saves the technology first: it fails the same way and writes nothing.
        const QString designFailure = kitFailure([&] { design->save(); });
        EXPECT_TRUE(designFailure.startsWith(QStringLiteral("cannot save the technology of "))) << designFailure.toStdString();
    }
    EXPECT_EQ(readFile(file), techBefore);
    EXPECT_EQ(readFile(layoutFile), layoutBefore);
    EXPECT_EQ(strayFiles(dirPath, {".oalib", "cdsinfo.tag", "data.dm", "tech.db"}), QStringList());
    // With room again, both saves go through.
    EXPECT_EQ(kitFailure([&] { design->save(); }), QString());
    EXPECT_NE(readFile(file), techBefore);
    design->close();
    tech->close();
}

// A library whose data side file does not read is no library without a technology: opening its
// technology, or asking whether it has one, fails with the file's reason (it opened none before, and
// exists answered false). The whole file names the attached library again afterwards.
TEST_F(KitTechSave, AnUnreadableLibraryDataFileFailsTheTechnologyOpenWithItsReason)
{
    const QByteArray lib = uniqueName("techsrc");
    oaLib *source = openSampleCopy(lib.constData());
    const QByteArray plain = uniqueName("attached");
    oaLib *attached = oaLib::create(name(plain.constData()), str(path(QStringLiteral("attached"))));
    oaTech::attach(attached, name(lib.constData()));
    const QString file = attached->directory() + QStringLiteral("/data.dm");
    const QByteArray whole = readFile(file);
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {{"no database", QByteArray(64, 'x')}, {"empty", QByteArray()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(file, c.bytes);
        const QString prefix = QStringLiteral("cannot read %1: ").arg(file);
        const QString opening = kitFailure([&] { oaTech::open(attached, 'r'); });
        EXPECT_TRUE(opening.startsWith(prefix)) << opening.toStdString();
        EXPECT_GT(opening.size(), prefix.size());
        const QString asking = kitFailure([&] { oaTech::exists(attached, false); });
        EXPECT_EQ(asking, opening);
    }
    writeFile(file, whole);
    EXPECT_TRUE(oaTech::exists(attached, false));
    oaTech *tech = oaTech::open(attached, 'r');
    ASSERT_NE(tech, nullptr);
    EXPECT_EQ(tech->getLib(), source);
    tech->close();
}

// A technology cut short does not open, as a design cut short does not: the open throws the
// reader's reason, for the library itself and for a library attached to it; the whole file opens
// again afterwards.
TEST_F(KitTechSave, ATechnologyCutShortDoesNotOpen)
{
    const QByteArray lib = uniqueName("cut");
    oaLib *l = openSampleCopy(lib.constData());
    const QString file = l->directory() + QStringLiteral("/tech.db");
    const QByteArray whole = readFile(file);
    const QByteArray plain = uniqueName("plainlib");
    oaLib *attached = oaLib::create(name(plain.constData()), str(path(QStringLiteral("plainlib"))));
    oaTech::attach(attached, name(lib.constData()));
    for (const int percent : {50, 30, 15}) {
        SCOPED_TRACE(percent);
        writeFile(file, whole.left(whole.size() * percent / 100));
        for (oaLib *opened : {l, attached}) {
            const QString failure = kitFailure([&] { oaTech::open(opened, 'r'); });
            EXPECT_TRUE(failure.startsWith(QStringLiteral("cannot read technology %1: ").arg(file)))
                << failure.toStdString();
            EXPECT_GT(failure.size(), file.size() + 30);
            EXPECT_EQ(oaTech::find(l), nullptr);
        }
    }
    writeFile(file, whole);
    oaTech *tech = oaTech::open(l, 'r');
    ASSERT_NE(tech, nullptr);
    EXPECT_GT(layerLines(tech).size(), 10);
    tech->close();
}
