// Standard-via parameter blocks: both stored forms of the block array, cut-short columns (a clear
// error or default blocks, never a read past the image), and the override mask as files use it.
#include "InstImage.h"

#include <diZedeLib/ByteReader.h>
#include <diZedeLib/OaError.h>
#include <diZedeLib/insts/InstViaDecode.h>
#include <diZedeLib/insts/InstanceTableReader.h>

#include <gtest/gtest.h>

using namespace oa;
using namespace insttest;

namespace {

constexpr int kBlock = StdViaParams::kBytes;

// Block r of a column: values that differ per row, so a block read at the wrong place shows.
StdViaParams rowBlock(int r, qint32 firstWord)
{
    StdViaParams p;
    p.layer1Enc[0] = firstWord;
    p.layer1Enc[1] = 500 + r;
    p.layer2Enc[0] = 600 + r;
    p.cutSpacing[0] = 4000 + r;
    p.cutWidth = 1000 + r;
    p.cutHeight = 2000 + r;
    p.cutLayer = 13;
    p.cutColumns = quint32(1 + r);
    p.cutRows = 2;
    p.overrideMask = 0xFFFFCFFEu;
    return p;
}

QByteArray blockBytes(const StdViaParams &p, bool swapped)
{
    quint32 w[StdViaParams::kWords];
    p.toWords(w);
    QByteArray b;
    for (quint32 v : w) {
        const quint32 f = swapped ? swap32(v) : v;
        b.append(reinterpret_cast<const char *>(&f), 4);
    }
    return b;
}

// A parameter column as files store it: the column start lies 4 bytes before the marker; the
// marker (and the width word, when written) and the blocks in file byte order.
struct Column88 {
    QByteArray image;
    qint64 start = 0, end = 0; // end as the directory gives it: 4 bytes short of the content's end
};

Column88 paramColumn(bool widthWord, int blocks, bool swapped, qint32 firstWord = 500)
{
    Column88 c;
    c.image = QByteArray(8, '\0');
    c.start = 4;
    QList<quint32> head{0xC8000000u};
    if (widthWord)
        head.append(quint32(kBlock));
    for (quint32 &h : head)
        h = swapped ? swap32(h) : h;
    c.image += words(head);
    for (int r = 0; r < blocks; ++r)
        c.image += blockBytes(rowBlock(r, firstWord), swapped);
    c.end = c.image.size() - 4;
    c.image += words({0xC8000000u, 0, 0, 0}); // the next column
    return c;
}

} // namespace

TEST(ViaParamBlocks, BothArrayFormsReadEveryRowAtItsPlace)
{
    struct Case {
        const char *name;
        bool widthWord;
        qint32 firstWord; // 88 in the first word must not pass for a width word
        int endSlack;     // 0: end as stored; 4: an exact end
    };
    const Case cases[] = {{"width word", true, 500, 0},  {"marker only", false, 500, 0},
                          {"marker only, exact end", false, 500, 4}, {"marker only, 88 first", false, 88, 0},
                          {"width word, 88 first", true, 88, 0}};
    for (const Case &c : cases) {
        for (bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (swapped ? " swapped" : ""));
            const Column88 col = paramColumn(c.widthWord, 3, swapped, c.firstWord);
            for (int r = 0; r < 3; ++r) {
                StdViaParams got;
                ASSERT_TRUE(readViaParamRow(ByteView(col.image, swapped), col.start, col.end + c.endSlack, quint32(r), got)) << r;
                EXPECT_EQ(got, rowBlock(r, c.firstWord)) << r;
            }
            StdViaParams past;
            EXPECT_FALSE(readViaParamRow(ByteView(col.image, swapped), col.start, col.end + c.endSlack, 3, past));
            EXPECT_EQ(past, StdViaParams());
        }
    }
}

TEST(ViaParamBlocks, ColumnCutShortNeverReadsPastTheImage)
{
    for (bool widthWord : {true, false}) {
        SCOPED_TRACE(widthWord ? "width word" : "marker only");
        const Column88 full = paramColumn(widthWord, 2, false);
        const qint64 firstBlock = full.start + 4 + (widthWord ? 8 : 4);
        // Cut inside the second block, then inside the first: the directory still claims both.
        for (qint64 keep : {firstBlock + kBlock + 40, firstBlock + 40}) {
            const QByteArray image = full.image.left(keep);
            const int whole = int((keep - firstBlock) / kBlock);
            for (quint32 r = 0; r < 2; ++r) {
                StdViaParams got;
                bool ok = false;
                try {
                    ok = readViaParamRow(ByteView(image), full.start, full.end, r, got);
                } catch (const OaError &e) {
                    // Without a whole first block the scan for the array runs into the image's end.
                    EXPECT_EQ(whole, 0);
                    EXPECT_EQ(e.message(), QStringLiteral("peek past end of file"));
                }
                EXPECT_EQ(ok, int(r) < whole) << keep << " " << r;
                EXPECT_EQ(got, ok ? rowBlock(int(r), 500) : StdViaParams()) << keep << " " << r;
            }
        }
    }
}

TEST(ViaParamBlocks, DesignListReadsTheMarkerOnlyForm)
{
    // The design's via-parameter table with two rows stored without a width word.
    QByteArray column = words({0xC8000000u});
    for (int r = 0; r < 2; ++r)
        column += blockBytes(rowBlock(r, 500), false);
    QList<Column> p = countColumns(2);
    p.append({0x300, column});
    Image img;
    img.add(0x109, 47, block(p, false));
    InstViaDecodeResult r;
    decodeInstancesAndVias(img.bytes, false, img.map, img.toc, img.strings, r);
    ASSERT_EQ(r.viaParams.size(), 2);
    EXPECT_EQ(r.viaParams[0], rowBlock(0, 500));
    EXPECT_EQ(r.viaParams[1], rowBlock(1, 500));
}

// Masks as written: a clear bit marks a value the via sets itself, everything else comes from the
// definition (values of a real via table: definition cut 1000, enclosures 500).
TEST(ViaParamBlocks, ClearOverrideBitsKeepTheViasOwnValues)
{
    StdViaParams def;
    def.layer1Enc[0] = def.layer1Enc[1] = def.layer2Enc[0] = def.layer2Enc[1] = 500;
    def.cutWidth = def.cutHeight = 1000;
    def.cutLayer = 14;
    StdViaParams own; // what the via's block holds
    own.layer1Enc[1] = 1000;
    own.layer2Enc[0] = 1000;
    own.cutSpacing[0] = own.cutSpacing[1] = 4000;
    own.cutWidth = own.cutHeight = 2000;
    own.cutLayer = 13; // a stale value under a set bit: the definition's wins
    own.cutColumns = own.cutRows = 2;
    struct Case {
        quint32 mask;
        qint32 enc1y, enc2x, spacing, cut;
        quint32 grid;
    };
    const Case cases[] = {{0xFFFFFFFFu, 500, 500, 0, 1000, 1}, {0xFFFFCFFEu, 500, 500, 0, 2000, 1},
                          {0xFFFFCFF8u, 1000, 1000, 0, 2000, 1}, {0xFFFFC8F8u, 1000, 1000, 4000, 2000, 2}};
    for (const Case &c : cases) {
        StdViaParams via = own;
        via.overrideMask = c.mask;
        mergeStdViaParams(via, def);
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(via.layer1Enc[0], c.mask & kOverrideLayer1Enc ? 500 : 0);
        EXPECT_EQ(via.layer1Enc[1], c.enc1y);
        EXPECT_EQ(via.layer2Enc[0], c.enc2x);
        EXPECT_EQ(via.cutSpacing[1], c.spacing);
        EXPECT_EQ(via.cutWidth, c.cut);
        EXPECT_EQ(via.cutHeight, c.cut);
        EXPECT_EQ(via.cutLayer, 14u);
        EXPECT_EQ(via.cutColumns, c.grid);
        EXPECT_EQ(via.cutRows, c.grid);
        EXPECT_EQ(via.overrideMask, c.mask);
    }
}
