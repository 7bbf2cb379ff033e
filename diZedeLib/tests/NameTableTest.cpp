// The name table: packed numbers of its records, the names of scalar, bus bit, bus and bundle
// entries, and entries whose records do not decode.
#include "ImageBuilder.h"

#include <diZedeLib/NameTable.h>

#include <QHash>

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

using namespace oa;
using namespace oatest;

namespace {

// The strings of the tables below by key, as a string table lays them out: "top", "pin#", "D".
constexpr quint64 kTop = 0, kPin = 4, kD = 9;
constexpr quint32 kBaseD = 4 * kD + 2; // how a record refers to its base name

QString keyText(quint64 key)
{
    static const QHash<quint64, QString> strings{{kTop, "top"}, {kPin, "pin#"}, {kD, "D"}};
    return strings.value(key);
}

// The block of the entries as a file keeps it: member 2 counts them, then the name-table columns.
QByteArray blockOf(const QList<NameEntry> &entries, bool withForms = true)
{
    Sink count;
    count.u32(quint32(entries.size()));
    QList<Column> columns{{2, count.bytes}};
    for (const Column &c : nameTableColumns(entries))
        if (withForms || c.member == 0x101)
            columns.append(c);
    // A block's header claims at least a row per column.
    return tableBlock(quint32(std::max(entries.size(), columns.size())), columns, false);
}

NameTable tableIn(const QByteArray &block)
{
    const ByteView file(block);
    const std::optional<TableView> t = openTable(file, 0, block.size());
    if (!t)
        return NameTable();
    QList<qint32> words;
    readColumnWords(file, t->column(0x101), t->end(), words);
    return NameTable(*t, QList<quint32>(words.begin(), words.end()));
}

NameTable tableOf(const QList<NameEntry> &entries, bool withForms = true)
{
    return tableIn(blockOf(entries, withForms));
}

// The entries of the bus fixture: top, D, D[0:1], D[0], D[1], the bundle D[1],D[0] and D[0] twice.
QList<NameEntry> busEntries()
{
    return {scalarName(kTop),
            scalarName(kD),
            recordName(3, {0, 1, 1, kBaseD}),
            recordName(2, {0, kBaseD}),
            recordName(2, {1, kBaseD}),
            recordName(4, {2, 4, 1, 3, 1}),
            recordName(4, {1, 3, 2})};
}

} // namespace

TEST(NameTable, PackedUnsignedNumbers)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        std::optional<quint32> value;
        qint64 length;
    };
    const Case cases[] = {
        {"zero as written", QByteArray("\x01", 1), 0u, 1},
        {"zero without the flag", QByteArray("\x00", 1), 0u, 1},
        {"one byte", QByteArray("\xF0", 1), 15u, 1},
        {"times 100", QByteArray("\x11", 1), 100u, 1},
        {"one byte more", QByteArray("\x62\x02", 2), 38u, 2},
        {"seven bytes more, 32 bits", QByteArray("\x0E\xFF\xFF\xFF\x0F\x00\x00\x00", 8), 0xFFFFFFF0u, 8},
        {"past 32 bits", QByteArray("\x08\x00\x00\x00\x10", 5), std::nullopt, 0},
        {"past 32 bits times 100", QByteArray("\x09\x00\x00\x00\x01", 5), std::nullopt, 0},
        {"following bytes missing", QByteArray("\x04\x01", 2), std::nullopt, 0},
        {"no byte", QByteArray(), std::nullopt, 0},
    };
    for (const Case &c : cases) {
        const std::optional<PackedUnsigned> n = readPackedUnsigned(c.bytes, 0);
        ASSERT_EQ(n.has_value(), c.value.has_value()) << c.what;
        if (n) {
            EXPECT_EQ(n->value, *c.value) << c.what;
            EXPECT_EQ(n->length, c.length) << c.what;
        }
    }
    EXPECT_FALSE(readPackedUnsigned(QByteArray("\x10", 1), 1));
    EXPECT_FALSE(readPackedUnsigned(QByteArray("\x10", 1), -1));
    for (quint32 v : {0u, 1u, 15u, 16u, 38u, 4095u, 65536u, 0xFFFFFFFFu})
        EXPECT_EQ(readPackedUnsigned(packedUnsigned(v), 0)->value, v) << v;
}

// Entry 0 is a name as any other; bus bits, buses and bundles are spelled from their records.
TEST(NameTable, ScalarBusBitBusAndBundleEntries)
{
    const NameTable names = tableOf(busEntries());
    const QStringList want{"top", "D", "D[0:1]", "D[0]", "D[1]", "D[1],D[0]", "2*D[0]"};
    for (qsizetype i = 0; i < want.size(); ++i)
        EXPECT_EQ(names.lookup(quint64(i), keyText), want[i]) << i;
    // The words read on past the entries in use: those have no form, so no name of another's.
    ASSERT_GT(names.size(), want.size());
    EXPECT_EQ(names.lookup(quint64(want.size()), keyText), QString());
    EXPECT_EQ(names.lookup(quint64(names.size()), keyText), std::nullopt);
}

// A table without forms (as the writer writes it) holds scalars, either form of word resolving.
TEST(NameTable, TablesWithoutFormsHoldScalars)
{
    QList<NameEntry> entries{scalarName(kTop), scalarName(kPin), scalarName(kD), scalarName(0)};
    entries[1].word = quint32(2 * kPin + 1);
    entries[3].word = 0;
    const NameTable names = tableOf(entries, false);
    EXPECT_EQ(names.text(0, keyText), "top");
    EXPECT_EQ(names.text(1, keyText), "pin#");
    EXPECT_EQ(names.text(2, keyText), "D");
    // No text: nothing to say, so a caller may try the value as another kind of reference.
    EXPECT_EQ(names.lookup(3, keyText), std::nullopt);
}

// Records the reader cannot spell out, or that lie outside the member's bytes, give no name at all:
// never the text of another string. The first entries are top and D; the entry under test is last.
TEST(NameTable, MalformedRecordsGiveNoName)
{
    const auto with = [](NameEntry e) {
        QList<NameEntry> entries{scalarName(kTop), scalarName(kD)};
        entries.append(e);
        return entries;
    };
    NameEntry pastUsed = recordName(2, {0, kBaseD});
    pastUsed.word = 40;
    NameEntry noOffset = recordName(2, {0, kBaseD});
    noOffset.word = 0;
    NameEntry huge;
    huge.form = 2;
    huge.rawRecord = QByteArray("\x0E\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8);
    huge.numbers = {kBaseD};
    NameEntry truncated;
    truncated.form = 2;
    truncated.rawRecord = QByteArray("\x10\x04", 2);
    QList<NameEntry> chain{scalarName(kD)};
    for (quint32 i = 1; i <= 12; ++i)
        chain.append(recordName(4, {1, i - 1, 1})); // each bundle holds the one before
    struct Case {
        const char *what;
        QList<NameEntry> entries;
    };
    const Case cases[] = {
        {"record offset past the bytes used", with(pastUsed)},
        {"record offset 0", with(noOffset)},
        {"index past 32 bits", with(huge)},
        {"base reference cut off", with(truncated)},
        {"base reference not four keys plus two", with(recordName(2, {0, 4 * kD + 1}))},
        {"base string missing", with(recordName(2, {0, 4 * 77 + 2}))},
        {"bus of step 0", with(recordName(3, {0, 1, 0, kBaseD}))},
        {"bus without its base", with(recordName(3, {0, 1, 1}))},
        {"bundle count past its record", with(recordName(4, {0xFFFFFFFFu, 1, 1}))},
        {"bundle of no member", with(recordName(4, {0}))},
        {"bundle member not in the table", with(recordName(4, {1, 99, 1}))},
        {"bundle member without a form", with(recordName(4, {1, 7, 1}))},
        {"bundle member repeated 0 times", with(recordName(4, {1, 1, 0}))},
        {"bundle holding itself", with(recordName(4, {2, 1, 1, 2, 1}))},
        {"bundles twelve deep", chain},
        {"unknown form", with(recordName(5, {0, kBaseD}))},
        {"form 0", with(recordName(0, {0, kBaseD}))},
    };
    for (const Case &c : cases) {
        const NameTable names = tableOf(c.entries);
        EXPECT_FALSE(names.text(0, keyText).isEmpty()) << c.what;
        EXPECT_EQ(names.lookup(quint64(c.entries.size() - 1), keyText), QString()) << c.what;
    }
}

TEST(NameTable, StepsRepeatsAndBundlesOfBundles)
{
    const QList<NameEntry> entries{scalarName(kD),
                                   recordName(2, {1, kBaseD}),
                                   recordName(3, {0, 6, 2, kBaseD}),
                                   recordName(4, {2, 1, 1, 0, 3}),
                                   recordName(4, {2, 3, 2, 2, 1}),
                                   recordName(2, {100, kBaseD})};
    const NameTable names = tableOf(entries);
    EXPECT_EQ(names.text(2, keyText), "D[0:6:2]");
    EXPECT_EQ(names.text(3, keyText), "D[1],3*D");
    // A repeat stands before one simple name: a bundle repeated is written out.
    EXPECT_EQ(names.text(4, keyText), "D[1],3*D,D[1],3*D,D[0:6:2]");
    EXPECT_EQ(names.text(5, keyText), "D[100]");
}

// Any damage to the table's bytes gives names or none, at a bounded cost: never a read outside the
// block or a name that takes long to spell.
TEST(NameTable, DamagedTablesNeverCrash)
{
    QList<NameEntry> entries = busEntries();
    entries.append(recordName(4, {3, 5, 7, 6, 9, 2, 1})); // bundles of bundles, repeated
    const QByteArray good = blockOf(entries);
    std::mt19937 rng(59);
    for (int round = 0; round < 2000; ++round) {
        QByteArray block = good;
        for (int k = 0; k < 4; ++k)
            block[qsizetype(rng() % quint32(block.size()))] = char(rng());
        const NameTable names = tableIn(block);
        for (qsizetype e = 0; e < std::min<qsizetype>(names.size(), 64); ++e)
            EXPECT_LE(names.text(quint64(e), keyText).size(), 200000) << round;
    }
}
