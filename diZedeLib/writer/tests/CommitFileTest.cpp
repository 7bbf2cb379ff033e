// Files the writers replace: a write cut short (a full disk, a file-size limit) fails and leaves the
// old file as it was, and a file-size limit does not end the process.
#include <diZedeLib/writer/DesignWriter.h>
#include <diZedeLib/writer/TechWriter.h>

#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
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
