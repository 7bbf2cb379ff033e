// Real libraries: the shared aureo-pdk kit (when present) and the bundled aureo-mini copy.
#include <oaLibraries/LibDefs.h>
#include <oaLibraries/LibraryDirs.h>
#include "SampleKit.h"
#include "TestSupport.h"

#include <QProcess>

using namespace OaLibFs;
using namespace testsupport;

namespace {

// Returns the canonical form of the configured samples root, or an empty string when none is
// configured. QDir::canonicalPath also gives an empty string for a root that does not exist, so
// OATEST_REQUIRE_SAMPLES sees the same empty value in both cases.
QString samplesKit()
{
    const QString root = oatest::samplesRoot();
    return root.isEmpty() ? QString() : QDir(root).canonicalPath();
}

// PLANDREL_TESTDATA overrides the compile-time OALIBRARIES_REPO_TESTDATA_DIR. An unset variable
// and one set to the empty string both fall back to the compiled-in directory.
QString bundledMini()
{
    QString testdata = qEnvironmentVariable("PLANDREL_TESTDATA");
    if (testdata.isEmpty())
        testdata = QStringLiteral(OALIBRARIES_REPO_TESTDATA_DIR);
    return testdata + "/aureo-mini";
}

// Copies a directory tree (files and directories only).
bool copyTree(const QString &from, const QString &to)
{
    // QDir::Hidden is needed so that dot files such as each library's .oalib are copied. The
    // fixture checks for that file in the source. The iterator is not told to follow links, so it
    // never descends into a linked directory.
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QDir().mkpath(to);
    while (it.hasNext()) {
        const QString src = it.next();
        // The destination keeps the path relative to the source root. For example, from +
        // "/aureo_lib/.oalib" is copied to to + "/aureo_lib/.oalib".
        const QString dst = to + "/" + QDir(from).relativeFilePath(src);
        // isDir follows links, so a link to a directory is recreated as an empty real directory
        // rather than as a link.
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(dst))
                return false;
        } else if (!QFile::copy(src, dst)) {
            return false;
        }
    }
    return true;
}

// The fourteen names are compared as one list against libraryNames(), so their order is part of
// the expectation.
const QStringList kKitLibraries = {"ahdlLib",      "analogLib",     "aureo_box",      "aureo_lib",
                                   "aureo_mask_run", "aureo_robot", "aureo_scm3c",    "aureo_scumv22",
                                   "aureo_scumv24",  "aureo_solar", "aureo_test_structure", "basic",
                                   "mems_demo_tf",   "scm3c_outline"};
// These three are defined through $CDS_HOME paths. The tests unset CDS_HOME, so the reference
// stays literal, and they are skipped wherever kit directories are walked.
const QStringList kKitElsewhere = {"ahdlLib", "analogLib", "basic"}; // $CDS_HOME/..., not in the kit

} // namespace

TEST(AureoPdk, LibDefsIncludingCdsLibDefinesEveryLibrary)
{
    const QString kit = samplesKit();
    OATEST_REQUIRE_SAMPLES(kit);
    // With CDS_HOME unset, its references are left unexpanded, which is why the three outside
    // libraries still contain the literal text $CDS_HOME/tools/dfII/.
    EnvGuard cdsHome("CDS_HOME", std::nullopt);
    QTemporaryDir tmp;
    // Through a link, so that a kit path with blanks cannot split the INCLUDE line.
    ASSERT_TRUE(QFile::link(kit, tmp.path() + "/pdk"));
    // The INCLUDE path is relative, and the expected directories begin with tmp.path() + "/pdk/".
    // The link's path is therefore kept in the results rather than being resolved to the kit's
    // real location.
    writeBytes(tmp.path() + "/lib.defs", "# test\nINCLUDE pdk/cds.lib\n");

    LibDefs defs;
    ASSERT_TRUE(defs.reloadLibDefs(tmp.path() + "/lib.defs"));
    EXPECT_EQ(defs.libraryNames(), kKitLibraries);
    for (const QString &name : kKitLibraries) {
        const QString dir = defs.libraryDirectory(name);
        if (kKitElsewhere.contains(name)) {
            EXPECT_TRUE(dir.contains("$CDS_HOME/tools/dfII/")) << dir.toStdString();
            EXPECT_FALSE(isLibraryDir(dir));
        } else {
            EXPECT_EQ(dir, tmp.path() + "/pdk/" + name);
            EXPECT_TRUE(isLibraryDir(dir)) << name.toStdString();
            EXPECT_EQ(mapOrigFileSystemPath(dir), kMapUnix) << name.toStdString();
        }
    }
    // The file has two lines, the comment and the INCLUDE line. The DEFINE lines of the included
    // cds.lib define libraries but do not add to defs.lines.
    EXPECT_EQ(defs.lines.size(), 2); // only the top file's lines are kept
}

TEST(AureoPdk, EveryListedCellHasViewsWithDesignFiles)
{
    const QString kit = samplesKit();
    OATEST_REQUIRE_SAMPLES(kit);
    // These counters are checked at the end against totals counted separately from the kit. A cell
    // or view that goes missing, or an extra one that is listed, changes the numbers.
    int cells = 0, views = 0, schematics = 0;
    for (const QString &lib : kKitLibraries) {
        if (kKitElsewhere.contains(lib))
            continue;
        const QString dir = kit + "/" + lib;
        for (const QString &cell : listCells(dir)) {
            ++cells;
            const QStringList v = listViews(dir, cell);
            EXPECT_FALSE(v.isEmpty()) << lib.toStdString() << "/" << cell.toStdString();
            for (const QString &view : v) {
                ++views;
                // designFileOf must give the same file as the two-step lookup through viewDirPath
                // and findDesignFile.
                const QString file = findDesignFile(viewDirPath(dir, cell, view));
                EXPECT_FALSE(file.isEmpty()) << cell.toStdString() << "/" << view.toStdString();
                EXPECT_EQ(designFileOf(dir, cell, view), file);
                // Only sch.oa design files are type-checked. viewTypeOfDir is given the design
                // file's path here, not the view directory.
                if (QFileInfo(file).fileName() == QLatin1String("sch.oa")) {
                    ++schematics;
                    EXPECT_EQ(viewTypeOfDir(file), QStringLiteral("schematic"));
                }
            }
        }
    }
    // Counted independently with find: view directories of the eleven kit libraries that hold a
    // master.tag naming an existing file or a *.oa file, and the cells that hold them.
    EXPECT_EQ(cells, 263);
    EXPECT_EQ(views, 320);
    EXPECT_EQ(schematics, 20);
}

TEST(AureoPdk, NamesFromTheKitMapBack)
{
    const QString kit = samplesKit();
    OATEST_REQUIRE_SAMPLES(kit);
    const QString lib = kit + "/aureo_lib";
    const QStringList cells = listCells(lib);
    EXPECT_TRUE(cells.contains("TEXT$1"));
    EXPECT_TRUE(cells.contains("$$$CONTEXT_INFO$$$"));
    // The escaped directory name on disk never appears in the listing. Only the name mapped back
    // from it does, while findChildDir maps that name back to the directory.
    EXPECT_FALSE(cells.contains("TEXT#241"));
    EXPECT_EQ(findChildDir(lib, "TEXT$1"), lib + "/TEXT#241");
    EXPECT_EQ(listViews(lib, "resistor"), QStringList({"layout", "schematic", "symbol"}));
    EXPECT_TRUE(techDbPath(lib).endsWith("/aureo_lib/tech.db"));

    // The one view of the kit whose directory name carries an escaped ".".
    const QString ts = kit + "/aureo_test_structure";
    // seen makes the test fail if no cell has that view, instead of passing with no checks made.
    bool seen = false;
    for (const QString &cell : listCells(ts)) {
        if (listViews(ts, cell).contains("layout_10.5_10um")) {
            seen = true;
            // The view name contains a plain "."; its directory name holds the escaped form
            // instead.
            EXPECT_TRUE(viewDirPath(ts, cell, "layout_10.5_10um").endsWith("/layout_10#2e5_10um"));
        }
    }
    EXPECT_TRUE(seen);
}

// Copies the bundled library into a canonical temporary directory, so tests may modify it freely.
// HOME is pointed inside the copy while a test runs.
class AureoMini : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The source is checked before copying, so a missing test data directory fails with its
        // path printed.
        ASSERT_TRUE(QFileInfo::exists(bundledMini() + "/aureo_lib/.oalib")) << bundledMini().toStdString();
        root = QDir(tmp.path()).canonicalPath();
        ASSERT_TRUE(copyTree(bundledMini(), root));
        // HOME is wrapped in an optional because root has to be known before the guard is
        // constructed. Because it is declared last, it is destroyed first, which restores HOME
        // before the temporary directory is removed.
        home.emplace("HOME", (root + "/home").toUtf8());
    }
    QTemporaryDir tmp;
    QString root;
    std::optional<EnvGuard> home;
};

TEST_F(AureoMini, BrowsesTheBundledLibrary)
{
    // With the current directory set to the copy, loadOrCreateLibDefs works on root + "/lib.defs",
    // as the next check expects.
    CwdGuard cwd(root);
    LibDefs defs;
    ASSERT_TRUE(defs.loadOrCreateLibDefs());
    EXPECT_EQ(defs.path, root + "/lib.defs");
    EXPECT_EQ(defs.libraryNames(), QStringList({"aureo_lib"}));
    const QString lib = defs.libraryDirectory("aureo_lib");
    EXPECT_EQ(lib, root + "/aureo_lib");
    ASSERT_TRUE(isLibraryDir(lib));
    // The expected order is case-insensitive: MEMSPDemo follows contact_cross, and ProbePad2
    // follows probe_pad.
    EXPECT_EQ(listCells(lib), QStringList({"a", "bridge", "contact_cross", "MEMSPDemo", "probe_pad",
                                           "ProbePad2", "resistor", "TEXT$1"}));
    EXPECT_EQ(listViews(lib, "MEMSPDemo"), QStringList({"layout", "spectre", "symbol"}));
    // The type comes from the design file, not from the view's name: the view named spectre
    // reports schematicSymbol.
    EXPECT_EQ(viewTypeOfDir(findDesignFile(viewDirPath(lib, "MEMSPDemo", "spectre"))),
              QStringLiteral("schematicSymbol"));
    EXPECT_EQ(viewTypeOfDir(findDesignFile(viewDirPath(lib, "bridge", "schematic"))), QStringLiteral("schematic"));
    EXPECT_EQ(viewTypeOfDir(findDesignFile(viewDirPath(lib, "TEXT$1", "layout"))), QStringLiteral("maskLayout"));
    EXPECT_FALSE(techDbPath(lib).isEmpty());
    QString name, dir;
    // The library is found from a file nested two levels below it, and its name is returned
    // through the out-parameters.
    EXPECT_TRUE(libraryOfPath(lib + "/resistor/schematic/sch.oa", &name, &dir));
    EXPECT_EQ(name, QStringLiteral("aureo_lib"));
}

TEST_F(AureoMini, RegisteringAndRemovingKeepsTheRest)
{
    CwdGuard cwd(root);
    LibDefs defs;
    ASSERT_TRUE(defs.loadOrCreateLibDefs());
    const QByteArray defsBefore = readBytes(root + "/lib.defs");
    const QByteArray libBefore = treeHash(root + "/aureo_lib/resistor");

    ASSERT_TRUE(createLibraryDir(root + "/work/mylib"));
    ASSERT_TRUE(defs.defineLibrary("mylib", root + "/work/mylib"));
    // defineLibrary appends exactly one DEFINE line with the absolute directory, and leaves the
    // earlier bytes and the included cds.lib unchanged.
    EXPECT_EQ(readBytes(root + "/lib.defs"), defsBefore + "DEFINE mylib " + root.toUtf8() + "/work/mylib\n");
    EXPECT_EQ(readBytes(root + "/cds.lib"), QByteArray("DEFINE aureo_lib ./aureo_lib\n"));

    EXPECT_TRUE(removeViewDir(defs.libraryDirectory("aureo_lib"), "bridge", "schematic"));
    EXPECT_EQ(listViews(root + "/aureo_lib", "bridge"), QStringList({"layout"}));
    // Removing by the mapped name TEXT$1 deletes the escaped directory TEXT#241.
    EXPECT_TRUE(removeCellDir(defs.libraryDirectory("aureo_lib"), "TEXT$1"));
    EXPECT_FALSE(QFileInfo::exists(root + "/aureo_lib/TEXT#241"));
    // The untouched sibling cell and the library's tech.db must survive both removals.
    EXPECT_EQ(treeHash(root + "/aureo_lib/resistor"), libBefore);
    EXPECT_TRUE(QFileInfo::exists(root + "/aureo_lib/tech.db"));
}
