// What the members of a project group write into a library they share, through an OpenAccess plug-in
// driven as the host drives it: the same cases for the native plug-in and the link builds.
#pragma once

#include "ProjectGroup.h"
#include "TestHost.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

#include <gtest/gtest.h>

#include <functional>

namespace hosttest {

// A library a project group shares, as the plug-in under test sees it.
struct SharedLibrary {
    QString lib, cell;      // a cell of the library
    QString sideFile;       // that cell's data side file
    QString libDefs;        // the lib.defs a registration writes
    QString registeredDirs; // registration n makes the library registeredDirs + n
};

inline QHash<QString, QString> sideFileStrings(const QString &file)
{
    QHash<QString, QString> values;
    oa::OaDbReader reader;
    if (reader.open(file)) {
        reader.decodeTables(oa::kDecodeDataProps);
        for (const oa::PropRecord &p : reader.properties())
            values.insert(p.name, p.value.mid(1, p.value.size() - 2)); // strings come back quoted
    }
    return values;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// As member 1 of the group, writes the cell's layout data, its component data and registers a
// library, with member 0 at the written file's update lock each way OtherMemberAtTheLock names:
// every write goes through, keeps what the member holding the lock wrote meanwhile, and leaves no
// lock file. The library's files must be writable for the group (a rewrite keeps that).
inline void expectMembersWriteWhoeverHoldsOrLeftTheLock(oaPlugInCore *core, TestHost &host,
                                                        const SharedLibrary &library)
{
    // What the holder of a file's lock writes into it meanwhile, and whether the file still has it.
    const auto addToSideFile = [&](const QString &name) {
        QHash<QString, QString> values = sideFileStrings(library.sideFile);
        values.insert(name, QStringLiteral("by the holder"));
        QString error;
        return oa::writeDataDm(library.sideFile, values, error);
    };
    const auto addToLibDefs = [&](const QString &name) {
        QString error;
        return oa::commitFile(library.libDefs, fileBytes(library.libDefs) + "# " + name.toUtf8() + "\n", error);
    };
    const auto refused = [&] { return !host.recorder().named("reportError").isEmpty(); };
    const struct {
        const char *what;
        QString file;
        std::function<bool(int n)> write; // write number n; false when it was refused
        std::function<bool(int n)> kept;  // whether the file has what write n wrote
        std::function<bool(const QString &mark)> addMeanwhile;
        std::function<bool(const QString &mark)> hasMeanwhile;
    } writes[] = {
        {"writeLayoutData", library.sideFile,
         [&](int n) {
             core->writeLayoutData(library.lib, library.cell, QStringLiteral("data %1").arg(n));
             return !refused();
         },
         [&](int n) {
             return sideFileStrings(library.sideFile).value("PlandrelData") == QStringLiteral("data %1").arg(n);
         },
         addToSideFile, [&](const QString &mark) { return sideFileStrings(library.sideFile).contains(mark); }},
        {"writeCdfData", library.sideFile,
         [&](int n) {
             core->writeCdfData(library.lib, library.cell, QStringLiteral("cdf %1").arg(n));
             return !refused();
         },
         [&](int n) { return sideFileStrings(library.sideFile).value("cdfData") == QStringLiteral("cdf %1").arg(n); },
         addToSideFile, [&](const QString &mark) { return sideFileStrings(library.sideFile).contains(mark); }},
        {"registerLibrary", library.libDefs,
         [&](int n) { return core->registerLibrary(library.registeredDirs + QString::number(n)).isEmpty(); },
         [&](int n) {
             const QString name = QFileInfo(library.registeredDirs + QString::number(n)).fileName();
             return fileBytes(library.libDefs).contains(QStringLiteral("DEFINE %1 ").arg(name).toUtf8());
         },
         addToLibDefs,
         [&](const QString &mark) { return fileBytes(library.libDefs).contains("# " + mark.toUtf8() + "\n"); }},
    };
    int n = 0;
    for (const auto &w : writes) {
        const QString sibling = oatest::lockSibling(w.file);
        for (const oatest::OtherMemberAtTheLock how : oatest::kOtherMembersAtTheLock) {
            SCOPED_TRACE(std::string(w.what) + ": " + oatest::describe(how));
            const QString mark = QStringLiteral("held%1").arg(++n);
            host.recorder().clear();
            EXPECT_EQ(oatest::writeBesideAnotherMember(
                          how, 022, w.file, [&] { return w.addMeanwhile(mark); }, [&] { return w.write(n) ? 0 : 1; }),
                      "exit 0");
            EXPECT_TRUE(w.kept(n));
            EXPECT_EQ(w.hasMeanwhile(mark), how == oatest::OtherMemberAtTheLock::Holds);
            EXPECT_FALSE(QFileInfo::exists(sibling));
        }
    }
}

} // namespace hosttest
