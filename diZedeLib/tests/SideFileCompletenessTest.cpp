// Whether a data side file was read whole: every real one is, and damage that a rewrite would turn
// into lost properties is a reason, whether it lies outside the property table or inside it.
#include "AppValueHeap.h"
#include "SideFileDamage.h"
#include "TestFiles.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/SideFileCompleteness.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <QDirIterator>
#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>

using namespace oa;

namespace {

QString shortfallOf(const QByteArray &image)
{
    OaDbReader reader;
    if (!reader.openImage(image))
        return reader.lastError();
    reader.decodeTables(kDecodeDataProps, ObjectList::Properties);
    return sideFileShortfall(reader);
}

// Where the first property table of a side file starts.
qint64 propertyTableAt(const QByteArray &image)
{
    return qint64(oatest::tocField(image, 12, oatest::TocField::Offset));
}

} // namespace

TEST(SideFileCompleteness, EveryRealSideFileIsAccountedForWhole)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    int files = 0;
    QDirIterator it(root, {QStringLiteral("data.dm")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        EXPECT_EQ(shortfallOf(oatest::readFile(path)).toStdString(), "") << path.toStdString();
        ++files;
    }
    EXPECT_GT(files, 80);
}

TEST(SideFileCompleteness, DamageOutsideThePropertyTableIsAReason)
{
    const QString real = oatest::samplePath(QStringLiteral("aureo-pdk/aureo_lib/resistor/data.dm"));
    OATEST_REQUIRE_SAMPLES(real);
    QTemporaryDir dir;
    const QString written = dir.filePath(QStringLiteral("data.dm"));
    // One property of every type the writer keeps.
    QList<WritePropRecord> properties(7);
    properties[0].name = QStringLiteral("PlandrelData"), properties[0].valueType = 4;
    properties[0].stringValue = QStringLiteral("host \"data\"");
    properties[1].name = QStringLiteral("count"), properties[1].valueType = 0, properties[1].intValue = -7;
    properties[2].name = QStringLiteral("scale"), properties[2].valueType = 2, properties[2].floatValue = 0.1f;
    properties[3].name = QStringLiteral("cdfData"), properties[3].valueType = 5;
    properties[3].appType = QStringLiteral("ILList"), properties[3].appData = QByteArray("(a \"b\")");
    properties[4].name = QStringLiteral("third"), properties[4].valueType = 6, properties[4].doubleValue = 1.0 / 3.0;
    properties[5].name = QStringLiteral("flag"), properties[5].valueType = 8, properties[5].boolValue = 1;
    properties[6].name = QStringLiteral("mode"), properties[6].valueType = 12;
    properties[6].stringValue = QStringLiteral("fast");
    QString error;
    ASSERT_TRUE(writeDataDm(written, properties, error)) << error.toStdString();
    for (const QString &file : {real, written}) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray whole = oatest::readFile(file);
        EXPECT_EQ(shortfallOf(whole).toStdString(), "");
        for (const oatest::SideFileDamage &c : oatest::damageOutsideThePropertyTable(whole)) {
            SCOPED_TRACE(c.what);
            ASSERT_NE(c.bytes, whole);
            const QString reason = shortfallOf(c.bytes);
            EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
        }
    }
}

// One byte changed inside the property table of a real side file holding a string and an application
// value, where each property still read, but not as written.
TEST(SideFileCompleteness, PropertiesReadOnlyInPartAreAReason)
{
    const QString path = oatest::samplePath(QStringLiteral("aureo-pdk/aureo_scumv22/data.dm"));
    OATEST_REQUIRE_SAMPLES(path);
    const QByteArray whole = oatest::readFile(path);
    ASSERT_EQ(shortfallOf(whole).toStdString(), "");
    const qint64 p = propertyTableAt(whole);
    const struct {
        const char *what;
        qint64 at;    // the byte changed, from the table's start
        quint32 word; // the word that holds it, as stored
        char flip;
    } cases[] = {
        {"the application value's kind word becomes a string's, whose value slot is taken", 814, 0x150004, 0x01},
        {"the application value's length is one byte short", 1504, 0x143, 0x01},
        {"the width of the application types' column", 1481, 1, 0x01},
        {"the width of the name column: two properties of one name", 753, 1, char(0xff)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        quint32 word = 0;
        std::memcpy(&word, whole.constData() + p + (c.at & ~qint64(3)), sizeof word);
        ASSERT_EQ(word, c.word);
        QByteArray damaged = whole;
        damaged[p + c.at] = char(damaged[p + c.at] ^ c.flip);
        EXPECT_TRUE(shortfallOf(damaged).endsWith(QStringLiteral("read only in part")))
            << shortfallOf(damaged).toStdString();
    }
}

// A side file whose application value the tool replaced (once or twice) keeps the old texts in the
// heap before the new one, and one whose later value the tool removed keeps that value's bytes after
// the one left: each counted as freed in the heap's third word. Such files read whole; bytes the heap
// does not count, or counts wrongly, are still a reason.
TEST(SideFileCompleteness, OldBytesOfReplacedOrRemovedApplicationValuesReadWholeWhereTheHeapCountsThem)
{
    const QByteArray older("(older 1)"), old("(old \"text\")"), current("(current \"value\" 2)");
    const struct {
        const char *what;
        QByteArray heap;
        quint32 at, length, freed;
        bool whole;
    } cases[] = {
        {"replaced: the old text before the new", old + current, quint32(old.size()), quint32(current.size()),
         quint32(old.size()), true},
        {"replaced twice", older + old + current, quint32(older.size() + old.size()), quint32(current.size()),
         quint32(older.size() + old.size()), true},
        {"a later value removed: its bytes after the one kept", current + old, 0, quint32(current.size()),
         quint32(old.size()), true},
        {"old bytes the heap does not count", old + current, quint32(old.size()), quint32(current.size()), 0, false},
        {"one byte more counted than lies outside the value", old + current, quint32(old.size()),
         quint32(current.size()), quint32(old.size() + 1), false},
        {"the value one byte short, the rest counted", old + current, quint32(old.size()), quint32(current.size() - 1),
         quint32(old.size()), false},
        {"more counted than the heap holds", current, 0, quint32(current.size()), quint32(current.size() + 1), false},
    };
    QTemporaryDir dir;
    const QString written = dir.filePath(QStringLiteral("data.dm"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QList<WritePropRecord> properties(1);
        properties[0].name = QStringLiteral("cdfData"), properties[0].valueType = 5;
        properties[0].appType = QStringLiteral("ILList"), properties[0].appData = c.heap;
        QString error;
        ASSERT_TRUE(writeDataDm(written, properties, error)) << error.toStdString();
        const QByteArray image =
            oatest::withAppValueInHeap(oatest::readFile(written), quint32(c.heap.size()), c.at, c.length, c.freed);
        ASSERT_FALSE(image.isEmpty());
        OaDbReader reader;
        ASSERT_TRUE(reader.openImage(image));
        reader.decodeTables(kDecodeDataProps, ObjectList::Properties);
        // Either way the value reads: the heap's count decides only whether it reads as written.
        ASSERT_EQ(reader.properties().size(), 1);
        EXPECT_EQ(reader.properties().at(0).appData, c.heap.mid(c.at, c.length));
        EXPECT_EQ(reader.properties().at(0).appType, QStringLiteral("ILList"));
        EXPECT_EQ(sideFileShortfall(reader).toStdString(), c.whole ? "" : "1 properties read only in part");
    }
}
