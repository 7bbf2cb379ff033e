// Nets, terminals, instance terminals, pins, global members and connect definitions of a design.
#include "TableFixture.h"

#include <gtest/gtest.h>

using namespace oa;
using namespace tabletest;

namespace {

// A design image with a name table mapping name number 2i to the string key of names[i].
TestImage designWithNames(const QStringList &names)
{
    TestImage img;
    QList<quint32> table{0}; // name number 0 means none
    for (const QString &n : names)
        table << ((img.text(n) << 1) | 1) + 1; // h with (h - 1) >> 1 = key
    img.add(0x0B, 999, block(1, {{0x101, words(table)}}), false);
    return img;
}

// Name column value (stored) of the name number of names[i].
quint32 nameNo(int i) { return quint32(2 * (i + 1)) + 1; }

} // namespace

TEST(Connectivity, NetsTermsInstTermsAndPins)
{
    TestImage img = designWithNames({"x", "VDD_core", "a", "b"});
    img.add(0x115, code(DesignCode::ConnectDef),
            table(2, {{0x301, words({img.text("vdd") + 1, img.text("POWER_main") + 1})},
                      {0x302, words({img.text("VDD") + 1, img.text("VDD") + 1})}}));
    img.add(0x13C, code(DesignCode::GlobalMem), table(1, {{0x302, words({4 + 1})}}));
    // Rows: VDD_core, a, a again (dropped), unnamed, unnamed kind 0x0D.
    img.add(0x101, code(DesignCode::Net),
            table(5, {{0x309, words({nameNo(1), nameNo(2), nameNo(2), 0, 0})}, {0x103, kinds({0, 0, 0, 0, 0x0D})}}));
    img.add(0x10B, code(DesignCode::Term), table(2, {{0x300, words({nameNo(3), 0})}, {0x103, kinds({0x25, 0})}}));
    img.add(0x107, code(DesignCode::Inst), table(3, {})); // the instances the terminals name
    img.add(0x109, code(DesignCode::InstTerm),
            table(2, {{0x300, words({5, 0})}, {0x104, words({3, 4})}, {0x305, words({1, 0})}, {0x103, kinds({0x65, 0})}}));
    img.add(0x111, code(DesignCode::Pin), table(1, {{0x300, words({img.text("P1")})}}));
    const auto dec = img.decode(0);
    const auto &nets = dec->results.nets;
    ASSERT_EQ(nets.size(), 4);
    EXPECT_EQ(nets[0].name, "VDD_core");
    EXPECT_EQ(nets[0].sigType, 1); // from POWER_main; the "vdd" lookup is passed over
    EXPECT_EQ(nets[0].kind, 3);
    EXPECT_EQ(nets[1].name, "a");
    EXPECT_EQ(nets[2].id, 4u);
    EXPECT_EQ(nets[2].name, "N__4");
    EXPECT_EQ(nets[3].kind, 1);
    EXPECT_TRUE(nets[3].inBlock && nets[3].inModule && nets[3].isGlobal);
    EXPECT_FALSE(nets[2].isGlobal);

    const auto &terms = dec->results.terms;
    ASSERT_EQ(terms.size(), 2);
    EXPECT_EQ(terms[0].name, "b");
    EXPECT_EQ(terms[0].kind, 1);
    EXPECT_EQ(terms[0].termType, 2);
    EXPECT_EQ(terms[1].name, "T__2");
    EXPECT_EQ(terms[1].kind, 3);

    const auto &its = dec->results.instTerms;
    ASSERT_EQ(its.size(), 2);
    EXPECT_EQ(its[0].net, 5);
    EXPECT_EQ(its[1].net, -1);
    EXPECT_EQ(its[0].inst, 2); // from 0x104 when 0x303 is absent
    EXPECT_EQ(its[0].term, 0);
    EXPECT_TRUE(its[0].implicit && its[0].inBlock && its[0].inModule);
    EXPECT_EQ(its[0].kind, 1);

    ASSERT_EQ(dec->results.pins.size(), 1);
    EXPECT_EQ(dec->results.pins[0].name, "P1");
    EXPECT_EQ(dec->results.pins[0].term, -1);

    // Asked for alone, the nets still read the connect definitions and global members they rest on.
    ObjectTableLists alone;
    EXPECT_EQ(decodeObjectLists(ObjectList::Nets, 0, img.image, false, 0, img.map, img.toc, img.strings, alone),
              ObjectList::Nets | ObjectList::ConnectDefs | ObjectList::GlobalMems);
    ASSERT_EQ(alone.nets.size(), 4);
    EXPECT_EQ(alone.nets[0].sigType, 1);
    EXPECT_TRUE(alone.nets[3].isGlobal);
    EXPECT_EQ(alone.connectDefs.size(), 2);
    EXPECT_TRUE(alone.terms.isEmpty() && alone.instTerms.isEmpty() && alone.pins.isEmpty());
}

// Names of every form in the name table: entry 0 (top), a scalar, a bus, two bus bits, a bundle and
// a repeat, and last a bus bit whose record names its base wrongly. Net rows name each entry, two
// terminals and two vector-instance definitions name some.
TEST(Connectivity, NetTermAndVectorNamesOfEveryForm)
{
    TestImage img;
    const quint32 top = img.text("top"), pin = img.text("pin#"), d = img.text("D");
    const quint32 baseD = 4 * d + 2;
    img.add(
        0x0B, 999,
        table(8, oatest::nameTableColumns({oatest::scalarName(top), oatest::scalarName(d),
                                           oatest::recordName(3, {0, 1, 1, baseD}), oatest::recordName(2, {0, baseD}),
                                           oatest::recordName(2, {1, baseD}), oatest::recordName(4, {2, 4, 1, 3, 1}),
                                           oatest::recordName(4, {1, 3, 2}), oatest::recordName(2, {0, 4 * pin + 3})})),
        false);
    // A row's name value is two times its entry plus one, as stored.
    img.add(0x101, code(DesignCode::Net),
            table(8, {{0x309, words({1, 3, 5, 7, 9, 11, 13, 15})},
                      {0x103, kinds({0x67, 0x67, 0x65, 0x66, 0x66, 0x64, 0x64, 0x66})}}));
    img.add(0x10B, code(DesignCode::Term), table(2, {{0x300, words({1, 5})}, {0x103, kinds({0x23, 0x21})}}));
    img.add(0x113, code(DesignCode::VectorInstDef),
            table(2, {{0x300, words({5, 15})}, {0x301, words({1, 1})}, {0x302, words({4, 4})}}));
    const auto dec = img.decode(0);

    const QStringList netNames{"top", "D", "D[0:1]", "D[0]", "D[1]", "D[1],D[0]", "2*D[0]", "N__8"};
    const QList<quint8> netKinds{3, 3, 1, 2, 2, 0, 0, 2};
    const auto &nets = dec->results.nets;
    ASSERT_EQ(nets.size(), netNames.size());
    for (qsizetype i = 0; i < nets.size(); ++i) {
        EXPECT_EQ(nets[i].id, quint32(i + 1));
        EXPECT_EQ(nets[i].name, netNames[i]) << i;
        EXPECT_EQ(nets[i].kind, netKinds[i]) << i;
    }
    const auto &terms = dec->results.terms;
    ASSERT_EQ(terms.size(), 2);
    EXPECT_EQ(terms[0].name, "top");
    EXPECT_EQ(terms[1].name, "D[0:1]");
    EXPECT_EQ(terms[1].kind, 1);
    // A definition naming an entry that cannot be spelled out has no name: not another string's.
    const auto &vectors = dec->results.vectorInstDefs;
    ASSERT_EQ(vectors.size(), 2);
    EXPECT_EQ(vectors[0].name, "D[0:1]");
    EXPECT_EQ(vectors[1].name, QString());
    EXPECT_EQ(vectors[1].stop, 3);
}

TEST(Connectivity, TermCountWordZeroMeansNoTerms)
{
    TestImage img = designWithNames({"t"});
    img.add(0x10B, code(DesignCode::Term), block(3, {{2, word(0)}, {0x300, words({nameNo(0)})}}));
    const auto dec = img.decode(0);
    EXPECT_TRUE(dec->results.terms.isEmpty());
}

TEST(Connectivity, ConnectDefPrefixIsCaseSensitive)
{
    TestImage img = designWithNames({"VDD_core"});
    img.add(0x115, code(DesignCode::ConnectDef),
            table(1, {{0x301, words({img.text("ground_x") + 1})}, {0x302, words({img.text("vdd") + 1})}}));
    img.add(0x101, code(DesignCode::Net), table(1, {{0x309, words({nameNo(0)})}}));
    const auto dec = img.decode(0);
    ASSERT_EQ(dec->results.nets.size(), 1);
    EXPECT_EQ(dec->results.nets[0].sigType, 0);
    EXPECT_EQ(connectDefSigType(*dec, "vdd_1"), 2);
}

// A freed net row keeps a stale name word: it yields no record and leaves the name to the live row.
TEST(Connectivity, FreedNetRowsLeaveTheirNameToLiveNets)
{
    TestImage img = designWithNames({"a", "b"});
    img.add(0x101, code(DesignCode::Net),
            table(3, {{0x309, words({nameNo(0), nameNo(0), nameNo(1)})}, {0x103, kinds({0x8000, 0x6f, 0x6f})}}));
    const auto dec = img.decode(0);
    const auto &nets = dec->results.nets;
    ASSERT_EQ(nets.size(), 2);
    EXPECT_EQ(nets[0].id, 2u);
    EXPECT_EQ(nets[0].name, "a");
    EXPECT_TRUE(nets[0].inBlock);
    EXPECT_EQ(nets[1].name, "b");
}

// A freed terminal row (kind word 0x8000, a stale or no name) keeps its row and id, so pins still
// find their terminals by row, but it is no live terminal.
TEST(Connectivity, FreedTermRowsAreNotActive)
{
    TestImage img = designWithNames({"A", "B"});
    img.add(0x10B, code(DesignCode::Term),
            table(3, {{0x300, words({0, nameNo(0), nameNo(1)})}, {0x103, kinds({0x8000, 0x23, 0x13})}}));
    const auto dec = img.decode(0);
    const auto &terms = dec->results.terms;
    ASSERT_EQ(terms.size(), 3);
    const quint8 active[] = {0, 1, 1};
    const char *names[] = {"T__1", "A", "B"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(terms[i].id, quint32(i + 1));
        EXPECT_EQ(terms[i].active, active[i]) << i;
        EXPECT_EQ(terms[i].name, names[i]) << i;
    }
}

// Without an instance column, the instance table names each instance's first terminal row
// (member 0x401) and each terminal row the next of its instance by distance (member 0x304:
// 4d + 1 ahead, 4d + 3 behind, anything else the end).
TEST(Connectivity, InstanceTerminalsFollowTheInstanceChains)
{
    struct Case {
        const char *what;
        QList<quint32> firsts, links;
        QList<qint32> owners;
    };
    const Case cases[] = {
        {"one instance chained backwards, one single", {2 + 1, 3 + 1}, {2, 7, 7, 2}, {0, 0, 0, 1}},
        {"chain going forwards", {0 + 1, 3 + 1}, {4 * 2 + 1, 2, 4 * 1 + 3, 2}, {0, 0, 0, 1}},
        {"links out of the table and back into a claimed row stop", {0 + 1, 1 + 1}, {4 * 90 + 1, 4 * 1 + 3, 2, 2},
         {0, 1, -1, -1}},
        {"first rows beyond the table are ignored", {9 + 1, 0}, {2, 2, 2, 2}, {-1, -1, -1, -1}},
    };
    for (const Case &c : cases) {
        TestImage img;
        img.add(0x107, 18, table(2, {{0x401, words(c.firsts)}}));
        img.add(0x101, code(DesignCode::Net), table(1, {}));
        img.add(0x109, code(DesignCode::InstTerm),
                table(4, {{0x300, words({1, 0, 2, 0})}, {0x304, words(c.links)}, {0x305, words({1, 2, 3, 1})},
                          {0x103, kinds({0x68, 0x68, 0x68, 0x68})}}));
        const auto dec = img.decode(0);
        const auto &its = dec->results.instTerms;
        ASSERT_EQ(its.size(), 4) << c.what;
        for (int r = 0; r < 4; ++r) {
            // Rows no chain reaches fall back to the 0x104 reading, which this table lacks.
            EXPECT_EQ(its[r].inst, c.owners[r]) << c.what << " row " << r;
            EXPECT_EQ(its[r].term, qint32(QList<int>({0, 1, 2, 0})[r]));
            EXPECT_TRUE(its[r].inBlock);
        }
        EXPECT_EQ(its[0].net, 1);
        EXPECT_EQ(its[1].net, -1);
    }
}

// An instance terminal names an instance and a net only among the rows the file's tables hold; an
// index past them (or into a table the file lacks) names none.
TEST(Connectivity, InstanceTerminalsNameOnlyRowsTheFileHolds)
{
    struct Case {
        const char *what;
        quint32 instRows, netRows; // 0: no such table
        qint32 inst, net;          // what the row reads as
    };
    // The row stores instance index 1 and net number 2.
    const Case cases[] = {
        {"both tables hold the rows", 2, 2, 1, 2},
        {"no instance or net table", 0, 0, -1, -1},
        {"one row short in each", 1, 1, -1, -1},
    };
    for (const Case &c : cases) {
        TestImage img;
        if (c.instRows)
            img.add(0x107, code(DesignCode::Inst), table(c.instRows, {}));
        if (c.netRows)
            img.add(0x101, code(DesignCode::Net), table(c.netRows, {}));
        img.add(0x109, code(DesignCode::InstTerm), table(1, {{0x300, words({2})}, {0x303, words({2})}}));
        const auto dec = img.decode(0);
        ASSERT_EQ(dec->results.instTerms.size(), 1) << c.what;
        EXPECT_EQ(dec->results.instTerms[0].inst, c.inst) << c.what;
        EXPECT_EQ(dec->results.instTerms[0].net, c.net) << c.what;
    }
}
