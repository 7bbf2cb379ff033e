// The database text report: its fixed layout on hand-made and writer-made files, its switches,
// hostile inputs and the real sample files.
#include "ImageBuilder.h"
#include "TestFiles.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/OaError.h>
#include <diZedeLib/TextReport.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace oa;
using namespace oatest;

namespace {

// Builds report options from the three section switches, with string sorting off unless asked; any
// other fields of ReportOptions keep their defaults.
ReportOptions options(bool toc, bool strings, bool tables, bool sorted = false)
{
    ReportOptions o;
    o.showToc = toc;
    o.showStrings = strings;
    o.showObjectTables = tables;
    o.sortStrings = sorted;
    return o;
}

// Every section switched on and the string table left in stored order; the default options of the
// report helpers below.
const ReportOptions kAll = options(true, true, true);

// The result of openImage is not checked, so an image that fails to open still yields a report,
// which is then the frame and the error line only (see FailedOpenGivesErrorLineOnly).
QString reportOfImage(const QByteArray &image, const ReportOptions &o = kAll)
{
    OaDbReader r;
    r.openImage(image);
    return dumpText(r, o);
}

// A small design written by our own writer: two shapes (one on a net and pin), an instance, nets,
// a terminal and a property, with a fixed time stamp.
QByteArray writerDesign()
{
    WriteDesign d;
    d.cellName = QStringLiteral("res");
    WriteShapeRecord rect;
    rect.kind = WriteShapeKind::Rect;
    rect.layer = 10;
    rect.purpose = 1;
    rect.box = {0, 0, 200, 100};
    // Net index 0 is the writer's first net. The report numbers nets from 1 and prints this shape
    // as on net "PLUS".
    rect.net = 0;
    WriteShapeRecord poly;
    poly.kind = WriteShapeKind::Polygon;
    poly.layer = 11;
    poly.purpose = 1;
    poly.box = {0, 0, 10, 10};
    poly.points = {{0, 0}, {10, 0}, {10, 10}};
    WriteShapeRecord label;
    label.kind = WriteShapeKind::Text;
    label.layer = 10;
    label.purpose = 2;
    label.text = QStringLiteral("PLUS");
    label.origin = {5, 7};
    label.height = 40;
    // The golden test expects alignment 4 to read back as center-center.
    label.alignment = 4;
    d.shapes = {rect, poly, label};
    WriteInstRecord inst;
    inst.name = QStringLiteral("I0");
    inst.origin = {50, -20};
    inst.orientation = Orientation::R180;
    inst.libName = QStringLiteral("lib");
    inst.cellName = QStringLiteral("via");
    inst.viewName = QStringLiteral("layout");
    d.instances = {inst};
    d.connectivity.nets = {{QStringLiteral("PLUS"), 3, 0, 0}, {QStringLiteral("MINUS"), 3, 0, 0}};
    WriteTermRecord term;
    term.name = QStringLiteral("PLUS");
    // The terminal sits on net index 0 and the pin on terminal index 0, which the report names as
    // term 1 "PLUS" and pin 1 "P1" term 1 "PLUS".
    term.net = 0;
    d.connectivity.terms = {term};
    WritePinRecord pin;
    pin.name = QStringLiteral("P1");
    pin.term = 0;
    d.connectivity.pins = {pin};
    WritePropRecord prop;
    prop.name = QStringLiteral("rho");
    prop.stringValue = QStringLiteral("1k");
    d.connectivity.props = {prop};
    QByteArray image;
    QString error;
    // The fixed time stamp keeps the image the same on every run. ADD_FAILURE is used instead of
    // an ASSERT because ASSERT macros only work in functions returning void; on failure an empty
    // image is returned.
    if (!assembleDesignFile(d, false, 1700000000, image, error))
        ADD_FAILURE() << error.toStdString();
    return image;
}

// Keeps, in report order, every line that starts with one of the prefixes; the break adds a line
// only once even if several prefixes match it.
QStringList linesStartingWith(const QString &text, const QStringList &prefixes)
{
    QStringList kept;
    for (const QString &line : text.split(QLatin1Char('\n')))
        for (const QString &p : prefixes)
            if (line.startsWith(p)) {
                kept << line;
                break;
            }
    return kept;
}

} // namespace

// The whole report of a hand-made design image with no tables: every fixed line of the frame, the
// header, the table of contents, the object-table summary and the string table.
TEST(TextReport, GoldenOfHandMadeImage)
{
    // One body section with dataID 0x13E and eight zero bytes. The TOC check below expects it
    // listed as DataTable with size 8.
    ImageBuilder b;
    b.body = {{0x13E, QByteArray(8, '\0')}};
    const QByteArray image = b.build();
    const QString text = reportOfImage(image);
    const QString sep = QString(64, '-');
    // File and Path are empty because the image was opened from memory, not from a file. The size
    // line divides by 1024.0 to get a fraction shown to two places, followed by the exact byte
    // count.
    QStringList expected = {
        QString(64, '='),
        "File   : ",
        "Path   : ",
        QStringLiteral("Size   : %1 KiB  (%2 bytes)").arg(image.size() / 1024.0, 0, 'f', 2).arg(image.size()),
        sep,
        "Header",
        "  DB type    : oaDesign  (id=0)",
        "  Schema rev : 99",
        "  Byte order : same-endian (native)",
    };
    const QStringList lines = text.split('\n');
    // Needed before indexing lines[i] for every expected line.
    ASSERT_GT(lines.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i;
    // The TOC: headline and one fixed-width line per entry.
    const int toc = lines.indexOf(QRegularExpression("^Table of contents : \\d+ sections \\(start offset \\d+, capacity \\d+\\)$"));
    ASSERT_GT(toc, 0);
    EXPECT_EQ(lines[toc - 1], sep);
    EXPECT_EQ(lines[toc + 1], QStringLiteral("  dataID                name                                offset          size"));
    // A dataID is printed as 0x followed by sixteen zero-padded lowercase hex digits. The name is
    // padded to a fixed width before the offset and size columns.
    EXPECT_TRUE(lines.contains(QRegularExpression("^  0x0000000000000001    Header                        "
                                                  "\\s+\\d+\\s+\\d+$")));
    EXPECT_TRUE(lines.contains(QRegularExpression("^  0x000000000000013e    DataTable\\s+\\d+\\s+8$")));
    // The string table, offsets right-aligned in ten columns.
    const int strings = lines.indexOf(QRegularExpression("^String table : 3 strings, \\d+ B used$"));
    ASSERT_GT(strings, 0);
    EXPECT_EQ(lines[strings + 1], "  @         0  a_04_01");
    EXPECT_EQ(lines[strings + 2], "  @         8  cellViewDdId");
    EXPECT_EQ(lines[strings + 3], "  @        21  net1");
    // The string table is the last section, and the report closes with an empty line.
    EXPECT_TRUE(text.endsWith("  @        21  net1\n\n"));
    // The object-table note is printed even though this image holds no object tables.
    EXPECT_TRUE(text.contains("  (rows = used table slots; columns located by member dataID)\n"));
}

// The record lines of a design written by our own writer (hand-checked against what was written).
TEST(TextReport, GoldenRecordLinesOfWriterDesign)
{
    const QString text = reportOfImage(writerDesign());
    // Only record lines are compared, so offsets and sizes that depend on the writer's layout do
    // not enter the golden list.
    const QStringList got = linesStartingWith(
        text, {"shape #", "  prop ", "inst ", "net ", "term ", "pin ", "prop ", "InstHeader", "Shape :"});
    const QStringList expected = {
        "prop \"rho\" (string): \"1k\"",
        "net 1 name \"PLUS\" scalar sigType signal inBlock inModule",
        "net 2 name \"MINUS\" scalar sigType signal inBlock inModule",
        "term 1 name \"PLUS\" scalar inputOutput",
        "pin 1 \"P1\" term 1 \"PLUS\"",
        "InstHeader + Inst : 1 instances",
        "inst I0 at 50,-20 (R180) to lib/via/layout scalar",
        "Shape : 3 shapes (DBU)",
        "shape #1 Rect ((0,0) (200,100)) on 10/1, on net \"PLUS\"",
        "shape #2 Polygon ((0,0) (10,10)) on 11/1, pointArray( (0,0) (10,0) (10,10) )",
        "shape #3 Text ((0,0) (0,0)) on 10/2, value: \"PLUS\", height 40, position (5,7), alignment center-center font "
        "'roman' visible drafting",
    };
    EXPECT_EQ(got, expected) << text.toStdString();
}

// Each switch adds exactly its own section; the header and the shapes are always there.
TEST(TextReport, SwitchesSelectSections)
{
    const QByteArray image = writerDesign();
    // The mask bits are 1 for the TOC, 2 for strings and 4 for object tables, and all eight
    // combinations are tried. For example, mask 5 turns on the TOC and the tables but not the
    // strings.
    for (int mask = 0; mask < 8; ++mask) {
        const bool toc = mask & 1, strings = mask & 2, tables = mask & 4;
        const QString text = reportOfImage(image, options(toc, strings, tables));
        SCOPED_TRACE(mask);
        EXPECT_TRUE(text.contains("\nHeader\n"));
        EXPECT_TRUE(text.contains("\nShape : 3 shapes (DBU)\n"));
        EXPECT_EQ(text.contains("\nTable of contents : "), toc);
        EXPECT_EQ(text.contains("\nString table : "), strings);
        EXPECT_EQ(text.contains("\nObject tables : "), tables);
        EXPECT_EQ(text.contains("\nObject table blocks\n"), tables);
        // Net records are printed only inside the object-table listings, so they come and go with
        // that switch.
        EXPECT_EQ(text.contains("\nnet 1 name \"PLUS\""), tables);
    }
}

TEST(TextReport, SortedStringsAreInCaseSensitiveOrder)
{
    ImageBuilder b;
    // The strings are stored in the order b, B, a.
    b.strings = {"b", "B", "a"};
    const QString text = reportOfImage(b.build(), options(false, true, false, true));
    // Each pattern matches the end of an entry line, with or without an offset column before it.
    // Case-sensitive order follows character codes: 'B' (0x42) comes before 'a' (0x61), which
    // comes before 'b' (0x62).
    const int B = text.indexOf("  B\n"), a = text.indexOf("  a\n"), lowerB = text.indexOf("  b\n");
    // Only B is checked for presence here; a missing a or b gives -1 and fails the EXPECT_LT
    // checks anyway.
    ASSERT_GE(B, 0);
    EXPECT_LT(B, a);
    EXPECT_LT(a, lowerB);
    const QString unsorted = reportOfImage(b.build(), options(false, true, false));
    // Without sorting, entries stay in stored order, so the lowercase b comes first.
    EXPECT_LT(unsorted.indexOf("  b\n"), unsorted.indexOf("  B\n"));
}

// A second report of the same handle is the same text: the decode steps run once.
TEST(TextReport, RepeatableOnOneHandle)
{
    OaDbReader r;
    ASSERT_TRUE(r.openImage(writerDesign()));
    const QString first = dumpText(r, kAll);
    // The second report must match the first even though the first may have run the lazy decode
    // steps on this handle.
    EXPECT_EQ(dumpText(r, kAll), first);
}

// A file that does not open gives the frame and the error line only, whatever the switches.
TEST(TextReport, FailedOpenGivesErrorLineOnly)
{
    OaDbReader r;
    EXPECT_FALSE(r.openImage(QByteArray("short")));
    const QString text = dumpText(r, kAll);
    // A five-byte image is too short to open. The size stays below 1024, so it is printed in plain
    // bytes. No header or other section appears, even with every switch on.
    EXPECT_EQ(text, QString(64, '=') + "\nFile   : \nPath   : \nSize   : 5 B  (5 bytes)\n" + "ERROR  : "
                        + r.lastError() + "\n\n");
}

// Every truncation of a real design image either fails to open or reports without crashing; an
// OaError of a decode step is the only way out of the report.
TEST(TextReport, TruncatedImagesNeverCrash)
{
    const QByteArray image = writerDesign();
    // The step of size/97 gives about a hundred cuts. qMax(1, …) keeps the step positive for
    // images shorter than 97 bytes, because a step of 0 would never end the loop. Cut 0 is the
    // empty image.
    for (int cut = 0; cut < image.size(); cut += qMax(1, image.size() / 97)) {
        OaDbReader r;
        const bool opened = r.openImage(image.left(cut));
        try {
            const QString text = dumpText(r, kAll);
            // The error line must appear exactly when openImage failed.
            EXPECT_EQ(text.contains("\nERROR  : "), !opened) << cut;
        } catch (const OaError &) {
            // Only an image that opened may throw, because decode steps run while its report is
            // being written.
            EXPECT_TRUE(opened);
        }
    }
}

TEST(TextReport, DecodeErrorPassesThroughDumpText)
{
    // The Shapes step is replaced through a call that takes no reader, so the throwing decoder
    // applies to every reader until it is cleared.
    installStepDecoder(DecodeStep::Shapes, [](OaDbReaderImpl &) { throw OaError(QStringLiteral("bad shape table")); });
    OaDbReader r;
    ASSERT_TRUE(r.openImage(writerDesign()));
    try {
        dumpText(r, kAll);
        // Reached only if dumpText returned without throwing.
        ADD_FAILURE() << "no error";
    } catch (const OaError &e) {
        EXPECT_EQ(e.message(), "bad shape table");
    }
    // Clears the installed Shapes decoder so later readers do not throw.
    installStepDecoder(DecodeStep::Shapes, nullptr);
}

TEST(TextReport, NamesAndFormats)
{
    // Sizes below 1024 stay in bytes. 1048575 is one byte short of a MiB and still prints as
    // 1024.00 KiB. 1073741824 is 1024³, which prints as 1.00 GiB.
    EXPECT_EQ(formatByteSize(0), "0 B");
    EXPECT_EQ(formatByteSize(1023), "1023 B");
    EXPECT_EQ(formatByteSize(1024), "1.00 KiB");
    EXPECT_EQ(formatByteSize(1048575), "1024.00 KiB");
    EXPECT_EQ(formatByteSize(1073741824), "1.00 GiB");
    // Both 0 and all-ones mean unset. A value of 1 is one second past the epoch, printed in UTC
    // with the raw number after it.
    EXPECT_EQ(formatTimestamp(0), "(unset)");
    EXPECT_EQ(formatTimestamp(~quint64(0)), "(unset)");
    EXPECT_EQ(formatTimestamp(1), "1970-01-01T00:00:01Z UTC  (raw 1)");
    EXPECT_EQ(objectTypeName(3, 12), "Net");
    EXPECT_EQ(objectTypeName(1, 3), "Avatar");
    // A number with no name comes back as "type#" plus the number. Values near 2³² print unsigned,
    // not negative.
    EXPECT_EQ(objectTypeName(1, 33), "type#33");
    EXPECT_EQ(objectTypeName(1, 4294967293u), "type#4294967293");
    EXPECT_EQ(objectTypeName(0, 0xFFFFFFFFu), "Database");
    EXPECT_EQ(dmObjectTypeName(16), "Feature");
    EXPECT_EQ(dmDataObjectTypeName(16), "type#16");
    // Unlike the other name lookups, commonObjectTypeName gives an empty string for this number,
    // not type#.
    EXPECT_EQ(commonObjectTypeName(12), "");
    EXPECT_EQ(textAlignmentName(9), "unknown");
    EXPECT_EQ(policyActionName(1), "notPermitted");
    // With empty lists the fallbacks differ. A terminal index is printed one-based (0 gives "term
    // 1"), an instance index zero-based (0 gives "I__0"), a vector definition as nothing, and a
    // layer as its own number.
    EXPECT_EQ(termRefName({}, 0), "term 1");
    EXPECT_EQ(instanceRefName({}, 0), "I__0");
    EXPECT_EQ(vectorInstDefRefName({}, 0), "");
    EXPECT_EQ(layerHeaderLayer({}, 5), "5");
    QList<NetRecord> nets(1);
    nets[0].id = 3;
    // The only net has id 3 and no name, and this lookup gives an empty string.
    EXPECT_EQ(netRefName(nets, 3), "");
    QList<FeatureRecord> features(2);
    features[0].id = 2;
    features[0].name = "second";
    features[1].id = 1;
    features[1].name = "first";
    // The lookup goes by list position, not by id: index 0 is the row with id 2, named "second".
    EXPECT_EQ(featureRefName(features, 0), "second");
}

namespace {

// The view directory of cellA/layout in a library at lib, with its master.tag and a layout.oa the
// writer wrote; empty when it cannot be made.
QString layoutView(const QDir &lib)
{
    const QString view = lib.filePath("cellA/layout");
    QString error;
    // Makes cellA/layout, an empty .oalib at the library root and an empty master.tag, then
    // commits the writer's design as layout.oa. The || chain stops at the first step that fails.
    if (!lib.mkpath("cellA/layout") || !QFile(lib.filePath(".oalib")).open(QIODevice::WriteOnly)
        || !QFile(view + "/master.tag").open(QIODevice::WriteOnly)
        || !commitFile(view + "/layout.oa", writerDesign(), error))
        return QString();
    return view;
}

} // namespace

TEST(TextReport, ManagedFilesAndSideFileProperties)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QDir lib(tmp.path());
    const QString view = layoutView(lib);
    ASSERT_FALSE(view.isEmpty());
    // A lock file and a name ending in '-' count as auxiliary (see IsAuxiliaryAndKinds), so the
    // expected managed-file list leaves them out, along with master.tag.
    QFile(view + "/layout.oa.cdslck").open(QIODevice::WriteOnly);
    QFile(view + "/notes-").open(QIODevice::WriteOnly);
    QString error;
    // The view and the library each get a data.dm holding one string property.
    ASSERT_TRUE(writeDataDm(view + "/data.dm", {{"viewProp", "v1"}}, error)) << error.toStdString();
    ASSERT_TRUE(writeDataDm(lib.filePath("data.dm"), {{"techLibName", "tech"}}, error));
    OaDbReader r;
    ASSERT_TRUE(r.open(view + "/layout.oa"));
    // With every switch off, the managed-file and property blocks are still printed.
    const QString text = dumpText(r, options(false, false, false));
    const QString expected = "managed files:\nDMData (" + QFileInfo(view + "/data.dm").absoluteFilePath()
        + ")\nmaskLayout (" + QFileInfo(view + "/layout.oa").absoluteFilePath() + ")\n"
        + "view properties:\nviewProp(StringProp): v1\n" + "library properties:\ntechLibName(StringProp): tech\n";
    EXPECT_TRUE(text.contains(expected)) << text.toStdString();
    // The File line shows only the file name, and the Path line shows its absolute path.
    EXPECT_TRUE(text.startsWith(QString(64, '=') + "\nFile   : layout.oa\nPath   : "
                                + QFileInfo(view + "/layout.oa").absoluteFilePath() + "\n"));
}

// A side file that does not read leaves its block out, without a message; the others are written.
TEST(TextReport, UnreadableSideFileLeavesOnlyItsBlockOut)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QDir lib(tmp.path());
    const QString view = layoutView(lib);
    ASSERT_FALSE(view.isEmpty());
    QString error;
    // The view's data.dm is overwritten with bytes that are not a database, while the library's
    // data.dm stays valid.
    ASSERT_TRUE(commitFile(view + "/data.dm", QByteArray("not a database file"), error)) << error.toStdString();
    ASSERT_TRUE(writeDataDm(lib.filePath("data.dm"), {{"techLibName", "tech"}}, error));
    OaDbReader r;
    ASSERT_TRUE(r.open(view + "/layout.oa"));
    const QString text = dumpText(r, options(false, false, false));
    EXPECT_FALSE(text.contains("view properties")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nlibrary properties:\ntechLibName(StringProp): tech\n")) << text.toStdString();
}

// A side file's hierarchical property holds the properties its row owns. Rows of a damaged file that
// share a number or own each other are still written once each: the section stays as long as the list.
TEST(TextReport, SideFileHierarchiesWriteEachPropertyOnce)
{
    // ownerIndex is the zero-based id of the owning property, and -1 marks a top-level one with
    // owner type -1 as well. Value type 9 makes a hierarchical property with no value, and type 4
    // a string printed without its quotes.
    const auto property = [](const char *name, quint32 id, qint32 owner, bool hierarchical) {
        PropRecord p;
        p.id = id;
        p.name = name;
        p.valueType = hierarchical ? 9 : 4;
        p.value = hierarchical ? QString() : QStringLiteral("\"v\"");
        p.ownerIndex = owner;
        p.ownerType = owner == -1 ? -1 : 0;
        return p;
    };
    struct Case {
        const char *name;
        QList<PropRecord> props;
        QString expected;
    };
    // In "tree", h and m are owned by id 1 (t) and l by id 2 (h). In "rows sharing a number",
    // every row has id 1, so each row nests under the previous one once. In "rows owning each
    // other", b (id 1) sits under a (id 2), and a is not written again under b.
    const Case cases[] = {
        {"tree",
         {property("t", 1, -1, true), property("h", 2, 0, true), property("l", 0, 1, false), property("m", 0, 0, false)},
         "t(HierProp): {\n - h(HierProp): {\n - l(StringProp): v\n}\n - m(StringProp): v\n}\n"},
        {"rows sharing a number",
         {property("t", 1, -1, true), property("a", 1, 0, true), property("b", 1, 0, true), property("c", 1, 0, true)},
         "t(HierProp): {\n - a(HierProp): {\n - b(HierProp): {\n - c(HierProp): {\n}\n}\n}\n}\n"},
        {"rows owning each other",
         {property("t", 1, -1, true), property("a", 2, 0, true), property("b", 1, 1, true)},
         "t(HierProp): {\n - a(HierProp): {\n - b(HierProp): {\n}\n}\n}\n"},
    };
    for (const Case &c : cases) {
        QString text;
        QTextStream out(&text);
        writeDmPropertySection(out, "view properties", c.props);
        out.flush();
        EXPECT_EQ(text, "view properties:\n" + c.expected) << c.name;
    }
    // Forty rows sharing one number: one line each (written under every row that holds them, they
    // were 2^64 lines).
    QList<PropRecord> shared = {property("t", 1, -1, true)};
    for (int i = 0; i < 40; ++i)
        shared.append(property("s", 1, 0, true));
    QString text;
    QTextStream out(&text);
    writeDmPropertySection(out, "view properties", shared);
    out.flush();
    // One headline plus two lines for each of the 41 hierarchical rows: the opening
    // "name(HierProp): {" line and the closing "}".
    EXPECT_EQ(text.count(QLatin1Char('\n')), 1 + 2 * 41);
}

TEST(TextReport, IsAuxiliaryAndKinds)
{
    // Auxiliary names include master.tag, lock, cache and temporary files, .nfs files, names
    // ending in '+' or '-', and .oa.txt. The lock suffix matches in either case.
    for (const char *name : {"master.tag", "x.CDSLCK", "a.oacache", "b.tmp", ".nfs123", "c+", "d-", "e.oa.txt"})
        EXPECT_TRUE(isAuxiliaryFile(name)) << name;
    EXPECT_FALSE(isAuxiliaryFile("layout.oa"));
    // Managed kinds ignore case, and a name with no known kind is returned as it is.
    EXPECT_EQ(managedFileKind("LAYOUT.OA"), "maskLayout");
    EXPECT_EQ(managedFileKind("DATA.DM"), "DMData");
    EXPECT_EQ(managedFileKind("readme"), "readme");
}

// The pin names of a real schematic are attribute displays: each shows the terminal it names,
// with its own place and drawing; the freed row between them is not listed.
TEST(TextReport, RealSchematicShowsItsTextDisplays)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    OaDbReader r;
    ASSERT_TRUE(r.open(root + "/aureo_lib/vertical_relay/schematic/sch.oa")) << r.lastError().toStdString();
    // Default options. Shapes are listed whatever the switches are (see SwitchesSelectSections).
    const QString text = dumpText(r, ReportOptions());
    for (const char *line :
         {"shape #1 Shape ((-317,95) (-295,105)) on 229/237, display of Term #1 attribute 0 format 1, value: \"NO\", "
          "height 10, position (-295,100), alignment center-right font 'stick' visible drafting\n",
          "shape #2 Shape ((-328,-5) (-295,5)) on 229/237, display of Term #2 attribute 0 format 1, value: \"COM\", "
          "height 10, position (-295,0), alignment center-right font 'stick' visible drafting\n",
          "shape #5 Shape ((-151,94) (-95,105)) on 229/237, display of Term #3 attribute 0 format 1, value: "
          "\"CTRL_P\", height 10, position (-95,100), alignment center-right font 'stick' visible drafting\n",
          "shape #9 Shape ((-152,-6) (-95,5)) on 229/237, display of Term #4 attribute 0 format 1, value: "
          "\"CTRL_N\", height 10, position (-95,0), alignment center-right font 'stick' visible drafting\n"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;
    // Shape #7 must not appear at all.
    EXPECT_FALSE(text.contains(QLatin1String("shape #7 ")));
}

// The largest real layout: every TOC entry is listed, and the listings are there.
TEST(TextReport, RealLayoutListsEveryTocEntry)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    QString largest;
    // Starting at -1 lets even an empty layout.oa be chosen when it is the only one.
    qint64 size = -1;
    for (const QString &f : databaseFiles(root))
        if (f.endsWith("/layout.oa") && QFileInfo(f).size() > size) {
            size = QFileInfo(f).size();
            largest = f;
        }
    ASSERT_FALSE(largest.isEmpty());
    OaDbReader r;
    ASSERT_TRUE(r.open(largest)) << r.lastError().toStdString();
    r.decodeTables(kDecodeCellView);
    const QString text = dumpText(r, kAll);
    const QStringList lines = text.split('\n');
    QSet<QString> listed;
    for (const QString &line : lines)
        if (line.startsWith("  0x") && line.size() > 22)
            listed.insert(line.mid(2, 18) + "|" + line.mid(24, 28).trimmed());
    for (const FileTocEntry &e : r.impl().toc) {
        // Rebuilds the id the way the report prints it: lowercase hex, padded to sixteen digits.
        const QString id = "0x" + QString::number(e.dataID, 16).rightJustified(16, '0');
        EXPECT_TRUE(listed.contains(id + "|" + tocSectionName(e.dataID))) << id.toStdString();
    }
    // The shape and string counts in the report must equal what the reader itself decoded.
    EXPECT_TRUE(text.contains(QStringLiteral("\nShape : %1 shapes (DBU)\n").arg(r.shapes().size())));
    EXPECT_TRUE(text.contains(QStringLiteral("\nString table : %1 strings, ").arg(r.impl().strings.entries().size())));
}

namespace {

// A decoded record with every step marked done, so the listings print exactly the rows a test sets.
OaDbReaderImpl decodedRecord(quint16 dbType)
{
    OaDbReaderImpl h;
    h.opened = true;
    h.dbType = dbType;
    // With every step flag set, the report runs no decode step that could replace the lists a test
    // fills in.
    h.dataTblMapParsed = h.stringTableParsed = true;
    h.shapesDecoded = h.instancesDecoded = h.objectTablesDecoded = true;
    h.pythonCellDefDone = h.skillPcellDefDone = h.skillPcellPartsDone = true;
    ObjectTableInfo prop;
    prop.dataID = 0xc;
    prop.complete = true;
    h.objectTables = {prop};
    // One complete property table, dataID 0xc, mapped in dataTblMap, so the object-table listings
    // have a table to print.
    h.dataTblMap.insert(0xc, 0);
    return h;
}

QString reportOf(OaDbReaderImpl &h, const ReportOptions &o = options(false, false, true))
{
    QString text;
    {
        // The stream is destroyed at the end of the inner block, which flushes it into text before
        // text is returned.
        QTextStream out(&text);
        writeDatabaseReport(h, out, o);
    }
    return text;
}

// The default kind 4 prints as "(string)". Kind 0 prints as "(int)", and kind 13 has no type
// label.
PropRecord prop(const char *name, qint32 ownerType, qint32 ownerIndex, quint8 kind = 4, const char *value = "")
{
    PropRecord p;
    p.name = name;
    p.ownerType = ownerType;
    p.ownerIndex = ownerIndex;
    p.valueType = kind;
    p.value = value;
    return p;
}

} // namespace

// Properties of shapes are printed under the shapes, also for shapes that were not decoded.
TEST(TextReportListings, ShapePropertiesFollowTheirShapes)
{
    OaDbReaderImpl h = decodedRecord(0);
    ShapeRecord s;
    s.row = 0;
    s.kind = ShapeKind::Rect;
    s.box = {0, 0, 4, 4};
    h.shapeLists.shapes = {s};
    // Owner type 26 attaches a property to a shape row. Row 0 is shape #1, which gets a and c in
    // list order. Row 7 has no decoded shape, so it is printed as shape #8 with no geometry.
    h.objectLists.properties = {prop("a", 26, 0, 0, "1"), prop("b", 26, 7, 4, ""), prop("c", 26, 0, 13, "x")};
    const QString text = reportOf(h);
    // None of the properties is top-level, so the Prop section counts 0.
    EXPECT_TRUE(text.contains("\nProp : 0\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nshape #1 Rect ((0,0) (4,4))\n  prop \"a\" (int): 1\n  prop \"c\": x\n"
                              "shape #8 (geometry not shown)\n  prop \"b\" (string)\n"))
        << text.toStdString();
}

TEST(TextReportListings, OwnersOfProperties)
{
    OaDbReaderImpl h = decodedRecord(0);
    // Owner type 12 is a net, index 2 names Net #3 (one-based), and index -1 names only the type.
    // Owner type 0 with index 4 reads as Prop #5, and an owner of -1/-1 adds nothing.
    h.objectLists.properties = {prop("top", -1, -1), prop("onNet", 12, 2), prop("onNets", 12, -1),
                                prop("inHier", 0, 4)};
    const QString text = reportOf(h);
    EXPECT_TRUE(text.contains("\nProp : 4\nprop \"top\" (string)\nprop \"onNet\" (string) on Net #3\n"
                              "prop \"onNets\" (string) on Net\nprop \"inHier\" (string) on Prop #5\n"))
        << text.toStdString();
}

// One PR boundary with a box stands for all boundaries; without boxes every boundary is listed.
TEST(TextReportListings, Boundaries)
{
    OaDbReaderImpl h = decodedRecord(0);
    BoundaryRecord area;
    area.index = 1;
    area.kind = 0;
    area.name = "a";
    BoundaryRecord pr;
    pr.index = 2;
    pr.kind = 1;
    pr.box = {0, 0, 10, 20};
    pr.boxSet = true;
    h.objectLists.boundaries = {area, pr};
    // With a box set, the PR boundary prints its four corners, starting at the lower left and
    // going up first, and the boundary list is left out.
    QString text = reportOf(h);
    EXPECT_TRUE(text.contains("\npr-boundary:\n( 0,0) ( 0,20) ( 10,20) ( 10,0)\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("boundary 1"));
    h.objectLists.boundaries[1].boxSet = false;
    h.objectLists.boundaries[1].points = {{1, 2}, {3, 4}};
    h.objectLists.boundaries[1].hasPoints = h.objectLists.boundaries[1].pointsStored = true;
    text = reportOf(h);
    // Without a box, both boundaries are listed, and the stored points follow the pr entry.
    EXPECT_TRUE(text.contains("\nBoundary : 2\nboundary 1 \"a\" subtype area\n"
                              "boundary 2 subtype pr storedPoints points (1,2) (3,4)\n"))
        << text.toStdString();
}

TEST(TextReportListings, ReferencesByName)
{
    OaDbReaderImpl h = decodedRecord(0);
    PinRecord pin;
    pin.id = 1;
    pin.name = "P";
    pin.term = 0;
    h.objectLists.pins = {pin};
    ConnectDefRecord c;
    c.id = 1;
    c.object = 4;
    h.objectLists.connectDefs = {c};
    ModuleRecord young, old;
    young.index = 1;
    young.name = "m";
    young.timeStamp = 999999999;
    old.index = 2;
    old.name = "n";
    old.timeStamp = 1000000000;
    h.objectLists.modules = {young, old};
    BlockRecord b;
    b.index = 1;
    // The inverted box (left 5, right 1) is expected to leave the block line with no box.
    b.bbox = {5, 0, 1, 1};
    h.objectLists.blocks = {b};
    GuideRecord noNet;
    noNet.index = 1;
    noNet.endPoint = {5, 5};
    noNet.beginLayer = 0;
    noNet.endLayer = 1;
    GuideRecord onNet = noNet;
    onNet.index = 2;
    // Layers of -1 drop the layers part. The first guide's layers 0 and 1 are looked up in the
    // layer-header rows, which give 7 and 9.
    onNet.beginLayer = onNet.endLayer = -1;
    onNet.net = 1;
    h.objectLists.guides = {noNet, onNet};
    h.shapeLists.layerHeaderRows = {{0, 7, 0}, {1, 9, 0}};
    NetRecord vdd;
    vdd.id = 1;
    vdd.name = "VDD";
    h.objectLists.nets = {vdd};
    const QString text = reportOf(h);
    EXPECT_TRUE(text.contains("\nGuide : 2\nguide 1 (0,0) (5,5) layers 7/9\nguide 2 (0,0) (5,5) net \"VDD\"\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\npin 1 \"P\" term 1\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nconnectDef 1 object #5\n"));
    // A time stamp of 999999999 prints raw, while 1000000000 prints as a UTC time with the raw
    // value after it.
    EXPECT_TRUE(text.contains("\nmodule 1 name \"m\"\n  timeStamp 999999999\n"));
    EXPECT_TRUE(text.contains("\nmodule 2 name \"n\"\n  timeStamp 2001-09-09T01:46:40Z UTC  (raw 1000000000)\n"));
    EXPECT_TRUE(text.contains("\nblock 1\n"));
}

// An instance terminal's terminal is a position in its master's terminals, named by the list the
// design keeps beside the instance (not the design's own terminal table, which named them before);
// without that list the report, which reads no master, gives the position. Instance terminals find
// their instance by its row.
TEST(TextReportListings, InstanceTerminalsNameTheTerminalsTheDesignKept)
{
    OaDbReaderImpl h = decodedRecord(0);
    InstRecord kept;
    kept.name = "R0";
    kept.row = 0;
    kept.masterTerms = QStringList{"PLUS", "", "MINUS"};
    InstRecord none = kept;
    none.name = "R1";
    none.row = 3; // rows 1 and 2 are not instances
    none.masterTerms.clear();
    h.instanceLists.instances = {kept, none};
    TermRecord own;
    own.id = 1;
    own.name = "TERM1";
    // The design's own terminals all carry the name TERM1, so a line that names TERM1 would show
    // that the wrong table was read.
    h.objectLists.terms = {own, own, own};
    const struct {
        qint32 inst, term;
        const char *line;
    } cases[] = {
        {0, 0, "instTerm 1 inst \"R0\" term \"PLUS\" ref"},
        {0, 2, "instTerm 2 inst \"R0\" term \"MINUS\" ref"},
        {0, 1, "instTerm 3 inst \"R0\" term #2 ref"},   // a position the list names nothing at
        {0, 3, "instTerm 4 inst \"R0\" term #4 ref"},   // past the list: the live table is not asked
        {3, 0, "instTerm 5 inst \"R1\" term #1 ref"},   // no list kept
        {1, 0, "instTerm 6 inst \"I__1\" term #1 ref"}, // a row that is no decoded instance
        {-1, 1, "instTerm 7 term #2 ref"},
        {0, -1, "instTerm 8 inst \"R0\" ref"},
    };
    QStringList expected;
    for (const auto &c : cases) {
        InstTermRecord it;
        // Ids follow insertion order from 1, matching instTerm 1 to 8 in the expected lines.
        it.id = quint32(h.objectLists.instTerms.size() + 1);
        it.inst = c.inst;
        it.term = c.term;
        h.objectLists.instTerms << it;
        expected << QLatin1String(c.line);
    }
    const QString text = reportOf(h);
    EXPECT_TRUE(text.contains(QLatin1Char('\n') + expected.join(QLatin1Char('\n')) + QLatin1Char('\n')))
        << text.toStdString();
}

// The bundled resistor schematic names its resistor's terminals PLUS and MINUS in the list it keeps
// for analogLib/res; its own terminals TERM1 and TERM2 are the nets they sit on.
TEST(TextReport, RealSchematicNamesInstanceTerminalsAsItKeptThem)
{
    OaDbReader r;
    // The path comes from the PLANDREL_TESTDATA environment variable. When it is unset, the path
    // starts at the filesystem root and the open assertion fails.
    const QString path = QString::fromLocal8Bit(qgetenv("PLANDREL_TESTDATA")) +
                         QStringLiteral("/aureo-mini/aureo_lib/resistor/schematic/sch.oa");
    ASSERT_TRUE(r.open(path)) << r.lastError().toStdString();
    const QString text = dumpText(r, options(false, false, true));
    EXPECT_TRUE(text.contains("\ninstTerm 1 inst \"R0\" term \"PLUS\" net \"TERM1\" ref inBlock inModule\n"
                              "instTerm 2 inst \"R0\" term \"MINUS\" net \"TERM2\" ref inBlock inModule\n"))
        << text.toStdString();
}

TEST(TextReportListings, VectorInstancesAndSkillSource)
{
    OaDbReaderImpl h = decodedRecord(0);
    InstRecord plain;
    plain.name = "V0";
    plain.kind = InstKind::Vector;
    InstRecord bus = plain;
    bus.name = "V1";
    // aux0 0 picks the first vector instance definition, "D", and aux1 3 shows as [3:?]. The plain
    // instance, with neither set, shows only "vector".
    bus.aux0 = 0;
    bus.aux1 = 3;
    VectorInstDefRecord def;
    def.id = 1;
    def.name = "D";
    h.objectLists.vectorInstDefs = {def};
    h.instanceLists.instances = {plain, bus};
    h.skillPcellDef.found = true;
    h.skillPcellDef.source = "a\n\nb\n";
    // sourceLen is printed as stored, 5, not the source's length of six characters.
    h.skillPcellDef.sourceLen = 5;
    const QString text = reportOf(h);
    EXPECT_TRUE(text.contains("\ninst V0 at 0,0 () vector\ninst V1 at 0,0 () vector vector def=\"D\" [3:?]\n"))
        << text.toStdString();
    // Each source line is indented two spaces, and empty lines become two spaces alone. The
    // trailing newline of "a\n\nb\n" gives a fourth, empty line.
    EXPECT_TRUE(text.contains("\nSkill PcellDef\n  sourceLen  : 5\n  toc        : dataID 0x0  offset 0  size 0\n"
                              "---- Skill source ----\n  a\n  \n  b\n  \n---- end Skill source ----\n"))
        << text.toStdString();
}

TEST(TextReportListings, TechnologyAppObjectsAndPurposes)
{
    OaDbReaderImpl h = decodedRecord(1);
    AppObjectRecord app;
    app.name = "techLPP";
    app.rowCount = 100;
    // Sixteen rows are held out of a row count of 100.
    for (quint32 i = 1; i <= 16; ++i)
        app.rows.append({i, QString()});
    h.objectLists.appObjects = {app};
    h.objectLists.purposeNames = {{1, 1, "drawing"}, {2, 300, "Drawing"}};
    const QString text = reportOf(h);
    EXPECT_TRUE(text.contains("\nAppObject techLPP : 100\n  appObject 1\n")) << text.toStdString();
    // The remainder is the row count minus the rows shown: 100 − 16 = 84.
    EXPECT_TRUE(text.contains("\n  appObject 16\n  ... (84 more rows)\n"));
    // The purpose with number 1 prints as reserved without its number. Purpose 300 prints with its
    // number.
    EXPECT_TRUE(text.contains("\nPurpose : 2\npurpose \"drawing\" (reserved)\npurpose 300 \"Drawing\"\n"));
}

TEST(TextReportListings, NothingParsedGivesNoTableSections)
{
    OaDbReaderImpl h = decodedRecord(0);
    // With neither the table map nor the string table parsed, no object-table section is printed
    // even with every switch on. The string-table line carries the reader's warning in
    // parentheses.
    h.dataTblMapParsed = false;
    h.stringTableParsed = false;
    h.warning = "string table layout does not match (offset 1, size 2)";
    const QString text = reportOf(h, kAll);
    EXPECT_FALSE(text.contains("Object table"));
    EXPECT_TRUE(text.contains("\nString table : not decoded  (string table layout does not match (offset 1, size 2))\n"));
}

// Header lines that depend on the byte order and the compression mode.
TEST(TextReport, HeaderByteOrderAndCompression)
{
    struct Case {
        bool swapped;
        quint32 zFlags;
        bool whole;
        const char *byteOrder;
        const char *compression;
    };
    // A swapped image gives the opposite-endian line. A nonzero zFlags adds a compression line
    // with the flags in hex, and whole-database compression adds its own tag. The two zFlags-0
    // cases check only the byte-order line.
    const Case cases[] = {
        {false, 0, false, "  Byte order : same-endian (native)\n", nullptr},
        {true, 0, false, "  Byte order : opposite-endian (swapped on read)\n", nullptr},
        {false, 0x102, false, "  Byte order : same-endian (native)\n", "  Compression : zFlags=0x102  (COMPRESSED)\n"},
        {false, 0x101, true, "  Byte order : same-endian (native)\n",
         "  Compression : zFlags=0x101  (COMPRESSED, whole-database)\n"},
    };
    for (const Case &c : cases) {
        ImageBuilder b;
        b.swapped = c.swapped;
        b.zFlags = c.zFlags;
        b.compressWhole = c.whole;
        const QString text = reportOfImage(b.build());
        // The trace shows only zFlags, so it does not tell apart the first two cases, which both
        // use 0.
        SCOPED_TRACE(c.zFlags);
        EXPECT_TRUE(text.contains(c.byteOrder)) << text.toStdString();
        if (c.compression) {
            EXPECT_TRUE(text.contains(c.compression)) << text.toStdString();
        }
    }
}
