// Via tables on hand-made images: via-definition vias with parameters, master vias, swapped files.
#include "InstImage.h"

#include <diZedeLib/ByteReader.h>
#include <diZedeLib/OaError.h>
#include <diZedeLib/insts/InstViaDecode.h>

#include <gtest/gtest.h>

using namespace oa;
using namespace insttest;

namespace {

// Two vias: V0 of via definition "M1_M2" with parameter row 1; V1 of the master mylib/vcell/layout.
Image viaImage(bool swapped)
{
    const OppositeOrder order(swapped);
    Image img;
    const quint64 lib = img.string(QStringLiteral("mylib")), cell = img.string(QStringLiteral("vcell")),
                  view = img.string(QStringLiteral("layout")), def = img.string(QStringLiteral("M1_M2"));
    // The name table lists mylib, vcell and layout, the names the test expects for the master of
    // V1.
    img.nameTable({lib, cell, view}, swapped);

    // The parameter column in its width-word form: the marker, then 88, then one 22-word (88-byte)
    // block per row.
    QList<quint32> params{0xC8000000u, 88};
    for (int row = 0; row < 2; ++row) {
        for (quint32 k = 0; k < 22; ++k)
            params.append(k == 16 ? 100 + row : k == 21 ? 0x1000 : 0);
    }
    QList<Column> p = countColumns(2);
    p.append({0x300, words(params)});
    // The count columns claim two rows, matching the two blocks written.
    img.add(0x109, 47, block(p, swapped));

    QList<Column> h = countColumns(1);
    // The header row names M1_M2 by its string key plus one, which the standard via reports as its
    // definition name.
    h.append({0x403, columnArray(2, {quint32(def + 1)})});
    h.append({0x400, columnArray(1, {1})});
    h.append({0x401, columnArray(1, {2})});
    h.append({0x402, columnArray(1, {3})});
    h.append({0x407, columnArray(1, {2})}); // read minus one: block 1 of the list, parameter index 2
    img.add(0x106, 42, block(h, swapped));

    QList<Column> v = countColumns(2);
    v.append({0x300, columnArray(1, {1, 1})});
    // Origins pair up per row: V0 at (30, 40), V1 at (-50, 60).
    v.append({0x301, words({0xC8000000u, 30, 40, quint32(-50),
                            60, 0x7FFFFFFF, 0})});
    v.append({0x103, words({0, 0, 0, 0}) + halfwords({0x0000, 0x0011})});
    img.add(0x108, 64, block(v, swapped));
    return img;
}

} // namespace

TEST(DecodeVias, DefinitionAndMasterViasInBothByteOrders)
{
    // The same image is built in each byte order, so swapped decoding must give identical values.
    for (bool swapped : {false, true}) {
        const Image img = viaImage(swapped);
        InstViaDecodeResult r;
        decodeInstancesAndVias(img.bytes, swapped, img.map, img.toc, img.strings, r);
        ASSERT_EQ(r.viaParams.size(), 2) << swapped;
        EXPECT_EQ(r.viaParams[1].cutWidth, 101);
        ASSERT_EQ(r.vias.size(), 2) << swapped;
        const ViaRecord &a = r.vias[0];
        EXPECT_EQ(a.name, QStringLiteral("V__0"));
        EXPECT_EQ(a.kind, ViaKind::Standard);
        EXPECT_EQ(a.viaDefName, QStringLiteral("M1_M2"));
        EXPECT_EQ(a.x, 30);
        EXPECT_EQ(a.y, 40);
        EXPECT_EQ(a.paramIndex, 2);
        EXPECT_EQ(a.hasParams, 1);
        // The via's block is viaParams[1], so its cut width and mask match row 1.
        EXPECT_EQ(a.params.cutWidth, 101);
        EXPECT_EQ(a.params.overrideMask, 0x1000u);
        const ViaRecord &b = r.vias[1];
        EXPECT_EQ(b.kind, ViaKind::Custom);
        EXPECT_EQ(b.orientation, Orientation::R90);
        EXPECT_EQ(b.libName + "/" + b.cellName + "/" + b.viewName, QStringLiteral("mylib/vcell/layout"));
        EXPECT_EQ(b.x, -50);
        EXPECT_EQ(b.y, 60);
        EXPECT_EQ(b.hasParams, 0);
    }
}

TEST(DecodeVias, ParameterCountOutOfRangeLeavesTheListEmpty)
{
    // Both a zero count and a count of 100001 must leave viaParams empty.
    for (quint32 count : {0u, 100001u}) {
        Image img = viaImage(false);
        QList<Column> p = countColumns(count);
        p.append({0x300, words({0xC8000000u, 88})});
        // The bad image holds only the parameter table: its count columns claim the count, but the
        // column has just the marker and width word.
        Image bad;
        bad.add(0x109, 47, block(p, false));
        InstViaDecodeResult r;
        decodeInstancesAndVias(bad.bytes, false, bad.map, bad.toc, bad.strings, r);
        EXPECT_TRUE(r.viaParams.isEmpty()) << count;
    }
}

TEST(DecodeVias, CorruptedImagesNeverCrash)
{
    const Image good = viaImage(false);
    // Every third byte takes each of three values in turn, one decode per value.
    for (qsizetype at = 0; at < good.bytes.size(); at += 3) {
        for (char v : {char(0xFF), char(0x00), char(0x7F)}) {
            Image img = good;
            img.bytes[at] = v;
            InstViaDecodeResult r;
            // Throwing OaError is acceptable; a crash or any other exception fails the test.
            try {
                decodeInstancesAndVias(img.bytes, false, img.map, img.toc, img.strings, r);
            } catch (const OaError &) {
            }
        }
    }
}
