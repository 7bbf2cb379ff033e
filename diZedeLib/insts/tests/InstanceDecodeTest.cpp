// Instance tables on hand-made images: scalar, array, named masters, skipped rows, hostile input.
#include "ImageBuilder.h"
#include "InstImage.h"

#include <diZedeLib/OaError.h>
#include <diZedeLib/insts/InstViaDecode.h>
#include <diZedeLib/insts/InstanceTableReader.h>

#include <gtest/gtest.h>

#include <random>

using namespace oa;
using namespace insttest;

namespace {

QByteArray paddedHalfwords(const QList<quint16> &values)
{
    QByteArray b = halfwords(values);
    while (b.size() % 4)
        b.append('\0');
    return b;
}

// Four rows: a scalar named "top_a" turned R90 (master from the name index), an array (master from
// the "lib.cell.view" string), a vector without sub-table values, and an implicit row. With
// busNames the name table keeps the forms of its entries and two more: the bus I0[0:3], which
// names the vector, and a bus bit whose record does not decode, which names the scalar.
Image instanceImage(bool swapped, quint32 rowCount = 4, bool busNames = false)
{
    // Every words, halfwords and columnArray call below follows the swapped order until return;
    // block and subBlock take swapped themselves.
    const OppositeOrder order(swapped);
    Image img;
    // The keys follow from the string lengths: mylib 0, inv 6, layout 10, top_a 17 and the dotted
    // string 23, so "I0" gets 44.
    const quint64 lib = img.string(QStringLiteral("mylib")), cell = img.string(QStringLiteral("inv")),
                  view = img.string(QStringLiteral("layout")), top = img.string(QStringLiteral("top_a")),
                  dotted = img.string(QStringLiteral("otherlib.nand.layout"));
    // An odd value 2p + 1 names name-index position p, so 7 picks position 3, which is top_a. Rows
    // with 0 get generated names.
    QList<quint32> names{2 * 3 + 1, 0, 0, 0}; // row 0: name-index position 3
    if (busNames) {
        // 4 × 44 + 2 = 178; the two records below use this base and base + 1.
        const quint32 base = quint32(4 * img.string(QStringLiteral("I0")) + 2);
        QList<Column> table = countColumns(6);
        for (const oatest::Column &c : oatest::nameTableColumns(
                 {oatest::scalarName(lib), oatest::scalarName(cell), oatest::scalarName(view), oatest::scalarName(top),
                  oatest::recordName(3, {0, 3, 1, base}), oatest::recordName(2, {0, base + 1})}))
            table.append({c.member, c.bytes});
        img.add(0x0b, 0, block(table, swapped, 8));
        // Row 0 now points at position 5, the record that does not decode, and row 2 at position
        // 4, the bus record.
        names = {2 * 5 + 1, 0, 2 * 4 + 1, 0};
    } else {
        img.nameTable({lib, cell, view, top}, swapped);
    }

    // Header row 0 names its master through name-index positions 1, 2 and 3 in members
    // 0x400–0x402. Header row 1 stores only the dotted string's key plus one in 0x403, and the
    // expected names are split from it at the dots.
    QList<Column> header = countColumns(2);
    header.append({0x403, columnArray(2, {0, quint32(dotted + 1)})});
    header.append({0x400, columnArray(1, {1, 0})});
    header.append({0x401, columnArray(1, {2, 0})});
    header.append({0x402, columnArray(1, {3, 0})});
    // The header table uses dataID 0x105 with code 16, and the instance table uses 0x107 with code
    // 18. MissingHeaderTableDecodesNothing drops the 0x105 map entry.
    img.add(0x105, 16, block(header, swapped));

    QList<Column> inst = countColumns(rowCount);
    // Each row's header index: rows 0, 2 and 3 use header 1 and row 1 uses header 2, as
    // a.headerIndex and b.headerIndex expect.
    inst.append({0x300, columnArray(1, {1, 2, 1, 1})});
    // There is a marker but no width word, so the x/y pairs follow directly: (100, −200), (5, 6),
    // (7, 8), (9, 10). Row 2's x is 7.
    inst.append({0x301, words({0xC8000000u, 100, quint32(-200), 5, 6, 7, 8, 9, 10})});
    inst.append({0x407, columnArray(1, names)});
    // Row 3 differs from the others only by 0x100, and it is the row the tests expect to be left
    // out as implicit.
    inst.append({0x400, columnArray(2, {0x20, 0x20, 0x20, 0x120})});
    // Four zero words, then one half-word per row, padded to a word boundary. Row 0's 0x0031 is
    // the value expected to decode as R270.
    inst.append({0x103, words({0, 0, 0, 0}) + paddedHalfwords({0x0031, 0x0000, 0x0002, 0x0001})});
    // Element 0 of each sub-table column is zero; the array row gets 10 and 20 as spacings, and
    // stored counts 4 and 5 come out as 3 rows and 4 columns.
    const QByteArray sub = subBlock({{0x300, columnArray(4, {0, 10})},
                                     {0x301, columnArray(4, {0, 20})},
                                     {0x302, columnArray(2, {0, 4})},
                                     {0x303, columnArray(2, {0, 5})}}, swapped);
    // 0x40C is one of block's sub-table members, so its content is 8-aligned.
    inst.append({0x40C, sub});
    img.add(0x107, 18, block(inst, swapped));
    return img;
}

InstViaDecodeResult decode(const Image &img, bool swapped)
{
    InstViaDecodeResult r;
    decodeInstancesAndVias(img.bytes, swapped, img.map, img.toc, img.strings, r);
    return r;
}

} // namespace

TEST(DecodeInstances, ScalarArrayVectorAndSkippedRowsInBothByteOrders)
{
    // The image and the decoder get the same flag, so both byte orders must decode to identical
    // records.
    for (bool swapped : {false, true}) {
        const InstViaDecodeResult r = decode(instanceImage(swapped), swapped);
        ASSERT_EQ(r.instances.size(), 3) << swapped;
        const InstRecord &a = r.instances[0];
        EXPECT_EQ(a.name, QStringLiteral("top_a"));
        EXPECT_EQ(a.libName + "/" + a.cellName + "/" + a.viewName, QStringLiteral("mylib/inv/layout"));
        EXPECT_EQ(a.x, 100);
        EXPECT_EQ(a.y, -200);
        EXPECT_EQ(a.orientation, Orientation::R270);
        EXPECT_EQ(a.kind, InstKind::Scalar);
        EXPECT_EQ(a.headerIndex, 1);
        EXPECT_EQ(a.row, 0);
        EXPECT_EQ(a.isArray, 0);

        const InstRecord &b = r.instances[1];
        EXPECT_EQ(b.name, QStringLiteral("I__1"));
        EXPECT_EQ(b.libName + "/" + b.cellName + "/" + b.viewName, QStringLiteral("otherlib/nand/layout"));
        EXPECT_EQ(b.kind, InstKind::Array);
        EXPECT_EQ(b.headerIndex, 2);
        EXPECT_EQ(b.row, 1);
        EXPECT_EQ(b.isArray, 1);
        EXPECT_EQ(b.spacingX, 10);
        EXPECT_EQ(b.spacingY, 20);
        EXPECT_EQ(b.rows, 3); // counts are stored plus one
        EXPECT_EQ(b.columns, 4);

        const InstRecord &c = r.instances[2];
        EXPECT_EQ(c.kind, InstKind::Vector);
        EXPECT_EQ(c.x, 7);
        EXPECT_EQ(c.aux0, -1);
        EXPECT_EQ(c.row, 2); // the implicit row 3 is left out
    }
}

// A vector instance is named by the bus entry of the name table; an entry whose record does not
// decode leaves the instance its generated name.
TEST(DecodeInstances, VectorNamesFromTheNameTable)
{
    const InstViaDecodeResult r = decode(instanceImage(false, 4, true), false);
    ASSERT_EQ(r.instances.size(), 3);
    // Position 5 holds the record that does not decode, so row 0 keeps its generated name while
    // its master still comes from header 1.
    EXPECT_EQ(r.instances[0].name, QStringLiteral("I__0"));
    EXPECT_EQ(r.instances[0].libName + "/" + r.instances[0].cellName + "/" + r.instances[0].viewName,
              QStringLiteral("mylib/inv/layout"));
    EXPECT_EQ(r.instances[2].kind, InstKind::Vector);
    EXPECT_EQ(r.instances[2].name, QStringLiteral("I0[0:3]"));
}

TEST(DecodeInstances, HostileRowCountIsBoundedByTheBlock)
{
    // The count column claims two million rows, while every data column holds only four.
    const Image img = instanceImage(false, 2000000);
    const InstViaDecodeResult r = decode(img, false);
    // Rows past the reference column have no master of their own but may reuse row 1's.
    EXPECT_LE(r.instances.size(), img.bytes.size());
}

TEST(DecodeInstances, TruncatedAndCorruptedImagesNeverCrash)
{
    const Image good = instanceImage(false);
    // The image is cut at every fifth length. An OaError is accepted, but any other exception or a
    // crash fails the test.
    for (qsizetype cut = 0; cut < good.bytes.size(); cut += 5) {
        Image img = good;
        img.bytes.truncate(cut);
        InstViaDecodeResult r;
        try {
            decodeInstancesAndVias(img.bytes, false, img.map, img.toc, img.strings, r);
        } catch (const OaError &) {
        }
    }
    // The fixed seed makes every round repeatable. Each round overwrites six random bytes, and odd
    // rounds decode in the opposite byte order.
    std::mt19937 rng(5);
    for (int round = 0; round < 300; ++round) {
        Image img = good;
        for (int k = 0; k < 6; ++k)
            img.bytes[qsizetype(rng() % quint32(img.bytes.size()))] = char(rng());
        InstViaDecodeResult r;
        try {
            decodeInstancesAndVias(img.bytes, round % 2 == 1, img.map, img.toc, img.strings, r);
        } catch (const OaError &) {
        }
        // Corrupt input may drop records, but any record that is produced must carry a cell name.
        for (const InstRecord &i : r.instances)
            EXPECT_FALSE(i.cellName.isEmpty());
    }
}

TEST(DecodeInstances, MissingHeaderTableDecodesNothing)
{
    Image img = instanceImage(false);
    img.map.remove(0x105);
    EXPECT_TRUE(decode(img, false).instances.isEmpty());
}

namespace {

// A header block holding only the terminal-count column (0x100) and the terminal lists (0x507).
struct TermListFixture {
    InstanceTableReader reader;
    ColumnDirectory map;
    qint64 end = 0;

    // The count column 0x100 sits at offset 0 and the list column 0x507 starts right after it in
    // the same image.
    TermListFixture(const QByteArray &counts, const QByteArray &lists)
    {
        map = ColumnDirectory({{0x100, 0, 0}, {0x507, counts.size(), 0}}, false);
        const QByteArray image = counts + lists;
        end = image.size();
        reader.setImage(image, false);
        // Index entries 22, 42 and 62 at positions 5, 6 and 27 name keys 10, 20 and 30 in the 2k +
        // 2 form. So name 0x0b (position 5) resolves to PLUS, 0x0d to MINUS and 0x37 (position 27)
        // to Pad.
        reader.setStrings(QList<StringEntry>{{10, QStringLiteral("PLUS")}, {20, QStringLiteral("MINUS")}, {30, QStringLiteral("Pad")}});
        reader.setNameIndex({0, 0, 0, 0, 0, 22, 42, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 62});
    }
    QList<QStringList> lists() const { return masterTermNames(reader, TableView(reader.file(), 0, end, map)); }
};

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

TEST(MasterTermNames, ListsFollowTheHeadersThatKeepThem)
{
    // Header 1: two terminals (byte names), header 2: none, header 3: one (halfword name).
    const TermListFixture f(bytes({3, 0, 2, 0}),
                            words({0, 1}) + bytes({2, 2, 0, 0}) + words({1}) + bytes({0x0b, 0x0d, 0, 0}) + words({2}) +
                                bytes({7, 0, 0, 0}) + words({2}) + bytes({0x37, 0, 0, 0}));
    const QList<QStringList> lists = f.lists();
    ASSERT_EQ(lists.size(), 4);
    EXPECT_EQ(lists[0], QStringList({QStringLiteral("PLUS"), QStringLiteral("MINUS")}));
    EXPECT_TRUE(lists[1].isEmpty());
    EXPECT_EQ(lists[2], QStringList({QStringLiteral("Pad")}));
    EXPECT_TRUE(lists[3].isEmpty());
}

TEST(MasterTermNames, BrokenListsStopTheDecodeWithoutReadingPastTheColumn)
{
    struct Case {
        const char *what;
        QByteArray counts, lists;
        int expected;
    };
    // Each case gives the number of lists that decode before the broken part stops the decode.
    const Case cases[] = {
        {"count beyond the column", bytes({200, 0, 0, 0}), words({0, 1}) + bytes({2, 2, 0, 0}), 0},
        {"bad width", bytes({3, 0, 0, 0}), words({0, 3}) + bytes({2, 2, 0, 0}) + words({1, 0}), 0},
        {"names cut short", bytes({3, 0, 0, 0}), words({0, 1}) + bytes({2, 2, 0, 0}) + words({4, 0}), 0},
        {"second list missing", bytes({2, 2, 0, 0}), words({0, 1}) + bytes({2, 0, 0, 0}) + words({1}) + bytes({0x0b, 0, 0, 0}), 1},
        {"empty list column", bytes({2, 0, 0, 0}), QByteArray(), 0},
    };
    for (const Case &c : cases) {
        const TermListFixture f(c.counts, c.lists);
        EXPECT_EQ(f.lists().size(), c.expected) << c.what;
    }
}
