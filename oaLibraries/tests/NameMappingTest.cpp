// Name <-> directory name mapping, driven by the golden tables, and the name containment check.
#include <oaLibraries/NameMapping.h>
#include "TestSupport.h"

using namespace OaLibFs;
using testsupport::goldenPath;
using testsupport::tableRows;


// Each row holds a mode, a name, the expected directory name, and "yes" when fromDirName restores
// the name. Any other value in the last column means the mapping must not round-trip for that row.
TEST(NameMapping, ToDirNameTable)
{
    const QList<QStringList> rows = tableRows(QStringLiteral("name-to-dir.tsv"));
    ASSERT_GE(rows.size(), 20);
    for (const QStringList &r : rows) {
        ASSERT_EQ(r.size(), 4);
        const int mode = r[0].toInt();
        // Rows are compared as std::string so that a failure prints both values readably.
        EXPECT_EQ(toDirName(r[1], mode).toStdString(), r[2].toStdString()) << "mode " << mode;
        const bool roundTrip = r[3] == QLatin1String("yes");
        EXPECT_EQ(fromDirName(r[2], mode) == r[1], roundTrip)
            << "round trip of " << r[1].toStdString() << " mode " << mode;
    }
}

// Each row holds a mode, a directory name and the expected name, so decoding is checked on
// directory names given directly rather than only on toDirName output.
TEST(NameMapping, FromDirNameTable)
{
    const QList<QStringList> rows = tableRows(QStringLiteral("dir-to-name.tsv"));
    ASSERT_GE(rows.size(), 20);
    for (const QStringList &r : rows) {
        ASSERT_EQ(r.size(), 3);
        EXPECT_EQ(fromDirName(r[1], r[0].toInt()).toStdString(), r[2].toStdString())
            << "dir " << r[1].toStdString() << " mode " << r[0].toStdString();
    }
}

TEST(NameMapping, PlainCharactersAndDeviceNames)
{
    for (QChar c : QStringLiteral("azAZ09#@_"))
        EXPECT_TRUE(isPlainNameChar(c)) << c.unicode();
    // Blanks, punctuation, the DEL control character and non-ASCII letters all fall outside the
    // plain set, so the encoder has to escape them.
    for (QChar c : QStringLiteral(" .-/\\$%\x7f") + QChar(0xe9) + QChar(0x3b1))
        EXPECT_FALSE(isPlainNameChar(c)) << c.unicode();

    // Matching ignores case, and com and lpt accept any single digit from 0 to 9.
    const char *const reserved[] = {"aux", "CON", "Nul", "prn", "com0", "COM9", "lpt0", "LPT9"};
    for (const char *n : reserved)
        EXPECT_TRUE(isReservedDeviceName(QString::fromLatin1(n))) << n;
    // An extension, a second digit, a missing digit, a longer word, the empty string and a prefix
    // each stop a name from being reserved.
    const char *const plain[] = {"con.txt", "com10", "lpt", "console", "", "xaux"};
    for (const char *n : plain)
        EXPECT_FALSE(isReservedDeviceName(QString::fromLatin1(n))) << n;
}

TEST(NameMapping, SafeNamesTable)
{
    const QList<QStringList> rows = tableRows(QStringLiteral("hostile-names.tsv"));
    ASSERT_GE(rows.size(), 8);
    for (const QStringList &r : rows)
        EXPECT_FALSE(isSafeName(r[0])) << "hostile name accepted: " << r[0].toStdString();

    // Dots, blanks, colons and the device name "con" are all accepted. isSafeName therefore
    // rejects only what the hostile table lists, not names that are merely awkward on some
    // platform.
    const char *const fine[] = {"cell", "...", ".hidden", "a..b", "TEXT$1", "my cell", "con", "C:", "a:b"};
    for (const char *n : fine)
        EXPECT_TRUE(isSafeName(QString::fromLatin1(n))) << n;
}
