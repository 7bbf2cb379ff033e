// Runs every kept input of every fuzz target (fuzz/<target>/corpus and crashes) through the
// target's entry function, in the plain and the sanitizer builds: what the fuzzers found stays
// fixed, and the seeds stay inputs that run cleanly. A crash or a failed property aborts the test
// after the input's path was printed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>

#define X(name, entry) extern "C" int entry(const uint8_t *data, size_t size);
#include "FuzzEntries.def"
#undef X

namespace {

struct FuzzTargetEntry {
    const char *name;
    int (*entry)(const uint8_t *data, size_t size);
};

const FuzzTargetEntry kTargets[] = {
#define X(name, entry) {#name, entry},
#include "FuzzEntries.def"
#undef X
};

QDir targetDir(const char *name)
{
    return QDir(QStringLiteral(PLANDREL_FUZZ_DIR "/") + QLatin1String(name));
}

// Runs the files of one folder in name order; returns how many there were.
int replayFolder(const FuzzTargetEntry &target, const QString &folder)
{
    const QDir dir(targetDir(target.name).filePath(folder));
    int count = 0;
    for (const QString &file : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << f.fileName().toStdString();
            continue;
        }
        const QByteArray bytes = f.readAll();
        std::fprintf(stderr, "replaying %s\n", qPrintable(f.fileName()));
        EXPECT_EQ(target.entry(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())), 0);
        ++count;
    }
    return count;
}

class FuzzReplay : public testing::TestWithParam<FuzzTargetEntry> {};

TEST_P(FuzzReplay, KeptInputsRunCleanly)
{
    EXPECT_GT(replayFolder(GetParam(), QStringLiteral("corpus")), 0) << "a target keeps a seed corpus";
    replayFolder(GetParam(), QStringLiteral("crashes"));
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<FuzzTargetEntry> &info) { return info.param.name; });

// A folder with a corpus but no entry would never be replayed (a target added without its CMake line).
TEST(FuzzReplayFolders, EveryTargetFolderHasAnEntry)
{
    const QDir root(QStringLiteral(PLANDREL_FUZZ_DIR));
    for (const QString &folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!QDir(root.filePath(folder)).exists(QStringLiteral("corpus")))
            continue;
        bool found = false;
        for (const FuzzTargetEntry &t : kTargets)
            found = found || folder == QLatin1String(t.name);
        EXPECT_TRUE(found) << folder.toStdString() << " has no plandrel_fuzz_target line";
    }
}

} // namespace
