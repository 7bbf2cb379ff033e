// lib.defs: lookups, reading with includes (golden), creating, and rewriting that keeps untouched lines.
#include <oaLibraries/LibDefs.h>
#include "FileSizeLimit.h"
#include "ForkedChildren.h"
#include "TestSupport.h"

using namespace testsupport;

namespace {

// Gives each line kind its enumerator name for the dump text, so the golden file shows kinds by
// name; a value outside the five listed kinds prints as "?" rather than nothing.
const char *kindName(LibDefsLineKind kind)
{
    switch (kind) {
    case LibDefsLineKind::Verbatim: return "Verbatim";
    case LibDefsLineKind::Blank: return "Blank";
    case LibDefsLineKind::Define: return "Define";
    case LibDefsLineKind::Include: return "Include";
    case LibDefsLineKind::SoftInclude: return "SoftInclude";
    }
    return "?";
}

// A temporary tree holding the golden lib.defs with its included files, and a private HOME.
class LibDefsTree : public ::testing::Test {
protected:
    // The root is canonicalised so that dump's replace and the path comparisons in the tests see
    // one spelling of the directory. HOME points at a private directory, so locating and creating
    // lib.defs never touch the real home. The golden top file goes at the root, its includes under
    // sub, and loop.defs beside it.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = QDir(tmp.path()).canonicalPath();
        home = root + "/home";
        QDir().mkpath(home);
        homeEnv.emplace("HOME", home.toUtf8());
        writeBytes(root + "/lib.defs", readBytes(goldenPath("libdefs-top.defs")));
        writeBytes(root + "/sub/inc.defs", readBytes(goldenPath("libdefs-include.defs")));
        writeBytes(root + "/sub/soft.defs", readBytes(goldenPath("libdefs-soft.defs")));
        writeBytes(root + "/loop.defs", readBytes(goldenPath("libdefs-loop.defs")));
    }

    // Stable text of a record: the temporary root and home become <DIR> and <HOME>.
    QByteArray dump(const LibDefs &defs) const
    {
        // Each line prints as its number right-aligned in two columns and its kind, for example "
        // 1 Verbatim". A name is added only for kinds that carry one, and the path text is shown
        // beside the expanded path it was read as.
        QString out = "path: " + defs.path + "\n";
        int n = 0;
        for (const LibDefsLine &l : defs.lines) {
            out += QStringLiteral("%1 %2").arg(++n, 2).arg(QLatin1String(kindName(l.kind)));
            if (!l.name.isEmpty())
                out += " name=" + l.name;
            if (!l.pathText.isEmpty())
                out += " pathText=[" + l.pathText + "] path=[" + l.path + "]";
            out += " text=[" + l.text + "]\n";
        }
        out += "definitions:\n";
        for (auto it = defs.definitions.cbegin(); it != defs.definitions.cend(); ++it)
            out += "  " + it.key() + " -> " + it.value() + "\n";
        out += "names: " + defs.libraryNames().join(", ") + "\n";
        // Home is replaced before root because home is root + "/home". Replacing root first would
        // turn it into "<DIR>/home", and no <HOME> marker would ever appear.
        return out.replace(home, "<HOME>").replace(root, "<DIR>").toUtf8();
    }

    QTemporaryDir tmp;
    QString root, home;
    // This is optional because the home path is known only once the temporary directory exists in
    // SetUp.
    std::optional<EnvGuard> homeEnv;
    // LIBDEFS_TEST_ROOT gets a fixed value, and the other two variables are unset for each test.
    // The golden parse then does not depend on the caller's environment.
    EnvGuard rootEnv{"LIBDEFS_TEST_ROOT", QByteArray("/envroot")};
    EnvGuard unsetEnv{"LIBDEFS_TEST_UNSET", std::nullopt};
    EnvGuard kitEnv{"DAV_KIT_DIR", std::nullopt};
};

} // namespace

// A default record has no path and no definitions. Every lookup misses, including one for the
// empty name.
TEST(LibDefsRecord, FreshRecordIsEmpty)
{
    const LibDefs defs;
    EXPECT_FALSE(defs.hasLibrary("lib"));
    EXPECT_FALSE(defs.hasLibrary(""));
    EXPECT_TRUE(defs.libraryDirectory("lib").isEmpty());
    EXPECT_TRUE(defs.libraryNames().isEmpty());
    EXPECT_TRUE(defs.path.isEmpty());
}

// Names are listed in case-insensitive order, so "Lib1" comes before "lib2". Lookups still compare
// exactly, so "lib1" and "LIB2" both miss.
TEST(LibDefsRecord, NamesSortIgnoringCaseButCompareExactly)
{
    LibDefs defs;
    defs.definitions.insert("lib2", "/d/2");
    defs.definitions.insert("Lib1", "/d/1");
    EXPECT_EQ(defs.libraryNames(), QStringList({"Lib1", "lib2"}));
    EXPECT_FALSE(defs.hasLibrary("lib1"));
    EXPECT_TRUE(defs.hasLibrary("Lib1"));
    EXPECT_EQ(defs.libraryDirectory("Lib1"), QStringLiteral("/d/1"));
    EXPECT_TRUE(defs.libraryDirectory("LIB2").isEmpty());
}

// When pathText is set, it wins over path, so the file keeps the spelling the user wrote. Include
// lines carry only the path, and Verbatim lines write their stored text unchanged.
TEST(LibDefsRecord, FormatLine)
{
    LibDefsLine l;
    l.kind = LibDefsLineKind::Define;
    l.name = "x";
    l.path = "/abs/x";
    EXPECT_EQ(formatLibDefsLine(l), QStringLiteral("DEFINE x /abs/x"));
    l.pathText = "$HOME/x";
    EXPECT_EQ(formatLibDefsLine(l), QStringLiteral("DEFINE x $HOME/x"));
    l.kind = LibDefsLineKind::SoftInclude;
    EXPECT_EQ(formatLibDefsLine(l), QStringLiteral("SOFTINCLUDE $HOME/x"));
    l.kind = LibDefsLineKind::Include;
    EXPECT_EQ(formatLibDefsLine(l), QStringLiteral("INCLUDE $HOME/x"));
    l.kind = LibDefsLineKind::Verbatim;
    l.text = "# as read";
    EXPECT_EQ(formatLibDefsLine(l), QStringLiteral("# as read"));
}

// The dump covers every line kind, the expanded include paths and the merged definitions.
TEST_F(LibDefsTree, ReadsIncludesAndEnvironmentGolden)
{
    LibDefs defs;
    ASSERT_TRUE(defs.reloadLibDefs(root + "/lib.defs"));
    expectGolden("libdefs-parsed.txt", dump(defs));
}

// Reloading drops both the stale entry and the earlier lines. soft.defs holds a single line, which
// defines soft_lib.
TEST_F(LibDefsTree, ReloadEmptiesWhatWasRead)
{
    LibDefs defs;
    defs.definitions.insert("stale", "/stale");
    ASSERT_TRUE(defs.reloadLibDefs(root + "/sub/soft.defs"));
    EXPECT_EQ(defs.libraryNames(), QStringList({"soft_lib"}));
    EXPECT_EQ(defs.lines.size(), 1);
}

// Saving an unchanged record must reproduce the file byte for byte. Comparing std::string gives a
// readable diff on failure.
TEST_F(LibDefsTree, SaveWithoutChangeKeepsEveryByte)
{
    const QByteArray before = readBytes(root + "/lib.defs");
    LibDefs defs;
    ASSERT_TRUE(defs.reloadLibDefs(root + "/lib.defs"));
    ASSERT_TRUE(defs.saveLibDefs());
    EXPECT_EQ(readBytes(root + "/lib.defs").toStdString(), before.toStdString());
}

// The trailing comments give the rule for each define. The edit happens in place only when the
// changed DEFINE is the one still in force at the end of the read. Otherwise a new line is
// appended so that it comes last. The doubled slash in "fresh" is stored as "/fresh/lib".
TEST_F(LibDefsTree, DefineRewritesOnlyWhatChangedGolden)
{
    LibDefs defs;
    ASSERT_TRUE(defs.reloadLibDefs(root + "/lib.defs"));
    EXPECT_TRUE(defs.defineLibrary("quoted", "/new/q"));     // last DEFINE, no include after: in place
    EXPECT_TRUE(defs.defineLibrary("lib_b", "/new/b"));      // an include redefines it later: appended
    EXPECT_TRUE(defs.defineLibrary("inc_lib", "/new/inc/")); // only in an included file: appended
    EXPECT_TRUE(defs.defineLibrary("fresh", "/fresh//lib"));
    expectGolden("libdefs-rewritten.defs", readBytes(root + "/lib.defs").replace(root.toUtf8(), "<DIR>"));

    EXPECT_EQ(defs.libraryDirectory("fresh"), QStringLiteral("/fresh/lib"));
    // What a later reader gets is what memory says now.
    LibDefs again;
    ASSERT_TRUE(again.reloadLibDefs(root + "/lib.defs"));
    // Rereading the rewritten file must produce the same map, which shows that the appended lines
    // take effect.
    EXPECT_EQ(again.definitions, defs.definitions);
}

// Of two DEFINEs of x, the second is the one in force, so it is rewritten to /c. The first line is
// left as it was.
TEST_F(LibDefsTree, DefineTwiceInOneFileChangesTheEffectiveLine)
{
    writeBytes(root + "/two.defs", "DEFINE x /a\nDEFINE x /b\n");
    LibDefs defs;
    ASSERT_TRUE(defs.reloadLibDefs(root + "/two.defs"));
    ASSERT_TRUE(defs.defineLibrary("x", "/c"));
    EXPECT_EQ(readBytes(root + "/two.defs"), QByteArray("DEFINE x /a\nDEFINE x /c\n"));
}

// Line text is held without its "\r\n". Saving restores the CRLF endings, and an appended line
// takes CRLF too, so the file never mixes line endings.
TEST_F(LibDefsTree, CrlfFileStaysCrlf)
{
    const QByteArray crlf = "# windows file\r\nDEFINE a ./a\r\n\r\nASSIGN a x\r\n";
    writeBytes(root + "/crlf.defs", crlf);
    LibDefs defs;
    ASSERT_TRUE(defs.reloadLibDefs(root + "/crlf.defs"));
    EXPECT_EQ(defs.lines.at(1).text, QStringLiteral("DEFINE a ./a"));
    ASSERT_TRUE(defs.saveLibDefs());
    EXPECT_EQ(readBytes(root + "/crlf.defs"), crlf);
    ASSERT_TRUE(defs.defineLibrary("b", "/b"));
    EXPECT_EQ(readBytes(root + "/crlf.defs"), crlf + "DEFINE b /b\r\n");
}

// A final line without a line end still counts as one line. Appending first closes it with "\n"
// and then writes the new line.
TEST_F(LibDefsTree, LastLineWithoutLineEnd)
{
    writeBytes(root + "/noend.defs", "DEFINE a ./a");
    LibDefs defs;
    ASSERT_TRUE(defs.reloadLibDefs(root + "/noend.defs"));
    ASSERT_EQ(defs.lines.size(), 1);
    ASSERT_TRUE(defs.defineLibrary("b", "/b"));
    EXPECT_EQ(readBytes(root + "/noend.defs"), QByteArray("DEFINE a ./a\nDEFINE b /b\n"));
}

// Three kinds of top-level failure are checked: a missing file, a directory, and a path below a
// non-directory. The path is recorded even when reading fails.
TEST_F(LibDefsTree, UnreadableFilesFailOnlyAtTheTop)
{
    LibDefs defs;
    EXPECT_FALSE(defs.reloadLibDefs(root + "/missing.defs"));
    EXPECT_EQ(defs.path, root + "/missing.defs");
    EXPECT_FALSE(defs.reloadLibDefs(root + "/sub"));             // a directory
    EXPECT_FALSE(defs.reloadLibDefs("/dev/null/x"));
    // Devices and missing files named by includes are passed over.
    writeBytes(root + "/dev.defs", "INCLUDE /dev/zero\nINCLUDE nothing/here\nDEFINE ok ./ok\n");
    EXPECT_TRUE(defs.reloadLibDefs(root + "/dev.defs"));
    EXPECT_EQ(defs.libraryNames(), QStringList({"ok"}));
}

// c60 being present means at least 61 files were read. c79 being absent means the reading stopped
// before the end of the 80-file chain.
TEST_F(LibDefsTree, LongIncludeChainEnds)
{
    // 80 distinct files, each including the next: read without exhausting the stack.
    for (int i = 0; i < 80; ++i)
        writeBytes(root + QStringLiteral("/chain/%1.defs").arg(i),
                   QStringLiteral("DEFINE c%1 ./c\nINCLUDE %2.defs\n").arg(i).arg(i + 1).toUtf8());
    LibDefs defs;
    ASSERT_TRUE(defs.reloadLibDefs(root + "/chain/0.defs"));
    EXPECT_TRUE(defs.hasLibrary("c0"));
    EXPECT_TRUE(defs.hasLibrary("c60"));
    EXPECT_FALSE(defs.hasLibrary("c79"));
}

// Each case must be refused, and neither the tree hash nor the held map may change. Names with
// blanks, line breaks, '#' or path parts would corrupt or misread the file. Directories with line
// breaks, '#', leading or doubled blanks, '$' or quotes would read back as a different path.
TEST_F(LibDefsTree, HostileDefinitionsLeaveFileAndMemoryUnchanged)
{
    LibDefs defs;
    ASSERT_TRUE(defs.reloadLibDefs(root + "/lib.defs"));
    const QByteArray before = treeHash(root);
    const LibDefsMap known = defs.definitions;
    const struct {
        QString name, dir;
    } cases[] = {
        {"", "/x"},
        {"x", ""},
        {"a b", "/x"},
        {"a\nDEFINE evil /etc", "/x"},
        {"a\rb", "/x"},
        {"a#b", "/x"},
        {".", "/x"},
        {"..", "/x"},
        {"x/y", "/x"},
        {"/abs", "/x"},
        {"x", "/ok\nDEFINE evil /etc"},
        {"x", "/ok\rDEFINE evil /etc"},
        {"x", "/dir#cut"},
        {"x", " /leading"},
        {"x", "/two  blanks"},
        {"x\tname", "/x"},
        {"x", "/data/$HOME/x"},   // reads back expanded
        {"x", "/data/${HOME}"},
        {"x", "'/quoted'"},       // reads back without its quotes
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(defs.defineLibrary(c.name, c.dir)) << c.name.toStdString() << " " << c.dir.toStdString();
    }
    EXPECT_EQ(treeHash(root), before);
    EXPECT_EQ(defs.definitions, known);
}

TEST_F(LibDefsTree, SymlinkedFileIsRewrittenThroughTheLink)
{
    const QString target = root + "/real.defs";
    writeBytes(target, "# real\n");
    ASSERT_TRUE(QFile::link(target, root + "/link.defs"));
    LibDefs defs;
    ASSERT_TRUE(defs.reloadLibDefs(root + "/link.defs"));
    ASSERT_TRUE(defs.defineLibrary("x", "/x"));
    EXPECT_TRUE(QFileInfo(root + "/link.defs").isSymLink());
    EXPECT_EQ(readBytes(target), QByteArray("# real\nDEFINE x /x\n"));
}

// Sessions defining libraries at the same time, each holding lib.defs as it read it at its start:
// every definition any of them was told is written stays in the file, whether a session names the
// file or a link to it from another directory (the link stays a link), and no lock file is left.
TEST_F(LibDefsTree, SessionsDefiningAtOnceKeepEveryDefinition)
{
    // Three sessions each define five names, so the file must end up with 15 definitions. The
    // shared file starts with only a comment line, so all 15 come from the sessions.
    constexpr int kSessions = 3, kDefinitions = 5;
    const QString target = root + "/shared/lib.defs", link = root + "/work/lib.defs";
    const struct {
        const char *what;
        bool throughLink; // every other session reads and writes through the link
    } cases[] = {{"the file", false}, {"a link and the file", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(root + "/shared").removeRecursively();
        QDir(root + "/work").removeRecursively();
        writeBytes(target, "# shared definitions\n");
        QDir().mkpath(root + "/work");
        ASSERT_TRUE(QFile::link("../shared/lib.defs", link));
        // A child exits with 1 when its read fails and 2 when a define fails. Only "exit 0" from
        // every child passes.
        const auto results = oatest::runChildrenAtOnce(kSessions, [&](int session) {
            LibDefs defs;
            // In the link case, odd-numbered sessions go through work/lib.defs and the others
            // through the target.
            if (!defs.reloadLibDefs(c.throughLink && session % 2 ? link : target))
                return 1;
            for (int i = 0; i < kDefinitions; ++i) {
                const QString name = QStringLiteral("s%1_%2").arg(session).arg(i);
                if (!defs.defineLibrary(name, "/libs/" + name))
                    return 2;
            }
            return 0;
        });
        EXPECT_EQ(results, std::vector<std::string>(kSessions, "exit 0"));
        LibDefs after;
        ASSERT_TRUE(after.reloadLibDefs(link));
        EXPECT_EQ(after.definitions.size(), kSessions * kDefinitions);
        for (int session = 0; session < kSessions; ++session)
            for (int i = 0; i < kDefinitions; ++i) {
                const QString name = QStringLiteral("s%1_%2").arg(session).arg(i);
                EXPECT_EQ(after.libraryDirectory(name), "/libs/" + name);
            }
        EXPECT_TRUE(readBytes(target).startsWith("# shared definitions\n"));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        // Hidden, and System in the second listing, widen what is counted. A leftover lock or
        // temporary entry would then show up beside either name.
        EXPECT_EQ(QDir(root + "/shared").entryList(QDir::Files | QDir::Hidden), QStringList({"lib.defs"}));
        EXPECT_EQ(QDir(root + "/work").entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList({"lib.defs"}));
    }
}

// A reader beside a session that keeps defining libraries never meets a file cut short: every read
// ends with a whole line and holds at least the definitions of the read before it.
TEST_F(LibDefsTree, AReaderNeverSeesAHalfWrittenFile)
{
    // Role 0 writes 15 definitions, and role 1 reads until it has seen all of them. After 100000
    // reads the reader gives up with 4.
    constexpr int kDefinitions = 15;
    const QString file = root + "/lib.defs";
    LibDefs start;
    ASSERT_TRUE(start.reloadLibDefs(file));
    const qsizetype before = start.definitions.size();
    const auto results = oatest::runChildrenAtOnce(2, [&](int role) {
        if (role == 0) {
            LibDefs defs;
            if (!defs.reloadLibDefs(file))
                return 1;
            for (int i = 0; i < kDefinitions; ++i)
                if (!defs.defineLibrary(QStringLiteral("n%1").arg(i), QStringLiteral("/libs/n%1").arg(i)))
                    return 2;
            return 0;
        }
        qsizetype seen = before;
        for (int reads = 0; seen < before + kDefinitions; ++reads) {
            if (reads == 100000)
                return 4; // the writer stopped short
            const QByteArray bytes = readBytes(file);
            LibDefs defs;
            // Each pass reads the raw bytes and then parses the file separately. The bytes must
            // end with a line end, the parse must succeed, and the count may never drop below the
            // previous read.
            if (!bytes.endsWith('\n') || !defs.reloadLibDefs(file) || defs.definitions.size() < seen)
                return 3;
            seen = defs.definitions.size();
        }
        return 0;
    });
    EXPECT_EQ(results, std::vector<std::string>(2, "exit 0"));
}

TEST_F(LibDefsTree, RewriteKeepsPermissions)
{
    const QString file = root + "/lib.defs";
    // The current-user bits are masked out of the comparison because Qt reports them in addition
    // to the owner bits.
    const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(file, perms));
    LibDefs defs;
    ASSERT_TRUE(defs.reloadLibDefs(file));
    ASSERT_TRUE(defs.defineLibrary("x", "/x"));
    EXPECT_EQ(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), perms);
    // The temporary file of the atomic write is gone.
    EXPECT_EQ(QDir(root).entryList(QDir::Files), QStringList({"lib.defs", "loop.defs"}));
}

TEST_F(LibDefsTree, AFailedRewriteLeavesTheFileWhole)
{
    const QString file = root + "/lib.defs";
    const QByteArray before = readBytes(file);
    LibDefs defs;
    ASSERT_TRUE(defs.reloadLibDefs(file));
    {
        // The limit holds only inside this block, so the read below and the directory listing run
        // without it.
        const oatest::FileSizeLimit full(8);
        EXPECT_FALSE(defs.defineLibrary("x", "/x"));
    }
    EXPECT_EQ(readBytes(file).toStdString(), before.toStdString());
    // A failed write must not leave the definition in memory either.
    EXPECT_FALSE(defs.hasLibrary("x"));
    EXPECT_EQ(QDir(root).entryList(QDir::Files), QStringList({"lib.defs", "loop.defs"}));
}

TEST_F(LibDefsTree, SaveNeedsAPath)
{
    LibDefs defs;
    EXPECT_FALSE(defs.saveLibDefs());
    // With no path, the define fails, and the record keeps neither the definition nor a line for
    // it.
    EXPECT_FALSE(defs.defineLibrary("x", "/x")); // no path to write to
    // A definition that is not on disk is not held either: a later lookup would take it for one that is.
    EXPECT_FALSE(defs.hasLibrary("x"));
    EXPECT_TRUE(defs.lines.isEmpty());
}

// The root holds a lib.defs. sub holds only the included files, so from sub the lookup falls back
// to HOME.
TEST_F(LibDefsTree, LocatePrefersCurrentDirectory)
{
    {
        CwdGuard cwd(root);
        EXPECT_EQ(locateLibDefs(), root + "/lib.defs");
    }
    CwdGuard cwd(root + "/sub");
    EXPECT_EQ(locateLibDefs(), home + "/lib.defs");
}

TEST_F(LibDefsTree, LoadCreatesMissingFileInHome)
{
    CwdGuard cwd(root + "/sub");
    LibDefs defs;
    // The missing file is created in HOME with the header line alone. That line is read back as a
    // single Verbatim line and defines nothing.
    ASSERT_TRUE(defs.loadOrCreateLibDefs());
    EXPECT_EQ(defs.path, home + "/lib.defs");
    EXPECT_EQ(readBytes(home + "/lib.defs"), QByteArray(kLibDefsHeaderLine) + "\n");
    ASSERT_EQ(defs.lines.size(), 1);
    EXPECT_EQ(defs.lines.first().kind, LibDefsLineKind::Verbatim);
    EXPECT_TRUE(defs.libraryNames().isEmpty());

    // A second load reads the file it made; it does not write again.
    ASSERT_TRUE(defs.defineLibrary("x", "/x"));
    LibDefs again;
    ASSERT_TRUE(again.loadOrCreateLibDefs());
    EXPECT_EQ(again.libraryNames(), QStringList({"x"}));
}

// With HOME pointing nowhere, the load fails but still records the path it tried. The held
// definitions are kept, and no directory is made on the way.
TEST_F(LibDefsTree, LoadFailsWhenHomeDoesNotExist)
{
    CwdGuard cwd(root + "/sub");
    EnvGuard noHome("HOME", (root + "/no/such/home").toUtf8());
    LibDefs defs;
    defs.definitions.insert("kept", "/kept");
    EXPECT_FALSE(defs.loadOrCreateLibDefs());
    EXPECT_EQ(defs.path, root + "/no/such/home/lib.defs");
    EXPECT_EQ(defs.libraryNames(), QStringList({"kept"}));
    EXPECT_FALSE(QFileInfo::exists(root + "/no"));
}
