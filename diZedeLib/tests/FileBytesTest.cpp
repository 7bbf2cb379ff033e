// Whole-file reads: limits, files that state no size, and the errors a caller shows.
#include <diZedeLib/FileBytes.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace oa;

namespace {

// Opening with WriteOnly truncates, so reusing a name replaces the earlier file's whole content; a
// failed open is recorded as a test failure and the path is still returned.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Byte i is 'a' + i % 26, e.g. 28 bytes give "abc…zab", so bytes cut or read at a wrong place
// differ from the expected prefix.
QByteArray counting(qsizetype n)
{
    QByteArray bytes(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

} // namespace

TEST(FileBytes, ReadsUpToTheLimitAndTellsWhetherThereIsMore)
{
    QTemporaryDir dir;
    // Each case gives the file size, the limit, whether larger files are refused, and the expected
    // byte count and more flag.
    const struct {
        const char *what;
        qsizetype size;
        qint64 limit;
        bool refuseLarger;
        qsizetype expectRead;
        bool expectMore;
    } cases[] = {
        {"empty", 0, 10, false, 0, false},
        {"under the limit", 5, 10, false, 5, false},
        {"at the limit", 10, 10, false, 10, false},
        {"one over the limit", 11, 10, false, 10, true},
        {"over the limit, refused before reading", 11, 10, true, 0, true},
        {"at the limit, not refused", 10, 10, true, 10, false},
        {"limit zero", 5, 0, false, 0, true},
        {"larger than one piece", 300000, qint64(1) << 20, false, 300000, false},
        {"one piece exactly", 4096, qint64(1) << 20, false, 4096, false},
        {"one piece and a byte", 4097, qint64(1) << 20, false, 4097, false},
        {"over the limit within a piece", 4097, 4000, false, 4000, true},
    };
    // Every case writes the same name, so each read sees only that case's content.
    for (const auto &c : cases) {
        const QByteArray content = counting(c.size);
        const QString path = writeFile(dir, QStringLiteral("f"), content);
        const FileBytes read = readFileBytes(path, c.limit, c.refuseLarger);
        EXPECT_TRUE(read.error.isEmpty()) << c.what;
        // statedSize is the file's own size as stated, even when the read stops at the limit or is
        // refused.
        EXPECT_EQ(read.statedSize, c.size) << c.what;
        EXPECT_EQ(read.bytes, content.left(c.expectRead)) << c.what;
        EXPECT_EQ(read.more, c.expectMore) << c.what;
        // Refused cases are not repeated with readSmallFileBytes, which takes no refuse flag.
        if (c.refuseLarger)
            continue;
        // Read without its status, a file gives the same bytes.
        const FileBytes small = readSmallFileBytes(path, c.limit);
        EXPECT_TRUE(small.error.isEmpty()) << c.what;
        // readSmallFileBytes reports no stated size, yet must agree on bytes and the more flag.
        EXPECT_EQ(small.statedSize, 0) << c.what;
        EXPECT_EQ(small.bytes, read.bytes) << c.what;
        EXPECT_EQ(small.more, read.more) << c.what;
    }
}

// A file that states no size (as the kernel's own files do) is read in pieces up to the limit.
TEST(FileBytes, AFileWithoutAStatedSizeIsReadInPieces)
{
    // /proc/self/maps states a size of 0, so only a read in pieces gets its content; the test is
    // skipped where it is absent.
    QFile proc(QStringLiteral("/proc/self/maps"));
    if (!proc.exists())
        GTEST_SKIP() << "no /proc";
    // With a limit of 2^24 bytes the whole listing is read and more stays false; with 100 exactly
    // 100 bytes come back and more is set.
    const FileBytes all = readFileBytes(proc.fileName(), qint64(1) << 24);
    EXPECT_TRUE(all.error.isEmpty());
    EXPECT_EQ(all.statedSize, 0);
    EXPECT_GT(all.bytes.size(), 100);
    EXPECT_FALSE(all.more);
    const FileBytes head = readFileBytes(proc.fileName(), 100);
    EXPECT_EQ(head.bytes.size(), 100);
    EXPECT_TRUE(head.more);
}

TEST(FileBytes, MissingFilesAndDirectoriesAreErrors)
{
    QTemporaryDir dir;
    const FileBytes missing = readFileBytes(dir.filePath(QStringLiteral("none")), 10);
    EXPECT_EQ(missing.error, QStringLiteral("No such file or directory"));
    EXPECT_TRUE(missing.missing);
    const QString plain = writeFile(dir, QStringLiteral("plain"), "x");
    // A path under a regular file fails with "Not a directory" and, like a missing file, sets
    // missing.
    const FileBytes underAFile = readFileBytes(plain + QStringLiteral("/inside"), 10);
    EXPECT_EQ(underAFile.error, QStringLiteral("Not a directory"));
    EXPECT_TRUE(underAFile.missing);
    const FileBytes directory = readFileBytes(dir.path(), 10);
    EXPECT_EQ(directory.error, QStringLiteral("file to open is a directory"));
    EXPECT_TRUE(directory.bytes.isEmpty());
    EXPECT_FALSE(directory.missing);
    EXPECT_EQ(readSmallFileBytes(dir.filePath(QStringLiteral("none")), 10).error, missing.error);
    // readSmallFileBytes reports a directory with the system's "Is a directory" text, where
    // readFileBytes gives its own message.
    const FileBytes smallDirectory = readSmallFileBytes(dir.path(), 10);
    EXPECT_EQ(smallDirectory.error, QStringLiteral("Is a directory"));
    EXPECT_TRUE(smallDirectory.bytes.isEmpty());
}

// Read as regular files only, a directory or a named pipe is told apart (and the pipe not waited on).
TEST(FileBytes, RegularFilesOnlyTellWhatElseIsThere)
{
    QTemporaryDir dir;
    const QString plain = writeFile(dir, QStringLiteral("plain"), counting(100));
    const FileBytes regular = readRegularFileBytes(plain, 1000);
    EXPECT_TRUE(regular.error.isEmpty());
    EXPECT_EQ(regular.bytes, counting(100));
    EXPECT_FALSE(regular.notRegular);
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    // Opening a named pipe for reading blocks until a writer appears, so this test finishing shows
    // the pipe was told apart without being read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct {
        QString path;
        const char *error;
        bool notRegular, missing;
    } cases[] = {
        {dir.path(), "file to open is a directory", true, false},
        {pipe, "not a regular file", true, false},
        {dir.filePath(QStringLiteral("none")), "No such file or directory", false, true},
    };
    // A directory and a pipe set notRegular without missing; a missing path sets missing without
    // notRegular; none of the three yields bytes.
    for (const auto &c : cases) {
        const FileBytes read = readRegularFileBytes(c.path, 1000);
        EXPECT_EQ(read.error, QLatin1String(c.error)) << c.error;
        EXPECT_EQ(read.notRegular, c.notRegular) << c.error;
        EXPECT_EQ(read.missing, c.missing) << c.error;
        EXPECT_TRUE(read.bytes.isEmpty()) << c.error;
    }
}
