// File-level rules of the writer: validation, layout of the file, time fields, string pages, the
// small database, compression refusals, data side files and the safe replacement of the target.
#include <diZedeLib/DecodeCompleteness.h>
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/writer/DesignStrings.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <limits>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

using namespace oa;

namespace {

quint64 u64At(const QByteArray &b, qint64 at)
{
    quint64 v = 0;
    std::memcpy(&v, b.constData() + at, 8);
    return v;
}

quint32 u32At(const QByteArray &b, qint64 at)
{
    quint32 v = 0;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

struct Toc {
    QList<quint64> ids, offsets, sizes;
};

Toc tocOf(const QByteArray &b)
{
    Toc t;
    const quint32 n = u32At(b, 20);
    for (quint32 i = 0; i < n; ++i) {
        t.ids.append(u64At(b, 24 + 8 * i));
        t.offsets.append(u64At(b, 24 + 8 * (n + i)));
        t.sizes.append(u64At(b, 24 + 8 * (2 * n + i)));
    }
    return t;
}

WriteShapeRecord box(WriteShapeKind kind, qint32 layer, qint32 purpose, ObjBox b)
{
    WriteShapeRecord s;
    s.kind = kind;
    s.layer = layer;
    s.purpose = purpose;
    s.box = b;
    return s;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each case pairs a design holding one bad record with the exact message writeDesign must return.
// The target lies two missing directories deep, so the test can see that nothing was created.
TEST(WriteDesign, RejectsInvalidRecordsBeforeTouchingTheDisk)
{
    struct Case {
        const char *what;
        WriteDesign design;
        const char *message;
    };
    QList<Case> cases;
    {
        // The valid rectangle comes before the bad polygon, which shows that one bad record fails
        // the whole design wherever it stands.
        Case c{"polygon with one point", {}, "path/polygon shape needs >= 2 points"};
        WriteShapeRecord s;
        s.kind = WriteShapeKind::Polygon;
        s.points = {{1, 1}};
        c.design.shapes = {box(WriteShapeKind::Rect, 1, 0, {0, 0, 1, 1}), s};
        cases.append(c);
    }
    {
        Case c{"instance without view", {}, "instance needs a lib/cell/view master reference"};
        WriteInstRecord r;
        r.libName = "l";
        r.cellName = "c";
        c.design.instances = {r};
        cases.append(c);
    }
    {
        Case c{"boundary with two points", {}, "PR boundary polygon needs >= 3 points"};
        c.design.connectivity.prBoundaries = {{{0, 0}, {1, 1}}};
        cases.append(c);
    }
    // What readers would drop, or read as something else, is refused rather than written.
    {
        // The width matches x2 - x1. The first box is 10 wide and passes; the second is 0 -
        // (-2147483648) = 2147483648, one above the qint32 maximum, so the message names it.
        Case c{"box wider than a width can hold", {}, "a figure 2147483648 wide and 10 high (at most 2147483647 each)"};
        c.design.shapes = {box(WriteShapeKind::Rect, 1, 0, {-10, 0, 0, 10}),
                           box(WriteShapeKind::Rect, 1, 0, {std::numeric_limits<qint32>::min(), 0, 0, 10})};
        cases.append(c);
    }
    {
        // The expected numbers match half the width, 1073741823 after rounding down, added on both
        // sides and past both ends: 2 × 1073741823 = 2147483646 wide and 100 + 2147483646 =
        // 2147483746 high.
        Case c{"path whose width takes it past the range", {}, "a figure 2147483646 wide and 2147483746 high (at most 2147483647 each)"};
        WriteShapeRecord p;
        p.kind = WriteShapeKind::Path;
        p.points = {{0, 0}, {0, 100}};
        p.width = std::numeric_limits<qint32>::max();
        c.design.shapes = {p};
        cases.append(c);
    }
    {
        // 32767 rows is refused, and the message gives 32766 as the largest count a row or a
        // column may have.
        Case c{"array of 32767 rows", {}, "array A0 of 32767 x 1 (at most 32766 each)"};
        WriteInstRecord r;
        r.kind = InstKind::Array;
        r.name = "A0";
        r.libName = "l";
        r.cellName = "c";
        r.viewName = "v";
        r.rows = 32767;
        c.design.instances = {r};
        cases.append(c);
    }
    {
        // The string property comes first and is valid, so the refusal comes from value type 7
        // alone.
        Case c{"time property", {}, "property when has value type 7, which is not written"};
        WritePropRecord text, time;
        text.name = "str";
        text.stringValue = "hello";
        time.name = "when";
        time.valueType = 7;
        c.design.connectivity.props = {text, time};
        cases.append(c);
    }
    for (Case &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("new/dir/layout.oa");
        QString error;
        // The cell name is set here so that every case has one and fails only on its own bad
        // record.
        c.design.cellName = "x";
        EXPECT_FALSE(writeDesign(path, c.design, error)) << c.what;
        EXPECT_EQ(error.toStdString(), c.message) << c.what;
        // The missing parent is checked rather than the file, because validation must fail before
        // writeDesign creates any directory.
        EXPECT_FALSE(QDir(dir.filePath("new")).exists()) << c.what;
    }
    // A line with a single point is accepted.
    QTemporaryDir dir;
    // Paths and polygons need two points, but a line with one point passes validation, and
    // writeDesign creates the missing directory a on the way.
    WriteDesign d;
    d.cellName = "x";
    WriteShapeRecord line;
    line.kind = WriteShapeKind::Line;
    line.points = {{3, 3}};
    d.shapes = {line};
    QString error;
    EXPECT_TRUE(writeDesign(dir.filePath("a/layout.oa"), d, error)) << error.toStdString();
}

TEST(WriteDesign, EmptyDesignHasTheFixedSectionsAndHeader)
{
    WriteDesign d;
    d.cellName = "abc";
    QByteArray image;
    QString error;
    // The time value 1234 is passed in rather than read from a clock, so the header fields below
    // can be compared exactly.
    ASSERT_TRUE(assembleDesignFile(d, false, 1234, image, error));
    EXPECT_EQ(u32At(image, 0), 0x01234567u);
    EXPECT_EQ(image.at(6), 99);
    EXPECT_EQ(u32At(image, 16), 129u);
    const Toc t = tocOf(image);
    // An empty design has these eighteen sections in this fixed order; the string table is id 10
    // at index 12.
    const QList<quint64> want = {1, 42, 28, 29, 4, 5, 25, 6, 37, 7, 31, 0x13e, 10, 11, 0x10c, 0x132, 0x133, 40};
    EXPECT_EQ(t.ids, want);
    // The header section starts at 3124 and is 1416 bytes long, so it ends at 4540.
    EXPECT_EQ(t.offsets.at(0), 3124u);
    EXPECT_EQ(t.sizes.at(0), 1416u);
    EXPECT_EQ(t.offsets.at(8), ~0ull); // IPADValid
    EXPECT_EQ(t.sizes.at(8), 0u);
    EXPECT_EQ(t.offsets.at(11), 1412u);
    // 4540 is not a multiple of 8, and the next multiple is 4544.
    EXPECT_EQ(t.offsets.at(12), 4544u); // string table after padding to 8
    EXPECT_EQ(t.sizes.at(12), 24u);     // three words, one page word, page byte, padding, "abc\0"
    EXPECT_EQ(t.sizes.at(13), 256u);
    // The last entry, id 40, covers only the final four bytes of the file. The replacement test
    // shows that those bytes hold the same word as byte 0.
    EXPECT_EQ(t.offsets.last() + 4, quint64(image.size()));
    // Each section between the string table and that final entry must start on an 8-byte boundary.
    for (int i = 14; i < t.ids.size() - 1; ++i)
        EXPECT_EQ(t.offsets.at(i) % 8, 0u) << t.ids.at(i);
    // Time fields only.
    const QByteArray header = image.mid(3124, 1416);
    // The time value sits in three places relative to the header start: a 32-bit field at 108 and
    // 64-bit fields at 116 and 124. These cover bytes 108 to 111 and 116 to 131, the only bytes
    // TwoWritesDifferOnlyInTheTimeFields lets change.
    EXPECT_EQ(u32At(header, 108), 1234u);
    EXPECT_EQ(u64At(header, 116), 1234u);
    EXPECT_EQ(u64At(header, 124), 1234u);
    EXPECT_EQ(u32At(header, 104), 0x400u);
    // The text starts at byte 6 of the header and runs to its first zero byte, which is where
    // QByteArray's const char * constructor stops.
    EXPECT_EQ(QByteArray(header.constData() + 6), QByteArray("2.2-p001 or above"));
    EXPECT_EQ(u32At(header, 1412), 0xFFFFFFFFu);

    OaDbReader r;
    // openImage parses the assembled bytes with no file on disk. The two flags confirm that the
    // reader understood the section map and the string table, not only the header.
    ASSERT_TRUE(r.openImage(image)) << r.lastError().toStdString();
    EXPECT_TRUE(r.warning().isEmpty()) << r.warning().toStdString();
    EXPECT_TRUE(r.impl().dataTblMapParsed);
    EXPECT_TRUE(r.impl().stringTableParsed);
}

TEST(WriteDesign, TwoWritesDifferOnlyInTheTimeFields)
{
    WriteDesign d;
    d.cellName = "top";
    d.shapes = {box(WriteShapeKind::Rect, 1, 0, {0, 0, 10, 10}), box(WriteShapeKind::Text, 2, 0, {0, 0, 10, 10})};
    d.shapes[1].text = "label";
    WriteNetRecord n;
    n.name = "vdd";
    d.connectivity.nets = {n};
    WritePropRecord p;
    p.name = "k";
    p.stringValue = "v";
    d.connectivity.props = {p};
    QByteArray a, b;
    QString error;
    // The same design is assembled with two time values, and only the time may change the bytes.
    ASSERT_TRUE(assembleDesignFile(d, false, 1000, a, error));
    ASSERT_TRUE(assembleDesignFile(d, false, 0x12345678, b, error));
    // Equal sizes show that the time fields have a fixed width, so every later offset stays put.
    ASSERT_EQ(a.size(), b.size());
    QList<int> differing;
    // Offsets are taken relative to 3124, the header start found for the empty design, so they can
    // be compared with 108 to 111 and 116 to 131.
    for (int i = 0; i < a.size(); ++i)
        if (a.at(i) != b.at(i))
            differing.append(i - 3124);
    for (int rel : differing)
        EXPECT_TRUE((rel >= 108 && rel < 112) || (rel >= 116 && rel < 132)) << rel;
    // At least one byte must differ, or the time value never reached the file.
    EXPECT_FALSE(differing.isEmpty());
}

TEST(StringTable, StringsNeverCrossAPageAndTheReaderFindsThemAll)
{
    QList<QString> names = {"cell"};
    // Each of the 140 strings is 999 equal letters followed by its index, 1000 to 1002 bytes with
    // the terminating zero. That is enough for some strings to land past the first page, which
    // crossed checks.
    for (int i = 0; i < 140; ++i)
        names.append(QString(999, QChar('a' + i % 26)) + QString::number(i));
    names.append("cell"); // equal texts share one offset
    QByteArray image;
    QList<quint64> offsets;
    buildUtf8StringTable(offsets, image, names);
    ASSERT_EQ(offsets.size(), names.size());
    // The repeated "cell" gets offset 0, the place of the first "cell", rather than a second copy.
    EXPECT_EQ(offsets.last(), 0u);
    bool crossed = false;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // len counts the terminating zero. A string fits its page when its first and last bytes
        // fall in the same page: with page size P, a 12-byte string at P - 10 would end at P + 1
        // and fail.
        const quint64 len = quint64(names.at(i).toUtf8().size()) + 1;
        EXPECT_EQ(offsets.at(i) / kStringTablePage, (offsets.at(i) + len - 1) / kStringTablePage) << i;
        crossed = crossed || offsets.at(i) >= kStringTablePage;
    }
    EXPECT_TRUE(crossed);
    // The first word is the room reserved for strings and the second the bytes used; capacity may
    // not fall below used.
    const quint32 capacity = u32At(image, 0), used = u32At(image, 4);
    EXPECT_GE(capacity, used);
    EXPECT_GT(used, kStringTablePage);
    // Page 0's index word holds the filler before the first string of page 1.
    quint64 firstOnPage1 = 0;
    // This finds the smallest offset on page 1 or later. If it equals the page size, page 1 starts
    // with a string and the gap sits at the end of page 0.
    for (quint64 o : offsets)
        if (o >= kStringTablePage && (firstOnPage1 == 0 || o < firstOnPage1))
            firstOnPage1 = o;
    EXPECT_EQ(firstOnPage1, kStringTablePage);
    quint64 lastEnd = 0;
    // lastEnd becomes the first byte after the last string on page 0, and the word at byte 12 must
    // hold the gap kStringTablePage - lastEnd.
    for (qsizetype i = 0; i < names.size(); ++i)
        if (offsets.at(i) < kStringTablePage)
            lastEnd = qMax(lastEnd, offsets.at(i) + quint64(names.at(i).toUtf8().size()) + 1);
    EXPECT_EQ(u32At(image, 12), quint32(kStringTablePage - lastEnd));
    EXPECT_EQ(image.size() % 8, 0);

    // The same texts in a design come back through the reader.
    WriteDesign d;
    // The design uses "cell" as its cell name and the 140 long names as texts, leaving out the
    // trailing duplicate. Its string table should therefore list the same texts in the same order
    // as the table built above.
    d.cellName = "cell";
    for (qsizetype i = 1; i + 1 < names.size(); ++i) {
        WriteShapeRecord t = box(WriteShapeKind::Text, 1, 0, {0, 0, 1, 1});
        t.text = names.at(i);
        d.shapes.append(t);
    }
    QByteArray file;
    QString error;
    ASSERT_TRUE(assembleDesignFile(d, false, 1, file, error));
    OaDbReader r;
    ASSERT_TRUE(r.openImage(file));
    EXPECT_TRUE(r.warning().isEmpty()) << r.warning().toStdString();
    // Each offset the reader found is mapped to its text, so the offsets from buildUtf8StringTable
    // can be looked up directly. This only matches if the design writer lays out the strings in
    // the same way.
    QHash<quint64, QString> byOffset;
    for (const StringEntry &e : r.impl().strings.entries())
        byOffset.insert(e.offset, e.text);
    for (qsizetype i = 0; i + 1 < names.size(); ++i)
        EXPECT_EQ(byOffset.value(offsets.at(i)), names.at(i)) << i;
    r.decodeTables(kDecodeCellView);
    ASSERT_EQ(r.shapes().size(), d.shapes.size());
    for (qsizetype i = 0; i < 130; ++i)
        EXPECT_EQ(r.shapes().at(i).text(), d.shapes.at(i).text) << i;
}

TEST(StringTable, CapacitiesAndPageWords)
{
    struct Case {
        quint64 used, capacity;
    } cases[] = {{1, 64}, {64, 64}, {65, 128}, {140, 256}, {17750, 32768}, {109667, 131072}, {139425, 147456}};
    // Small sizes round up to a power of two no less than 64: 65 gives 128 and 140 gives 256. The
    // last case, 147456 = 9 × 16384, shows that large sizes are not rounded to a power of two.
    for (const Case &c : cases)
        EXPECT_EQ(stringTableCapacity(c.used), c.capacity) << c.used;
    QByteArray image;
    QList<quint64> offsets;
    // "abc" with its zero uses 4 bytes and reserves the minimum of 64. The whole image is 24
    // bytes, the same size as the empty design's string table section.
    buildUtf8StringTable(offsets, image, {"abc"});
    EXPECT_EQ(image.size(), 24);
    EXPECT_EQ(u32At(image, 0), 64u);
    EXPECT_EQ(u32At(image, 4), 4u);
}

TEST(WriteDesign, PlainDrawingGoesThroughTheSmallDatabase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lib/cell/layout/layout.oa");
    WriteDesign d;
    d.cellName = "cell";
    d.shapes = {box(WriteShapeKind::Rect, 5, 0, {0, 0, 10, 20}), box(WriteShapeKind::Rect, 5, 0, {-5, 3, 7, 9}), box(WriteShapeKind::Ellipse, 5, 0, {1, 1, 4, 4})};
    d.connectivity.prBoundaryBoxes = {{0, 0, 1, 1}}; // alone it does not count
    QString error;
    ASSERT_TRUE(writeDesign(path, d, error)) << error.toStdString();
    const QByteArray image = readAll(path);
    const Toc t = tocOf(image);
    // This design has three sections more than the 18 of the empty design.
    ASSERT_EQ(t.ids.size(), 21);
    // The string table is still id 10 at index 12. It sits at 4540 = 3124 + 1416, where the header
    // ends, so this route does not pad to 8.
    EXPECT_EQ(t.ids.at(12), 10u);
    EXPECT_EQ(t.offsets.at(12), 4540u); // right behind the header, no padding
    OaDbReader r;
    ASSERT_TRUE(r.open(path));
    EXPECT_TRUE(r.warning().isEmpty()) << r.warning().toStdString();
    r.decodeTables(kDecodeCellView);
    // Shapes come back in the order written: index 1 keeps its negative x1, index 2 its ellipse
    // kind and index 0 its layer.
    ASSERT_EQ(r.shapes().size(), 3);
    EXPECT_EQ(r.shapes().at(1).box.x1, -5);
    EXPECT_EQ(r.shapes().at(2).kind, ShapeKind::Ellipse);
    EXPECT_EQ(r.shapes().at(0).layer, 5);

    // One text more and the full assembly writes it: the string table then follows padding.
    d.shapes.append(box(WriteShapeKind::Text, 5, 0, {0, 0, 1, 1}));
    ASSERT_TRUE(writeDesign(path, d, error)) << error.toStdString();
    // With the text added, the string table moves to 4544, the same padded offset as in the empty
    // design.
    EXPECT_EQ(tocOf(readAll(path)).offsets.at(12), 4544u);
}

TEST(WriteDesign, ReplacesTheOldFileWholeAndReportsOpenFailures)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("deep/er/layout.oa");
    WriteDesign d;
    d.cellName = "c";
    d.shapes = {box(WriteShapeKind::Rect, 1, 0, {0, 0, 1, 1})};
    QString error;
    // The first write creates deep/er, and the second write replaces the file the first one left.
    ASSERT_TRUE(writeDesign(path, d, error));
    const QByteArray first = readAll(path);
    d.shapes.append(box(WriteShapeKind::Dot, 2, 0, {4, 4, 4, 4}));
    ASSERT_TRUE(writeDesign(path, d, error));
    const QByteArray second = readAll(path);
    // A different size shows that the second write replaced the content instead of leaving old
    // bytes in place.
    EXPECT_NE(first.size(), second.size());
    // The file still ends in the word that also opens it.
    EXPECT_EQ(u32At(second, second.size() - 4), 0x01234567u);
    // No temporary file stays behind.
    EXPECT_EQ(QDir(dir.filePath("deep/er")).entryList(QDir::Files), QStringList{"layout.oa"});

    // A directory in the way: the open fails with the system's reason.
    const QString blocked = dir.filePath("blocked");
    // A directory at the target path makes the open fail. The message starts with the path and is
    // followed by the system's reason.
    ASSERT_TRUE(QDir().mkpath(blocked));
    EXPECT_FALSE(writeDesign(blocked, d, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("cannot open %1 for writing: ").arg(blocked))) << error.toStdString();
    // The failed write leaves the directory as it was.
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

// The end marker of a compressed file stands after the compressed body, at its place in the stored
// file; a small file (body smaller than header and chunk) still reads whole.
TEST(Compression, SmallCompressedFilesReadWhole)
{
    // One design is empty and one holds a single rectangle; each is compressed and then read
    // straight from memory.
    for (const bool withShape : {false, true}) {
        WriteDesign d;
        d.cellName = "c";
        if (withShape)
            d.shapes = {box(WriteShapeKind::Rect, 1, 0, {0, 0, 1, 1})};
        QByteArray image;
        QString error;
        // The image is assembled with the second argument true, as before every compressDatabase
        // call in these tests. compressDatabase then rewrites image in place and reports any
        // failure through ctx.errorText.
        ASSERT_TRUE(assembleDesignFile(d, true, 5, image, error));
        WriteContext ctx;
        ASSERT_TRUE(compressDatabase(image, ctx)) << ctx.errorText.toStdString();
        OaDbReader reader;
        ASSERT_TRUE(reader.openImage(image)) << reader.lastError().toStdString();
        // An empty reason means the reader decoded every table it found.
        EXPECT_EQ(incompleteDecodeReason(reader).toStdString(), "") << "with shape: " << withShape;
    }
}

TEST(Compression, WritesRevision100AndRefusesWhatItCannotParse)
{
    WriteDesign d;
    d.cellName = "c";
    d.shapes = {box(WriteShapeKind::Text, 1, 0, {0, 0, 1, 1})};
    QByteArray image;
    QString error;
    ASSERT_TRUE(assembleDesignFile(d, true, 5, image, error));
    // plain keeps the uncompressed bytes for the refusal cases below.
    const QByteArray plain = image;
    WriteContext ctx;
    ASSERT_TRUE(compressDatabase(image, ctx)) << ctx.errorText.toStdString();
    // Byte 6 goes from 99, as in plain files, to 100, and the word at the header start, 3124,
    // becomes 0x101.
    EXPECT_EQ(image.at(6), 100);
    EXPECT_EQ(u32At(image, 3124), 0x101u);
    const Toc t = tocOf(image);
    // The header section shrinks from 1416 to 484 bytes.
    EXPECT_EQ(t.sizes.at(0), 484u);
    EXPECT_EQ(t.offsets.at(12), 8u); // the string table's place in the expanded body
    // Compressing twice is refused and leaves the image as it was.
    const QByteArray once = image;
    // The compressed header is too small for the extract step, so a second pass is refused and the
    // bytes stay as they were.
    EXPECT_FALSE(compressDatabase(image, ctx));
    EXPECT_EQ(ctx.errorText, "header too small for DataTblMap/DM4 extract");
    EXPECT_EQ(image, once);

    // Each case must fail with exactly its message and leave the input unchanged. 20 bytes are too
    // small. Overwriting bytes 16 and 17 changes the word that the empty design sets to 129, so
    // the table no longer parses. Cut at byte 100, the buffer ends inside the table of contents.
    // Dropping the last four bytes removes the closing word.
    struct Case {
        QByteArray bytes;
        const char *message;
    } cases[] = {
        {QByteArray(20, '\0'), "buffer too small to compress"},
        {[&] { QByteArray b = plain; b[16] = 1; b[17] = 0; return b; }(), "cannot parse TOC for compression"},
        {plain.left(100), "TOC overruns buffer"},
        {plain.left(plain.size() - 4), "missing or invalid EOD for compression"},
    };
    for (Case &c : cases) {
        // A fresh context for each case keeps one case's message from carrying into the next.
        WriteContext context;
        const QByteArray before = c.bytes;
        EXPECT_FALSE(compressDatabase(c.bytes, context)) << c.message;
        EXPECT_EQ(context.errorText, QString::fromLatin1(c.message));
        EXPECT_EQ(c.bytes, before);
    }
}

TEST(DataDm, OneStringPropertyPerEntryOnADesignNamedData)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lib/cell/data.dm");
    QHash<QString, QString> values = {{"PlandrelData", "a=1"}, {"cdfData", "x y z"}};
    QString error;
    // Each hash entry becomes one string property of the written file.
    ASSERT_TRUE(writeDataDm(path, values, error)) << error.toStdString();
    OaDbReader r;
    ASSERT_TRUE(r.open(path));
    r.decodeTables(kDecodeDataProps);
    QHash<QString, QString> back;
    for (const PropRecord &p : r.properties())
        back.insert(p.name, p.value);
    // Values come back wrapped in double quotes, and the count shows that nothing else was added.
    EXPECT_EQ(back.value("PlandrelData"), "\"a=1\"");
    EXPECT_EQ(back.value("cdfData"), "\"x y z\"");
    EXPECT_EQ(back.size(), 2);
}

TEST(DataDm, ALongValueThatIsMostOfTheFileReadsBack)
{
    // The string table's room is rounded up past the data and then past the whole file's size.
    for (const int length : {9000, 70000}) {
        // A fresh directory for each length, so nothing from the shorter run remains.
        QTemporaryDir dir;
        const QString path = dir.filePath("lib/cell/data.dm");
        const QString value(length, QChar('v'));
        QString error;
        ASSERT_TRUE(writeDataDm(path, QHash<QString, QString>{{"PlandrelData", value}}, error)) << error.toStdString();
        OaDbReader r;
        ASSERT_TRUE(r.open(path)) << length;
        EXPECT_TRUE(r.warning().isEmpty()) << r.warning().toStdString();
        r.decodeTables(kDecodeDataProps);
        ASSERT_EQ(r.properties().size(), 1) << length;
        // Every character comes back, inside the same quotes as short values.
        EXPECT_EQ(r.properties().first().value, QLatin1Char('"') + value + QLatin1Char('"'));
    }
}
