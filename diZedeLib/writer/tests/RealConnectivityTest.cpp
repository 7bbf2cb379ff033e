// The writer's connectivity tables against a real schematic's, not only against our own reader: the
// design rewritten from its decoded records puts its columns under members the real tables have, in
// the same column forms, and the link columns hold the real file's values row for row. Where our
// tables differ from real ones the difference is listed here, so that it changes only on purpose.
#include "SampleKit.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/TableView.h>
#include <diZedeLib/Vocabulary.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

using namespace oa;

namespace {

// One column as the reader sees it: an array (marker lead) or a nested table, and its values.
struct Column {
    bool array = false;
    bool nested = false;
    QList<qint32> values;
};

// One connectivity table: its rows and columns by member (the four directory words left out).
struct Table {
    qint64 rows = -1;
    std::map<quint64, Column> columns;

    // The member's values (empty when the table has no such member).
    QList<qint32> values(quint64 member) const
    {
        const auto it = columns.find(member);
        return it == columns.end() ? QList<qint32>() : it->second.values;
    }
};

Table tableOf(const OaDbReader &reader, DesignCode table)
{
    const OaDbReaderImpl &d = reader.impl();
    const ByteView file(d.fileImage, d.swapped);
    Table out;
    for (const FileTocEntry &e : d.toc) {
        const auto it = d.dataTblMap.constFind(e.dataID);
        if (e.empty || (e.dataID & kOccDataBit) || it == d.dataTblMap.constEnd() || *it != code(table))
            continue;
        const std::optional<TableView> t = openTable(file, e.offset, std::min(addSize(e.offset, e.size), file.end()));
        if (!t)
            break;
        out.rows = t->rows().value_or(-1);
        for (quint64 m : t->directory().members()) {
            if (m <= 4)
                continue;
            const qint64 at = t->column(m);
            Column c;
            c.array = isArrayMarker(file.tryU32(at).value_or(0));
            c.nested = openTable(file, at, t->end()).has_value();
            readColumnArray(file, at, std::min(t->end(), addSize(at, t->columnExtent(m, 64))), c.values);
            out.columns[m] = c;
        }
        break;
    }
    return out;
}

// The real design again, from what the reader decoded of it. A terminal's net is not decoded, so it
// comes from the real terminal table's net column.
WriteDesign rewrite(OaDbReader &real)
{
    WriteDesign w;
    w.cellName = QStringLiteral("copy");
    for (const InstRecord &i : real.instances()) {
        WriteInstRecord x;
        x.name = i.name;
        x.libName = i.libName;
        x.cellName = i.cellName;
        x.viewName = i.viewName;
        x.origin = {i.x, i.y};
        x.orientation = i.orientation;
        w.instances.append(x);
    }
    const ObjectTableLists &t = real.objectTables();
    QHash<qint32, qint32> netPosition; // a net's row number in the real file -> its place in the copy
    for (const NetRecord &n : t.nets) {
        netPosition.insert(qint32(n.id), qint32(w.connectivity.nets.size()));
        w.connectivity.nets.append({n.name, n.kind, n.sigType, 0});
    }
    const QList<qint32> termNets = tableOf(real, DesignCode::Term).values(0x301);
    for (qsizetype i = 0; i < t.terms.size(); ++i)
        w.connectivity.terms.append({t.terms[i].name, t.terms[i].kind, t.terms[i].termType, termNets.value(i, -1)});
    for (const InstTermRecord &n : t.instTerms)
        w.connectivity.instTerms.append({n.inst, netPosition.value(n.net, -1), n.term});
    for (const PinRecord &n : t.pins)
        w.connectivity.pins.append({n.name, n.term});
    return w;
}

struct Difference {
    DesignCode table;
    quint64 member;
    const char *what;
};

// Where our tables are not shaped like real ones (what the reader reads from both).
const QList<Difference> kKnownDifferences = {
    // The kind words: a nested table in real files, a flat 16-bit array in ours.
    {DesignCode::Net, 0x103, "form"},
    {DesignCode::Term, 0x103, "form"},
    {DesignCode::InstTerm, 0x103, "form"},
    {DesignCode::Pin, 0x103, "form"},
    // Signal types: ours a nested table of the kind-3 nets' types, real files an empty array when
    // every net has signal type 0.
    {DesignCode::Net, 0x304, "form"},
    // Our instance terminals name their instance (0x303) and their previous row on the net (0x302);
    // real files chain an instance's rows from the instance table and have neither column.
    {DesignCode::InstTerm, 0x302, "member"},
    {DesignCode::InstTerm, 0x303, "member"},
    // The first instance terminal of a net with several: ours the first row, real files the last
    // (scm3c_footprint's net row 45 has rows 47 and 61; real 61, ours 47).
    {DesignCode::Net, 0x303, "values"},
};

// The columns whose values must equal the real file's, row for row: the links between the tables.
struct Link {
    DesignCode table;
    quint64 member;
    std::optional<DesignCode> names = std::nullopt; // the table whose rows the values count, where the copy has fewer
};
const QList<Link> kLinkColumns = {
    {DesignCode::Net, member::Net::FirstTerm},
    {DesignCode::Net, 0x303},
    {DesignCode::Term, 0x301},
    // Freed net rows keep their numbers in real files; the copy has only the live nets.
    {DesignCode::InstTerm, member::InstTerm::Net, DesignCode::Net},
    {DesignCode::InstTerm, member::InstTerm::Term},
    {DesignCode::Pin, member::Pin::Term},
};

QString describe(const Difference &d)
{
    return QStringLiteral("%1 0x%2 %3").arg(int(d.table)).arg(d.member, 0, 16).arg(QLatin1String(d.what));
}

// The same rows in both lists, by the fields key gives.
template <class R, class Key>
void expectSameRows(const char *what, const QList<R> &ours, const QList<R> &real, Key key)
{
    ASSERT_EQ(ours.size(), real.size()) << what;
    for (qsizetype i = 0; i < ours.size(); ++i)
        EXPECT_TRUE(key(ours[i]) == key(real[i])) << what << " row " << i;
}

void compareWithReal(const QString &path)
{
    OaDbReader real;
    ASSERT_TRUE(real.open(path)) << real.lastError().toStdString();
    real.decodeTables(kDecodeCellView);
    const WriteDesign design = rewrite(real);
    QTemporaryDir dir;
    QString error;
    const QString copyPath = dir.filePath(QStringLiteral("sch.oa"));
    ASSERT_TRUE(writeDesign(copyPath, design, error)) << error.toStdString();
    OaDbReader copy;
    ASSERT_TRUE(copy.open(copyPath)) << copy.lastError().toStdString();
    copy.decodeTables(kDecodeCellView);

    QSet<QString> differences;
    for (DesignCode code : {DesignCode::Net, DesignCode::Term, DesignCode::InstTerm, DesignCode::Pin}) {
        const Table ours = tableOf(copy, code), theirs = tableOf(real, code);
        for (const auto &[member, column] : ours.columns) {
            const auto it = theirs.columns.find(member);
            if (it == theirs.columns.end())
                differences.insert(describe({code, member, "member"}));
            else if (column.array != it->second.array || column.nested != it->second.nested)
                differences.insert(describe({code, member, "form"}));
        }
        if (theirs.rows != ours.rows)
            continue; // freed rows in the real table: nothing to compare row for row
        for (const auto &[table, member, names] : kLinkColumns) {
            if (table != code || (names && tableOf(copy, *names).rows != tableOf(real, *names).rows))
                continue;
            const QList<qint32> a = ours.values(member).mid(0, ours.rows);
            const QList<qint32> b = theirs.values(member).mid(0, theirs.rows);
            QStringList rows;
            for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
                if (a.value(i, -2) != b.value(i, -2))
                    rows << QStringLiteral("row %1: ours %2, real %3").arg(i).arg(a.value(i, -2)).arg(b.value(i, -2));
            if (!rows.isEmpty())
                differences.insert(describe({code, member, "values"}) + QStringLiteral(" (%1)").arg(rows.join("; ")));
        }
    }
    QStringList unknown;
    for (const QString &d : differences) {
        const auto listed = [&d](const Difference &k) { return d.startsWith(describe(k)); };
        if (std::none_of(kKnownDifferences.begin(), kKnownDifferences.end(), listed))
            unknown << d;
    }
    EXPECT_TRUE(unknown.isEmpty()) << path.toStdString() << ": " << unknown.join(QStringLiteral(", ")).toStdString();

    // And both read back alike.
    const ObjectTableLists &a = copy.objectTables(), &b = real.objectTables();
    expectSameRows("net", a.nets, b.nets, [](const NetRecord &n) { return std::tuple(n.name, n.kind, n.sigType); });
    expectSameRows("term", a.terms, b.terms, [](const TermRecord &t) { return std::tuple(t.name, t.termType); });
    // An instance terminal's net by its name: the two files number their net rows apart.
    const auto netName = [](const ObjectTableLists &lists, qint32 id) {
        for (const NetRecord &n : lists.nets)
            if (qint32(n.id) == id)
                return n.name;
        return QString();
    };
    ASSERT_EQ(a.instTerms.size(), b.instTerms.size());
    for (qsizetype i = 0; i < a.instTerms.size(); ++i) {
        const InstTermRecord &x = a.instTerms[i], &y = b.instTerms[i];
        EXPECT_TRUE(std::tuple(x.inst, netName(a, x.net), x.term) == std::tuple(y.inst, netName(b, y.net), y.term))
            << "instance terminal row " << i;
        EXPECT_EQ(x.net == -1, y.net == -1) << "instance terminal row " << i;
    }
    expectSameRows("pin", a.pins, b.pins, [](const PinRecord &p) { return std::tuple(p.name, p.term); });
}

} // namespace

// A footprint: 62 nets, terms and pins, 63 instance terminals, every row live.
TEST(RealConnectivity, FootprintTablesAreShapedLikeTheRealOnes)
{
    const QString path = oatest::samplePath(QStringLiteral("aureo-pdk/aureo_scm3c/scm3c_footprint/schematic/sch.oa"));
    OATEST_REQUIRE_SAMPLES(path);
    compareWithReal(path);
}

// The resistor: two nets and two freed net rows, two terms and pins, two instance terminals.
TEST(RealConnectivity, ResistorTablesAreShapedLikeTheRealOnes)
{
    const QString path = oatest::samplePath(QStringLiteral("aureo-pdk/aureo_lib/resistor/schematic/sch.oa"));
    OATEST_REQUIRE_SAMPLES(path);
    compareWithReal(path);
}
