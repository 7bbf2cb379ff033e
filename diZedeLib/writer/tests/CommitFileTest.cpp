// Files the writers replace: a write cut short (a full disk, a file-size limit) fails and leaves the
// old file as it was, and a file-size limit does not end the process; updates under the update lock.
#include <diZedeLib/writer/DesignWriter.h>
#include <diZedeLib/writer/FileUpdateLock.h>
#include <diZedeLib/writer/TechWriter.h>

#include "FileSizeLimit.h"
#include "ForkedChildren.h"
#include "ProjectGroup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace oa;

// A write cut short (a full disk) fails and leaves the file that was there as it was, for both file
// writers: the cut file used to replace it.
TEST(WriterCommit, AWriteCutShortFailsAndLeavesTheOldFileByteForByte)
{
    WriteTechnology tech;
    tech.layers = {{1, QStringLiteral("metal"), -1, 0, 0}};
    WriteDesign design;
    design.cellName = QStringLiteral("top");
    WriteInstRecord inst;
    inst.libName = QStringLiteral("lib");
    inst.cellName = QStringLiteral("leaf");
    inst.viewName = QStringLiteral("layout");
    design.instances = {inst};
    const struct {
        const char *what;
        std::function<bool(const QString &, QString &)> write;
    } writers[] = {
        {"technology", [&](const QString &path, QString &error) { return writeTechnology(path, tech, error); }},
        {"design", [&](const QString &path, QString &error) { return writeDesign(path, design, error); }},
    };
    for (const auto &w : writers) {
        SCOPED_TRACE(w.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file.db"));
        const QByteArray old(3000, 'x');
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
        f.close();
        QString error;
        {
            oatest::FileSizeLimit limit(1024);
            EXPECT_FALSE(w.write(path, error));
        }
        EXPECT_TRUE(error.startsWith(QStringLiteral("short write to "))) << error.toStdString();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old);
        f.close();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"file.db"});
        EXPECT_TRUE(w.write(path, error)) << error.toStdString();
    }
}

// A write past the file-size limit of a process that left SIGXFSZ at its default action (which ends
// the process) fails with the limit's error and the process goes on, its signal handling as it was;
// the file that was there stays, and nothing else is left beside it. Run in a child, so this test
// process keeps its own limit.
TEST(WriterCommit, AFileSizeLimitFailsTheWriteAndTheProcessGoesOn)
{
    WriteTechnology tech;
    tech.layers = {{1, QStringLiteral("metal"), -1, 0, 0}};
    WriteDesign design;
    design.cellName = QStringLiteral("top");
    design.shapes = {WriteShapeRecord{}};
    design.shapes[0].box = ObjBox{0, 0, 10, 10};
    QList<WritePropRecord> properties;
    properties.append(WritePropRecord{});
    properties[0].name = QStringLiteral("cdfData");
    properties[0].valueType = 4;
    properties[0].stringValue = QString(2000, QLatin1Char('v'));
    const QByteArray bytes(2000, 'b');
    const struct {
        const char *what;
        bool replaces; // a file is there before
        std::function<bool(const QString &, QString &)> write;
    } writers[] = {
        {"technology", true, [&](const QString &path, QString &error) { return writeTechnology(path, tech, error); }},
        {"design", true, [&](const QString &path, QString &error) { return writeDesign(path, design, error); }},
        {"data side file", true,
         [&](const QString &path, QString &error) { return writeDataDm(path, properties, error); }},
        {"file committed", true, [&](const QString &path, QString &error) { return commitFile(path, bytes, error); }},
        {"new file", false, [&](const QString &path, QString &error) { return createNewFile(path, bytes, error); }},
    };
    for (const auto &w : writers) {
        SCOPED_TRACE(w.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file.db"));
        const QByteArray old(100, 'x');
        if (w.replaces) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(old), old.size());
        }
        const std::string child = oatest::childUnderFileSizeLimit(64, [&] {
            QString error;
            if (w.write(path, error))
                return 1;
            if (!error.contains(QStringLiteral("File too large"))) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 2;
            }
            return oatest::fileSizeSignalUntouched() ? 0 : 3;
        });
        EXPECT_EQ(child, "exit 0");
        QFile f(path);
        if (w.replaces) {
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), old);
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  w.replaces ? QStringList{"file.db"} : QStringList());
    }
}

namespace {

// Adds one to the number a file holds, read and replaced whole: the read-modify-write the lock guards.
bool addOne(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    const int value = file.readAll().trimmed().toInt(&ok);
    file.close();
    QString error;
    return ok && commitFile(path, QByteArray::number(value + 1), error);
}

// addOne under the file's update lock.
bool incrementCounter(const QString &path)
{
    const FileUpdateLock lock(path);
    return lock.locked() && addOne(path);
}

QByteArray fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

// Processes adding to one counter file at the same time, each under the update lock: no addition is
// lost, whether a process names the file or a link to it (the lock lies beside the file the link
// names), the link stays a link, and no lock file is left behind.
TEST(WriterCommit, UpdatesUnderTheLockLoseNothingAcrossProcesses)
{
    constexpr int kChildren = 3, kIncrements = 5;
    const struct {
        const char *what;
        bool throughLink; // every other child names the file through a link in another directory
    } cases[] = {{"the file", false}, {"a link and the file", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("real/counter"));
        const QString link = dir.filePath(QStringLiteral("elsewhere/counter"));
        QDir().mkpath(dir.filePath(QStringLiteral("real")));
        QDir().mkpath(dir.filePath(QStringLiteral("elsewhere")));
        QString error;
        ASSERT_TRUE(commitFile(file, "0", error)) << error.toStdString();
        ASSERT_TRUE(QFile::link(QStringLiteral("../real/counter"), link));
        const auto results = oatest::runChildrenAtOnce(kChildren, [&](int index) {
            const QString path = c.throughLink && index % 2 ? link : file;
            for (int i = 0; i < kIncrements; ++i)
                if (!incrementCounter(path))
                    return 1;
            return 0;
        });
        EXPECT_EQ(results, std::vector<std::string>(kChildren, "exit 0"));
        QFile counter(file);
        ASSERT_TRUE(counter.open(QIODevice::ReadOnly));
        EXPECT_EQ(counter.readAll(), QByteArray::number(kChildren * kIncrements));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"counter"});
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("elsewhere"))).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{"counter"});
    }
}

// A folder shared by a project group: a member that may replace a file there can always take the
// file's update lock, whoever made or left its sibling, and loses no update: while another member
// holds it (made under a umask that gives the group nothing), after a member was killed holding it,
// and where an older build left it under its maker's umask 022 (the group may not write it).
TEST(WriterCommit, EveryMemberOfTheGroupTakesTheLockWhoeverMadeOrLeftItsSibling)
{
    for (const oatest::OtherMemberAtTheLock how : oatest::kOtherMembersAtTheLock) {
        SCOPED_TRACE(oatest::describe(how));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lib/cell/data.dm"));
        QString error;
        ASSERT_TRUE(commitFile(file, "0", error)) << error.toStdString();
        oatest::shareWithProjectGroup(dir.path());
        const bool held = how == oatest::OtherMemberAtTheLock::Holds;
        EXPECT_EQ(oatest::writeBesideAnotherMember(
                      how, 077, file, [&] { return addOne(file); }, [&] { return incrementCounter(file) ? 0 : 1; }),
                  "exit 0");
        EXPECT_EQ(fileText(file), held ? "2" : "1");
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("lib/cell"))).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{"data.dm"});
    }
}

// The file a replacement writes: the end of a chain of links, absolute; any other path as it is.
TEST(WriterCommit, ReplacedFileIsTheEndOfItsLinks)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    ASSERT_TRUE(QFile(d + "/file").open(QIODevice::WriteOnly));
    QDir().mkpath(d + "/sub");
    ASSERT_TRUE(QFile::link(d + "/file", d + "/absolute"));
    ASSERT_TRUE(QFile::link("../file", d + "/sub/relative"));
    ASSERT_TRUE(QFile::link("sub/relative", d + "/chain"));
    ASSERT_TRUE(QFile::link(d + "/missing", d + "/dangling"));
    ASSERT_TRUE(QFile::link("loop2", d + "/loop1"));
    ASSERT_TRUE(QFile::link("loop1", d + "/loop2"));
    const struct {
        QString path, replaced;
    } cases[] = {
        {d + "/file", d + "/file"},         {d + "/missing", d + "/missing"}, {d + "/absolute", d + "/file"},
        {d + "/sub/relative", d + "/file"}, {d + "/chain", d + "/file"},      {d + "/dangling", d + "/missing"},
        {d + "/loop1", d + "/loop1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(replacedFilePath(c.path), c.replaced) << c.path.toStdString();
}
