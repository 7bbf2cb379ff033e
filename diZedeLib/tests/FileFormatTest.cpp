// Tests of the container: header check, TOC parsing and relocation, header sub-sections, names.
#include "ImageBuilder.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/OaError.h>

#include <gtest/gtest.h>

using namespace oa;
using namespace oatest;

// Expects the open to fail and hands back the reader's message, so each case compares one error
// text.
static QString openError(const QByteArray &img)
{
    OaDbReader r;
    EXPECT_FALSE(r.openImage(img));
    return r.lastError();
}

TEST(FileFormat, TooSmallAndBadMagic)
{
    EXPECT_EQ(openError(QByteArray(7, '\0')), "file too small to be an OA database (7 bytes)");
    // A wrong first word is reported as the reader took it in; in neither of these two images does
    // it match the byte-order word in either order.
    EXPECT_EQ(openError(QByteArray::fromHex("0100000000000000")), "bad magic 0x00000001 (not an OpenAccess database)");
    EXPECT_EQ(openError(QByteArray::fromHex("cdab000000000000")), "bad magic 0x0000abcd (not an OpenAccess database)");
    // These 8 bytes hold the byte-order word in little-endian order, so the check passes and the
    // reader goes on to the 8-byte field at offset 8, which the image does not have.
    EXPECT_EQ(openError(QByteArray::fromHex("6745230100000000")), "read past end of file (need 8 at 8 of 8)");
}

TEST(FileFormat, BigEndianWordMeansSwapped)
{
    // The byte-order word is stored big-endian, so the image is read as swapped; the 16 zero bytes
    // give the zero u64 and a TOC capacity and count of 0, so the TOC is empty.
    QByteArray img = QByteArray::fromHex("0123456700010000") + QByteArray(16, '\0');
    OaDbReader r;
    ASSERT_TRUE(r.openImage(img)) << r.lastError().toStdString();
    EXPECT_TRUE(r.impl().swapped);
    EXPECT_EQ(r.impl().dbType, quint16(DbType::Tech));
    EXPECT_TRUE(r.impl().toc.isEmpty());
    EXPECT_TRUE(r.warning().isEmpty());
}

TEST(FileFormat, TocCountLimits)
{
    // Lays out the 24-byte fixed header with the given TOC capacity and count, then at most four
    // 24-byte TOC entries, so a huge count does not build a huge image.
    auto image = [](quint32 capacity, quint32 count) {
        Sink s;
        s.u32(0x01234567); s.u32(0); s.u64(0); s.u32(capacity); s.u32(count);
        s.zeros(24 * qint64(std::min<quint32>(count, 4)));
        return s.bytes;
    };
    EXPECT_EQ(openError(image(5000000, 4000001)), "implausible TOC entry count (4000001)");
    // Rejected because the count exceeds the capacity of 3.
    EXPECT_EQ(openError(image(3, 4)), "implausible TOC entry count (4)");
    // A large but plausible count is checked against the image before anything is allocated.
    EXPECT_EQ(openError(image(4000000, 4000000)), "read past end of file (need 96000000 at 24 of 120)");
    OaDbReader r;
    // A count equal to the capacity, with all its entries present, opens.
    EXPECT_TRUE(r.openImage(image(4, 4)));
}

TEST(FileFormat, UncompressedRelocation)
{
    ImageBuilder b;
    const QByteArray img = b.build();
    OaDbReader r;
    ASSERT_TRUE(r.openImage(img));
    const auto &d = r.impl();
    ASSERT_EQ(b.headerSize, 1416);
    // Header sub-section offsets are written relative to the header section: the map's stored 132
    // (4+28+72+4+4+12+8 bytes of earlier sub-sections) must come back as headerOffset + 132.
    const FileTocEntry *map = firstTocEntry(d.toc, 7);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->offset, b.headerOffset + 132);
    EXPECT_TRUE(map->inHeaderBody);
    const FileTocEntry *strings = firstTocEntry(d.toc, 10);
    ASSERT_TRUE(strings);
    EXPECT_FALSE(strings->inHeaderBody);
    EXPECT_GE(strings->offset, b.headerOffset + 1416);
    // Entry 37 is written with an all-ones offset and size 0; the reader keeps it as empty with
    // offset -1.
    const FileTocEntry *ipad = firstTocEntry(d.toc, 37);
    ASSERT_TRUE(ipad);
    EXPECT_TRUE(ipad->empty);
    EXPECT_EQ(ipad->offset, -1);
}

TEST(FileFormat, HeaderFieldsOfBothByteOrders)
{
    for (bool swapped : {false, true}) {
        ImageBuilder b;
        b.swapped = swapped;
        OaDbReader r;
        ASSERT_TRUE(r.openImage(b.build()));
        const auto &d = r.impl();
        EXPECT_EQ(d.swapped, swapped);
        EXPECT_TRUE(d.hasZFlags && d.hasDataModelRev && d.hasSoftwareBuildInfo && d.hasFlags && d.hasTimeStamp
                    && d.hasCreateTime && d.hasLastSavedTime);
        EXPECT_EQ(d.dataModelBuild, "22.60.091");
        EXPECT_EQ(d.appModelRev, 2);
        EXPECT_EQ(d.kitRel, 4);
        EXPECT_EQ(d.appBuild, "IC6.1.8");
        EXPECT_EQ(d.platform, "linux_rhel70_64 gcc_9.3.x");
        EXPECT_EQ(d.flags, 0x11u);
        EXPECT_EQ(d.timeStamp, 77u);
        EXPECT_EQ(d.createTime, 1600000000u);
        EXPECT_EQ(d.lastSavedTime, 1700000000u);
        EXPECT_FALSE(d.compressed);
    }
}

TEST(FileFormat, EmptyEntriesAreNeverRelocated)
{
    ImageBuilder b;
    b.body.append({0x120, QByteArray(44, '\0')});
    QByteArray img = b.build();
    // Mark the body table as not present (offset all ones) and the string table as size 0.
    const quint32 count = ByteView(img).u32At(20);
    for (quint32 i = 0; i < count; ++i) {
        const quint64 id = ByteView(img).u64At(24 + 8 * i);
        if (id == 0x120)
            putU64(img, 24 + 8 * (count + i), ~quint64(0), false);
        if (id == 10)
            putU64(img, 24 + 16 * count + 8 * i, 0, false);
    }
    OaDbReader r;
    ASSERT_TRUE(r.openImage(img));
    const FileTocEntry *t = firstTocEntry(r.impl().toc, 0x120);
    EXPECT_TRUE(t->empty);
    EXPECT_EQ(t->offset, -1);
    EXPECT_TRUE(firstTocEntry(r.impl().toc, 10)->empty);
    // The string table's size of 0 makes it empty, so it is never parsed.
    EXPECT_FALSE(r.impl().stringTableParsed);
}

TEST(FileFormat, Names)
{
    struct Case { quint64 id; const char *name; };
    // Ids carrying flag bits name their base kind plus the flag in brackets; ids without a known
    // name give "Unknown".
    for (Case c : {Case{43, "StringTbl"}, Case{10, "PreDM5StringTbl"}, Case{23, "Unknown"}, Case{47, "TblTimeStamps"},
                   Case{0x105 | kOccDataBit, "DataTable [OccData]"},
                   Case{0x800000000000055eull, "DataTable [AppObject/AppDef]"},
                   Case{kAppObjectBit, "DataTable [AppObject/AppDef]"}, Case{kPartitionedBit | 8, "AppData [Partitioned]"},
                   Case{200, "Unknown"}})
        EXPECT_EQ(dataIdName(c.id), QString::fromLatin1(c.name)) << c.id;
    EXPECT_EQ(dbTypeName(2), "oaLib / DM");
    EXPECT_EQ(dbTypeName(5), "oaDMData");
    // A db type with no name gives "unknown".
    EXPECT_EQ(dbTypeName(9), "unknown");
}
