// The technology's view-type units record: the real layout, its hierarchical-design section, hostile forms.
#include <diZedeLib/tables/ViewTypeUnitsRecord.h>

#include <QtEndian>

#include <gtest/gtest.h>

using namespace oa;

namespace {

// A header string: the text, its NUL and padding up to start + ((length + 8) & ~7).
QByteArray headerString(const QByteArray &text)
{
    // The NUL and padding come from rounding the size up: "maskLayout" has 10 bytes, so (10 + 8) &
    // ~7 = 16, which gives the text, a NUL and five zero bytes. Because (n + 8) & ~7 is always
    // above n, at least one NUL follows any text, and an empty text becomes eight zero bytes.
    QByteArray out = text;
    out.resize((text.size() + 8) & ~7, '\0');
    return out;
}

QByteArray u32(quint32 v)
{
    // The record is written little-endian here, so every case except the big-endian one passes
    // swapped = false.
    QByteArray out(4, '\0');
    qToLittleEndian(v, out.data());
    return out;
}

QByteArray entry(const QByteArray &name, quint32 dbu, quint32 unit)
{
    // One entry is the padded name, then the units per user unit, then the unit code. For
    // "maskLayout" that is 16 + 4 + 4 = 24 bytes.
    return headerString(name) + u32(dbu) + u32(unit);
}

// The four entries as a layout tool writes them (count 5: the fifth has its own section).
QByteArray fourViewTypes()
{
    // The count says 5 although only four entries follow. The decoder gets the fifth row from the
    // hierarchical-design section when one is present; without it, only four rows come back.
    return u32(5) + entry("maskLayout", 1000, 0) + entry("schematic", 160, 5) + entry("schematicSymbol", 160, 5)
        + entry("netlist", 160, 5);
}

// An image holding the sections one after another, each listed as a header-body entry.
struct Sections {
    // The image starts with 24 filler bytes, so no section begins at offset 0. Each added
    // section's TOC offset is the image size at the moment it is appended.
    QByteArray image = QByteArray(24, 'x');
    QList<FileTocEntry> toc;
    Sections &add(quint64 id, const QByteArray &bytes)
    {
        toc.append({id, qint64(image.size()), quint64(bytes.size()), false, true});
        image += bytes;
        return *this;
    }
};

} // namespace

TEST(ViewTypeUnitsRecord, RealLayoutWithTheHierarchicalDesignSection)
{
    Sections s;
    // An unrelated section 0x101 sits between the two unit sections, so the hierarchical section
    // has to be found by its id and not by adjacency.
    s.add(kViewTypeUnitsSection, fourViewTypes()).add(0x101, u32(10));
    // The hierarchical section holds one ordinary entry followed by the words 1 and 0. The badHier
    // case below shows that a bare word in its place makes the whole record fail.
    s.add(kHierViewTypeUnitsSection, entry("oaHierDesign", 1000, 0) + u32(1) + u32(0));
    const QList<ViewTypeUnits> rows = decodeViewTypeUnitsRecord(s.image, false, s.toc);
    ASSERT_EQ(rows.size(), 5);
    const struct {
        const char *name;
        quint32 dbu;
        quint8 unit;
    } expected[] = {{"maskLayout", 1000, 0}, {"schematic", 160, 5}, {"schematicSymbol", 160, 5},
                    {"netlist", 160, 5}, {"oaHierDesign", 1000, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i].viewType, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(rows[i].dbuPerUserUnit, expected[i].dbu);
        EXPECT_EQ(rows[i].userUnit, expected[i].unit);
        EXPECT_FALSE(rows[i].assumed);
    }
}

TEST(ViewTypeUnitsRecord, PatchedValueIsTakenAndOlderFilesLackTheFifth)
{
    QByteArray record = fourViewTypes();
    // Offset 4 + 16 skips the count word and maskLayout's 16-byte padded name, landing on that
    // entry's units word.
    qToLittleEndian(quint32(2000), record.data() + 4 + 16);  // maskLayout's value
    Sections s;
    s.add(kViewTypeUnitsSection, record);
    const QList<ViewTypeUnits> rows = decodeViewTypeUnitsRecord(s.image, false, s.toc);
    // There is no hierarchical section here, so the stated count of 5 still yields four rows.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].dbuPerUserUnit, 2000u);
    EXPECT_EQ(rows[3].viewType, "netlist");
}

TEST(ViewTypeUnitsRecord, OppositeByteOrderReadsTheSameValues)
{
    auto be = [](quint32 v) {
        QByteArray out(4, '\0');
        qToBigEndian(v, out.data());
        return out;
    };
    Sections s;
    // The same one-entry record written big-endian is read with swapped = true, and it must give
    // the same numbers.
    s.add(kViewTypeUnitsSection, be(1) + headerString("maskLayout") + be(2000) + be(1));
    const QList<ViewTypeUnits> rows = decodeViewTypeUnitsRecord(s.image, true, s.toc);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].dbuPerUserUnit, 2000u);
    EXPECT_EQ(rows[0].userUnit, 1);
}

// Anything that is not this record gives no rows, so the caller falls back and warns.
TEST(ViewTypeUnitsRecord, DamagedOrMissingRecordsGiveNothing)
{
    const QByteArray good = fourViewTypes();
    QByteArray zeroUnits = good;
    // The two units mutations bracket the accepted range: 0 is rejected, and so is 1,000,001.
    qToLittleEndian(quint32(0), zeroUnits.data() + 4 + 16);
    QByteArray hugeUnits = good;
    qToLittleEndian(quint32(1000001), hugeUnits.data() + 4 + 16);
    QByteArray binaryName = good;
    // Byte 5 is the second letter of "maskLayout", since the name starts after the 4-byte count.
    binaryName[5] = '\x01';
    const struct {
        const char *what;
        QByteArray record;
    } cases[] = {
        {"count 0", u32(0) + entry("maskLayout", 1000, 0)},
        {"count beyond reason", u32(100000) + entry("maskLayout", 1000, 0)},
        {"units 0", zeroUnits},
        {"units above 1,000,000", hugeUnits},
        {"unprintable name", binaryName},
        {"entry cut short", good.left(good.size() - 2)},
        {"name without its end", u32(5) + QByteArray("maskLayout")},
        {"empty name", u32(1) + entry("", 1000, 0)},
        {"unit code above a byte", u32(1) + entry("maskLayout", 1000, 256)},
    };
    // Each damaged form has to yield an empty list rather than a partial one.
    for (const auto &c : cases) {
        Sections s;
        s.add(kViewTypeUnitsSection, c.record);
        EXPECT_TRUE(decodeViewTypeUnitsRecord(s.image, false, s.toc).isEmpty()) << c.what;
    }

    Sections outside;
    outside.add(kViewTypeUnitsSection, good);
    // Growing the TOC size by 100 makes the section claim bytes beyond the image.
    outside.toc[0].size += 100;  // runs past the end of the file
    EXPECT_TRUE(decodeViewTypeUnitsRecord(outside.image, false, outside.toc).isEmpty());

    Sections notInHeader;
    notInHeader.add(kViewTypeUnitsSection, good);
    // The same bytes under the same id are ignored when the entry is not part of the header body.
    notInHeader.toc[0].inHeaderBody = false;  // a design's object table of the same id
    EXPECT_TRUE(decodeViewTypeUnitsRecord(notInHeader.image, false, notInHeader.toc).isEmpty());

    Sections badHier;
    badHier.add(kViewTypeUnitsSection, good).add(kHierViewTypeUnitsSection, u32(7));
    // A 4-byte hierarchical section holds no valid entry, and that empties the result even though
    // the main record is good.
    EXPECT_TRUE(decodeViewTypeUnitsRecord(badHier.image, false, badHier.toc).isEmpty());
    // An empty image with an empty TOC gives no rows and throws nothing.
    EXPECT_TRUE(decodeViewTypeUnitsRecord(QByteArray(), false, {}).isEmpty());
}
