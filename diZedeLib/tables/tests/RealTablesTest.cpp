// The object-table step on the shared sample libraries: technology layers, purposes, units and via
// definitions against the ASCII technology source, side-file properties, schematic connectivity.
#include "TestFiles.h"

#include <diZedeLib/OaDbReader.h>
#include "../src/TableDecoders.h"

#include <diZedeLib/tables/ObjectTables.h>

#include "../../../fuzz/textReport/ReportRecords.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace oa;
using namespace oatest;

namespace {

// Opens path and runs the object-table step on it.
bool decodeFile(const QString &path, ObjectTableLists &out, QString &error)
{
    OaDbReader r;
    if (!r.open(path)) {
        error = r.lastError();
        return false;
    }
    const OaDbReaderImpl &d = r.impl();
    if (!d.dataTblMapParsed || !d.stringTableParsed) {
        error = QStringLiteral("no map or string table");
        return false;
    }
    return runObjectTableStep(kDecodeCellView, d.reader.image, d.reader.swapped, d.dbType, d.dataTblMap, d.toc,
                              d.strings, out);
}

// The rows "( name number ... )" of one section "section( ... )" of the .tf file.
QMap<QString, QString> tfSection(const QString &tf, const QString &section)
{
    QMap<QString, QString> rows;
    const qsizetype start = tf.indexOf(QRegularExpression("\\b" + section + "\\("));
    if (start < 0)
        return rows;
    const qsizetype end = tf.indexOf(QRegularExpression("\\)\\s*;" + section), start);
    const QStringList lines = tf.mid(start, end - start).split('\n');
    static const QRegularExpression row(R"(^\s*\(\s*(\S+)\s+("?[^\s"]+"?)\s+(\S+))");
    for (const QString &line : lines) {
        const auto m = row.match(line);
        if (m.hasMatch())
            rows.insert(m.captured(1), m.captured(2) + " " + m.captured(3));
    }
    return rows;
}

QString tfText(const QString &root)
{
    QFile f(root + "/aureo.tf");
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

const QStringList kTechFiles = {"aureo_basic/tech.db", "aureo_lib/tech.db", "mems_demo_tf/tech.db"};

} // namespace

TEST(RealTables, TechLayersMatchTheTechnologySource)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    const QMap<QString, QString> tfLayers = tfSection(tfText(root), "techLayers");
    ASSERT_EQ(tfLayers.size(), 23);
    QMap<QString, quint32> expected;
    for (auto it = tfLayers.cbegin(); it != tfLayers.cend(); ++it)
        expected.insert(it.key(), it.value().section(' ', 0, 0).toUInt());
    for (const QString &rel : kTechFiles) {
        SCOPED_TRACE(rel.toStdString());
        ObjectTableLists out;
        QString error;
        ASSERT_TRUE(decodeFile(root + "/" + rel, out, error)) << error.toStdString();
        QMap<QString, quint32> decoded;
        QSet<quint32> numbers;
        for (const TechLayerRecord &l : out.techLayers) {
            EXPECT_FALSE(decoded.contains(l.name)) << "duplicate layer " << l.name.toStdString();
            EXPECT_FALSE(numbers.contains(l.number)) << "duplicate number " << l.number;
            decoded.insert(l.name, l.number);
            numbers.insert(l.number);
        }
        if (rel.startsWith("aureo_lib/")) {
            // The technology that aureo.tf describes.
            EXPECT_EQ(decoded, expected);
        } else if (rel.startsWith("aureo_basic/")) {
            // An earlier revision of the same technology: the .tf layers without the four added later,
            // whose names do not occur anywhere in that file.
            QMap<QString, quint32> older = expected;
            const QByteArray bytes = readFile(root + "/" + rel);
            for (const char *added : {"PIMPLANT", "NIMPLANT", "BONDCONTACT", "MASKBOUNDARY"}) {
                older.remove(added);
                EXPECT_FALSE(bytes.contains(added)) << added;
            }
            EXPECT_EQ(decoded, older);
        } else {
            // Another process altogether (no ASCII source): 14 layers numbered 0 to 13.
            EXPECT_EQ(decoded.size(), 14);
            EXPECT_EQ(decoded.value("POLY1", 99), 2u);
            EXPECT_EQ(decoded.value("NIT2", 99), 13u);
        }
    }
}

TEST(RealTables, PurposesUnitsAndViaDefsMatchTheTechnologySource)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    const QString tf = tfText(root);
    const QMap<QString, QString> tfPurposes = tfSection(tf, "techPurposes");
    const QMap<QString, QString> tfUnits = tfSection(tf, "viewTypeUnits");
    ASSERT_EQ(tfPurposes.size(), 6);
    ASSERT_EQ(tfUnits.size(), 5);
    QStringList tfVias;
    static const QRegularExpression via(R"(^\s*\(\s*(\w+x\w+)\s+\w+\s+\w+\s+\()", QRegularExpression::MultilineOption);
    for (auto it = via.globalMatch(tf); it.hasNext();)
        tfVias << it.next().captured(1);
    ASSERT_EQ(tfVias.size(), 7);
    for (const QString &rel : kTechFiles) {
        SCOPED_TRACE(rel.toStdString());
        ObjectTableLists out;
        QString error;
        ASSERT_TRUE(decodeFile(root + "/" + rel, out, error)) << error.toStdString();

        if (rel.startsWith("aureo_lib/")) {
            QMap<QString, qint32> purposes;
            for (const NamedTechRow &p : out.purposeNames)
                purposes.insert(p.name, qint32(p.number));
            for (auto it = tfPurposes.cbegin(); it != tfPurposes.cend(); ++it) {
                // pin and net are purposes of the layout tool, not of the technology database.
                if (it.key() == "pin" || it.key() == "net")
                    continue;
                ASSERT_TRUE(purposes.contains(it.key())) << it.key().toStdString();
                EXPECT_EQ(purposes.value(it.key()), it.value().section(' ', 0, 0).toInt()) << it.key().toStdString();
            }
        }
        if (!rel.startsWith("mems_demo_tf/")) {
            QStringList names;
            for (const ViaDefRecord &v : out.viaDefs)
                names << v.name;
            EXPECT_EQ(names, tfVias);
        }

        // The units come from the technology's own record (none is a stand-in); the older
        // technology of mems_demo_tf has no entry for the hierarchical design.
        for (const ViewTypeUnits &u : out.viewTypeUnits)
            EXPECT_FALSE(u.assumed) << u.viewType.toStdString();
        static const QMap<QString, quint8> unitCodes = {{"\"micron\"", 0}, {"\"inch\"", 5}, {"\"_def_\"", 0}};
        for (auto it = tfUnits.cbegin(); it != tfUnits.cend(); ++it) {
            const QString view = it.key() == "hierDesign" ? QStringLiteral("oaHierDesign") : it.key();
            const quint32 dbu = it.value().section(' ', 1, 1).toUInt();
            bool found = false;
            for (const ViewTypeUnits &u : out.viewTypeUnits) {
                if (u.viewType.compare(view, Qt::CaseInsensitive) == 0 && u.dbuPerUserUnit != 0) {
                    EXPECT_EQ(u.dbuPerUserUnit, dbu) << view.toStdString();
                    EXPECT_EQ(u.userUnit, unitCodes.value(it.value().section(' ', 0, 0), 99)) << view.toStdString();
                    found = true;
                    break;
                }
            }
            EXPECT_EQ(found, view != "oaHierDesign" || !rel.startsWith("mems_demo_tf/")) << view.toStdString();
        }
    }
}

TEST(RealTables, DataSideFilesDecodeTheirProperties)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    int files = 0, withProps = 0;
    for (const QString &path : databaseFiles(root)) {
        if (!path.endsWith("/data.dm"))
            continue;
        SCOPED_TRACE(path.toStdString());
        ObjectTableLists out;
        QString error;
        ASSERT_TRUE(decodeFile(path, out, error)) << error.toStdString();
        ++files;
        withProps += out.properties.isEmpty() ? 0 : 1;
        for (const PropRecord &p : out.properties) {
            EXPECT_FALSE(p.name.isEmpty());
            EXPECT_LT(p.valueType, 13);
        }
    }
    EXPECT_GT(files, 0);
    EXPECT_GT(withProps, 0);
}

TEST(RealTables, SchematicsAndSymbolsHaveConsistentConnectivity)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    int files = 0, nets = 0, terms = 0, pins = 0, pinsWithoutTerm = 0, byName = 0;
    for (const QString &path : databaseFiles(root)) {
        if (!path.endsWith("/sch.oa") && !path.endsWith("/symbol.oa"))
            continue;
        OaDbReader r;
        if (!r.open(path))
            continue; // empty views of the sample repository
        SCOPED_TRACE(path.toStdString());
        const OaDbReaderImpl &d = r.impl();
        TableContext dec(d.reader.image, d.reader.swapped, d.dbType, d.dataTblMap, d.toc, d.strings);
        decodeObjectTables(dec);
        const ObjectTableLists &out = dec.results;
        ++files;
        nets += out.nets.size();
        terms += out.terms.size();
        pins += out.pins.size();
        QSet<quint32> netIds;
        QSet<QString> netNames;
        for (const NetRecord &n : out.nets) {
            netIds.insert(n.id);
            netNames.insert(n.name);
        }
        for (const PinRecord &p : out.pins) {
            EXPECT_GE(p.term, -1) << "pin " << p.id;
            EXPECT_LT(p.term, out.terms.size()) << "pin " << p.id;
            pinsWithoutTerm += p.term == -1 ? 1 : 0;
        }
        // The names of every Net row, to tell a dropped duplicate from a missing net.
        QList<qint32> rowNames;
        quint32 netRows = 0;
        for (const FileTocEntry &e : d.toc) {
            const std::optional<TableView> t = e.empty ? std::nullopt : openTable(dec, e);
            if (t && d.dataTblMap.value(e.dataID, 999) == code(DesignCode::Net)) {
                rowNames = indexColumn(*t, member::Net::Name);
                netRows = t->rows().value_or(0);
                break;
            }
        }
        for (const InstTermRecord &it : out.instTerms) {
            if (it.net == -1 || netIds.contains(quint32(it.net)))
                continue;
            // A row dropped because an earlier row has its name: the connection survives by name.
            ASSERT_LE(quint32(it.net), netRows) << "instTerm " << it.id;
            const QString name = nameTableText(dec, rowNames.value(it.net - 1, -1));
            EXPECT_TRUE(netNames.contains(name)) << "instTerm " << it.id << " net " << it.net;
            ++byName;
        }
        for (const TermRecord &t : out.terms)
            EXPECT_FALSE(t.name.isEmpty());
    }
    EXPECT_GT(files, 30);
    EXPECT_GT(nets, 0);
    EXPECT_GT(terms, 0);
    EXPECT_GT(pins, 0);
    // Facts of the samples: three schematic pins carry no terminal. Freed net rows (flag 0x8000)
    // keep stale name words but yield no record, so every live net keeps its own row and no
    // instance terminal has to find its net by name.
    EXPECT_EQ(pinsWithoutTerm, 3);
    EXPECT_EQ(byName, 0);
}

// The kit's only net or terminal rows that name name-table entry 0 (a stored 1) are three freed net
// rows. They show that entry 0 holds a name like any other entry: the view's own cell name, stored
// as two times its string key plus two. The freed rows still give no net.
TEST(RealTables, NameTableEntryZeroIsAName)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    struct Case {
        const char *view;
        const char *cell;
        quint32 freedRow; // 1-based
    };
    const Case cases[] = {
        {"aureo_lib/combfinger_pair/schematic/sch.oa", "combfinger_pair", 2},
        {"aureo_lib/resistor/schematic/sch.oa", "resistor", 2},
        {"aureo_lib/vertical_relay/schematic/sch.oa", "vertical_relay", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.view);
        OaDbReader r;
        ASSERT_TRUE(r.open(root + "/" + c.view));
        const OaDbReaderImpl &d = r.impl();
        TableContext dec(d.reader.image, d.reader.swapped, d.dbType, d.dataTblMap, d.toc, d.strings);
        decodeObjectTables(dec);
        QList<qint32> rowNames;
        for (const FileTocEntry &e : d.toc) {
            const std::optional<TableView> t = e.empty ? std::nullopt : openTable(dec, e);
            if (t && d.dataTblMap.value(e.dataID, 999) == code(DesignCode::Net)) {
                rowNames = indexColumn(*t, member::Net::Name);
                break;
            }
        }
        ASSERT_EQ(rowNames.value(qsizetype(c.freedRow) - 1, -1), 0); // stored 1: entry 0
        EXPECT_EQ(nameTableText(dec, 0), QString::fromLatin1(c.cell));
        for (const NetRecord &n : dec.results.nets) {
            EXPECT_NE(n.id, c.freedRow);
            EXPECT_FALSE(n.name.startsWith(QLatin1String("N__"))) << n.id;
        }
    }
}

namespace {

// Every list of the object-table step, decoded in full first: the record form of the text report's
// fuzz target (every list the report reads) and the technology's layers, vias and units it leaves out.
QByteArray objectListBytes(OaDbReader &r)
{
    const ObjectTableLists &lists = r.objectTables();
    QByteArray bytes = fuzzing::writeReportRecords(r.impl(), 0, kFarOffset);
    for (const TechLayerRecord &l : lists.techLayers)
        bytes += QStringLiteral("layer %1 %2 %3 %4 %5 %6 %7\n")
                     .arg(l.name)
                     .arg(l.number)
                     .arg(l.maskNumber)
                     .arg(l.material)
                     .arg(l.routingDirection)
                     .arg(l.minWidth)
                     .arg(l.minSpacing)
                     .toUtf8();
    for (const ViaDefRecord &v : lists.viaDefs)
        bytes += QStringLiteral("via %1 %2 %3\n").arg(v.name).arg(v.layer1).arg(v.layer2).toUtf8();
    for (const ViewTypeUnits &u : lists.viewTypeUnits)
        bytes += QStringLiteral("units %1 %2 %3 %4\n").arg(u.viewType).arg(u.dbuPerUserUnit).arg(u.userUnit).arg(u.assumed).toUtf8();
    return bytes;
}

} // namespace

// A load decodes only the object-table lists it reads, and the others when they are asked for:
// whatever lists come first, every list ends as the whole step gives it.
TEST(RealTables, ListsDecodedApartEqualTheWholeStep)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    using L = ObjectList;
    const ObjectLists singles[] = {L::Properties, L::Params, L::Nets, L::Terms, L::InstTerms,
                                   L::Pins, L::Boundaries, L::Structure, L::ConnectDefs, L::GlobalMems,
                                   L::VectorInstDefs, L::Groups, L::Figures, L::AppObjects, L::Technology};
    const ObjectLists layoutLoad = L::Properties | L::Params | L::Pins | L::Terms | L::Boundaries;
    const ObjectLists schematicLoad = L::Properties | L::Params | L::Nets | L::Terms | L::InstTerms | L::Pins;
    int files = 0, seen = 0;
    for (const QString &path : databaseFiles(root)) {
        // Every third file: the test stays short under the sanitizers and still meets every kind.
        if (seen++ % 3 != 0)
            continue;
        OaDbReader whole;
        // Empty views of the sample repository; files without a map or strings decode no table.
        if (!whole.open(path) || !whole.impl().dataTblMapParsed || !whole.impl().stringTableParsed)
            continue;
        SCOPED_TRACE(path.toStdString());
        const QByteArray expected = objectListBytes(whole);
        // The loads' requests on every file, and one single list in turn.
        for (const ObjectLists first : {layoutLoad, schematicLoad, singles[files % std::size(singles)]}) {
            OaDbReader r;
            ASSERT_TRUE(r.open(path));
            r.decodeTables(kObjectTableStepFlags, first);
            const OaDbReaderImpl &d = r.impl();
            EXPECT_TRUE(d.holdsObjectLists(first));
            EXPECT_FALSE(d.objectTablesDecoded) << first;
            // The lists held stay where they are when the others are added.
            const PropRecord *properties = r.properties().constData();
            EXPECT_EQ(objectListBytes(r), expected) << first;
            EXPECT_TRUE(d.objectTablesDecoded);
            EXPECT_EQ(r.properties().constData(), properties);
        }
        ++files;
    }
    EXPECT_GT(files, 130);
}
