// A fresh link plug-in per test: its own copy of the plug-in file (so the kit inside starts unset),
// a temporary home and working directory, the host stand-in, stdout capture and the kit's hooks.
#pragma once

#include "TestFiles.h"
#include "TestHost.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace linktest {

// Everything written to standard output while the body runs.
QString capturedOutput(const std::function<void()> &body);

using testfiles::copyTree;
using testfiles::readFile;
using testfiles::samplesDir;
using testfiles::testdataDir;
using testfiles::writeFile;
// True when no session holds a lock on the library directory.
bool libraryUnlocked(const QString &dir);
// Every named property of a data side file, name=value (strings without the reader's quotes), sorted;
// "unreadable: " and the reader's reason for a file it cannot open.
QStringList propertiesOf(const QString &file);

// The text of every signal of the host's log named in names (of every signal when names is empty).
QStringList linesOf(const TestHost &host, const QList<QByteArray> &names);

// The library folders of the real kit (every folder with ".oalib").
extern const char *const kPdkLibraries[13];
QStringList sortedCaseSensitive(QStringList names);
// home/lib.defs defining the library folders of the real kit; their names, or none without the kit.
QStringList defineRealLibraries(const QString &libDefs);

// A native plug-in in the same home and working directory.
struct NativePlugin
{
    TestHost host;
    oaPlugInCore *core = nullptr;
    NativePlugin();
    ~NativePlugin();
};

// A test's parameterised-cell evaluator: it gets the sub-master, its parameters as "name=value"
// lines and the kit's addRect, and answers 0 (drawn) or not (the evaluation fails).
using AddRect = void (*)(void *subMaster, unsigned layer, unsigned purpose, int left, int bottom, int right, int top);
using Evaluate = int (*)(void *subMaster, const char *params, AddRect addRect);

class LinkTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override;
    void TearDown() override;

    int release() const { return GetParam(); }
    QString pluginName() const { return QStringLiteral("oalink%1").arg(release()); }
    QString path(const QString &relative) const { return dir.path() + QLatin1Char('/') + relative; }
    // Loads a fresh copy of the build (the earlier one stays loaded but unused).
    void loadFreshPlugin(TestHost &into, oaPlugInCore **core);
    // A copy of the bundled sample library under libs/<name>, defined in home/lib.defs.
    QString addSampleLibrary(const QString &name);

    // The kit hooks of the loaded copy.
    void armFault(long nth, const char *message, int kind = 0);
    long kitCalls();
    bool faultPending();
    // Installs a test's evaluator in the loaded copy's kit (oaKitRegisterEvaluator of oaKitTesting.h).
    void registerEvaluator(const QString &name, Evaluate evaluate);
    // Adds an object of that kit code to a design in the loaded copy's kit, which keeps the design
    // open for the plug-in (oaKitAddFigure of oaKitTesting.h); the kit's message, empty when added.
    enum FigureCode
    {
        kPathSeg = 17,
        kPropDisplay = 22,
        kAttrDisplay,
        kTextOverride,
        kInstPropDisplay,
        kInstAttrDisplay,
        kScalarInst = 47
    };
    struct Figure
    {
        int type;
        const char *object, *text;
        unsigned layer, purpose;
        int x, y, size;
    };
    QString addFigure(const char *lib, const char *cell, const char *view, const Figure &figure);

    QTemporaryDir dir;
    TestHost host;
    oaPlugInCore *core = nullptr;

private:
    QByteArray savedHome;
    QString savedCwd;
    QString loadedFile;
    void *handle = nullptr;
    int copies = 0;
};

// The three builds, for INSTANTIATE_TEST_SUITE_P. What the builds share is the same object code
// (only the release forms differ): the longer walks run on one build.
inline const int kReleases[] = {2262, 2260, 2204};
inline const int kOneRelease[] = {2262};

inline std::string releaseName(const ::testing::TestParamInfo<int> &info)
{
    return "oalink" + std::to_string(info.param);
}

} // namespace linktest
