// Runs the real pycellquery program against an isolated settings store and compares its output.
#include "isolatedstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The key text of the program's PyCell setting, written into the store just as a user's settings
// would hold it.
const QString kPyCellKey = QStringLiteral("setup/fileformat/openAccessPyCell");

class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store.isValid());
        // The first default root is searched before the isolated home, so an installation there
        // would change every "pycell" answer.
        if (QFileInfo::exists(QStringLiteral("/opt/synopsys/bin/cnpy")))
            GTEST_SKIP() << "/opt/synopsys/bin/cnpy exists on this machine; the default search is not isolated";
    }
    // Runs and checks the parts every successful run shares.
    QByteArray runOk(const QStringList &args)
    {
        // Comparing digests before and after shows that a run changes no file under the temporary
        // folder, the store included.
        const auto before = store.snapshot();
        const RunResult r = store.run(args);
        EXPECT_EQ(r.status, QProcess::NormalExit);
        EXPECT_EQ(r.exitCode, 0);
        // Qt's messages are dropped by the program, so standard error must stay empty even for odd
        // stores.
        EXPECT_EQ(r.err, QByteArray());
        EXPECT_EQ(store.snapshot(), before) << "the program changed files under its home";
        return r.out;
    }
    // The program sees HOME as the isolated home, so this is the second default root it searches.
    QString homeRoot() const { return store.home() + QStringLiteral("/Plandrel/tools/synopsys"); }

    IsolatedStore store;
};

} // namespace

TEST_F(Cli, NoArgumentsNoOutput)
{
    // A store with a value is present, yet with no words the program writes nothing at all, not
    // even a newline.
    ASSERT_TRUE(store.write({{kPyCellKey, "/x"}}));
    EXPECT_EQ(runOk({}), QByteArray());
}

TEST_F(Cli, OneLinePerArgumentInOrder)
{
    // The spaces test trimming, 8300 tests an int turned into text, and pycellPython is stored but
    // must never be read.
    ASSERT_TRUE(store.write({{kPyCellKey, "  /pdk/pycell  "},
                             {"tescan/host", "sem.lab"},
                             {"tescan/port", 8300},
                             {"pycellPython", "/hidden"},
                             {"name", QString::fromUtf8("gr\xC3\xBC\xC3\x9F")}}));
    ASSERT_TRUE(QFileInfo::exists(store.userStoreFile()));
    // Fourteen words give fourteen lines: "Pycell", " pycell", "tescan" (a group), "" and both Qt
    // option words are read as absent keys and give empty lines, while the full key is read as a
    // plain key and keeps its spaces.
    const QByteArray out = runOk({"pycell", "tescan/host", "pycell", "pycellPython", "Pycell", " pycell",
                                  "setup/fileformat/openAccessPyCell", "tescan/port", "tescan", "name", "",
                                  "-qmljsdebugger", "tescan/host", "-qmljsdebugger=port:1234"});
    EXPECT_EQ(out, QByteArray("/pdk/pycell\n"
                              "sem.lab\n"
                              "/pdk/pycell\n"
                              "\n"
                              "\n"
                              "\n"
                              "  /pdk/pycell  \n"
                              "8300\n"
                              "\n"
                              "gr\xC3\xBC\xC3\x9F\n"
                              "\n"
                              "\n"
                              "sem.lab\n"
                              "\n"));
}

TEST_F(Cli, PycellFindsTheHomeInstallation)
{
    // The store is empty and nothing is installed, so the search of both roots finds nothing.
    EXPECT_EQ(runOk({"pycell"}), QByteArray("\n")); // no store, nothing installed
    ASSERT_TRUE(IsolatedStore::installCnpy(homeRoot()));
    // An empty setting searches the roots; /opt/synopsys is absent (SetUp ensures it), so the home
    // root wins.
    EXPECT_EQ(runOk({"pycell"}), homeRoot().toUtf8() + "\n");
    // " auto " trims to "auto", which searches the roots like an empty setting.
    ASSERT_TRUE(store.write({{kPyCellKey, " auto "}}));
    EXPECT_EQ(runOk({"pycell"}), homeRoot().toUtf8() + "\n");
    // A server URL selects no local installation even though the home root now holds cnpy.
    ASSERT_TRUE(store.write({{kPyCellKey, "https://pycell.server"}}));
    EXPECT_EQ(runOk({"pycell"}), QByteArray("\n"));
}

TEST_F(Cli, ReadsTheSystemStoreBehindTheUserStore)
{
    // The system-scope store is written first; the program finds it through XDG_CONFIG_DIRS and
    // takes "both" from the user store, which overrides it.
    ASSERT_TRUE(store.write({{"shared", "from system"}, {"both", "system"}}, true));
    ASSERT_TRUE(store.write({{"both", "user"}}));
    EXPECT_EQ(runOk({"shared", "both"}), QByteArray("from system\nuser\n"));
}

TEST_F(Cli, DoesNotCreateAStore)
{
    // Without a store every answer is empty, and reading must not create the user store file.
    EXPECT_EQ(runOk({"pycell", "some/key"}), QByteArray("\n\n"));
    EXPECT_FALSE(QFileInfo::exists(store.userStoreFile()));
}

TEST_F(Cli, StoredLineBreaksCannotForgeLines)
{
    // The PyCell value is neither a no-local word nor empty, so it is returned as given; its
    // newline, 0x0A, is at most 0xFF and becomes "\x0A".
    ASSERT_TRUE(store.write({{"evil", QStringLiteral("first\nsecond\r\nthird")},
                             {"nul", QString::fromUtf16(u"before\0after", 12)},
                             {kPyCellKey, QStringLiteral("/dir\nforged")}}));
    const QByteArray out = runOk({"evil", "nul", "pycell"});
    EXPECT_EQ(out, QByteArray("first\\x0Asecond\\x0D\\x0Athird\n"
                              "before\\x00after\n"
                              "/dir\\x0Aforged\n"));
}

// A store damaged by hand: broken serialised values, raw control bytes, a key that is not
// UTF-8 and a lone "[". Qt's complaints about it must not reach standard error.
TEST_F(Cli, DamagedStoreGivesOneLinePerWordAndSilentStderr)
{
    // The file is written by hand rather than through QSettings, so its bytes are exactly the ones
    // given here.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store.userStoreFile()).path()));
    QFile conf(store.userStoreFile());
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[General]\n"
               "v=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5QFoo\\0)\n"
               "w=@Variant(\\xff\\xff)\n"
               "b=@ByteArray(a\\0b\\nc)\n"
               "u=\"\\x1\\x2028z\"\n"
               "\xff\xfe=junk\n"
               "[\n");
    conf.close();
    // Each of the five words still gives exactly one line, and "pycell" is empty because the store
    // sets no PyCell key.
    EXPECT_EQ(runOk({"v", "w", "b", "u", "pycell"}),
              QByteArray("\n\na\\x00b\\x0Ac\n\\x01\\u2028z\n\n"));
}

TEST_F(Cli, FailedWriteGivesNonZeroExit)
{
    // Writes to /dev/full fail for lack of space, which is how the test makes the program's output
    // fail.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "/dev/full is not available";
    ASSERT_TRUE(store.write({{"key", "value"}}));
    // With standard output on /dev/full, writeAnswers fails at the write or the final flush, so
    // the program exits with 1.
    const RunResult r = store.run({"key", "pycell"}, QStringLiteral("/dev/full"));
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_NE(r.exitCode, 0);

    // Nothing to write is not a failure.
    const RunResult empty = store.run({}, QStringLiteral("/dev/full"));
    EXPECT_EQ(empty.status, QProcess::NormalExit);
    EXPECT_EQ(empty.exitCode, 0);
}
