// Containment: hostile cell/view names and file contents never reach a path outside the library.
#include <oaLibraries/LibraryDirs.h>
#include "TestSupport.h"

using namespace OaLibFs;
using namespace testsupport;

namespace {

class HostileTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = QDir(tmp.path()).canonicalPath();
        lib = root + "/libs/lib";
        makeLibrary(lib, "unix");
        writeBytes(lib + "/data.dm", "library data");
        writeBytes(lib + "/tech.db", "technology");
        makeView(lib + "/cell/layout", "layout.oa");
        writeBytes(lib + "/cell/data.dm", "cell data");
        makeView(lib + "/.hidden/layout", "layout.oa");
        makeView(root + "/libs/outside/layout", "layout.oa"); // a sibling that ".." would reach
        makeView(root + "/libs/cell/layout", "layout.oa");    // "../cell" would reach this
        writeBytes(root + "/secret.oa", "secret");
        names = tableRows("hostile-names.tsv");
        ASSERT_GE(names.size(), 8);
    }
    QTemporaryDir tmp;
    QString root, lib;
    QList<QStringList> names;
};

} // namespace

TEST_F(HostileTree, HostileNamesResolveToNothing)
{
    for (const QStringList &row : names) {
        const QString &h = row.first();
        const std::string shown = h.toStdString();
        EXPECT_TRUE(findChildDir(lib, h).isEmpty()) << shown;
        EXPECT_TRUE(viewDirPath(lib, h, "layout").isEmpty()) << shown;
        EXPECT_TRUE(viewDirPath(lib, "cell", h).isEmpty()) << shown;
        EXPECT_TRUE(cellDataFilePath(lib, h).isEmpty()) << shown;
        EXPECT_TRUE(listViews(lib, h).isEmpty()) << shown;
        EXPECT_TRUE(findDesignFile(viewDirPath(lib, h, "layout")).isEmpty()) << shown;
    }
}

// A write's target is a directory inside the library or a refusal with its reason: never a path
// made of an empty directory ("/data.dm").
TEST_F(HostileTree, WriteTargetsLieInsideTheLibraryOrAreRefused)
{
    QStringList refusedCells;
    for (const QStringList &row : names)
        refusedCells << row.first();
    // Names that are safe, but the library's own entries or hidden: no cell.
    refusedCells += QStringList{".hidden", ".oalib", ".svn", "data.dm", "tech.db"};
    for (const QString &cell : refusedCells) {
        const std::string shown = cell.toStdString();
        for (const WriteTarget &t : {cellWriteTarget(lib, cell), viewWriteTarget(lib, cell, "layout")}) {
            EXPECT_TRUE(t.directory.isEmpty()) << shown;
            EXPECT_FALSE(t.error.isEmpty()) << shown;
            EXPECT_TRUE(t.file("layout.oa").isEmpty()) << shown;
            EXPECT_TRUE(t.file("data.dm").isEmpty()) << shown;
        }
    }
    for (const QStringList &row : names)
        EXPECT_TRUE(viewWriteTarget(lib, "cell", row.first()).file("layout.oa").isEmpty()) << row.first().toStdString();
    EXPECT_FALSE(cellWriteTarget("", "cell").error.isEmpty());
    EXPECT_TRUE(cellWriteTarget("", "cell").file("data.dm").isEmpty());

    EXPECT_EQ(cellWriteTarget(lib, "cell").file("data.dm"), lib + "/cell/data.dm");
    EXPECT_EQ(viewWriteTarget(lib, "cell", "layout").file("layout.oa"), lib + "/cell/layout/layout.oa");
    EXPECT_EQ(viewWriteTarget(lib, "new", "schematic").file("master.tag"), lib + "/new/schematic/master.tag");
    EXPECT_TRUE(viewWriteTarget(lib, "cell", "layout").file("../x.oa").isEmpty());
}

// A view is written only under a name the listing shows as a view: the cell's side file and its
// hidden entries (".oalib", as real cells hold one) are no view, as directories or as names.
TEST_F(HostileTree, ViewsAreWrittenOnlyWhereTheListingShowsThem)
{
    // What earlier writes left: view directories of such names, each with a design file.
    for (const char *view : {".hidden", ".oalib", "data.dm"})
        makeView(lib + "/old/" + QLatin1String(view), "layout.oa");
    makeView(lib + "/old/layout", "layout.oa");
    makeView(lib + "/old/Data.dm", "layout.oa");
    EXPECT_EQ(listViews(lib, "old"), (QStringList{"Data.dm", "layout"}));

    for (const char *view : {".hidden", ".oalib", ".svn", "data.dm", ".", ""}) {
        EXPECT_FALSE(isViewEntryName(QLatin1String(view))) << view;
        const WriteTarget t = viewWriteTarget(lib, "cell", QLatin1String(view));
        EXPECT_TRUE(t.directory.isEmpty()) << view;
        EXPECT_FALSE(t.error.isEmpty()) << view;
        EXPECT_TRUE(t.file("layout.oa").isEmpty()) << view;
    }
    // Names a real view directory has, escaped ones among them, and the library's own names, which
    // a cell directory does not hold.
    for (const char *view : {"layout", "EMX_form", "layout_6#2e5_10um", "Data.dm", "tech.db", "lay.out"}) {
        EXPECT_TRUE(isViewEntryName(QLatin1String(view))) << view;
        EXPECT_EQ(viewWriteTarget(lib, "cell", QLatin1String(view)).file("layout.oa"),
                  lib + "/cell/" + QLatin1String(view) + "/layout.oa")
            << view;
    }
}

TEST_F(HostileTree, RemovalRefusesHostileNamesAndLeavesTreeUnchanged)
{
    const QByteArray before = treeHash(root);
    for (const QStringList &row : names) {
        const QString &h = row.first();
        EXPECT_FALSE(removeCellDir(lib, h)) << h.toStdString();
        EXPECT_FALSE(removeViewDir(lib, h, "layout")) << h.toStdString();
        EXPECT_FALSE(removeViewDir(lib, "cell", h)) << h.toStdString();
    }
    // Library data and hidden entries are never a cell; files are never a view.
    for (const char *n : {"data.dm", "tech.db", ".oalib", ".hidden"})
        EXPECT_FALSE(removeCellDir(lib, QString::fromLatin1(n))) << n;
    EXPECT_FALSE(removeViewDir(lib, "cell", "data.dm"));
    EXPECT_EQ(treeHash(root), before);
}

TEST_F(HostileTree, LinkedCellIsUnlinkedNotEmptied)
{
    const QString outside = root + "/libs/outside";
    ASSERT_TRUE(QFile::link(outside, lib + "/linked"));
    const QByteArray outsideBefore = treeHash(outside);
    EXPECT_TRUE(removeCellDir(lib, "linked"));
    EXPECT_FALSE(QFileInfo(lib + "/linked").isSymLink());
    EXPECT_EQ(treeHash(outside), outsideBefore);

    ASSERT_TRUE(QFile::link(outside, lib + "/cell/linkedview"));
    EXPECT_TRUE(removeViewDir(lib, "cell", "linkedview"));
    EXPECT_FALSE(QFileInfo(lib + "/cell/linkedview").isSymLink());
    EXPECT_EQ(treeHash(outside), outsideBefore);
}

TEST_F(HostileTree, MasterTagCannotPointOutside)
{
    const struct {
        const char *tag;
    } cases[] = {
        {"../../../../secret.oa\n"},
        {"-- Master.tag File, Rev:1.0\n../layout/layout.oa\n"},
        {"/etc/passwd\n"},
        {"..\n"},
        {"sub\\..\\..\\x.oa\n"},
    };
    const QString view = lib + "/cell/evil";
    for (const auto &c : cases) {
        writeBytes(view + "/master.tag", c.tag);
        EXPECT_TRUE(masterTagDesignName(view).isEmpty()) << c.tag;
        EXPECT_TRUE(findDesignFile(view).isEmpty()) << c.tag;
        EXPECT_EQ(listViews(lib, "cell"), QStringList({"layout"})) << c.tag;
    }
    // The view's own design file is still found when the tag is unusable.
    writeBytes(view + "/own.oa", "d");
    EXPECT_EQ(findDesignFile(view), view + "/own.oa");
}

TEST_F(HostileTree, OversizedAndBinaryFilesAreHarmless)
{
    const QString view = lib + "/cell/big";
    writeBytes(view + "/master.tag", QByteArray(2 * 1024 * 1024, 'a'));
    EXPECT_TRUE(findDesignFile(view).isEmpty());
    writeBytes(view + "/master.tag", QByteArray("\0\0\xff\xfe\n", 5));
    EXPECT_TRUE(findDesignFile(view).isEmpty());
    writeBytes(lib + "/.oalib", QByteArray(3 * 1024 * 1024, '"') + "origFileSystem=\"unix\"");
    EXPECT_EQ(mapOrigFileSystemPath(lib), kMapWindows); // past what is read: the default
}
