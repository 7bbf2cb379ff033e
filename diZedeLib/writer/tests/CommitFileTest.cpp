// Files the writers replace: a write cut short (a full disk) fails and leaves the old file as it was.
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
