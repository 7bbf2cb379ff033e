// Tests of the reader handle: open failures, limits, reset, and the decode-step dispatch.
#include "ImageBuilder.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/OaError.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace oa;
using namespace oatest;

TEST(OaDbReader, MissingFile)
{
    auto h = createReaderHandle();
    EXPECT_FALSE(openDatabaseFile(*h, "/nonexistent/dir/layout.oa"));
    EXPECT_EQ(lastError(*h), "cannot open: No such file or directory");
    EXPECT_FALSE(h->isOpen());
    destroyReaderHandle(h);
    // destroyReaderHandle leaves the caller's pointer null, so a stale handle cannot be used after
    // it is freed.
    EXPECT_FALSE(h);

    QTemporaryDir dir;
    OaDbReader r;
    // A directory fails either at the open or at the size check, so either reason is accepted.
    EXPECT_FALSE(r.open(dir.path()));
    EXPECT_TRUE(r.lastError().startsWith("cannot open: ") || r.lastError().startsWith("file too small"))
        << r.lastError().toStdString();
}

TEST(OaDbReader, OpensFromDiskAndRefusesLargeFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("layout.oa");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray img = ImageBuilder().build();
    f.write(img);
    f.close();
    OaDbReader r;
    ASSERT_TRUE(r.open(path));
    EXPECT_EQ(r.impl().path, path);
    // A built image opens with both its data-table map and its string table parsed.
    EXPECT_TRUE(r.impl().dataTblMapParsed && r.impl().stringTableParsed);

    OaDbReader small;
    // A limit one byte below the image size refuses the same bytes whether they come from disk or
    // through openImage. The message carries both numbers, the image size and the limit.
    small.impl().limits.maxFileBytes = img.size() - 1;
    EXPECT_FALSE(small.open(path));
    EXPECT_EQ(small.lastError(), QStringLiteral("file too large (%1 bytes, limit %2)").arg(img.size()).arg(img.size() - 1));
    EXPECT_FALSE(small.openImage(img));
}

TEST(OaDbReader, EmptyTocOpensWithoutWarning)
{
    Sink s;
    // This header is a first word followed by zero fields, so the table of contents lists no
    // sections. It still opens without a warning, but it finds no string table, no map and no
    // pcell source.
    s.u32(0x01234567); s.u32(0); s.u64(0); s.u32(0); s.u32(0);
    OaDbReader r;
    ASSERT_TRUE(r.openImage(s.bytes));
    EXPECT_TRUE(r.warning().isEmpty());
    EXPECT_FALSE(r.impl().stringTableParsed);
    EXPECT_FALSE(r.impl().dataTblMapParsed);
    EXPECT_TRUE(r.pcellSource().isEmpty());
}

TEST(OaDbReader, DecodeStepsOfAnImageWithoutTablesFindNothing)
{
    OaDbReader r;
    ASSERT_TRUE(r.openImage(ImageBuilder().build()));
    // Flag 0x40000 starts no step here. Flag 0x20 decodes only shapes. kDecodeCellView then also
    // marks instances and object tables decoded.
    r.decodeTables(0x40000);
    EXPECT_FALSE(r.impl().shapesDecoded || r.impl().instancesDecoded || r.impl().objectTablesDecoded);
    r.decodeTables(0x20);
    EXPECT_TRUE(r.impl().shapesDecoded);
    EXPECT_FALSE(r.impl().instancesDecoded || r.impl().objectTablesDecoded);
    // Asking for the same flags twice, with ensureDecoded after each, shows that a repeated
    // request after the steps are done changes nothing.
    for (quint32 flags : {kDecodeCellView, kDecodeCellView}) {
        r.decodeTables(flags);
        ensureDecoded(r, flags);
    }
    EXPECT_TRUE(r.impl().instancesDecoded && r.impl().objectTablesDecoded);
    EXPECT_TRUE(r.shapes().isEmpty());
    EXPECT_TRUE(r.instances().isEmpty());
    EXPECT_TRUE(r.properties().isEmpty());
    EXPECT_EQ(r.findStdViaDef(QStringLiteral("M1_M2")), nullptr);
    EXPECT_FALSE(r.hasPrBoundary());
}

namespace {
// These counters are shared by the installed decoders. failuresLeft makes the object-table step
// throw on that many of its first runs.
int shapeRuns = 0, objectRuns = 0, failuresLeft = 0;
void countShapes(OaDbReaderImpl &) { ++shapeRuns; }
void flakyObjects(OaDbReaderImpl &)
{
    ++objectRuns;
    if (failuresLeft-- > 0)
        throw OaError(QStringLiteral("read past end of file (need 4 at 8 of 8)"));
}
} // namespace

TEST(OaDbReader, InstalledStepsRunOnceAndRetryAfterAnError)
{
    // The installed decoders stay in place until they are set back to nullptr at the end of this
    // test.
    installStepDecoder(DecodeStep::Shapes, countShapes);
    installStepDecoder(DecodeStep::ObjectTables, flakyObjects);
    shapeRuns = objectRuns = 0;
    failuresLeft = 1;
    OaDbReader r;
    ASSERT_TRUE(r.openImage(ImageBuilder().build()));
    r.decodeTables(0x40000);
    EXPECT_EQ(shapeRuns + objectRuns, 0);
    r.decodeTables(0x20);
    EXPECT_EQ(shapeRuns, 1);
    EXPECT_EQ(objectRuns, 0);
    // The first object-table run throws and leaves the step unmarked, so the next request runs it
    // again. After that success a third request runs nothing, which leaves objectRuns at 2 and
    // shapeRuns at 1.
    EXPECT_THROW(r.decodeTables(kDecodeCellView), OaError);
    EXPECT_FALSE(r.impl().objectTablesDecoded);
    r.decodeTables(kDecodeCellView);
    r.decodeTables(kDecodeCellView);
    EXPECT_EQ(shapeRuns, 1);
    EXPECT_EQ(objectRuns, 2);
    EXPECT_TRUE(r.impl().objectTablesDecoded);
    EXPECT_TRUE(r.impl().instancesDecoded); // the built-in decoder ran
    // Without a string table or map no step runs.
    OaDbReader bare;
    Sink s;
    s.u32(0x01234567); s.u32(0); s.u64(0); s.u32(0); s.u32(0);
    ASSERT_TRUE(bare.openImage(s.bytes));
    // With no string table or map, decodeTables runs no step at all, so shapeRuns stays at 1.
    bare.decodeTables(kDecodeCellView);
    EXPECT_EQ(shapeRuns, 1);
    installStepDecoder(DecodeStep::Shapes, nullptr);
    installStepDecoder(DecodeStep::ObjectTables, nullptr);
}

TEST(OaDbReader, ReopenStartsFromScratch)
{
    OaDbReader r;
    // Three bytes fail to open and leave a reason in lastError; the next successful open clears
    // it.
    EXPECT_FALSE(r.openImage(QByteArray(3, 'x')));
    EXPECT_FALSE(r.lastError().isEmpty());
    EXPECT_TRUE(r.openImage(ImageBuilder().build()));
    EXPECT_TRUE(r.lastError().isEmpty());
    // The default built image holds three strings.
    EXPECT_EQ(r.impl().strings.entries().size(), 3);
    // A second file without string table or map keeps nothing of the first.
    Sink s;
    s.u32(0x01234567); s.u32(0); s.u64(0); s.u32(0); s.u32(0);
    // The limit set here survives the reopen: a new open drops what the last file gave, not the
    // limits.
    r.impl().limits.maxFileBytes = 1000;
    EXPECT_TRUE(r.openImage(s.bytes));
    EXPECT_TRUE(r.impl().strings.entries().isEmpty());
    EXPECT_TRUE(r.impl().dataTblMap.isEmpty());
    EXPECT_FALSE(r.impl().stringTableParsed);
    EXPECT_EQ(r.impl().limits.maxFileBytes, 1000);
}

// A header field or the data-table map running past the image: the open goes on with what was read
// before it and says why in its warning, the first such problem's.
TEST(OaDbReader, UnreadableHeaderFieldsAndMapLeaveTheirReason)
{
    ImageBuilder b;
    const QByteArray good = b.build();
    // The word at offset 20 counts the header ids, which start at 24 and take 8 bytes each. Their
    // values follow the ids, so entry i's value sits at 24 + 8 * (count + i). Giving the
    // DataModelRev entry 0x10000000 sends its read past the image.
    const quint32 count = ByteView(good).u32At(20);
    QByteArray farHeaderField = good; // the data-model revision stored far beyond the header
    for (quint32 i = 0; i < count; ++i)
        if (ByteView(good).u64At(24 + 8 * i) == id(SectionId::DataModelRev))
            putU64(farHeaderField, 24 + 8 * (count + i), 0x10000000, false);
    QByteArray longMap = good; // a second group of a million ids in a map of a few hundred bytes
    // The word at headerOffset + 136 gives the map's second group a million ids, far more than the
    // image holds.
    putU32(longMap, b.headerOffset + 132 + 4, 1000000, false);
    QByteArray both = farHeaderField;
    putU32(both, b.headerOffset + 132 + 4, 1000000, false);
    const struct {
        const char *what;
        QByteArray image;
        const char *warning;
        bool dataModelRev, map;
    } cases[] = {
        {"header field", farHeaderField, "header fields unreadable: read past end of file", false, true},
        {"map", longMap, "data-table map unreadable: read past end of file", true, false},
        {"both", both, "header fields unreadable: read past end of file", false, false},
    };
    // Every case still opens, with hasZFlags and stringTableParsed set. When both faults are
    // present, the warning names the header fields, since they are the first problem met.
    for (const auto &c : cases) {
        OaDbReader r;
        ASSERT_TRUE(r.openImage(c.image)) << c.what;
        EXPECT_TRUE(r.warning().startsWith(c.warning)) << c.what << ": " << r.warning().toStdString();
        EXPECT_TRUE(r.impl().hasZFlags) << c.what;
        EXPECT_EQ(r.impl().hasDataModelRev, c.dataModelRev) << c.what;
        EXPECT_EQ(r.impl().dataTblMapParsed, c.map) << c.what;
        EXPECT_TRUE(r.impl().stringTableParsed) << c.what;
    }
}

// A placement's terminal names: the list the design keeps, and only without one the master's live
// terminals, where a freed row takes no position.
TEST(OaDbReader, InstanceTerminalsNameTheirMastersTerminalsByPosition)
{
    QList<TermRecord> master(3);
    const char *masterNames[] = {"GONE", "A", "B"};
    for (int i = 0; i < 3; ++i) {
        master[i].id = quint32(i + 1);
        master[i].name = QLatin1String(masterNames[i]);
    }
    master[0].active = 0;
    // placedTermNames drops rows whose active is 0, so GONE takes no position and A and B sit at
    // positions 0 and 1.
    const QStringList live = placedTermNames(master);
    EXPECT_EQ(live, (QStringList{"A", "B"}));

    InstRecord kept, none;
    kept.masterTerms = QStringList{"MINUS", "", "PLUS"};
    const struct {
        const char *what;
        const InstRecord &inst;
        qint32 position;
        const QStringList &liveTerms;
        std::optional<QString> name;
    } cases[] = {
        {"kept, though the master reads otherwise", kept, 0, live, QStringLiteral("MINUS")},
        {"kept", kept, 2, live, QStringLiteral("PLUS")},
        {"kept without a name there", kept, 1, live, std::nullopt},
        {"past the kept list: the live one is not asked", kept, 3, QStringList{"W", "X", "Y", "Z"}, std::nullopt},
        {"none kept: the live terminals", none, 0, live, QStringLiteral("A")},
        {"none kept: past the live ones", none, 2, live, std::nullopt},
        {"none kept and the master not read", none, 0, QStringList(), std::nullopt},
        {"no terminal", kept, -1, live, std::nullopt},
    };
    // instTermName uses the kept masterTerms whenever the instance has any, giving nothing at an
    // empty entry or past the list's end. Only with no kept list does it index the live terminals.
    // A negative position gives nothing.
    for (const auto &c : cases)
        EXPECT_EQ(instTermName(c.inst, c.position, c.liveTerms), c.name) << c.what;
}
