// Seeded round trips: what the writer encodes, decoded through the reader core's byte and table readers.
#include "TestBytes.h"

#include <diZedeLib/ByteReader.h>
#include <diZedeLib/OaError.h>
#include <diZedeLib/TableView.h>
#include <diZedeLib/writer/ColumnBlock.h>
#include <diZedeLib/writer/ColumnForms.h>

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace oa;

namespace {

// packedInt4 as a reader sees it: first byte gives the length, further bytes the higher magnitude bits.
qint32 readPackedInt4(ByteReader &r)
{
    // In the first byte, bits 1–3 hold the length minus one, bit 0 means times 100, and bit 4 is
    // the sign. Bits 5–7 hold the lowest three magnitude bits. Each further byte adds 8 bits from
    // bit 3 up, and at most four further bytes are used. Example: 0x92 then 0x01 gives length 2, m
    // = 4 | (1 << 3) = 12, and the sign bit makes it -12.
    const auto b0 = quint8(*r.readBytes(1));
    const int length = ((b0 >> 1) & 7) + 1;
    const auto *rest = reinterpret_cast<const quint8 *>(r.readBytes(length - 1));
    quint64 m = b0 >> 5;
    for (int i = 1; i < length && i <= 4; ++i)
        m |= quint64(rest[i - 1]) << (3 + 8 * (i - 1));
    qint64 v = (b0 & 0x10) ? -qint64(m) : qint64(m);
    if (b0 & 1)
        v *= 100;
    // Only the low 32 bits of the result are kept, going through unsigned types.
    return qint32(quint32(quint64(v)));
}

// The first point is read as absolute x and y, each later point as a delta from the one before. In
// orthogonal mode each step reads one delta and applies it to one axis, starting with y when
// verticalFirst is set and then swapping axes; otherwise each step reads dx and dy. The sums are
// done in unsigned arithmetic, so they wrap instead of overflowing.
QList<ObjPoint> readPoints(ByteReader &r, qint64 count, bool orthogonal, bool verticalFirst)
{
    QList<ObjPoint> pts;
    // A count of zero or less reads no bytes at all.
    if (count <= 0)
        return pts;
    const qint32 x = readPackedInt4(r);
    const qint32 y = readPackedInt4(r);
    pts.append({x, y});
    bool vertical = verticalFirst;
    for (qint64 i = 1; i < count; ++i) {
        ObjPoint p = pts.last();
        if (orthogonal) {
            const qint32 d = readPackedInt4(r);
            (vertical ? p.y : p.x) = qint32(quint32((vertical ? p.y : p.x)) + quint32(d));
            vertical = !vertical;
        } else {
            const qint32 dx = readPackedInt4(r);
            const qint32 dy = readPackedInt4(r);
            p = {qint32(quint32(p.x) + quint32(dx)), qint32(quint32(p.y) + quint32(dy))};
        }
        pts.append(p);
    }
    return pts;
}

// Builds an unsigned value from `width` bytes, least significant byte first.
quint32 readElement(ByteReader &r, quint32 width)
{
    const char *p = r.readBytes(width);
    quint32 v = 0;
    for (quint32 i = 0; i < width; ++i)
        v |= quint32(quint8(p[i])) << (8 * i);
    return v;
}

// Reads a point-list column back into its lists.
QList<QList<ObjPoint>> readPointListColumn(const QByteArray &column, qsizetype rows)
{
    ByteReader r(column);
    // The column's first word, the tag, is skipped; an array marker must follow.
    r.readU32(); // tag
    EXPECT_EQ(r.readU32(), kArrayMarker);
    QList<quint32> starts, words;
    // There are two arrays, start offsets and packed words, one element per row. Each array is
    // preceded by its element width and padded to a 4-byte boundary.
    for (QList<quint32> *values : {&starts, &words}) {
        const quint32 width = r.readU32();
        for (qsizetype i = 0; i < rows; ++i)
            values->append(readElement(r, width));
        r.pos = align4(r.pos);
    }
    // After the arrays come the heap capacity, the bytes used and one unread word. Then comes a
    // table of 5 bytes per 131072 capacity units, plus one entry, so a capacity of 0 still skips 5
    // bytes before realigning.
    const quint32 capacity = r.readU32();
    const quint32 used = r.readU32();
    r.readU32();
    const qint64 pages = capacity / 131072 + 1;
    r.readBytes(pages * 5);
    r.pos = align4(r.pos);
    const qint64 heapStart = r.pos;
    // The heap must fill the rest of the column exactly, with no trailing bytes.
    EXPECT_EQ(heapStart + used, column.size());
    QList<QList<ObjPoint>> lists;
    for (qsizetype i = 0; i < rows; ++i) {
        // Starts and words are both stored plus one. In the packed word, bit 0 selects orthogonal
        // mode, bit 1 vertical first, and the bits from 2 up give the point count. A stored 0x15
        // gives 0x14, which means five points, not orthogonal, horizontal first.
        const quint32 packed = words[i] - 1;
        r.pos = heapStart + starts[i] - 1;
        lists.append(readPoints(r, packed >> 2, packed & 1, packed & 2));
    }
    return lists;
}

// Picks one of four sources with equal odds: a fixed list of edge values, small values from -1000
// to 1000, signed multiples of 100 up to 9999900, or any 32-bit value. The pairs 7/8, 2047/2048,
// 524287/524288 and 134217727/134217728 straddle 3, 11, 19 and 27 magnitude bits, which is where
// the reader's format needs one more byte.
qint32 randomValue(std::mt19937 &rng)
{
    static const qint32 extremes[] = {0, 1, -1, 7, 8, 100, -100, 2047, 2048, 524287, 524288, 134217727, 134217728,
                                      std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::min(),
                                      std::numeric_limits<qint32>::max() - 47, 2147483600, -2147483600};
    switch (rng() % 4) {
    case 0: return extremes[rng() % (sizeof extremes / sizeof extremes[0])];
    case 1: return qint32(rng() % 2001) - 1000;
    case 2: return qint32(rng() % 100000) * 100 * ((rng() & 1) ? 1 : -1);
    default: return qint32(rng());
    }
}

// Builds zero to eight points. About one point in five after the first repeats its predecessor.
// Style 0 changes one axis per step, style 1 repeats the first point, and the other styles draw
// free points.
QList<ObjPoint> randomPointList(std::mt19937 &rng)
{
    const int n = int(rng() % 9);
    QList<ObjPoint> pts;
    const int style = int(rng() % 4);
    for (int i = 0; i < n; ++i) {
        if (i > 0 && rng() % 5 == 0) {
            pts.append(pts.last()); // repeated point
        } else if (style == 0 && i > 0) {
            ObjPoint p = pts.last(); // orthogonal walk
            (i % 2 ? p.y : p.x) = randomValue(rng);
            pts.append(p);
        } else if (style == 1 && i > 0) {
            pts.append(pts.front()); // all equal
        } else {
            pts.append({randomValue(rng), randomValue(rng)});
        }
    }
    return pts;
}

TEST(RoundTrip, PackedIntegers)
{
    // The fixed seed makes any failure reproducible.
    std::mt19937 rng(20240611);
    ByteWriter w;
    QList<qint32> values;
    for (int i = 0; i < 20000; ++i) {
        values.append(randomValue(rng));
        const qsizetype before = w.size();
        // The length encodePackedInt4 returns must equal the bytes it actually appended.
        const int length = encodePackedInt4(w, values.last());
        EXPECT_EQ(length, w.size() - before);
    }
    ByteReader r(w.data());
    for (qint32 v : values)
        ASSERT_EQ(readPackedInt4(r), v);
    // A byte left over would mean the reader consumed less than the writer produced.
    EXPECT_EQ(r.remaining(), 0);
}

TEST(RoundTrip, PointListColumns)
{
    std::mt19937 rng(77);
    // Runs 200 rounds of 0 to 39 rows each, so an empty column and empty lists are both covered.
    for (int round = 0; round < 200; ++round) {
        QList<QList<ObjPoint>> lists;
        const int rows = int(rng() % 40);
        for (int i = 0; i < rows; ++i)
            lists.append(randomPointList(rng));
        const QByteArray column = testbytes::emitBytes([&](ByteWriter &w) { writePointListColumn(w, lists, 0xFFFFFFFFu); });
        // QList equality compares every point of every row, in order.
        ASSERT_EQ(readPointListColumn(column, rows), lists) << "round " << round;
    }
}

TEST(RoundTrip, AlternatingFormOnlyWhenItReadsBack)
{
    const QList<QList<ObjPoint>> cases = {
        {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, // ring: alternating, vertical first
        {{0, 0}, {0, 10}, {0, 10}, {5, 10}},          // repeat between moves
        {{0, 0}, {10, 0}, {10, 5}, {13, 9}},          // ends diagonally
        {{4, 4}, {4, 4}, {4, 4}},                      // all equal
    };
    // The ring and the all-equal list may use the alternating form; a repeat between moves or a
    // diagonal final step rules it out.
    const QList<bool> alternating = {true, false, false, true};
    for (int i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(pointListForm(cases[i]).alternating, alternating[i]) << i;
        const QByteArray column = testbytes::emitBytes([&](ByteWriter &w) { writePointListColumn(w, {cases[i]}, 0); });
        // value(0) yields an empty list if no row was read, so a missing row fails the comparison
        // instead of indexing out of range.
        EXPECT_EQ(readPointListColumn(column, 1).value(0), cases[i]) << i;
    }
    EXPECT_TRUE(pointListForm(cases[0]).firstVertical);
}

TEST(RoundTrip, ArrayWidthsThroughTheColumnReader)
{
    // The largest values sit on either side of the one-byte and two-byte limits, plus 0 and the
    // 32-bit maximum. The values include largest / 2, so the middle value also varies.
    for (quint32 largest : {0u, 255u, 256u, 65535u, 65536u, 0xFFFFFFFFu}) {
        const QList<quint32> values = {1, largest, 3, largest / 2, 7};
        const QByteArray column = testbytes::emitBytes([&](ByteWriter &w) { packUIntArray(w, values); });
        // The column as the last bytes of a file: every element takes only its own bytes.
        QList<qint32> out;
        ASSERT_TRUE(readColumnWords(ByteView(column), 0, column.size(), out)) << largest;
        ASSERT_GE(out.size(), values.size());
        for (int i = 0; i < values.size(); ++i)
            EXPECT_EQ(quint32(out[i]), values[i]) << largest << " element " << i;
        for (qsizetype i = values.size(); i < out.size(); ++i)
            EXPECT_EQ(out[i], 0); // only padding follows
    }
}

TEST(RoundTrip, BlockDirectoryThroughTheTableReader)
{
    std::mt19937 rng(5);
    // Each round builds 0 to 11 columns of 0 to 69 bytes. About a third of them are tail columns,
    // four bytes longer and carrying a second id of 0x500 + i.
    for (int round = 0; round < 100; ++round) {
        QList<BlockColumn> cols;
        const int n = int(rng() % 12);
        for (int i = 0; i < n; ++i) {
            const int len = int(rng() % 70);
            if (rng() % 3 == 0)
                cols << tailColumn(0x300 + i, [len](ByteWriter &w) { w.zeros(len + 4); }, 0x500 + i, 4);
            else
                cols << emitterColumn(0x300 + i, [len](ByteWriter &w) { w.zeros(len); });
        }
        // Capacity 0 or 40 and both offset modes are chosen at random per round.
        const quint32 capacity = rng() % 2 ? 0 : 40;
        const bool afterLead = rng() % 2;
        // Placed at an 8-aligned offset inside a larger image, as in a file.
        const QByteArray block = writeColumnBlock(quint32(rng() % 3000), cols, capacity, 0, 0, afterLead);
        // Filler bytes of 0x55 surround the block, so bytes read outside it are non-zero rather
        // than zero.
        const QByteArray image = QByteArray(64, '\x55') + block + QByteArray(16, '\x55');
        const std::optional<TableView> t = openTable(ByteView(image), 64, 64 + block.size());
        ASSERT_TRUE(t) << round;
        const ColumnDirectory &map = t->directory();
        const testbytes::Directory d = testbytes::readDirectory(block);
        // The member list the reader finds must equal the one the test-side parser finds, in the
        // same order.
        EXPECT_EQ(map.members(), d.ids);
        for (quint64 id : d.ids) {
            // The reader counts stored offsets from the lead word's end: with offsets after the lead it lands on
            // the column's first byte, in clear mode 4 bytes into the column.
            const qint64 stored = qint64(d.members[id].pos);
            EXPECT_EQ(map.offset(id), stored) << id;
            const qint64 truePos = stored + (afterLead ? 4 : 0);
            // In both modes the reader's column lies 4 bytes past the stored offset. For a stored
            // offset of 12 it is at 64 + 16. With offsets after the lead word, that is the
            // column's first byte (truePos 16); otherwise it is 4 bytes past truePos 12.
            EXPECT_EQ(t->column(id) - 64 - truePos, afterLead ? 0 : 4) << id;
            EXPECT_EQ(map.size(id, 0), d.members[id].size);
        }
    }
}

} // namespace
