// Library definition lists and data side files opened for update hold their file's update lock, so
// other sessions' updates wait for theirs; every way an update ends lets the others go on.
#include "KitFixture.h"

#include <oaLibraries/LibDefs.h>

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <QtCore/QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace kittest;

namespace {

// Whether a session holds the update lock of file: its hidden sibling is there and locked.
bool updateLocked(const QString &file)
{
    const QFileInfo info(file);
    const QString sibling = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
    const int fd = ::open(QFile::encodeName(sibling).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

QStringList propertyNames(const QString &file)
{
    oa::OaDbReader reader;
    if (!reader.open(file))
        return {QStringLiteral("unreadable")};
    reader.decodeTables(oa::kDecodeDataProps);
    QStringList names;
    for (const oa::PropRecord &p : reader.properties())
        names << p.name;
    names.sort();
    return names;
}

} // namespace

using KitUpdateLocks = KitTest;

TEST_F(KitUpdateLocks, AListOpenedForUpdateHoldsTheLockFromBeforeItsReadUntilNothingIsLeftUnsaved)
{
    const QString file = path(QStringLiteral("home/shared.defs"));
    writeFile(file, "DEFINE kept /tmp/kept\n");
    oaLibDefList *list = oaLibDefList::get(str(file), 'r');
    EXPECT_FALSE(updateLocked(file));
    EXPECT_EQ(oaLibDefList::get(str(file), 'a'), list);
    EXPECT_TRUE(updateLocked(file));
    // Opened once more, it is the same list holding the same lock (a second lock would wait for the first).
    EXPECT_EQ(oaLibDefList::get(str(file), 'a'), list);
    oaLibDef::create(list, name("a"), str(QStringLiteral("/tmp/a")));
    EXPECT_TRUE(updateLocked(file));
    list->save();
    EXPECT_FALSE(updateLocked(file));

    // A refused change, and a change taken back, leave nothing to save: other sessions need not wait.
    EXPECT_FALSE(kitFailure([&] { oaLibDef::create(list, name("a"), str(QStringLiteral("/tmp/b"))); }).isEmpty());
    EXPECT_FALSE(updateLocked(file));
    oaLibDef *taken = oaLibDef::create(list, name("b"), str(QStringLiteral("/tmp/b")));
    EXPECT_TRUE(updateLocked(file));
    taken->destroy();
    EXPECT_FALSE(updateLocked(file));
    EXPECT_EQ(readFile(file), QByteArray("DEFINE kept /tmp/kept\nDEFINE a /tmp/a\n"));

    // A list made anew replaces its file: it holds the lock until it is saved.
    const QString made = path(QStringLiteral("home/made.defs"));
    oaLibDefList *fresh = oaLibDefList::get(str(made), 'w');
    EXPECT_TRUE(updateLocked(made));
    fresh->save();
    EXPECT_FALSE(updateLocked(made));
    EXPECT_EQ(QDir(path(QStringLiteral("home"))).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"made.defs", "shared.defs"}));
}

// A list changed again after its save first reads what another session wrote meanwhile, so its next
// save keeps it.
TEST_F(KitUpdateLocks, AChangeAfterASaveKeepsWhatAnotherSessionWroteMeanwhile)
{
    const QString file = path(QStringLiteral("home/shared.defs"));
    writeFile(file, "DEFINE kept /tmp/kept\n");
    oaLibDefList *list = oaLibDefList::get(str(file), 'a');
    oaLibDef::create(list, name("a"), str(QStringLiteral("/tmp/a")));
    list->save();
    LibDefs other; // the native plug-in's definition, under the same lock
    other.path = file;
    ASSERT_TRUE(other.defineLibrary(QStringLiteral("other"), QStringLiteral("/tmp/other")));
    oaLibDef::create(list, name("c"), str(QStringLiteral("/tmp/c")));
    list->save();
    EXPECT_EQ(readFile(file), QByteArray("DEFINE kept /tmp/kept\nDEFINE a /tmp/a\nDEFINE other /tmp/other\n"
                                         "DEFINE c /tmp/c\n"));
}

// One file reached by two paths (a link and its target) is two lists of one file: the second open for
// update is refused, where its lock would wait for the first one's for ever.
TEST_F(KitUpdateLocks, AFileUpdatedThroughTwoPathsRefusesTheSecondInsteadOfWaitingForItself)
{
    const QString target = path(QStringLiteral("home/target.defs")), link = path(QStringLiteral("home/link.defs"));
    writeFile(target, "DEFINE kept /tmp/kept\n");
    ASSERT_TRUE(QFile::link(target, link));
    oaLibDefList *first = oaLibDefList::get(str(target), 'a');
    EXPECT_TRUE(kitFailure([&] {
                    oaLibDefList::get(str(link), 'a');
                }).startsWith(link + QStringLiteral(" is being updated already")));
    first->save();
    oaLibDefList *second = oaLibDefList::get(str(link), 'a');
    oaLibDef::create(second, name("a"), str(QStringLiteral("/tmp/a")));
    second->save();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(target), QByteArray("DEFINE kept /tmp/kept\nDEFINE a /tmp/a\n"));
    EXPECT_FALSE(updateLocked(target));
}

TEST_F(KitUpdateLocks, DataOpenedForUpdateHoldsTheLockUntilItsLastClose)
{
    oaLib *lib = openSampleCopy(uniqueName("data").constData());
    const QString file = lib->directory() + QStringLiteral("/bridge/data.dm");
    for (const oaChar mode : {'a', 'w'}) {
        SCOPED_TRACE(mode);
        oaDMData *data = oaCellDMData::open(lib, name("bridge"), mode);
        EXPECT_TRUE(updateLocked(file));
        // Opened once more, it is the same data holding the same lock.
        EXPECT_EQ(oaCellDMData::open(lib, name("bridge"), 'a'), data);
        oaStringProp::create(data, oaString(mode == 'a' ? "first" : "second"), oaString("x"));
        data->save();
        data->close();
        EXPECT_TRUE(updateLocked(file));
        data->close();
        EXPECT_FALSE(updateLocked(file));
    }
    EXPECT_EQ(propertyNames(file), QStringList{"second"});
    oaCellDMData::open(lib, name("bridge"), 'r');
    EXPECT_FALSE(updateLocked(file));

    // Data open for reading read the file without the lock: opened for update, it reads it again under
    // it, so what another session wrote since is kept.
    QString error;
    ASSERT_TRUE(oa::writeDataDm(file, QHash<QString, QString>{{"second", "x"}, {"other", "y"}}, error))
        << error.toStdString();
    oaDMData *data = oaCellDMData::open(lib, name("bridge"), 'a');
    oaStringProp::create(data, oaString("mine"), oaString("z"));
    data->save();
    data->close();
    data->close();
    EXPECT_EQ(propertyNames(file), (QStringList{"mine", "other", "second"}));

    // The library's close ends the updates of its data.
    oaCellDMData::open(lib, name("bridge"), 'a');
    EXPECT_TRUE(updateLocked(file));
    lib->close();
    EXPECT_FALSE(updateLocked(file));
}

// An open for update that fails after it took the lock (the file does not read, or cannot be written
// back whole) lets it go.
TEST_F(KitUpdateLocks, AFailedOpenForUpdateLetsTheLockGo)
{
    oaLib *lib = openSampleCopy(uniqueName("failed").constData());
    const QString dir = lib->directory();
    writeFile(dir + QStringLiteral("/bridge/data.dm"), "no database");
    const struct {
        const char *cell, *view, *refusal;
    } cases[] = {
        {"bridge", nullptr, "cannot read"},
        {"resistor", "schematic", "cannot be written back whole"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cell);
        const QString file = dir + QLatin1Char('/') + QLatin1String(c.cell) +
                             (c.view ? QLatin1Char('/') + QLatin1String(c.view) : QString()) +
                             QStringLiteral("/data.dm");
        const QString refused = kitFailure([&] {
            if (c.view)
                oaCellViewDMData::open(lib, name(c.cell), name(c.view), 'a');
            else
                oaCellDMData::open(lib, name(c.cell), 'a');
        });
        EXPECT_TRUE(refused.contains(QLatin1String(c.refusal))) << refused.toStdString();
        EXPECT_FALSE(updateLocked(file));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(file).absolutePath() + QStringLiteral("/.data.dm.lock")));
    }
}
