// Library directories: recognising, creating, cells, views, design files, view types, paths.
#include <oaLibraries/FileHead.h>
#include <oaLibraries/LibraryDirs.h>
#include "FileSizeLimit.h"
#include "TestSupport.h"

using namespace OaLibFs;
using namespace testsupport;

namespace {

class LibraryTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = QDir(tmp.path()).canonicalPath();
        homeEnv.emplace("HOME", (root + "/home").toUtf8());
        QDir().mkpath(root + "/home");
    }
    QString lib(const char *origFileSystem, const QString &name = "lib")
    {
        const QString dir = root + "/" + name;
        makeLibrary(dir, origFileSystem);
        return dir;
    }
    QTemporaryDir tmp;
    QString root;
    std::optional<EnvGuard> homeEnv;
};

} // namespace

TEST_F(LibraryTree, RecognisesLibraries)
{
    const QString dir = lib("unix");
    EXPECT_TRUE(isLibraryDir(dir));
    EXPECT_TRUE(isLibraryDir(dir + "/"));
    QFile::remove(dir + "/.oalib");
    EXPECT_FALSE(isLibraryDir(dir));
    EXPECT_FALSE(isLibraryDir(""));
    EXPECT_FALSE(isLibraryDir(root + "/missing"));
    writeBytes(root + "/home/.oalib", "x");
    EXPECT_FALSE(isLibraryDir(root + "/home"));        // the home directory never is one
    EXPECT_FALSE(isLibraryDir(root + "/home/../home"));
    writeBytes(root + "/file/.oalib", "x");
    EXPECT_FALSE(isLibraryDir(root + "/file/.oalib")); // a file is not a directory

    // Links are followed, relative paths are taken from the working directory.
    const QString other = lib("unix", "other");
    ASSERT_TRUE(QFile::link(other, root + "/linked"));
    EXPECT_TRUE(isLibraryDir(root + "/linked"));
    QFile::remove(other + "/.oalib");
    ASSERT_TRUE(QFile::link(other + "/missing", other + "/.oalib"));
    EXPECT_FALSE(isLibraryDir(other)); // an .oalib link leading nowhere
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root));
    const bool relative = isLibraryDir("file"), relativeHome = isLibraryDir("home");
    QDir::setCurrent(cwd);
    EXPECT_TRUE(relative);
    EXPECT_FALSE(relativeHome);
}

TEST_F(LibraryTree, CreatesLibraryWithItsFiles)
{
    const QString dir = root + "/new/parents/mylib";
    ASSERT_TRUE(createLibraryDir(dir));
    EXPECT_TRUE(isLibraryDir(dir));
    EXPECT_EQ(readBytes(dir + "/.oalib"),
              QByteArray("<?xml version=\"1.0\"?>\n\n<Library DMSystem=\"oaDMFileSys\">\n"
                         "    <oaDMFileSys libReadOnly=\"No\"\n"
                         "                 origFileSystem=\"Windows\"/>\n</Library>\n"));
    EXPECT_EQ(readBytes(dir + "/lib.db"),
              QByteArray("# placeholder lib.db written by zo22.xx (diZedeLib) -- not a real\n"
                         "# OpenAccess SDK binary lib.db, see OaLibFs::createLibraryDir's comment.\n"));
    EXPECT_EQ(mapOrigFileSystemPath(dir), kMapWindows);

    // An existing library keeps its files whatever they hold.
    writeBytes(dir + "/.oalib", "mine");
    QFile::remove(dir + "/lib.db");
    const QString other = lib("unix", "other");
    const QByteArray before = treeHash(other);
    ASSERT_TRUE(createLibraryDir(other));
    EXPECT_EQ(readBytes(other + "/.oalib").left(5), QByteArray("<?xml"));
    ASSERT_TRUE(createLibraryDir(dir));
    EXPECT_EQ(readBytes(dir + "/.oalib"), QByteArray("mine"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/lib.db"));
    EXPECT_NE(treeHash(other), before); // only lib.db was added
    EXPECT_FALSE(createLibraryDir(""));
    writeBytes(root + "/plainfile", "x");
    EXPECT_FALSE(createLibraryDir(root + "/plainfile"));
}

TEST_F(LibraryTree, MappingModeFromOalib)
{
    const struct {
        QByteArray oalib;
        int mode;
    } cases[] = {
        {"origFileSystem=\"Windows\"", kMapWindows},
        {"origFileSystem=\"Unix\"", kMapUnix},
        {"ORIGFILESYSTEM = \" linux-x86 \"", kMapUnix},
        {"origFileSystem=\"win32\"", kMapWindows},
        {"origFileSystem=\"solaris\"", kMapWindows},
        {"origFileSystem=\"\"", kMapWindows},
        {"nothing here", kMapWindows},
        // The first setting that is whole counts; \v and \f are spaces around "=", and the value is trimmed.
        {"origFileSystem=\"\" origFileSystem=\"unix\"", kMapUnix},
        {"origFileSystem=unix origFileSystem = \"linux\"", kMapUnix},
        {"origFileSystem\v=\f\"\tunix\n\"", kMapUnix},
        {"origFileSystem=\"unix", kMapWindows},
        {"origFileSystemX=\"unix\"", kMapWindows},
        {QByteArray("origFileSystem=\"") + '\0' + QByteArray("unix\""), kMapWindows},
        // Beyond ASCII: letters that fold to those of the name, values and text around them.
        {"origFileSy\xc5\xbftem=\"unix\"", kMapUnix},
        {"origFileSystem=\"\xc3\xbcnix\"", kMapWindows},
        {"<!-- \xc3\xa9 --> origFileSystem=\"Unix\"", kMapUnix},
        {"origFileSystem=\"unix\xff\"", kMapUnix},
    };
    for (const auto &c : cases) {
        writeBytes(root + "/m/.oalib", c.oalib);
        EXPECT_EQ(mapOrigFileSystemPath(root + "/m"), c.mode) << c.oalib.constData();
    }
    EXPECT_EQ(mapOrigFileSystemPath(root + "/none"), kMapWindows);
    EXPECT_EQ(mapOrigFileSystemPath(""), kMapWindows);
}

TEST_F(LibraryTree, ListsOnlyCellsWithViews)
{
    const QString dir = lib("unix");
    writeBytes(dir + "/data.dm", "d");
    QDir().mkpath(dir + "/data.dm.d");
    QDir().mkpath(dir + "/tech.db/v"); // a directory named tech.db is still not a cell
    makeView(dir + "/tech.db/v", "layout.oa");
    makeView(dir + "/.svn/v", "layout.oa");
    makeView(dir + "/cellA/layout", "layout.oa");
    QDir().mkpath(dir + "/cellB/empty");
    writeBytes(dir + "/cellC/v/x.OA", "d");        // a design file without master.tag
    writeBytes(dir + "/cellD/v/master.tag", "");   // a master.tag alone counts
    EXPECT_EQ(listCells(dir), QStringList({"cellA", "cellC", "cellD"}));
    EXPECT_TRUE(listCells(root).isEmpty());        // not a library
}

TEST_F(LibraryTree, WindowsAndUnixNamesList)
{
    const QString win = lib("Windows", "win");
    const QString unix = lib("unix", "unix");
    for (const QString &dir : {win, unix}) {
        makeView(dir + "/%My%Cell/layout", "layout.oa");
        makeView(dir + "/ab#2ecd/layout", "layout.oa");
        makeView(dir + "/%%CON/layout", "layout.oa");
    }
    EXPECT_EQ(listCells(win), QStringList({"ab.cd", "CON", "MyCell"}));
    EXPECT_EQ(listCells(unix), QStringList({"%%CON", "%My%Cell", "ab.cd"}));
    EXPECT_EQ(findChildDir(win, "MyCell"), win + "/%My%Cell");
    EXPECT_EQ(findChildDir(win, "mycell"), win + "/%My%Cell");  // a case-insensitive match
    EXPECT_EQ(findChildDir(unix, "ab.cd"), unix + "/ab#2ecd");
    EXPECT_EQ(findChildDir(win, "con"), win + "/%%CON");
    EXPECT_EQ(findChildDir(win, "nothing"), win + "/nothing");  // joined, does not exist
    EXPECT_TRUE(findChildDir("", "x").isEmpty());
    EXPECT_TRUE(findChildDir(win, "").isEmpty());
}

TEST_F(LibraryTree, FindChildPrefersTheExactName)
{
    const QString dir = lib("Windows");
    makeView(dir + "/MyCell/layout", "layout.oa");
    makeView(dir + "/%My%Cell/layout", "layout.oa");
    EXPECT_EQ(findChildDir(dir, "MyCell"), dir + "/MyCell");
    makeView(dir + "/inv/LAYOUT", "layout.oa");
    EXPECT_EQ(viewDirPath(dir, "inv", "layout"), dir + "/inv/LAYOUT");
    EXPECT_EQ(viewDirPath(dir, "inv", "other"), dir + "/inv/other");
    EXPECT_TRUE(viewDirPath(dir, "inv", "").isEmpty());
    EXPECT_TRUE(viewDirPath(dir, "", "layout").isEmpty());
}

TEST_F(LibraryTree, DesignFileAndViewType)
{
    const QString view = root + "/lib/cell/v";
    writeBytes(view + "/layout.oa", "d");
    writeBytes(view + "/abstract.oa", "d");
    EXPECT_EQ(findDesignFile(view), view + "/abstract.oa");
    EXPECT_EQ(viewTypeOfDir(findDesignFile(view)), QStringLiteral("maskLayout"));
    writeBytes(view + "/schematic.oa", "d");
    writeBytes(view + "/master.tag", "-- Master.tag File, Rev:1.0\n\n  schematic.oa  \nlayout.oa\n");
    EXPECT_EQ(masterTagDesignName(view), QStringLiteral("schematic.oa"));
    EXPECT_EQ(findDesignFile(view), view + "/schematic.oa");
    EXPECT_EQ(viewTypeOfDir(findDesignFile(view)), QStringLiteral("schematic"));
    // A master.tag naming a missing file, or a directory, falls back to the first design file; a link
    // to a file is taken.
    writeBytes(view + "/master.tag", "gone.oa\n");
    EXPECT_EQ(findDesignFile(view), view + "/abstract.oa");
    QDir().mkpath(view + "/dir.oa");
    writeBytes(view + "/master.tag", "dir.oa\n");
    EXPECT_EQ(findDesignFile(view), view + "/abstract.oa");
    ASSERT_TRUE(QFile::link(view + "/schematic.oa", view + "/linked.oa"));
    writeBytes(view + "/master.tag", "linked.oa\n");
    EXPECT_EQ(findDesignFile(view), view + "/linked.oa");
    EXPECT_TRUE(findDesignFile(root + "/lib/cell").isEmpty());
    EXPECT_TRUE(findDesignFile("").isEmpty());
    EXPECT_TRUE(masterTagDesignName(root).isEmpty());
}

TEST_F(LibraryTree, AMasterTagIsReplacedWholeOrNotAtAll)
{
    const QString view = root + "/lib/cell/schematic";
    const QByteArray tag = "-- Master.tag File, Rev:1.0\nsch.oa\n";
    writeBytes(view + "/master.tag", tag);
    QString error;
    {
        const oatest::FileSizeLimit full(8);
        EXPECT_FALSE(nameInMasterTag(view, "schematic.oa", error));
    }
    EXPECT_TRUE(error.contains("master.tag")) << error.toStdString();
    EXPECT_EQ(readBytes(view + "/master.tag"), tag);
    EXPECT_EQ(QDir(view).entryList(QDir::Files), QStringList{"master.tag"});

    EXPECT_TRUE(nameInMasterTag(view, "schematic.oa", error)) << error.toStdString();
    EXPECT_EQ(readBytes(view + "/master.tag"), QByteArray("-- Master.tag File, Rev:1.0\nschematic.oa\n"));
}

// The library's own small files under a file-size limit, in a process that left SIGXFSZ at its
// default action: the write fails, the process goes on with its signal handling as it was, and the
// file that was there stays as it was, or none is left half written.
TEST_F(LibraryTree, TheLibrarysOwnFilesUnderAFileSizeLimitFailAndTheProcessGoesOn)
{
    const QString view = root + "/lib/cell/schematic";
    const QByteArray tag = "-- Master.tag File, Rev:1.0\nsch.oa\n";
    writeBytes(view + "/master.tag", tag);
    writeBytes(root + "/marked/.oalib", "<Library/>\n");
    const struct {
        const char *what;
        std::function<bool()> write;
        bool succeeds; // a failed lib.db does not fail the library
    } writes[] = {
        {"master.tag",
         [&] {
             QString error;
             return nameInMasterTag(view, "schematic.oa", error);
         },
         false},
        {".oalib of a new library", [&] { return createLibraryDir(root + "/fresh"); }, false},
        {"lib.db beside an .oalib", [&] { return createLibraryDir(root + "/marked"); }, true},
    };
    const QByteArray before = treeHash(root);
    for (const auto &w : writes) {
        SCOPED_TRACE(w.what);
        const std::string child = oatest::childUnderFileSizeLimit(8, [&] {
            if (w.write() != w.succeeds)
                return 1;
            return oatest::fileSizeSignalUntouched() ? 0 : 3;
        });
        EXPECT_EQ(child, "exit 0");
        QDir(root + "/fresh").removeRecursively(); // a directory made before the write failed
        EXPECT_EQ(treeHash(root), before);
    }
}

TEST_F(LibraryTree, MasterTagNamesItsFirstLineThatIsNoComment)
{
    // Line endings of either system, indented and Unicode-indented comments, blank and all-space
    // lines, a name without a line end, a name that would leave the directory.
    const struct {
        QByteArray tag;
        const char *name;
    } cases[] = {
        {"-- Master.tag File, Rev:1.0\r\nlayout.oa\r\n", "layout.oa"},
        {"\n \t\n  -- comment\n\tsch.oa \n", "sch.oa"},
        {"\xc2\xa0-- a comment after a no-break space\nlayout.oa", "layout.oa"},
        {"\xe3\x80\x80x.oa\xe3\x80\x80\n", "x.oa"},
        {"-\n", "-"},
        {"--", ""},
        {"", ""},
        {"../outside.oa\nlayout.oa\n", ""},
    };
    const QString view = root + "/lib/cell/v";
    for (const auto &c : cases) {
        writeBytes(view + "/master.tag", c.tag);
        EXPECT_EQ(masterTagDesignName(view), QString::fromUtf8(c.name)) << c.tag.toStdString();
    }
}

// The direct way through a master.tag finds what looking up both directories finds, for names
// as stored, mapped, in another letter case, without a tag, with an unreadable tag or a tag naming a
// missing file (in a cell found as given and in one found mapped), and for names that are refused.
TEST_F(LibraryTree, DesignFileOfAViewIsTheLookedUpOne)
{
    const QString dir = lib("Windows");
    makeView(dir + "/inv/layout", "layout.oa");
    makeView(dir + "/%My%Cell/layout", "layout.oa");
    // The same views in cell directories named as the cell ("mixed") and mapped ("Mixed": "%Mixed").
    for (const bool mapped : {false, true}) {
        const auto cellDir = [&](const QString &name) {
            return dir + "/" + (mapped ? "%" + name.left(1).toUpper() + name.mid(1) : name);
        };
        makeView(cellDir("mixed") + "/LAYOUT", "layout.oa");
        makeView(cellDir("untagged") + "/layout", "layout.oa", false);
        makeView(cellDir("badtag") + "/layout", "layout.oa", false);
        QDir().mkpath(cellDir("badtag") + "/layout/master.tag");
        makeView(cellDir("gone") + "/layout", "layout.oa");
        writeBytes(cellDir("gone") + "/layout/master.tag", "gone.oa\n");
    }
    for (const auto &[cell, view] : std::initializer_list<std::pair<const char *, const char *>>{
             {"inv", "layout"}, {"MyCell", "layout"}, {"mycell", "layout"}, {"mixed", "layout"},
             {"untagged", "layout"}, {"badtag", "layout"}, {"gone", "layout"}, {"inv", "none"},
             {"none", "layout"}, {"..", "inv"}, {"inv", ""}, {"", "layout"}, {"Mixed", "layout"},
             {"Untagged", "layout"}, {"Badtag", "layout"}, {"Gone", "layout"}, {"MyCell", "none"}}) {
        const QString expected = findDesignFile(viewDirPath(dir, cell, view));
        EXPECT_EQ(designFileOf(dir, cell, view), expected) << cell << "/" << view;
        const auto mapping = [&] { return mapOrigFileSystemPath(dir); };
        EXPECT_EQ(designFileOf(dir, cell, view, mapping), expected) << cell << "/" << view;
        // Found by opening: the file returned is the one last opened.
        QStringList opened;
        const QString found = openDesignFileOf(dir, cell, view, mapping, [&](const QString &path) {
            opened << path;
            return QFileInfo(path).isFile();
        });
        EXPECT_EQ(found, expected) << cell << "/" << view;
        EXPECT_EQ(opened.isEmpty() ? QString() : opened.last(), expected) << cell << "/" << view;
    }
    EXPECT_EQ(designFileOf(dir, "mycell", "layout"), dir + "/%My%Cell/layout/layout.oa");
    EXPECT_EQ(designFileOf(dir, "untagged", "layout"), dir + "/untagged/layout/layout.oa");
    EXPECT_TRUE(designFileOf("", "inv", "layout").isEmpty());
}

// Small files are read as a text device reads them (no carriage returns), or as stored.
TEST_F(LibraryTree, FileHeadsReadAsTextOrAsStored)
{
    const QString file = root + "/head";
    writeBytes(file, "a\r\nb\rc\n");
    bool ok = false;
    EXPECT_EQ(readFileHead(file, 100, QIODevice::Text, &ok), QByteArray("a\nbc\n"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(readFileHead(file, 3, QIODevice::NotOpen, &ok), QByteArray("a\r\n"));
    EXPECT_TRUE(readFileHead(root + "/none", 100, QIODevice::Text, &ok).isEmpty());
    EXPECT_FALSE(ok);
    readFileHead(root, 100, QIODevice::Text, &ok);
    EXPECT_FALSE(ok);  // a directory
}

TEST_F(LibraryTree, SchematicsWrittenAsSchOa)
{
    const QString dir = lib("unix");
    makeView(dir + "/res/schematic", "sch.oa");
    makeView(dir + "/res/symbol", "symbol.oa");
    makeView(dir + "/res/layout", "layout.oa");
    QDir().mkpath(dir + "/res/empty");
    EXPECT_EQ(listViews(dir, "res"), QStringList({"layout", "schematic", "symbol"}));
    const QString file = findDesignFile(viewDirPath(dir, "res", "schematic"));
    EXPECT_EQ(file, dir + "/res/schematic/sch.oa");
    EXPECT_EQ(viewTypeOfDir(file), QStringLiteral("schematic"));
}

TEST(JoinPath, IsWhatQDirMakes)
{
    // Empty and root directories, doubled and trailing separators, absolute and dotted names, and
    // colons (resource paths) on either side.
    const char *directories[] = {"", ".", "/", "//", "///", "a", "a/", "a//", "/a/b", "/a/b/", "../x", "a\\b",
                                 "~", "a b/", ":/res", ":/", "c:", "a:b/"};
    const char *names[] = {"", "x", "/x", "//x", "x/", "./x", "../x", "x\\y", "~x", " ", ".", "..", "x/y",
                           ":/x", ":x", "x:y", "TEXT$4"};
    for (const char *d : directories) {
        for (const char *n : names)
            EXPECT_EQ(joinPath(QString::fromUtf8(d), QString::fromUtf8(n)),
                      QDir(QString::fromUtf8(d)).filePath(QString::fromUtf8(n)))
                << "[" << d << "] [" << n << "]";
    }
}

TEST(ViewType, ByFileName)
{
    const struct {
        const char *file, *type;
    } cases[] = {
        {"/l/c/v/layout.oa", "maskLayout"},   {"schematic.oa", "schematic"}, {"SCH.OA", "schematic"},
        {"x/symbol.oa", "schematicSymbol"},   {"abstract.oa", "maskLayout"}, {"other.oa", "maskLayout"},
        {"Layout.OA", "maskLayout"},          {"layout.oa.bak", ""},         {"text.txt", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OaLibFs::viewTypeOfDir(QString::fromUtf8(c.file)), QString::fromUtf8(c.type)) << c.file;
}

TEST_F(LibraryTree, LibraryOfPath)
{
    const QString dir = lib("unix", "mylib");
    makeView(dir + "/inv/layout", "layout.oa");
    QString name = "untouched", where = "untouched";
    EXPECT_TRUE(libraryOfPath(dir + "/inv/layout/layout.oa", &name, &where));
    EXPECT_EQ(name, QStringLiteral("mylib"));
    EXPECT_EQ(where, dir);
    name.clear();
    where.clear();
    EXPECT_TRUE(libraryOfPath(root + "/mylib.oa", &name, &where)); // missing: the directory beside it
    EXPECT_EQ(name, QStringLiteral("mylib"));
    EXPECT_EQ(where, dir);
    EXPECT_TRUE(libraryOfPath(dir, nullptr, nullptr));
    EXPECT_TRUE(libraryOfPath(dir + "/../mylib/", &name, &where));
    EXPECT_EQ(name, QStringLiteral("mylib"));
    EXPECT_EQ(where, dir);

    name = where = "untouched";
    EXPECT_FALSE(libraryOfPath(root + "/nolib.oa", &name, &where));
    EXPECT_FALSE(libraryOfPath("mylib", &name, &where));
    EXPECT_FALSE(libraryOfPath("", &name, &where));
    EXPECT_EQ(name, QStringLiteral("untouched"));
    EXPECT_EQ(where, QStringLiteral("untouched"));

    // A design file outside any library: a candidate is named, but the answer is false.
    writeBytes(root + "/loose/c/v/x.oa", "d");
    EXPECT_FALSE(libraryOfPath(root + "/loose/c/v/x.oa", &name, &where));
    EXPECT_EQ(where, root + "/loose");
}

TEST_F(LibraryTree, NamesAndTechDb)
{
    EXPECT_EQ(libraryNameOfPath("/a/b/mylib/"), QStringLiteral("mylib"));
    EXPECT_EQ(libraryNameOfPath("/a/b/./mylib/x/.."), QStringLiteral("mylib"));
    EXPECT_TRUE(isCellEntryName("cell"));
    for (const char *n : {"", ".svn", "data.dm", "tech.db"})
        EXPECT_FALSE(isCellEntryName(QString::fromLatin1(n))) << n;
    EXPECT_TRUE(isCellEntryName("Tech.db"));
    const QString dir = lib("unix");
    EXPECT_TRUE(techDbPath(dir).isEmpty());
    writeBytes(dir + "/tech.db", "t");
    EXPECT_EQ(techDbPath(dir), dir + "/tech.db");
    EXPECT_TRUE(techDbPath("").isEmpty());
    EXPECT_EQ(fromDirNameInLibrary(dir, "ab#2ecd"), QStringLiteral("ab.cd"));
    EXPECT_EQ(cellDataFilePath(dir, "c"), dir + "/c/data.dm");
    EXPECT_TRUE(cellDataFilePath(dir, "..").isEmpty());
    EXPECT_TRUE(cellDataFilePath("", "c").isEmpty());
}

TEST_F(LibraryTree, RemovesCellsAndViews)
{
    const QString dir = lib("Windows");
    makeView(dir + "/%In%V/layout", "layout.oa");
    makeView(dir + "/%In%V/symbol", "symbol.oa");
    EXPECT_TRUE(removeViewDir(dir, "InV", "symbol"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/%In%V/symbol"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/%In%V/layout/layout.oa"));
    const QByteArray before = treeHash(root);
    EXPECT_TRUE(removeViewDir(dir, "InV", "nothing"));   // nothing to remove
    EXPECT_TRUE(removeCellDir(dir, "nothing"));
    EXPECT_EQ(treeHash(root), before);
    EXPECT_FALSE(removeViewDir(dir, "InV", ""));
    EXPECT_FALSE(removeCellDir("", "InV"));
    EXPECT_TRUE(removeCellDir(dir, "InV"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/%In%V"));
    EXPECT_TRUE(isLibraryDir(dir));
}

// A removal deletes only the directory that holds exactly the asked name; a directory that merely
// matches it ignoring case belongs to another cell or view and stays.
TEST_F(LibraryTree, RemovalTouchesOnlyTheExactName)
{
    struct Case {
        const char *mode;
        const char *cell;  // removeCellDir, or the cell of removeViewDir
        const char *view;  // empty: removeCellDir
        const char *gone;  // the directory that disappears, empty when nothing may change
    };
    const Case cases[] = {
        {"unix", "Contact_Pad", "", ""},
        {"unix", "contact_pad", "LAYOUT", ""},
        {"unix", "Contact_Pad", "layout", ""},
        {"unix", "PIN_CONTACT", "", ""},
        {"unix", "pin_contact", "", "pin_contact"},
        {"unix", "Pin_Contact", "", "Pin_Contact"},
        {"unix", "contact_pad", "layout", "contact_pad/layout"},
        {"unix", "ab.cd", "", "ab#2ecd"},
        {"Windows", "MyCell", "", "%My%Cell"},
        {"Windows", "mycell", "", "mycell"},
        {"Windows", "MYCELL", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.cell + "/" + c.view);
        QDir(root + "/lib").removeRecursively();
        const QString dir = lib(c.mode);
        for (const char *cell : {"contact_pad", "Pin_Contact", "pin_contact", "ab#2ecd", "%My%Cell", "mycell"})
            makeView(dir + "/" + cell + "/layout", "layout.oa");
        const QString view = QString::fromLatin1(c.view);
        const QString goneDir = dir + "/" + QString::fromLatin1(c.gone);
        const QString gone = QString::fromLatin1(c.gone);
        if (!gone.isEmpty())
            QDir(goneDir).removeRecursively();  // the expected tree after the removal
        const QByteArray expected = treeHash(root);
        if (!gone.isEmpty())
            makeView(goneDir + (view.isEmpty() ? "/layout" : ""), "layout.oa");
        const bool ok = view.isEmpty() ? removeCellDir(dir, c.cell) : removeViewDir(dir, c.cell, view);
        EXPECT_TRUE(ok);
        EXPECT_EQ(treeHash(root), expected);
    }
}
