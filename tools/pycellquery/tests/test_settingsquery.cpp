// Tests of the per-word answers and of the output line encoding.
#include "settingsquery.h"

#include "pycellroot.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

using pycellquery::answerFor;
using pycellquery::outputLine;

namespace {

// An INI store in a temporary folder and an installed PyCell root beside it.
class Store : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // QSettings cannot be copied or reassigned, so it is built here once the temporary path is
        // known.
        settings = std::make_unique<QSettings>(tmp.filePath("layout.conf"), QSettings::IniFormat);
        root = tmp.filePath("synopsys");
        // The root gets bin/cnpy so that a search over it finds it.
        ASSERT_TRUE(QDir().mkpath(root + "/bin"));
        QFile cnpy(root + "/bin/cnpy");
        ASSERT_TRUE(cnpy.open(QIODevice::WriteOnly));
    }
    // Only root is passed as the candidate list, so results never depend on what is installed on
    // the machine.
    QString answer(const QString &word) const { return answerFor(word, *settings, {root}); }

    QTemporaryDir tmp;
    std::unique_ptr<QSettings> settings;
    QString root;
};

} // namespace

TEST_F(Store, WordsAndKeys)
{
    // Asked as "pycell" the value comes back trimmed, but asked by the raw key it comes back with
    // its spaces.
    settings->setValue(pycellquery::kPyCellKey, "  /custom/pycell  ");
    settings->setValue("pycellPython", "/should/not/show");
    settings->setValue("PyCell", "capital");
    settings->setValue("tescan/port", 8300);
    settings->setValue("tescan/display", true);
    settings->setValue("top", "value");
    settings->setValue("point", QPoint(1, 2));

    const struct {
        const char *word;
        const char *expected;
    } cases[] = {
        {"pycell", "/custom/pycell"},
        {"setup/fileformat/openAccessPyCell", "  /custom/pycell  "},
        {"pycellPython", ""},
        {"PyCell", "capital"},
        {" pycell", ""},
        {"pycell ", ""},
        {"tescan/port", "8300"},
        {"tescan/display", "true"},
        {"top", "value"},
        {"tescan", ""}, // a group has no value
        {"point", ""},  // no text form
        {"absent/key", ""},
        {"", ""},
    };
    // Words match exactly: " pycell" and "pycell " find nothing, and "pycellPython" answers empty
    // although it is stored; numbers and booleans come back as text, while a group name or a
    // QPoint gives an empty answer.
    for (const auto &c : cases)
        EXPECT_EQ(answer(QString::fromUtf8(c.word)), QString::fromUtf8(c.expected)) << "word: '" << c.word << "'";
}

TEST_F(Store, PycellSearchesRootsWhenSettingAbsentOrAuto)
{
    // With no setting stored, "pycell" searches the roots and finds root.
    EXPECT_EQ(answer("pycell"), root);
    settings->setValue(pycellquery::kPyCellKey, " native ");
    EXPECT_EQ(answer("pycell"), root);
    settings->setValue(pycellquery::kPyCellKey, "off");
    EXPECT_EQ(answer("pycell"), QString());
    // With "off" still stored, an empty root list also gives an empty answer.
    EXPECT_EQ(answerFor("pycell", *settings, {}), QString());
}

TEST(OutputLine, EncodesOneLinePerText)
{
    const struct {
        QString text;
        QByteArray expected;
    } cases[] = {
        {QString(), QByteArray("\n")},
        {QStringLiteral("plain value"), QByteArray("plain value\n")},
        {QStringLiteral("C:\\tools\\x0A"), QByteArray("C:\\tools\\x0A\n")}, // backslashes stay as they are
        {QStringLiteral("tab\tkept"), QByteArray("tab\tkept\n")},
        {QString::fromUtf8("gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"), QByteArray("gr\xC3\xBC\xC3\x9F \xE2\x82\xAC\n")},
        {QStringLiteral("a\nforged"), QByteArray("a\\x0Aforged\n")},
        {QStringLiteral("a\r\nb"), QByteArray("a\\x0D\\x0Ab\n")},
        {QString::fromUtf16(u"nul\0cut", 7), QByteArray("nul\\x00cut\n")},
        {QStringLiteral("v\vf\fe\x1e" "d\x7f"), QByteArray("v\\x0Bf\\x0Ce\\x1Ed\\x7F\n")},
        {QString::fromUtf16(u"nel\u0085ls\u2028ps\u2029"), QByteArray("nel\\x85ls\\u2028ps\\u2029\n")},
    };
    for (const auto &c : cases) {
        const QByteArray line = outputLine(c.text);
        EXPECT_EQ(line, c.expected) << c.text.toStdString();
        // Whatever the text, each encoded line has exactly one newline, at its end, and no CR or
        // NUL byte.
        EXPECT_EQ(line.count('\n'), 1);
        EXPECT_EQ(line.count('\r'), 0);
        EXPECT_FALSE(line.contains('\0'));
    }
}

TEST_F(Store, WriteAnswersReportsAFullDevice)
{
    settings->setValue("top", "value");
    // On Linux /dev/full can be opened, but every write to it fails because the device reports it
    // has no space.
    std::FILE *full = std::fopen("/dev/full", "w");
    if (!full)
        GTEST_SKIP() << "/dev/full is not available";
    // writeAnswers returns false when writing fails.
    EXPECT_FALSE(pycellquery::writeAnswers({"top", "pycell"}, *settings, {root}, full));
    std::fclose(full);
}

TEST_F(Store, WriteAnswersWritesEveryLineInOrder)
{
    settings->setValue("top", "value");
    std::FILE *out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(pycellquery::writeAnswers({"top", "pycell", "missing", "top"}, *settings, {root}, out));
    // Rewinding is needed before reading back what was just written to the temporary file.
    std::rewind(out);
    char buffer[512] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer, out);
    std::fclose(out);
    // Each word gives one line in the order asked: "missing" gives an empty line, and the repeated
    // "top" is answered again.
    EXPECT_EQ(QByteArray(buffer, int(n)), "value\n" + root.toUtf8() + "\n\nvalue\n");
}
