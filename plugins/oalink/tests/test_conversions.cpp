// The value conversions between host and kit, and the parameter entries with the host cell names.
#include "kit/Conversions.h"
#include "pcell/PcellParams.h"

#include <oaLibraries/ListText.h>

#include <oakit/oaKitTesting.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>

#include <gtest/gtest.h>

using namespace OpenAccess_4;

namespace {

struct OrientationCase
{
    const char *text;
    int code;
    bool orthogonal;
};

// Beyond the eight plain texts, the rows expect surrounding blanks to be ignored (" R90M " gives
// 7). "R45" and "R360" give 0 and clear the flag. Other texts that match no orientation, such as
// "MM", "R-90" or "Rabc", give 0 with the flag set, while "xR90" gives 3 and "R90R180" gives 1.
const OrientationCase kOrientations[] = {
    {"", 0, true},         {"R90", 3, true},      {"R180", 2, true},   {"R270", 1, true},
    {"M", 6, true},        {"R90M", 7, true},     {"R180M", 4, true},  {"R270M", 5, true},
    {" R90M ", 7, true},   {"R45", 0, false},     {"MM", 0, true},     {"R-90", 0, true},
    {"R90R180", 1, true},  {"R360", 0, false},    {"xR90", 3, true},   {"Rabc", 0, true},
};

} // namespace

TEST(LinkConversions, OrientationTextsAndCodesMapBothWays)
{
    for (const OrientationCase &c : kOrientations) {
        // Starts from the opposite of the expected flag, so the next check passes only if
        // parseOrientation writes the flag.
        bool orthogonal = !c.orthogonal;
        EXPECT_EQ(parseOrientation(QString::fromLatin1(c.text), &orthogonal), c.code) << c.text;
        EXPECT_EQ(orthogonal, c.orthogonal) << c.text;
    }
    // Each code from 0 to 7 must survive the trip to text and back; codes outside that range give
    // an empty text.
    for (int code = 0; code < 8; ++code)
        EXPECT_EQ(parseOrientation(orientationText(code)), code) << code;
    EXPECT_EQ(orientationText(8), QString());
    EXPECT_EQ(orientationText(-1), QString());
}

TEST(LinkConversions, AnglesAlignmentsAndVectors)
{
    // The expected codes show that angles are first brought into 0..359 (-90 acts as 270, 450 as
    // 90, 720 and -360 as 0) and then binned: 45..135 gives 1, 136..225 gives 2, 226..315 gives 3,
    // and everything else gives 0.
    const std::pair<int, int> angles[] = {{-90, 3}, {450, 1}, {316, 0}, {720, 0}, {0, 0},  {44, 0},
                                          {45, 1},  {135, 1}, {136, 2}, {225, 2}, {226, 3}, {315, 3}, {-360, 0}};
    for (const auto &[degrees, code] : angles)
        EXPECT_EQ(hostAngleToOrient(degrees), code) << degrees;
    // All nine kit alignment codes must come back unchanged through the host form.
    for (int kit = 0; kit < 9; ++kit)
        EXPECT_EQ(hostAlignToOa(oaAlignToHost(kit)), kit);
    // Host value 3 gives kit code 0; kit code 9 lies outside the table and gives -1 and an empty
    // name.
    EXPECT_EQ(hostAlignToOa(3), 0);
    EXPECT_EQ(oaAlignToHost(9), -1);
    EXPECT_EQ(alignmentName(9), QString());
    EXPECT_EQ(alignmentName(4), QStringLiteral("center-center"));
    EXPECT_EQ(oaAlignToHost(7), 6);
    // The text is split at the slash: with no slash both parts read as 0, and a part that is not a
    // number reads as 0 while the other part is kept.
    EXPECT_EQ(parseVectorText(QStringLiteral("12/-5")), QPoint(12, -5));
    EXPECT_EQ(parseVectorText(QStringLiteral("7")), QPoint(0, 0));
    EXPECT_EQ(parseVectorText(QStringLiteral("a/3")), QPoint(0, 3));
    EXPECT_EQ(vectorToSlashText(-3, 4), QStringLiteral("-3/4"));
    EXPECT_EQ(vectorToSpacedText(10, -20), QStringLiteral("10 -20"));
}

TEST(LinkConversions, TextsGoToTheKitAsLatin1NamesAsUtf8AndBothComeBackAsUtf8)
{
    // Forward slashes become backslashes in the kit path.
    EXPECT_EQ(toOaPath(QStringLiteral("/home/u/lib")).bytes(), QByteArray("\\home\\u\\lib"));
    // toOaString encodes as Latin-1, so é becomes the single byte 0xE9.
    EXPECT_EQ(toOaString(QString::fromUtf8("caf\u00e9")).bytes(), QByteArray("caf\xe9"));
    // A name with a character outside Latin-1 is refused: replaced by "?", two names would become one.
    for (const char *name : {"\u20ac", "\u65e5\u672c", "a\u4e2d"})
        EXPECT_THROW(toOaScalarName(QString::fromUtf8(name)), QString) << name;
    // Names go as UTF-8, the form the kit answers in and files keep: each comes back as it was.
    EXPECT_EQ(toOaScalarName(QString::fromUtf8("caf\u00e9")).bytes(), QByteArray("caf\xc3\xa9"));
    // One of these names is made of characters that look like UTF-8 bytes read as Latin-1; because
    // names are sent and read back as UTF-8, each comes back unchanged.
    for (const char *name : {"net\u00b5", "I\u00e9", "\u00c3\u00a9", "\u00ff"})
        EXPECT_EQ(scalarNameText(toOaScalarName(QString::fromUtf8(name))), QString::fromUtf8(name)) << name;
    // The kit's bytes are read as UTF-8, so the two-byte form comes back as one é.
    EXPECT_EQ(oaStringText(oaString("caf\xc3\xa9")), QString::fromUtf8("caf\u00e9"));
    // Brackets in a name do not make toOaName produce anything but a scalar name.
    EXPECT_EQ(toOaName(QStringLiteral("d[3]")).getType(), oacScalarNameType);
    EXPECT_EQ(scalarNameText(toOaScalarName(QStringLiteral("cell"))), QStringLiteral("cell"));
    QPolygon polygon;
    polygon << QPoint(1, 2) << QPoint(-3, 4);
    // Points keep their order and sign through the kit array and back.
    EXPECT_EQ(toQPolygon(toOaPointArray(polygon)), polygon);
}

// Paths go to the kit as the file system names the file, each character kept: in Latin-1, p\u20ac
// would be p? and lib\u00c3\u00a9 the bytes of lib\u00e9.
TEST(LinkConversions, PathsGoToTheKitInTheFileSystemsEncodingAndComeBackSo)
{
    // The first two paths hold characters outside Latin-1; the third and fourth differ only in
    // whether é is written as two characters or one.
    const char *const paths[] = {"/d/p\u20ac/l2", "/d/p\u0100/l3", "/d/lib\u00c3\u00a9", "/d/lib\u00e9", "/d/plain"};
    for (const char *utf8 : paths) {
        const QString path = QString::fromUtf8(utf8);
        QString backslashed = path;
        backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
        // The expected bytes are what QFile::encodeName gives for the backslashed path, so the
        // check follows the file system's encoding of the test run.
        EXPECT_EQ(toOaPath(path).bytes(), QFile::encodeName(backslashed)) << utf8;
        // Reading back takes the encoded bytes with forward slashes and must yield the original
        // text.
        EXPECT_EQ(oaPathText(oaString(QFile::encodeName(path))), path) << utf8;
    }
    // The two spellings of the é path must not collapse to the same kit bytes.
    EXPECT_NE(toOaPath(QString::fromUtf8(paths[2])).bytes(), toOaPath(QString::fromUtf8(paths[3])).bytes());
}

namespace {

// Builds a named integer parameter for the arrays below; textParam does the same for a string
// value.
oaParam intParam(const char *name, int v)
{
    oaParam p;
    p.setName(oaString(name));
    p.setIntVal(v);
    return p;
}

oaParam textParam(const char *name, const char *v)
{
    oaParam p;
    p.setName(oaString(name));
    p.setStringVal(oaString(v));
    return p;
}

// Lower-case hex MD5 of the bytes, the form that the expected host cell names end in.
QString md5(const char *bytes) { return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()); }

} // namespace

TEST(LinkPcellParams, HostCellNamesCarryViewForeignLibraryAndDigest)
{
    oaParamArray params;
    params.append(intParam("w", 2));
    params.append(textParam("model", "nfet"));
    const oaNativeNS ns;
    const ParamEntryList entries = paramArrayEntries(oaScalarName(ns, "lib"), oaScalarName(ns, "nch"),
                                                     oaScalarName(ns, "layout"), params);
    // With view layout and the same library as the host's, the name is the cell, a tilde and the
    // MD5 of each parameter written as name=value; in array order.
    EXPECT_EQ(hostCellName(entries, QStringLiteral("lib")), QStringLiteral("nch~") + md5("w=2;model=nfet;"));
    // With no parameters, view schematic and library other instead of lib, the view is joined with
    // an underscore and the library follows the tilde in place of a digest.
    EXPECT_EQ(hostCellName(paramArrayEntries(oaScalarName(ns, "other"), oaScalarName(ns, "nch"),
                                             oaScalarName(ns, "schematic"), oaParamArray()),
                           QStringLiteral("lib")),
              QStringLiteral("nch_schematic~other"));
    // A double of 0.1 is read as single precision and written with six digits.
    oaParam d;
    d.setName(oaString("x"));
    d.setDoubleVal(0.1);
    EXPECT_EQ(entryOfParam(d)->valueText(), QStringLiteral("0.1"));
    ParamEntry none(QStringLiteral("n"));
    // An entry made with a name only gives a single blank as its text and -1 as its integer.
    EXPECT_EQ(none.valueText(), QStringLiteral(" "));
    EXPECT_EQ(none.intValue(), -1);
}

TEST(LinkPcellParams, HostValuesMergeIntoTheDefaultsByName)
{
    oaParamArray defaults;
    defaults.append(intParam("w", 1));
    defaults.append(textParam("m", "a"));
    oaParam flag;
    flag.setName(oaString("on"));
    flag.setBooleanVal(false);
    defaults.append(flag);
    const oaParamArray merged =
        applyHostParams(defaults, {"w", "on", "w", "unknown"}, {"5", "true", "7", "9"});
    // Three defaults come back as four entries: index 0 holds 5, index 1 holds the repeated w's 7,
    // m keeps "a", on becomes true from its text, and unknown adds nothing.
    ASSERT_EQ(merged.getNumElements(), 4u);
    EXPECT_EQ(merged[0].getIntVal(), 5);
    EXPECT_EQ(merged[1].getIntVal(), 7);
    EXPECT_EQ(merged[2].stringVal().bytes(), QByteArray("a"));
    EXPECT_TRUE(merged[3].getBooleanVal());
    // Empty host lists leave the three defaults as they are.
    EXPECT_EQ(applyHostParams(defaults, {}, {}).getNumElements(), 3u);
}

TEST(LinkPcellParams, EscapesOnlyWhatTheListTextCannotHold)
{
    // A blank, both angle brackets, both quote kinds and the newline each become a named entity.
    EXPECT_EQ(OaLibFs::escapeListText(QStringLiteral("a b<c>\"d'\ne")),
              QStringLiteral("a&sp;b&lt;c&gt;&quote;d&rsquo;&newline;e"));
    // An empty text is written as &nbsp; rather than as nothing.
    EXPECT_EQ(OaLibFs::escapeListText(QString()), QStringLiteral("&nbsp;"));
    // An ampersand is not escaped, so text that already holds an entity passes through unchanged.
    EXPECT_EQ(OaLibFs::escapeListText(QStringLiteral("&lt;")), QStringLiteral("&lt;"));
}
