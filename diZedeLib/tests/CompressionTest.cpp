// Tests of both compression schemes: chunk runs, failures with their messages, caps, column remapping.
#include "ImageBuilder.h"

#include <diZedeLib/Compression.h>
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/TableView.h>

#include <gtest/gtest.h>

using namespace oa;
using namespace oatest;

static QByteArray chunkHeader(quint64 u, quint64 z)
{
    // A chunk header is the uncompressed size followed by the compressed size, as the failure
    // messages below read them.
    Sink s;
    s.u64(u);
    s.u64(z);
    return s.bytes;
}

static QByteArray payload(int n)
{
    // The seven repeating letters make the payload compress well, so chunks come out much smaller
    // than their output.
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char('a' + i % 7));
    return b;
}

TEST(Compression, WholeDatabaseOpensLikeTheUncompressedImage)
{
    for (bool swapped : {false, true}) {
        ImageBuilder b;
        b.swapped = swapped;
        b.compressWhole = true;
        b.zFlags = 0x101;
        b.dbType = 1; // technology: the map is read from the expanded body
        // A chunk size of 64 splits even this small body into several chunks, which exercises the
        // chunk loop.
        b.chunkSize = 64;
        b.primary.append({0x150, 7});
        b.body.append({0x150, tableBlock(1, {{2, columnArray(4, {1})}}, swapped)});
        OaDbReader r;
        ASSERT_TRUE(r.openImage(b.build())) << r.lastError().toStdString();
        const auto &d = r.impl();
        EXPECT_TRUE(d.bodyExpanded);
        EXPECT_TRUE(r.warning().isEmpty()) << r.warning().toStdString();
        EXPECT_TRUE(d.stringTableParsed);
        EXPECT_EQ(d.strings.entries().size(), 3);
        // After expansion, section 7 begins right after the header, rounded up to a multiple of 8.
        EXPECT_EQ(firstTocEntry(d.toc, 7)->offset, align8(b.headerOffset + b.headerSize));
        ASSERT_EQ(d.objectTables.size(), 1);
        EXPECT_TRUE(d.objectTables[0].complete);
    }
}

TEST(Compression, ChunkRunFailures)
{
    struct Case { QByteArray run; QString error; };
    QByteArray good = zlibChunk(payload(100), false);
    QByteArray shortStream = zlibChunk(payload(100), false);
    // The header now claims 101 bytes while the stream holds 100, so zlib ends without error yet
    // short of the claim (zerr=0).
    putU64(shortStream, 0, 101, false);
    QByteArray corrupt = zlibChunk(payload(100), false);
    // The stream starts at byte 16, after the two header words. Bytes 17 and 18 lie inside it, so
    // this is a data error rather than a header error.
    corrupt[17] = char(0xff);
    corrupt[18] = char(0xff);
    const QList<Case> cases = {
        {chunkHeader(10, 0), "no compressed chunks decoded"},
        {chunkHeader(quint64(1) << 31, 8) + QByteArray(8, 'x'), "compressed chunk uncompressed size too large"},
        {chunkHeader(10, 100) + QByteArray(8, 'x'), "truncated zlib chunk at offset 8"},
        {shortStream, "zlib uncompress failed at offset 8 (zerr=0)"},
        {corrupt, "zlib uncompress failed at offset 8 (zerr=-3)"},
        {chunkHeader(1000000, 10) + QByteArray(16, 'x'), "compressed chunk at offset 8 claims 1000000 bytes from 10 (beyond zlib's ratio)"},
    };
    for (const Case &c : cases) {
        // The run sits after 8 filler bytes while the start passed is 5. Every message reports
        // offset 8, which shows the start rounded up to the run.
        const QByteArray img = QByteArray(8, 'H') + c.run;
        QByteArray body;
        QString error;
        EXPECT_FALSE(inflateChunks(img, 5, false, body, error)) << c.error.toStdString();
        EXPECT_EQ(error, c.error);
    }
    QByteArray body;
    QString error;
    // Start 400 lies past the end of the single chunk.
    EXPECT_FALSE(inflateChunks(good, 400, false, body, error));
    EXPECT_EQ(error, "compressed body start out of range");
    // Chunks running to the end without a terminator: everything read counts.
    const QByteArray two = good + zlibChunk(payload(5), false);
    ASSERT_TRUE(inflateChunks(two, 0, false, body, error));
    EXPECT_EQ(body, payload(100) + payload(5));
    // The total cap.
    EXPECT_FALSE(inflateChunks(two, 0, false, body, error, 104));
    EXPECT_EQ(error, "expanded database exceeds 104 bytes");
}

TEST(Compression, WholeDatabaseRejectsWrongFlagsAndKeepsTheImage)
{
    QByteArray img("abcdefgh");
    QString error;
    // zFlags 0 means not compressed at all, and 0x100 is the per-member scheme, so whole-database
    // expansion refuses both.
    EXPECT_FALSE(expandWholeDatabase(img, false, 0, error));
    EXPECT_EQ(error, "database is not compressed");
    EXPECT_FALSE(expandWholeDatabase(img, false, 0x100, error));
    EXPECT_EQ(error, "not a whole-database compressed file");

    ImageBuilder b;
    b.compressWhole = true;
    b.zFlags = 0x101;
    QByteArray image = b.build();
    // Break the first chunk's stream: the open succeeds with the expansion's error as warning.
    const qint64 firstChunk = align8(b.headerOffset + b.headerSize);
    // Byte 20 of the first chunk lies inside its zlib stream, past the 16-byte chunk header.
    image[firstChunk + 20] = char(image[firstChunk + 20] ^ 0x55);
    const QByteArray stored = image;
    QString e2;
    EXPECT_FALSE(expandWholeDatabase(image, false, 0x101, e2));
    // A failed expansion leaves the image exactly as stored.
    EXPECT_EQ(image, stored);
    OaDbReader r;
    // Opening still succeeds and reports the failure as a warning. No string table is parsed, and
    // decoding tables then does nothing and throws nothing.
    ASSERT_TRUE(r.openImage(stored));
    EXPECT_TRUE(r.warning().startsWith("database is compressed (zFlags=0x101)") || r.warning().startsWith("zlib"))
        << r.warning().toStdString();
    EXPECT_FALSE(r.impl().stringTableParsed);
    r.decodeTables(kDecodeCellView); // nothing to run, nothing thrown
}

TEST(Compression, UnsupportedSchemeWarnings)
{
    ImageBuilder b;
    b.zFlags = 0x102;
    OaDbReader r;
    ASSERT_TRUE(r.openImage(b.build()));
    // The string-table step finds the body unexpanded and replaces the scheme warning.
    EXPECT_EQ(r.warning(), "database is compressed (zFlags=0x102); body inflation failed or was skipped");
    b.withStringTable = false;
    OaDbReader r2;
    ASSERT_TRUE(r2.openImage(b.build()));
    EXPECT_EQ(r2.warning(), "unsupported compression schema 2");
}

TEST(Compression, PerMemberSectionsExpandAndLaterSectionsMove)
{
    for (bool swapped : {false, true}) {
        ImageBuilder b;
        b.swapped = swapped;
        b.compressMembers = true;
        b.zFlags = 0x100;
        b.primary.append({0x150, 7});
        b.body.append({0x150, tableBlock(2, {{2, columnArray(4, {1, 2})}, {0x104, columnArray(4, {5, 6})}}, swapped)});
        b.body.append({0x160, QByteArray(300, 'q')});
        OaDbReader r;
        ASSERT_TRUE(r.openImage(b.build()));
        const auto &d = r.impl();
        EXPECT_TRUE(d.bodyExpanded);
        EXPECT_TRUE(r.warning().isEmpty()) << r.warning().toStdString();
        ASSERT_EQ(d.strings.entries().size(), 3);
        const FileTocEntry *raw = firstTocEntry(d.toc, 0x160);
        // The raw section keeps its bytes at its new offset after the compressed section ahead of
        // it grows.
        EXPECT_EQ(raw->size, 304u); // padded to 8 by the builder
        EXPECT_EQ(d.fileImage.mid(raw->offset, 300), QByteArray(300, 'q'));
        ASSERT_EQ(d.objectTables.size(), 1);
        EXPECT_TRUE(d.objectTables[0].complete);
        EXPECT_EQ(d.objectTables[0].members.list(), (QList<quint64>{0x104}));
        // The end marker after all sections keeps its content at its moved offset.
        const FileTocEntry *eod = firstTocEntry(d.toc, 40);
        // TOC entry 40 lies after every section, so it moves, and its marker word must still read
        // 0x01234567 there.
        EXPECT_EQ(ByteView(d.fileImage, swapped).u32At(eod->offset), 0x01234567u);
    }
}

TEST(Compression, PerMemberWithoutChunks)
{
    ImageBuilder b;
    b.zFlags = 0x100; // flags say per member, but nothing is compressed
    // The header claims 50 bytes from 8, but the 8 'x' bytes are no zlib stream, so no section
    // expands and the open only warns.
    b.body.append({0x150, chunkHeader(50, 8) + QByteArray(8, 'x') + QByteArray(16, '\0')});
    OaDbReader r;
    ASSERT_TRUE(r.openImage(b.build()));
    EXPECT_EQ(r.warning(), "database is compressed (zFlags=0x100); body inflation failed or was skipped");
    QByteArray img = b.build();
    const QByteArray before = img;
    QList<FileTocEntry> toc = r.impl().toc;
    const QList<FileTocEntry> tocBefore = toc;
    QString error;
    // On failure both the image and the TOC are left untouched, and flags of 0x101 are rejected as
    // the wrong scheme.
    EXPECT_FALSE(expandPerMember(img, false, 0x100, toc, error));
    EXPECT_EQ(error, "no per-member sections decompressed");
    EXPECT_EQ(img, before);
    EXPECT_EQ(toc.size(), tocBefore.size());
    EXPECT_FALSE(expandPerMember(img, false, 0x101, toc, error));
    EXPECT_EQ(error, "not a per-member compressed file");
}

TEST(Compression, SectionMixesRawBytesAndChunksAndRemapsColumns)
{
    // Block header and directory stay raw at the start; the column data is one chunk.
    const QByteArray column = columnArray(4, {11, 12, 13, 14, 15, 16, 17, 18});
    Sink s;
    s.u32(8);   // headerOffset: header at 8
    s.u32(0);
    s.u64(0);
    s.u32(1);   // rows
    s.u32(1);   // columns
    s.u64(0x104);
    // The raw prefix is 48 bytes: header word, spare word, spare u64, rows, columns, member id,
    // offset and size. The chunk therefore starts at 48, where the column lands after expansion.
    s.u64(48 - 4); // stored offset of the column: 48 from block start, counted from byte 4
    s.u64(99);
    QByteArray section = s.bytes + zlibChunk(column, false);
    QByteArray notAChunk = chunkHeader(4, 8);
    // The first stream byte is 0x77, not 0x78, so this position is no chunk and is copied as
    // stored.
    notAChunk.append(QByteArray::fromHex("7700000000000000")); // first stream byte is not 0x78
    section += notAChunk;
    MemberBudget budget;
    budget.output = 1 << 20;
    budget.probes = 1 << 20;
    QByteArray out;
    ASSERT_TRUE(expandSectionChunks(section, 0, section.size(), false, out, budget));
    EXPECT_EQ(out.mid(48, column.size()), column);
    EXPECT_EQ(out.right(notAChunk.size()), notAChunk);
    // The output budget drops by exactly the expanded column's size. The stored run costs nothing.
    EXPECT_EQ(budget.output, (1 << 20) - column.size());
    const std::optional<TableView> t = openTable(ByteView(out), 0, out.size());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->column(0x104), 48);
    // The directory's stored offset and size are remapped. The column sits at 48 and its size runs
    // to the section's new end, not the stored 99.
    EXPECT_EQ(t->columnSize(0x104, 0), quint64(out.size() - 44));
    QList<qint32> v;
    ASSERT_TRUE(readColumnWords(ByteView(out), 48, 48 + column.size(), v));
    EXPECT_EQ(v.first(), 11);
}

TEST(Compression, RatioAndBudgetStopMemberChunks)
{
    QByteArray section = zlibChunk(payload(4000), false);
    MemberBudget budget;
    budget.output = 100;
    budget.probes = 1 << 20;
    QByteArray out;
    // The 4000 expanded bytes exceed the output budget of 100.
    EXPECT_FALSE(expandSectionChunks(section, 0, section.size(), false, out, budget));
    QByteArray lying = section;
    // A claimed size of 10^9 from a small stream exceeds zlib's possible ratio, so the chunk is
    // refused even with an ample budget.
    putU64(lying, 0, 1000000000, false); // far beyond what the stream can hold
    budget.output = qint64(1) << 40;
    EXPECT_FALSE(expandSectionChunks(lying, 0, lying.size(), false, out, budget));
    // Positions that look like chunks but fail spend the probe budget; once it is gone,
    // even a good chunk is left as stored.
    QByteArray bad = zlibChunk(payload(4000), false);
    // Flipping a bit near the end of the stream breaks the chunk after zlib has consumed most of
    // it.
    bad[bad.size() - 12] = char(bad[bad.size() - 12] ^ 0x40);
    const QByteArray twoChunks = bad + section;
    // The failed chunk spends a probe budget equal to its own size, leaving none for the good
    // chunk behind it. With a large budget the good chunk expands and the bad one stays as stored.
    budget.probes = bad.size();
    EXPECT_FALSE(expandSectionChunks(twoChunks, 0, twoChunks.size(), false, out, budget));
    budget.probes = 1 << 20;
    EXPECT_TRUE(expandSectionChunks(twoChunks, 0, twoChunks.size(), false, out, budget));
}

TEST(Compression, MemberGrowthMovesOnlyEntriesBehindTheSection)
{
    // Image: 64 raw bytes, a compressed 64-byte section, 32 raw bytes behind it.
    const QByteArray plain = payload(200);
    const QByteArray chunk = zlibChunk(plain, false);
    QByteArray img = QByteArray(64, 'a') + chunk + QByteArray(32, 'z');
    const qint64 sectionEnd = 64 + chunk.size();
    auto entry = [](quint64 id, qint64 off, quint64 size, bool empty = false) {
        FileTocEntry e;
        e.dataID = id;
        e.offset = off;
        e.size = size;
        e.empty = empty;
        return e;
    };
    // Besides the section itself: 0x151 lies wholly before it, 0x152 starts at its end, 0x153 is
    // empty, and 0x154 starts inside it.
    QList<FileTocEntry> toc = {entry(0x150, 64, quint64(chunk.size())), entry(0x151, 0, 64),
                               entry(0x152, sectionEnd, 32), entry(0x153, sectionEnd + 8, 0, true),
                               entry(0x154, 70, 8)};
    QString error;
    ASSERT_TRUE(expandMemberSections(img, false, toc, error));
    // Entries starting at or after the section end move by the growth d, which is 200 minus the
    // chunk size.
    const qint64 d = plain.size() - chunk.size();
    EXPECT_EQ(toc[0].offset, 64);
    EXPECT_EQ(toc[0].size, quint64(plain.size()));
    EXPECT_EQ(toc[1].offset, 0);
    EXPECT_EQ(toc[2].offset, sectionEnd + d);
    EXPECT_EQ(toc[3].offset, sectionEnd + 8); // empty: never moved
    EXPECT_EQ(toc[4].offset, 70);             // inside the section: not moved
    EXPECT_EQ(img.mid(64, plain.size()), plain);
    EXPECT_EQ(img.mid(toc[2].offset, 32), QByteArray(32, 'z'));
    EXPECT_EQ(img.size(), 64 + plain.size() + 32);
}

TEST(Compression, WholeDatabaseHeaderProblems)
{
    ImageBuilder b;
    b.compressWhole = true;
    b.zFlags = 0x101;
    const QByteArray good = b.build();
    // Header size running past the image: the body start is out of range.
    QByteArray img = good;
    // The TOC count sits at offset 20 and its 16-byte entries start at 24. The word right after
    // them is the header size, set here to the whole image size so the body would start past the
    // end.
    const quint32 count = ByteView(img).u32At(20);
    putU64(img, 24 + 16 * count, quint64(img.size()), false);
    QString error;
    EXPECT_FALSE(expandWholeDatabase(img, false, 0x101, error));
    EXPECT_EQ(error, "compressed body start out of range");
    // No usable header entry at all.
    img = good;
    // Replacing the first entry's id with 0x99 leaves no header-section entry.
    putU64(img, 24, 0x99, false);
    EXPECT_FALSE(expandWholeDatabase(img, false, 0x101, error));
    EXPECT_EQ(error, "missing database header section");
    // A TOC capacity of 0.
    img = good;
    // The word at 16 is the TOC capacity, and 0 means there is no TOC.
    putU32(img, 16, 0, false);
    EXPECT_FALSE(expandWholeDatabase(img, false, 0x101, error));
    EXPECT_EQ(error, "missing file TOC");
    // A table of contents that does not read, or lists nothing: each says why.
    const struct {
        const char *what;
        QByteArray image;
        const char *error;
    } cases[] = {
        {"too short for a TOC", QByteArray(8, '\0'), "read past end of file (need 4 at 16 of 8)"},
        {"no entries", good.left(20) + QByteArray(4, '\0'), "missing database header section"},
    };
    for (const auto &c : cases) {
        img = c.image;
        error.clear();
        EXPECT_FALSE(expandWholeDatabase(img, false, 0x101, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}
