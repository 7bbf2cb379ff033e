// Layout reading of the real sample kit through the link plug-in, against the native plug-in
// reading the same files through the same host stand-in.
#include "LayoutStreams.h"
#include "LinkFixture.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>

using namespace linktest;

namespace {

// The native plug-in sends a variable-ended path with caps 4; the link plug-in's rule is caps 0
// with the extensions. The same path otherwise.
QString asLinkCaps(const QString &line)
{
    // The pattern keeps everything before the caps argument and captures the two trailing signed
    // extensions. For example, "addPath(..., 4, 10, -5)" becomes "addPath(..., 0, 10, -5)". A line
    // with other caps, or with a different ending, does not match and comes back unchanged.
    static const QRegularExpression variable(QStringLiteral("(addPath\\(.*), 4, (-?\\d+), (-?\\d+)\\)$"));
    QString out = line;
    // replace() works on the copy because the parameter is const.
    return out.replace(variable, QStringLiteral("\\1, 0, \\2, \\3)"));
}

} // namespace

using LinkLayoutReal = LinkTest;

// For each library and cell that has a layout view, the cell is opened through both plug-ins.
// Error reports are tallied by message across the whole walk, and each differing line is sorted to
// the side that alone sent it.
TEST_P(LinkLayoutReal, EveryAureoLayoutStreamsAsTheNativePlugInStreamsIt)
{
    // An empty list means the kit's definitions could not be read, so the test skips rather than
    // failing.
    const QStringList libs = defineRealLibraries(path(QStringLiteral("home/lib.defs")));
    if (libs.isEmpty())
        GTEST_SKIP() << "the shared sample kit is not here";
    core->init(false);
    NativePlugin native;
    QStringList linkOnly, nativeOnly;
    int layouts = 0, shapes = 0;
    QMap<QString, int> linkReports, nativeReports;
    for (const QString &lib : libs) {
        for (const QString &cell : core->getCells(lib)) {
            if (!core->getViews(lib, cell).contains(QStringLiteral("layout")))
                continue;
            ++layouts;
            // Both hosts are cleared before each open, so each comparison sees only the signals of
            // this cell and not the signals left from the previous cell.
            host.recorder().clear();
            host.cells.clear();
            core->openLayout(lib, cell, QStringLiteral("layout"), QString());
            native.host.recorder().clear();
            native.host.cells.clear();
            native.core->openLayout(lib, cell, QStringLiteral("layout"), QString());
            // The same set is passed to both cellContents calls below.
            QSet<QString> viaMasters;
            // The counts key on the first argument of reportError, the message, and run over every
            // cell of the kit.
            for (const RecordedSignal &s : host.log())
                if (s.name == "reportError")
                    ++linkReports[s.args.value(0).toString()];
            for (const RecordedSignal &s : native.host.log())
                if (s.name == "reportError")
                    ++nativeReports[s.args.value(0).toString()];
            const auto linkCells = cellContents(host.log(), geometrySignals(), &viaMasters);
            const auto nativeCells = cellContents(native.host.log(), geometrySignals(), &viaMasters);
            // Each difference carries a two-character marker. Lines marked "-" go to linkOnly and
            // the rest go to nativeOnly, after the native caps are rewritten so that a
            // variable-ended path can match its link counterpart.
            for (const QString &line : contentDifferences(linkCells, nativeCells)) {
                const QString where = lib + QLatin1Char('/') + cell + QLatin1Char(' ');
                if (line.startsWith(QLatin1Char('-')))
                    linkOnly << where + line.mid(2);
                else
                    nativeOnly << where + asLinkCaps(line.mid(2));
            }
            // Only the link side's lines are counted, as a measure of how much geometry the walk
            // covered.
            for (const auto &lines : linkCells)
                shapes += lines.size();
        }
    }
    // What is left after the variable-ended paths is the same in both.
    linkOnly.sort();
    nativeOnly.sort();
    // After sorting, each list is checked for lines the other lacks, so only differences that
    // asLinkCaps does not account for remain.
    const QStringList unexplainedLink = missingFrom(linkOnly, nativeOnly);
    const QStringList unexplainedNative = missingFrom(nativeOnly, linkOnly);
    EXPECT_EQ(unexplainedLink, QStringList());
    EXPECT_EQ(unexplainedNative, QStringList());
    // The native side may have up to 40 more difference lines than the link side. The subtraction
    // is on ints, so a smaller nativeOnly still passes.
    EXPECT_LE(nativeOnly.size() - linkOnly.size(), 40);
    // The same masters are missing for both (the level-2 technology warning is the link's alone).
    for (const char *report : {"library not found", "cell not found", "Aborted."})
        EXPECT_EQ(linkReports.value(QString::fromLatin1(report)), nativeReports.value(QString::fromLatin1(report)))
            << report;
    // These lower bounds mean a walk that silently opened nothing, or sent almost nothing, cannot
    // pass.
    EXPECT_GT(shapes, 300000);
    EXPECT_GT(layouts, 100);
}

// This suite runs once, for the single release in kOneRelease.
INSTANTIATE_TEST_SUITE_P(OneBuild, LinkLayoutReal, ::testing::ValuesIn(kOneRelease), releaseName);

using LinkLayoutRealEveryBuild = LinkTest;

// A single hierarchical cell with vias is opened in every build, and the test checks that it loads
// without "Aborted." and that its hierarchy is sent balanced.
TEST_P(LinkLayoutRealEveryBuild, ARealHierarchyWithVias)
{
    if (defineRealLibraries(path(QStringLiteral("home/lib.defs"))).isEmpty())
        GTEST_SKIP() << "the shared sample kit is not here";
    core->init(false);
    core->openLayout(QStringLiteral("aureo_scm3c"), QStringLiteral("breakout"), QStringLiteral("layout"), QString());
    for (const RecordedSignal &s : host.recorder().named("reportError"))
        EXPECT_NE(s.args.value(0).toString(), QStringLiteral("Aborted.")) << s.toText().toStdString();
    // Equal addCell and endCell counts show that every cell opened in the stream is closed again.
    EXPECT_EQ(host.recorder().named("addCell").size(), host.recorder().named("endCell").size());
    EXPECT_GT(host.recorder().named("addCell").size(), 1);
    EXPECT_GT(host.recorder().named("addCellRef").size(), 10);
    // Exactly one setCurrentCell is sent per open, however many masters come with the cell.
    EXPECT_EQ(host.recorder().named("setCurrentCell").size(), 1);
    // The vias' masters carry their definitions as cell data.
    bool viaData = false;
    // The flag is set once any addCellData carries the key oaViaDefName.
    for (const RecordedSignal &s : host.recorder().named("addCellData"))
        viaData = viaData || s.args.value(0).toString() == QLatin1String("oaViaDefName");
    EXPECT_TRUE(viaData);
    // An instance looked up for the Tcl bridge.
    core->initTcl(host.tcl());
    EXPECT_EQ(core->findInstance(QStringLiteral("aureo_scm3c"), QStringLiteral("breakout"), QStringLiteral("layout"),
                                 QStringLiteral("nosuch")),
              nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, LinkLayoutRealEveryBuild, ::testing::ValuesIn(kReleases), releaseName);

using LinkLayoutRealBuilds = LinkTest;

// Each build listed in kReleases is loaded into a host of its own, and the streams they send for
// the same views are compared.
TEST_P(LinkLayoutRealBuilds, TheThreeBuildsSendTheSameStreams)
{
    if (defineRealLibraries(path(QStringLiteral("home/lib.defs"))).isEmpty())
        GTEST_SKIP() << "the shared sample kit is not here";
    // Each build from a copy of its own file (a kit of its own), in the same home.
    std::vector<std::unique_ptr<TestHost>> hosts;
    for (const int build : kReleases) {
        const QString name = QStringLiteral("oalink%1").arg(build);
        // Each build is copied into its own plugins/builds directory under the test home, so every
        // host loads a separate file.
        const QString file = path(QStringLiteral("plugins/builds/lib%1.so").arg(name));
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_TRUE(QFile::copy(TestHost::pluginPath(name), file));
        hosts.push_back(std::make_unique<TestHost>());
        QString error;
        // On a load failure, the error text is printed with the failure.
        ASSERT_TRUE(hosts.back()->load(file, &error)) << error.toStdString();
        hosts.back()->core()->init(false);
    }
    const struct
    {
        const char *lib, *cell;
    } views[] = {{"aureo_scm3c", "breakout"}, {"aureo_lib", "TOP"}, {"aureo_lib", "bridge"}, {"aureo_lib", "resistor"}};
    for (const auto &v : views) {
        // streams holds one entry per host, in kReleases order, so index 0 is the first build.
        QList<QStringList> streams;
        for (const auto &h : hosts) {
            h->recorder().clear();
            h->core()->openLayout(QString::fromLatin1(v.lib), QString::fromLatin1(v.cell), QStringLiteral("layout"),
                                  QString());
            // With an empty filter, linesOf gives the whole recorded stream of this open.
            streams << linesOf(*h, {});
        }
        // More than three lines rules out two builds agreeing because both sent next to nothing.
        // The two comparisons below index three streams, one per build.
        EXPECT_GT(streams[0].size(), 3) << v.cell;
        EXPECT_EQ(streams[1], streams[0]) << v.cell;
        EXPECT_EQ(streams[2], streams[0]) << v.cell;
    }
    // The plug-in object of each host is deleted once all views have been compared.
    for (const auto &h : hosts)
        delete h->object();
}

INSTANTIATE_TEST_SUITE_P(OneBuild, LinkLayoutRealBuilds, ::testing::ValuesIn(kOneRelease), releaseName);

