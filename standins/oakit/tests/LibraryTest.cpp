// Library definition lists, libraries, cells and views, library access, data side files.
#include "FileSizeLimit.h"
#include "KitFixture.h"

#include "SideFileDamage.h"

#include <oaLibraries/LibDefs.h>
#include <oaLibraries/LibraryDirs.h>

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace kittest;

using KitLibDefs = KitTest;

TEST_F(KitLibDefs, DefaultListOpensItsLibrariesAndItsReferencesBecomeListsOfTheirOwn)
{
    // The suite and test names are appended because libraries opened in one test stay open in the
    // kit for the next.
    const QByteArray a = uniqueName("a"), b = uniqueName("b");
    makeLibraryDir(QStringLiteral("libs/a"));
    makeLibraryDir(QStringLiteral("libs/b"));
    // Paths in a list are taken from the list's own directory, so home/../libs/a is libs/a in the
    // temporary directory; "gone" names a directory that has no marker.
    writeFile(path(QStringLiteral("home/lib.defs")),
              "DEFINE " + a + " ../libs/a\nINCLUDE more.defs\nSOFTINCLUDE missing.defs\nDEFINE gone ../libs/gone\n");
    // A reference back to the first list must not make the reading go round.
    writeFile(path(QStringLiteral("home/more.defs")), "DEFINE " + b + " ../libs/b\nINCLUDE lib.defs\n");
    oaLibDefList::openLibs();
    oaLibDefList *top = oaLibDefList::getTopList();
    ASSERT_NE(top, nullptr);
    oaString full;
    top->getFullPath(full);
    EXPECT_EQ(text(full), path(QStringLiteral("home/lib.defs")));

    QStringList members;
    oaIter<oaLibDefListMem> it(top->getMembers());
    while (oaLibDefListMem *m = it.getNext()) {
        // Any member that is not a library definition is taken to be a reference to another list.
        if (m->getType() == oacLibDefType) {
            oaScalarName n;
            static_cast<oaLibDef *>(m)->getLibName(n);
            members << QStringLiteral("def ") + n.kitText();
        } else {
            oaString ref;
            static_cast<oaLibDefListRef *>(m)->getRefListPath(ref);
            members << QStringLiteral("ref ") + QFileInfo(text(ref)).fileName();
        }
    }
    // Members come in file order, and a reference is listed even when its file does not exist.
    EXPECT_EQ(members, (QStringList{QStringLiteral("def ") + QString::fromLatin1(a), "ref more.defs",
                                    "ref missing.defs", "def gone"}));
    // An included file that exists becomes a list of its own that find returns; a soft include of
    // a missing file yields none.
    ASSERT_NE(oaLibDefList::find(str(path(QStringLiteral("home/more.defs")))), nullptr);
    EXPECT_EQ(oaLibDefList::find(str(path(QStringLiteral("home/missing.defs")))), nullptr);
    // Defined libraries are open; a definition of a directory that is no library is not.
    ASSERT_NE(oaLib::find(name(a.constData())), nullptr);
    ASSERT_NE(oaLib::find(name(b.constData())), nullptr);
    EXPECT_EQ(oaLib::find(name("gone")), nullptr);
    oaString libPath;
    // b is defined in more.defs, so its path is resolved against home/ as well, giving libs/b.
    oaLib::find(name(b.constData()))->getFullPath(libPath);
    EXPECT_EQ(text(libPath), path(QStringLiteral("libs/b")));
}

TEST_F(KitLibDefs, DefinitionsAreAddedOnlyToWritableListsOnceAndOnlyWhenTheyReadBack)
{
    const QString file = path(QStringLiteral("home/made.defs"));
    // Paths may come with backslashes, as the link plug-in sends them.
    QString windowsForm = file;
    // The list is asked for with every slash turned into a backslash, yet the save below still
    // writes the file at the forward-slash path.
    windowsForm.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // Mode 'w' makes a new list, and saving it with no members writes an empty file.
    oaLibDefList *list = oaLibDefList::get(str(windowsForm), 'w');
    list->save();
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(readFile(file), QByteArray());

    const QByteArray lib = uniqueName("lib");
    // The library path also carries a backslash, and the parser below reads it back as libs/x.
    oaLibDef::create(list, name(lib.constData()), str(path(QStringLiteral("libs\\x"))));
    // A second definition of the same name is refused even with another path, and the message
    // names the list's file.
    EXPECT_EQ(kitFailure([&] { oaLibDef::create(list, name(lib.constData()), str(path(QStringLiteral("libs/y")))); }),
              QStringLiteral("library \"%1\" is defined already in %2").arg(QString::fromLatin1(lib), file));
    EXPECT_TRUE(kitFailure([&] { oaLibDef::create(list, name(".."), str(path(QStringLiteral("libs/z")))); })
                    .startsWith(QStringLiteral("cannot define library \"..\"")));
    EXPECT_TRUE(kitFailure([&] { oaLibDef::create(list, name("a b"), str(path(QStringLiteral("libs/z")))); })
                    .startsWith(QStringLiteral("cannot define library \"a b\"")));
    list->save();
    // The native plug-in's parser reads what the kit wrote.
    LibDefs parsed;
    ASSERT_TRUE(parsed.reloadLibDefs(file));
    EXPECT_EQ(parsed.libraryDirectory(QString::fromLatin1(lib)), path(QStringLiteral("libs/x")));

    writeFile(path(QStringLiteral("home/read.defs")), "DEFINE q /tmp/q\n");
    // Mode 'r' reads an existing list; additions and saves through it are refused with a message
    // ending in the same phrase.
    oaLibDefList *readOnly = oaLibDefList::get(str(path(QStringLiteral("home/read.defs"))), 'r');
    EXPECT_TRUE(kitFailure([&] { oaLibDef::create(readOnly, name("p"), str(QStringLiteral("/tmp/p"))); })
                    .endsWith(QStringLiteral("was opened for reading")));
    EXPECT_TRUE(kitFailure([&] { readOnly->save(); }).endsWith(QStringLiteral("was opened for reading")));
    // Asking again for the same path in mode 'a' returns the very same list object, and from then
    // on it takes additions and saves.
    EXPECT_EQ(oaLibDefList::get(str(path(QStringLiteral("home/read.defs"))), 'a'), readOnly);
    oaLibDef::create(readOnly, name("p"), str(QStringLiteral("/tmp/p")));
    readOnly->save();
    // The new DEFINE line goes after the line already in the file, which is kept as read.
    EXPECT_EQ(readFile(path(QStringLiteral("home/read.defs"))), QByteArray("DEFINE q /tmp/q\nDEFINE p /tmp/p\n"));
    // Unlike 'w', mode 'r' needs the file to exist.
    EXPECT_FALSE(kitFailure([&] { oaLibDefList::get(str(path(QStringLiteral("home/none.defs"))), 'r'); }).isEmpty());
}

// A member taken out of a list: its line goes with the next save, and its name can be defined again.
TEST_F(KitLibDefs, AMemberTakenOutOfAListLeavesItWithTheNextSave)
{
    const QString file = path(QStringLiteral("home/taken.defs"));
    writeFile(file, "DEFINE kept /tmp/kept\nINCLUDE other.defs\n");
    oaLibDefList *list = oaLibDefList::get(str(file), 'a');
    // The definition is added and taken out again before any save, so the file never holds it.
    oaLibDef *added = oaLibDef::create(list, name("added"), str(QStringLiteral("/tmp/added")));
    added->destroy();
    // The handle outlives the destroy but is no longer valid, and a second destroy through it
    // throws.
    EXPECT_FALSE(added->isValid());
    EXPECT_FALSE(kitFailure([&] { added->destroy(); }).isEmpty());
    QStringList members;
    oaIter<oaLibDefListMem> it(list->getMembers());
    while (oaLibDefListMem *m = it.getNext())
        members << text(m->getType().getName());
    EXPECT_EQ(members, (QStringList{"LibDef", "LibDefListRef"}));
    list->save();
    EXPECT_EQ(readFile(file), QByteArray("DEFINE kept /tmp/kept\nINCLUDE other.defs\n"));
    // The name freed by destroy can be defined again, and the new line goes after the existing
    // ones.
    oaLibDef::create(list, name("added"), str(QStringLiteral("/tmp/again")));
    list->save();
    EXPECT_EQ(readFile(file), QByteArray("DEFINE kept /tmp/kept\nINCLUDE other.defs\nDEFINE added /tmp/again\n"));

    writeFile(path(QStringLiteral("home/read.defs")), "DEFINE q /tmp/q\n");
    oaLibDefList *readOnly = oaLibDefList::get(str(path(QStringLiteral("home/read.defs"))), 'r');
    // Takes the first member of a list opened for reading, the definition of q, only to show that
    // destroy is refused.
    oaLibDefListMem *first = oaIter<oaLibDefListMem>(readOnly->getMembers()).getNext();
    EXPECT_TRUE(kitFailure([&] { first->destroy(); }).endsWith(QStringLiteral("was opened for reading")));
}

using KitLibraries = KitTest;

// A path is the bytes the file system names the file by: a library is made where the path names it
// and gives the same bytes back; bytes that are no name in the file system's encoding reach no
// other directory.
TEST_F(KitLibraries, PathsAreTheBytesTheFileSystemNamesTheDirectoryBy)
{
    // The counter makes each of the three libraries open under its own name, for example
    // path_KitLibraries_PathsAreTheBytesTheFileSystemNamesTheDirectoryBy1.
    int made = 0;
    for (const char *relative : {"libs/p\u20ac", "libs/p\u0100", "libs/lib\u00c3\u00a9"}) {
        const QString dir = path(QString::fromUtf8(relative));
        // QFile::encodeName gives the bytes the file system uses for this path, and those bytes,
        // not a QString, go to the kit.
        const QByteArray bytes = QFile::encodeName(dir);
        oaLib *lib =
            oaLib::create(name(uniqueName("path").append(QByteArray::number(++made)).constData()), oaString(bytes));
        EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/.oalib"))) << relative;
        EXPECT_TRUE(oaLib::exists(oaString(bytes)));
        oaString full;
        lib->getFullPath(full);
        // getFullPath gives back byte for byte what create was given.
        EXPECT_EQ(full.bytes(), bytes);
    }
    // "caf" and the Latin-1 byte of "\u00e9": not the name of "caf\u00e9" in UTF-8.
    const QByteArray latin = QFile::encodeName(path(QStringLiteral("libs/caf"))) + "\xe9";
    // Create, exists and opening a list all refuse the same bytes with the same ending, so none of
    // them reaches a directory under another name.
    const QString refused = QStringLiteral("is not in the file system's encoding");
    EXPECT_TRUE(
        kitFailure([&] { oaLib::create(name(uniqueName("latin").constData()), oaString(latin)); }).endsWith(refused));
    EXPECT_TRUE(kitFailure([&] { oaLib::exists(oaString(latin)); }).endsWith(refused));
    EXPECT_TRUE(kitFailure([&] { oaLibDefList::get(oaString(latin + "/lib.defs"), 'w'); }).endsWith(refused));
    // The refused create made nothing under the UTF-8 spelling of the name either.
    EXPECT_FALSE(QFileInfo::exists(path(QString::fromUtf8("libs/caf\u00e9"))));
}

TEST_F(KitLibraries, CreateWritesTheMarkerAndRefusesWhatWouldClash)
{
    const QByteArray lib = uniqueName("made");
    const QString dir = path(QStringLiteral("libs/made"));
    // The fourth argument names the data-management system, and the marker records it as its
    // DMSystem attribute.
    oaLib *made = oaLib::create(name(lib.constData()), str(dir), 0, oaString("oaDMSystem"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(oaLib::find(name(lib.constData())), made);
    EXPECT_TRUE(readFile(dir + QStringLiteral("/.oalib")).contains("DMSystem=\"oaDMSystem\""));
    EXPECT_TRUE(OaLibFs::isLibraryDir(dir));
    EXPECT_TRUE(made->isWritable());

    // Each call runs inside kitFailure, so every message is collected before any is checked.
    const QString kFailures[] = {
        kitFailure([&] { oaLib::create(name(lib.constData()), str(path(QStringLiteral("libs/other")))); }),
        kitFailure([&] { oaLib::create(name(uniqueName("second").constData()), str(dir)); }),
        kitFailure([&] { oaLib::create(name(uniqueName("home").constData()), str(QDir::homePath())); }),
        kitFailure([&] {
            oaLib::create(name(uniqueName("bad").constData()), str(path(QStringLiteral("libs/bad"))), 0,
                          oaString("x\"/><evil"));
        }),
        kitFailure([&] { oaLib::open(name(uniqueName("none").constData()), str(path(QStringLiteral("libs/none")))); }),
    };
    // In order: a name already open, a directory that is already a library, the home directory, an
    // unknown data-management system quoted as given, and a directory with no marker to open.
    EXPECT_EQ(kFailures[0], QStringLiteral("a library named \"%1\" is open already").arg(QString::fromLatin1(lib)));
    EXPECT_EQ(kFailures[1], QStringLiteral("a library exists already at %1").arg(dir));
    EXPECT_TRUE(kFailures[2].startsWith(QStringLiteral("cannot make the home directory")));
    EXPECT_EQ(kFailures[3], QStringLiteral("unknown data-management system \"x\"/><evil\""));
    EXPECT_TRUE(kFailures[4].startsWith(QStringLiteral("no library at")));
    // The refused creates left no directory at libs/bad and no marker in the home directory.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("libs/bad"))));
    EXPECT_FALSE(QFileInfo::exists(QDir::homePath() + QStringLiteral("/.oalib")));

    // A marker cut short by a full disk is no library: the creation fails and leaves none.
    {
        // The limit lasts only to the end of this block; within it the marker cannot be written
        // whole, and create reports that.
        const oatest::FileSizeLimit full(40);
        EXPECT_TRUE(kitFailure([&] { oaLib::create(name(uniqueName("cut").constData()), str(path(QStringLiteral("libs/cut")))); })
                        .startsWith(QStringLiteral("cannot write")));
    }
    // No marker is left at libs/cut after the failed create.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("libs/cut/.oalib"))));

    // Closing takes the name off the open libraries; the pointer remains, but calls through it
    // throw, and the same name can be opened again on the same directory.
    made->close();
    EXPECT_EQ(oaLib::find(name(lib.constData())), nullptr);
    EXPECT_EQ(kitFailure([&] { made->getCells(); }), QStringLiteral("library \"%1\" was closed").arg(QString::fromLatin1(lib)));
    EXPECT_NE(oaLib::open(name(lib.constData()), str(dir)), nullptr);
}

TEST_F(KitLibraries, CellsAndViewsOfARealLibrary)
{
    const QByteArray lib = uniqueName("sample");
    // The library is opened in place, not copied, because this test only reads.
    oaLib *sample = oaLib::open(name(lib.constData()), str(sampleLibraryDir()));
    QStringList cells;
    oaIter<oaCell> it(sample->getCells());
    while (oaCell *c = it.getNext()) {
        oaScalarName n;
        c->getName(n);
        cells << n.kitText();
    }
    // The kit's cell list matches the plug-in's own listing of the directory, order included.
    EXPECT_EQ(cells, OaLibFs::listCells(sampleLibraryDir()));
    EXPECT_TRUE(cells.contains(QStringLiteral("resistor")));

    oaCell *resistor = oaCell::find(sample, name("resistor"));
    ASSERT_NE(resistor, nullptr);
    QStringList views;
    oaIter<oaCellView> cvs(resistor->getCellViews());
    while (oaCellView *cv = cvs.getNext()) {
        oaScalarName v;
        oaString type;
        cv->getView()->getName(v);
        cv->getView()->getViewType()->getName(type);
        views << v.kitText() + QLatin1Char(':') + text(type);
    }
    EXPECT_EQ(views, (QStringList{"layout:maskLayout", "schematic:schematic", "symbol:schematicSymbol"}));
    // A valid but absent name gives nullptr, while names with .. throw instead.
    EXPECT_EQ(oaCellView::find(sample, name("resistor"), name("nosuch")), nullptr);
    EXPECT_EQ(oaCell::find(sample, name("nosuch")), nullptr);
    // A name that would leave the library is refused, not looked up.
    EXPECT_TRUE(kitFailure([&] { oaCell::find(sample, name("..")); }).startsWith(QStringLiteral("invalid cell name")));
    EXPECT_TRUE(kitFailure([&] { oaCellView::find(sample, name("resistor"), name("../../x")); })
                    .startsWith(QStringLiteral("invalid view name")));

    QStringList files;
    oaIter<oaDMFile> f(oaCellView::find(sample, name("resistor"), name("layout"))->getDMFiles());
    while (oaDMFile *file = f.getNext()) {
        oaString n;
        file->getName(n);
        files << text(n);
    }
    EXPECT_EQ(files, (QStringList{"data.dm", "layout.oa", "master.tag"}));
}

namespace {

// A lock of another session on a library directory (another process holds it the same way).
struct ForeignLock
{
    // This is a descriptor from a separate open of the marker; flock locks taken on separate opens
    // conflict even within one process, so this lock blocks the kit's own.
    int fd;
    ForeignLock(const QString &dir, int operation)
        : fd(::open(QFile::encodeName(dir + QStringLiteral("/.oalib")).constData(), O_RDONLY))
    {
        // LOCK_NB makes the request fail at once rather than wait; operation is a flock operation
        // such as LOCK_SH.
        EXPECT_EQ(::flock(fd, operation | LOCK_NB), 0);
    }
    // Closing the descriptor drops the lock, so the lock ends with the object's scope.
    ~ForeignLock() { ::close(fd); }
};

// True when an exclusive lock can be taken at once, so no open of the marker holds a lock of any
// kind; the probe's own lock goes when it closes. If the marker cannot be opened, flock fails and
// the result is false.
bool lockFree(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir + QStringLiteral("/.oalib")).constData(), O_RDONLY);
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

} // namespace

TEST_F(KitLibraries, AccessIsALockOtherSessionsSee)
{
    oaLib *lib = openSampleCopy(uniqueName("locked").constData());
    const QString dir = lib->directory();
    {
        // A shared lock from another open still allows reading but blocks writing.
        ForeignLock other(dir, LOCK_SH);
        // With a timeout of 0 there is no waiting, and read access is granted beside the other
        // shared lock.
        EXPECT_TRUE(lib->getAccess(oaLibAccess(oacReadLibAccess), 0));
        QElapsedTimer timer;
        timer.start();
        // Write access waits (tenths of a second) for the other reader, then gives up.
        EXPECT_FALSE(lib->getAccess(oaLibAccess(oacWriteLibAccess), 3));
        // The check uses 250 ms, below the 300 ms that three tenths make.
        EXPECT_GE(timer.elapsed(), 250);
        EXPECT_EQ(int(lib->getAccessLevel()), oacReadLibAccessLevel);
        oaCell *cell = oaCell::find(lib, name("a"));
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(kitFailure([&] { cell->destroy(); }).startsWith(QStringLiteral("cannot delete cell a: no write access")));
        lib->releaseAccess();
    }
    // With the foreign lock closed, write access comes at once.
    EXPECT_TRUE(lib->getAccess(oaLibAccess(oacWriteLibAccess), 0));
    // While write access is held the probe cannot take the marker's lock, so the access is a real
    // flock on the marker.
    EXPECT_FALSE(lockFree(dir));
    oaCell::find(lib, name("a"))->destroy();
    // Destroying a cell removes its directory from the library.
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/a")));
    lib->releaseAccess();
    EXPECT_TRUE(lockFree(dir));
    EXPECT_EQ(oaCell::find(lib, name("a")), nullptr);
}

using KitDataFiles = KitTest;

TEST_F(KitDataFiles, CellDataKeepsPropertiesThroughTheWriterAndDropsWhatWasNotSaved)
{
    oaLib *lib = openSampleCopy(uniqueName("data").constData());
    const QString file = lib->directory() + QStringLiteral("/bridge/data.dm");
    // Bridge starts with no data.dm: reading it fails, while mode 'a' on an existing cell creates
    // the data, and 'a' on a cell that does not exist is refused.
    ASSERT_FALSE(oaCellDMData::exists(lib, name("bridge")));
    EXPECT_FALSE(kitFailure([&] { oaCellDMData::open(lib, name("bridge"), 'r'); }).isEmpty());
    EXPECT_TRUE(kitFailure([&] { oaCellDMData::open(lib, name("nosuch"), 'a'); }).startsWith(QStringLiteral("cell nosuch does not exist")));

    oaCellDMData *data = oaCellDMData::open(lib, name("bridge"), 'a');
    const QByteArray bytes("caf\xe9 <x>");
    // The application property takes the raw bytes with their count, so it needs no terminator.
    oaAppProp::create(data, oaString("PlandrelData"), oaString("Plandrel"),
                      reinterpret_cast<const oaByte *>(bytes.constData()), oaUInt4(bytes.size()));
    oaStringProp::create(data, oaString("cdfData"), oaString("(a b)"));
    // Property names are unique within one data, so a second create of cdfData throws.
    EXPECT_TRUE(kitFailure([&] { oaStringProp::create(data, oaString("cdfData"), oaString("again")); })
                    .startsWith(QStringLiteral("a property named \"cdfData\" exists already")));
    data->save();
    data->close();
    EXPECT_TRUE(kitFailure([&] { data->save(); }).endsWith(QStringLiteral("was closed")));

    // The database reader sees what the writer wrote; Latin-1 bytes arrive as their characters.
    oa::OaDbReader reader;
    ASSERT_TRUE(reader.open(file)) << reader.lastError().toStdString();
    reader.decodeTables(oa::kDecodeDataProps);
    QStringList names;
    for (const oa::PropRecord &p : reader.properties())
        names << p.name + QLatin1Char('=') + p.value;
    names.sort();
    EXPECT_EQ(names, (QStringList{"PlandrelData=\"caf\u00e9 <x>\"", "cdfData=\"(a b)\""}));

    // Changes that are not saved are gone with the last close.
    data = oaCellDMData::open(lib, name("bridge"), 'a');
    // Every property of the reopened data is destroyed, leaving a count of zero in memory.
    oaIter<oaProp> props(data->getProps());
    while (oaProp *p = props.getNext())
        p->destroy();
    EXPECT_EQ(data->getProps().getCount(), 0u);
    // Closing without a save discards the destroys, and the file still holds both properties.
    data->close();
    data = oaCellDMData::open(lib, name("bridge"), 'r');
    EXPECT_EQ(data->getProps().getCount(), 2u);
    EXPECT_TRUE(kitFailure([&] { data->save(); }).endsWith(QStringLiteral("was opened for reading")));
    data->close();
}

namespace {

// Returns an empty list when the file cannot be opened, so callers cannot tell that apart from a
// file with no properties, and the tests treat both as failure.
QList<oa::PropRecord> propertiesOf(const QString &file)
{
    oa::OaDbReader reader;
    if (!reader.open(file))
        return {};
    reader.decodeTables(oa::kDecodeDataProps);
    return reader.properties();
}

} // namespace

// A save writes back every property read as it was stored: its type and its exact value.
TEST_F(KitDataFiles, SaveKeepsEveryPropertysTypeAndStoredValue)
{
    oaLib *lib = openSampleCopy(uniqueName("exact").constData());
    const QString real = lib->directory() + QStringLiteral("/resistor/data.dm");
    const QString made = lib->directory() + QStringLiteral("/bridge/data.dm");
    // Six properties, each with its own value type code, are written by the plug-in's writer to
    // serve as bridge's side file.
    QList<oa::WritePropRecord> mixed(6);
    mixed[0].name = QStringLiteral("third"), mixed[0].valueType = 6, mixed[0].doubleValue = 1.0 / 3.0;
    mixed[1].name = QStringLiteral("count"), mixed[1].valueType = 0, mixed[1].intValue = -7;
    mixed[2].name = QStringLiteral("scale"), mixed[2].valueType = 2, mixed[2].floatValue = 0.1f;
    mixed[3].name = QStringLiteral("flag"), mixed[3].valueType = 8, mixed[3].boolValue = 1;
    mixed[4].name = QStringLiteral("mode"), mixed[4].valueType = 12, mixed[4].stringValue = QStringLiteral("fast");
    mixed[5].name = QStringLiteral("blob"), mixed[5].valueType = 5, mixed[5].appType = QStringLiteral("ILList");
    // The length argument keeps all ten bytes, including the zero byte and those after it, which a
    // constructor given only the pointer would cut at the zero.
    mixed[5].appData = QByteArray("\x01\x00\xff(a \"b\")", 10);
    QString error;
    ASSERT_TRUE(oa::writeDataDm(made, mixed, error)) << error.toStdString();

    // Runs once for the sample's real resistor file and once for the file made above.
    for (const auto &[file, cell] : {std::pair{real, "resistor"}, std::pair{made, "bridge"}}) {
        SCOPED_TRACE(cell);
        const QList<oa::PropRecord> before = propertiesOf(file);
        ASSERT_FALSE(before.isEmpty());
        oaCellDMData *data = oaCellDMData::open(lib, name(cell), 'a');
        // After one property is added and saved, every earlier property must come back unchanged
        // and in the same order, with the new one last.
        oaStringProp::create(data, oaString("added"), oaString("x"));
        data->save();
        data->close();
        const QList<oa::PropRecord> after = propertiesOf(file);
        ASSERT_EQ(after.size(), before.size() + 1);
        for (qsizetype i = 0; i < before.size(); ++i) {
            SCOPED_TRACE(before[i].name.toStdString());
            EXPECT_EQ(after[i].name, before[i].name);
            EXPECT_EQ(after[i].valueType, before[i].valueType);
            EXPECT_EQ(after[i].value, before[i].value);
            EXPECT_EQ(after[i].valueBits, before[i].valueBits);
            EXPECT_EQ(after[i].appType, before[i].appType);
            EXPECT_EQ(after[i].appData, before[i].appData);
        }
        EXPECT_EQ(after.last().name, QStringLiteral("added"));
    }
}

// Damage outside a side file's property table keeps it from being written back, as it keeps the
// plug-in's writes: the data opens for reading only and the file is left as it was.
TEST_F(KitDataFiles, DataDamagedOutsideItsPropertyTableOpensForReadingOnly)
{
    oaLib *lib = openSampleCopy(uniqueName("damaged").constData());
    const QString file = lib->directory() + QStringLiteral("/bridge/data.dm");
    // Each case is a damaged copy of resistor's side file, with a description in what and the
    // expected reason.
    for (const oatest::SideFileDamage &c :
         oatest::damageOutsideThePropertyTable(readFile(lib->directory() + QStringLiteral("/resistor/data.dm")))) {
        SCOPED_TRACE(c.what);
        writeFile(file, c.bytes);
        // Append mode is refused with both the general phrase and the case's own reason.
        const QString refused = kitFailure([&] { oaCellDMData::open(lib, name("bridge"), 'a'); });
        EXPECT_TRUE(refused.contains(QStringLiteral("cannot be written back whole"))) << refused.toStdString();
        EXPECT_TRUE(refused.contains(QLatin1String(c.reason))) << refused.toStdString();
        // Reading still works, and opening and closing the data leaves every byte of the file as
        // it was.
        oaCellDMData::open(lib, name("bridge"), 'r')->close();
        EXPECT_EQ(readFile(file), c.bytes);
    }
}

// Data holding what a save could not write back whole opens for reading only, and is left as it was.
TEST_F(KitDataFiles, DataTheWriterCannotKeepWholeOpensForReadingOnly)
{
    oaLib *lib = openSampleCopy(uniqueName("whole").constData());
    const QString dir = lib->directory();
    // A view's real side file: a hierarchical property owning an application property.
    const QString nested = dir + QStringLiteral("/resistor/schematic/data.dm");
    const QByteArray original = readFile(dir + QStringLiteral("/resistor/data.dm"));
    // Bridge gets the first three quarters of resistor's file: a 1001-byte file gives 3003 / 4 =
    // 750 bytes.
    writeFile(dir + QStringLiteral("/bridge/data.dm"), original.left(original.size() * 3 / 4));
    const struct {
        const char *cell;
        const char *view;
        const char *reason;
    } cases[] = {
        {"resistor", "schematic", "dependency has value type 9"},
        {"bridge", nullptr, ""},
    };
    // Each case checks that append is refused with the reason, that reading works but cannot save,
    // and that the file is unchanged byte for byte.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cell);
        const QString file = c.view ? nested : dir + QStringLiteral("/bridge/data.dm");
        const QByteArray bytes = readFile(file);
        // Cases with a view open the view's data, and the others open the cell's.
        auto open = [&](oaChar mode) -> oaDMData * {
            if (c.view)
                return oaCellViewDMData::open(lib, name(c.cell), name(c.view), mode);
            return oaCellDMData::open(lib, name(c.cell), mode);
        };
        const QString refused = kitFailure([&] { open('a'); });
        EXPECT_TRUE(refused.contains(QStringLiteral("cannot be written back whole"))) << refused.toStdString();
        EXPECT_TRUE(refused.contains(QString::fromLatin1(c.reason))) << refused.toStdString();
        oaDMData *data = open('r');
        EXPECT_TRUE(kitFailure([&] { data->save(); }).endsWith(QStringLiteral("was opened for reading")));
        data->close();
        EXPECT_EQ(readFile(file), bytes);
    }
    // Writing anew, even while the data is open, keeps nothing of the file and is allowed.
    oaDMData *reading = oaCellDMData::open(lib, name("bridge"), 'r');
    oaDMData *fresh = oaCellDMData::open(lib, name("bridge"), 'w');
    EXPECT_EQ(fresh->getProps().getCount(), 0u);
    oaStringProp::create(fresh, oaString("only"), oaString("x"));
    fresh->save();
    fresh->close();
    reading->close();
    // The file now holds only the one property the fresh data saved.
    EXPECT_EQ(propertiesOf(dir + QStringLiteral("/bridge/data.dm")).size(), 1);
    // The rewritten file now opens for appending, where the truncated one was refused.
    oaCellDMData::open(lib, name("bridge"), 'a')->close();

    // What the writer cannot hold is refused on saving, not dropped: the file stays as it was.
    const QByteArray kept = readFile(dir + QStringLiteral("/bridge/data.dm"));
    for (int kind = 0; kind < 2; ++kind) {
        oaDMData *data = oaCellDMData::open(lib, name("bridge"), 'a');
        // Kind 0 adds a hierarchical property and kind 1 an int property owned by a string
        // property; both are refused on save.
        if (kind == 0)
            oaHierProp::create(data, oaString("group"));
        else
            oaIntProp::create(oaStringProp::create(data, oaString("outer"), oaString("x")), oaString("nested"), 4);
        EXPECT_TRUE(kitFailure([&] { data->save(); }).contains(QStringLiteral("a data file cannot hold"))) << kind;
        data->close();
        EXPECT_EQ(readFile(dir + QStringLiteral("/bridge/data.dm")), kept) << kind;
    }
}
