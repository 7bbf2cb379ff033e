// Tests of hasCnpy and resolvePyCellRoot against installation roots made in a temporary folder.
#include "pycellroot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using pycellquery::hasCnpy;
using pycellquery::resolvePyCellRoot;

namespace {

// Two candidate roots under one temporary folder; `install` gives a root its bin/cnpy.
class Roots : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every path below lives in the temporary folder, so the test stops here if it could not
        // be made.
        ASSERT_TRUE(tmp.isValid());
        // These are only paths: neither folder exists until a test creates it, which lets tests
        // check a root that is not there at all.
        first = tmp.filePath(QStringLiteral("first"));
        second = tmp.filePath(QStringLiteral("second"));
    }
    // Creates root/bin and an empty bin/cnpy file; an ASSERT failure here returns from this helper
    // only, and gtest still marks the calling test as failed.
    static void install(const QString &root)
    {
        ASSERT_TRUE(QDir().mkpath(root + "/bin"));
        QFile cnpy(root + "/bin/cnpy");
        ASSERT_TRUE(cnpy.open(QIODevice::WriteOnly));
    }
    // The order is part of the tests: first comes before second, so when both are installed the
    // search tests expect first.
    QStringList roots() const { return {first, second}; }

    QTemporaryDir tmp;
    QString first;
    QString second;
};

} // namespace

TEST_F(Roots, HasCnpyWantsTheEntryUnderBin)
{
    // An empty root, a missing root and a root with only bin all count as not installed.
    EXPECT_FALSE(hasCnpy(QString()));
    EXPECT_FALSE(hasCnpy(first));
    ASSERT_TRUE(QDir().mkpath(first + "/bin"));
    EXPECT_FALSE(hasCnpy(first));
    ASSERT_TRUE(QDir().mkpath(first + "/bin/cnpy")); // a directory passes the existence test too
    EXPECT_TRUE(hasCnpy(first));
    install(second);
    EXPECT_TRUE(hasCnpy(second));
}

TEST_F(Roots, HasCnpyIgnoresADanglingLink)
{
    ASSERT_TRUE(QDir().mkpath(first + "/bin"));
    // The cnpy link itself exists but points at nothing, so hasCnpy must look at the target, not
    // just the link entry.
    ASSERT_TRUE(QFile::link(first + "/bin/missing", first + "/bin/cnpy"));
    EXPECT_FALSE(hasCnpy(first));
}

// Settings that never search: the result is fixed whatever is installed.
TEST_F(Roots, SettingsThatNameTheResult)
{
    // Installing first shows that these settings ignore a usable root, since no expected value is
    // first.
    install(first);
    const struct {
        const char *setting;
        const char *expected;
    } cases[] = {
        {"off", ""},
        {" off\t", ""},
        {"localPyCellServer", ""},
        {"local", ""},
        {"localhost", ""},
        {"127.0.0.1", ""},
        {"http://server:8080", ""},
        {"  https://server", ""},
        {"Off", "Off"},
        {"LOCALHOST", "LOCALHOST"},
        {"HTTP://server", "HTTP://server"},
        {"Https://server", "Https://server"},
        {"http:/x", "http:/x"},
        {"Auto", "Auto"},
        {"  /no/such/dir  ", "/no/such/dir"},
        {"C:\\Synopsys\\pycell", "C:\\Synopsys\\pycell"},
        {"autox", "autox"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(resolvePyCellRoot(QString::fromUtf8(c.setting), roots()), QString::fromUtf8(c.expected))
            << "setting: '" << c.setting << "'";
    }
}

// Settings that search the roots, with each combination of installed roots.
TEST_F(Roots, SearchingSettingsTakeTheFirstInstalledRoot)
{
    // Empty, blank, "auto" and "native", each with or without surrounding whitespace, all search;
    // with nothing installed they give an empty string.
    const QStringList searching = {"", "   ", "auto", "native", " auto ", "\tnative\n"};
    for (const QString &setting : searching)
        EXPECT_EQ(resolvePyCellRoot(setting, roots()), QString()) << setting.toStdString();

    // With only second installed the search passes over first, which has no bin/cnpy yet.
    install(second);
    for (const QString &setting : searching)
        EXPECT_EQ(resolvePyCellRoot(setting, roots()), second) << setting.toStdString();

    // Now both are installed, and first wins by its place in the list.
    install(first);
    for (const QString &setting : searching)
        EXPECT_EQ(resolvePyCellRoot(setting, roots()), first) << setting.toStdString();
}

TEST(DefaultRoots, SystemFolderFirstThenHome)
{
    const QStringList roots = pycellquery::defaultPyCellRoots();
    // Exactly two defaults, with the system folder ahead of the home folder.
    ASSERT_EQ(roots.size(), 2);
    EXPECT_EQ(roots[0], QStringLiteral("/opt/synopsys"));
    EXPECT_EQ(roots[1], QDir::homePath() + QStringLiteral("/Plandrel/tools/synopsys"));
}
