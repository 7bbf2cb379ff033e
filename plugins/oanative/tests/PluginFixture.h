// A fresh oanative plug-in object in a temporary home and working directory, loaded through the host stand-in.
#pragma once

#include "TestHost.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

class PluginFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes a library directory (".oalib") with the given cell/view design files under the temp dir.
    QString makeLibrary(const QString &relativeDir, const QStringList &cellViewFiles = {});
    void writeFile(const QString &path, const QByteArray &bytes);
    QString tempPath(const QString &relative) const { return temp.path() + QLatin1Char('/') + relative; }
    // A digest of every file and folder below the temp dir (names, sizes, contents).
    QByteArray treeDigest() const;
    // A path in the repository's test data.
    static QString testData(const QString &relative);
    // Copies every file below from to the same place below to (writable).
    static void copyTree(const QString &from, const QString &to);
    // A writable copy of the test data's aureo_lib at libs/aureo_lib, defined in the work dir's lib.defs;
    // answers the library directory.
    QString copyAureoLib();
    QList<RecordedSignal> signalsNamed(const char *name) const { return host.recorder().named(name); }
    // The properties of a side file as our reader sees them, by name (string values come back in quotes).
    static QHash<QString, QString> sideFileProperties(const QString &file);

    QTemporaryDir temp;
    TestHost host;
    oaPlugInCore *core = nullptr;

private:
    QByteArray savedHome;
    QString savedCwd;
};
