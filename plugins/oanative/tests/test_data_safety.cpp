// What the plug-in changes on disk, and what it refuses to: removals touch only the exact cell or
// view, damaged or foreign side files are never rewritten, a rewrite keeps every property's type,
// a design read only in part is a failed load, and the units come from the technology.
#include "AppValueHeap.h"
#include "PluginFixture.h"
#include "SectionLast.h"
#include "SideFileDamage.h"

#include <diZedeLib/DecodeCompleteness.h>
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/Vocabulary.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstring>
#include <functional>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void putBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QList<oa::PropRecord> propertiesOf(const QString &file)
{
    oa::OaDbReader reader;
    if (!reader.open(file))
        return {};
    return reader.properties();
}

const oa::PropRecord *findProperty(const QList<oa::PropRecord> &list, const QString &name)
{
    for (const oa::PropRecord &p : list)
        if (p.name == name)
            return &p;
    return nullptr;
}

// The TOC entry of the file's property table.
oa::FileTocEntry propTableEntry(const QString &file)
{
    oa::OaDbReader reader;
    EXPECT_TRUE(reader.open(file));
    for (const oa::FileTocEntry &e : reader.impl().toc)
        if (e.dataID == 12)
            return e;
    ADD_FAILURE() << "no property table in " << file.toStdString();
    return {};
}

QList<RecordedSignal> errorsAtLevel(const QList<RecordedSignal> &log, int level)
{
    QList<RecordedSignal> out;
    for (const RecordedSignal &s : log)
        if (s.name == "reportError" && s.args.value(1).toInt() == level)
            out << s;
    return out;
}

class DataSafety : public PluginFixture
{
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        lib = copyAureoLib();
    }

    // Every write of resistor's side file (layout data, cdf data, a removal) leaves the library as
    // it is and tells the host why (a reason that holds because).
    void expectEveryWriteLeavesTheSideFileWithTheReason(const char *because = "")
    {
        const QByteArray before = treeDigest();
        const QString cell = QStringLiteral("resistor");
        const std::function<void()> writes[] = {
            [&] { core->writeLayoutData(QStringLiteral("aureo_lib"), cell, QStringLiteral("layout data")); },
            [&] { core->writeCdfData(QStringLiteral("aureo_lib"), cell, QStringLiteral("cdf data")); },
            [&] { core->writeLayoutData(QStringLiteral("aureo_lib"), cell, QString()); },
            [&] { core->writeCdfData(QStringLiteral("aureo_lib"), cell, QString()); },
        };
        for (const auto &write : writes) {
            host.recorder().clear();
            write();
            EXPECT_EQ(treeDigest(), before);
            const QList<RecordedSignal> causes = errorsAtLevel(host.log(), 1);
            ASSERT_EQ(causes.size(), 1);
            EXPECT_TRUE(causes[0].args.value(0).toString().startsWith("data.dm is left unchanged: "))
                << causes[0].args.value(0).toString().toStdString();
            EXPECT_TRUE(causes[0].args.value(0).toString().contains(QLatin1String(because)))
                << causes[0].args.value(0).toString().toStdString();
        }
    }

    QString lib;
};

} // namespace

TEST_F(DataSafety, RemovalAndWritesTouchOnlyTheExactCellOrView)
{
    copyTree(lib + QStringLiteral("/probe_pad"), lib + QStringLiteral("/Pin_Contact"));
    copyTree(lib + QStringLiteral("/probe_pad"), lib + QStringLiteral("/pin_contact"));
    const QString lib_ = QStringLiteral("aureo_lib");
    const QByteArray before = treeDigest();
    core->removeCell(lib_, QStringLiteral("Probe_Pad"));
    core->removeView(lib_, QStringLiteral("probe_pad"), QStringLiteral("LAYOUT"));
    core->removeView(lib_, QStringLiteral("Probe_Pad"), QStringLiteral("layout"));
    core->removeCell(lib_, QStringLiteral("PIN_CONTACT"));
    core->removeLayoutData(lib_, QStringLiteral("Probe_Pad"));
    EXPECT_EQ(treeDigest(), before);

    core->removeCell(lib_, QStringLiteral("pin_contact"));
    EXPECT_FALSE(QFileInfo::exists(lib + QStringLiteral("/pin_contact")));
    EXPECT_TRUE(QFileInfo::exists(lib + QStringLiteral("/Pin_Contact/layout/layout.oa")));

    // Writes under another letter case make their own cell; the existing one keeps its files.
    const QByteArray sideFile = fileBytes(lib + QStringLiteral("/probe_pad/data.dm"));
    const QByteArray layout = fileBytes(lib + QStringLiteral("/probe_pad/layout/layout.oa"));
    core->writeLayoutData(lib_, QStringLiteral("Probe_Pad"), QStringLiteral("host data"));
    core->saveLayout(lib_, QStringLiteral("Probe_Pad"), QStringLiteral("Layout"), false, {}, {});
    core->saveBox(QRect(0, 0, 10, 10), 1, 0, QString());
    core->saveClose();
    EXPECT_EQ(fileBytes(lib + QStringLiteral("/probe_pad/data.dm")), sideFile);
    EXPECT_EQ(fileBytes(lib + QStringLiteral("/probe_pad/layout/layout.oa")), layout);
    EXPECT_TRUE(QFileInfo::exists(lib + QStringLiteral("/Probe_Pad/data.dm")));
    EXPECT_TRUE(QFileInfo::exists(lib + QStringLiteral("/Probe_Pad/Layout/layout.oa")));
    EXPECT_TRUE(errorsAtLevel(host.log(), 1).isEmpty());
}

// Every damage leaves the side file byte for byte as it was and tells the host why.
TEST_F(DataSafety, DamagedSideFileIsNeverRewritten)
{
    const QString sideFile = lib + QStringLiteral("/resistor/data.dm");
    const QByteArray original = fileBytes(sideFile);
    const oa::FileTocEntry props = propTableEntry(sideFile);
    ASSERT_GT(props.size, 600u);
    auto scrambled = [&](qint64 from, qint64 length) {
        QByteArray b = original;
        for (qint64 i = 0; i < length && from + i < b.size(); ++i)
            b[from + i] = char(0xA5 ^ (i * 37));
        return b;
    };
    const qint64 p = props.offset;
    // The bytes of cdfData lie in a heap behind its 20-byte header; the value lengths stand before it.
    const qint64 appDataAt = original.indexOf(propertiesOf(sideFile).value(0).appData.left(32));
    ASSERT_GT(appDataAt, p);
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"cut to 2,000 bytes", original.left(2000)},
        {"cut inside the property table", original.left(p + qint64(props.size) / 2)},
        {"cut after the property table's first bytes", original.left(p + 16)},
        {"property table overwritten", scrambled(p, qint64(props.size))},
        {"property table's column directory overwritten", scrambled(p + 8, 200)},
        {"lengths of the application values overwritten", scrambled(appDataAt - 20 - 12, 12)},
        {"string table overwritten", scrambled(propTableEntry(sideFile).offset - 40, 40)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        putBytes(sideFile, c.bytes);
        expectEveryWriteLeavesTheSideFileWithTheReason();
    }
}

// Damage outside the property table of a real side file and of one our writer wrote (a section id
// of the table of contents changed, sizes that disagree with the file's), where the file would read as
// one with fewer properties: the writes leave it byte for byte and tell the host why.
TEST_F(DataSafety, SideFileDamagedOutsideItsPropertyTableIsNeverRewritten)
{
    const QString sideFile = lib + QStringLiteral("/resistor/data.dm");
    const QString written = tempPath(QStringLiteral("written.dm"));
    QList<oa::WritePropRecord> properties(1);
    properties[0].name = QStringLiteral("PlandrelData");
    properties[0].valueType = 4;
    properties[0].stringValue = QStringLiteral("host data");
    QString error;
    ASSERT_TRUE(oa::writeDataDm(written, properties, error)) << error.toStdString();
    for (const QByteArray &whole : {fileBytes(sideFile), fileBytes(written)}) {
        for (const oatest::SideFileDamage &c : oatest::damageOutsideThePropertyTable(whole)) {
            SCOPED_TRACE(c.what);
            putBytes(sideFile, c.bytes);
            expectEveryWriteLeavesTheSideFileWithTheReason(c.reason);
            EXPECT_EQ(fileBytes(sideFile), c.bytes);
        }
    }
}

// One byte changed inside the property table of a real side file, where the table then read as
// one without properties: the writes leave the file as it is and tell the host why.
TEST_F(DataSafety, PropertyTableDamagedInOneByteIsNotTakenForNoProperties)
{
    const QString sideFile = lib + QStringLiteral("/resistor/data.dm");
    const QByteArray original = fileBytes(sideFile);
    const oa::FileTocEntry props = propTableEntry(sideFile);
    const qint64 p = props.offset;
    const struct {
        const char *what;
        qint64 at;    // the byte changed, from the table's start
        quint32 word; // the word that holds it, as stored
        char flip;
    } cases[] = {
        {"a member id of the directory becomes the row count's", 40, 3, 0x01},
        {"the name column's member id", 65, 0x300, char(0x80)},
        {"the row count's column offset", 136, 0x2d0, 0x01},
        {"the name column's offset", 168, 0x2e8, 0x01},
        {"the row count 1 becomes 0", 724, 1, 0x01},
        {"the only row's name becomes none", 756, 1, 0x01},
        {"the only row's owner becomes itself", 780, 0, 0x01},
        {"the only row's kind word marks it free", 809, 0x15, char(0x80)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.at, qint64(props.size));
        quint32 word = 0;
        std::memcpy(&word, original.constData() + p + (c.at & ~qint64(3)), sizeof word);
        ASSERT_EQ(word, c.word);
        QByteArray damaged = original;
        damaged[p + c.at] = char(damaged[p + c.at] ^ c.flip);
        putBytes(sideFile, damaged);
        expectEveryWriteLeavesTheSideFileWithTheReason();
    }
}

// Three bytes changed at random places among the first 400 of the property table: a write either
// keeps cdfData as it was or leaves the file alone with the reason.
TEST_F(DataSafety, RandomDamageToThePropertyTableNeverLosesAProperty)
{
    const QString sideFile = lib + QStringLiteral("/resistor/data.dm");
    const QByteArray original = fileBytes(sideFile);
    const QByteArray cdf = findProperty(propertiesOf(sideFile), QStringLiteral("cdfData"))->appData;
    const qint64 p = propTableEntry(sideFile).offset;
    quint32 seed = 51;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    int refused = 0;
    for (int trial = 0; trial < 60; ++trial) {
        QByteArray damaged = original;
        const qint64 at = p + qint64(next() % 400);
        for (int i = 0; i < 3; ++i)
            damaged[at + i] = char(next());
        SCOPED_TRACE(QStringLiteral("trial %1 at %2").arg(trial).arg(at).toStdString());
        putBytes(sideFile, damaged);
        host.recorder().clear();
        core->writeLayoutData(QStringLiteral("aureo_lib"), QStringLiteral("resistor"), QStringLiteral("d"));
        if (!errorsAtLevel(host.log(), 1).isEmpty()) {
            EXPECT_EQ(fileBytes(sideFile), damaged);
            ++refused;
            continue;
        }
        const QList<oa::PropRecord> after = propertiesOf(sideFile);
        const oa::PropRecord *kept = findProperty(after, QStringLiteral("cdfData"));
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->appData, cdf);
    }
    EXPECT_GT(refused, 0);
}

// Properties a rewrite could not write back unchanged keep the file from being rewritten.
TEST_F(DataSafety, SideFileWithPropertiesTheWriterLacksIsLeftAlone)
{
    // A view's side file: a hierarchical property owning an application property.
    const QString sideFile = lib + QStringLiteral("/resistor/data.dm");
    QFile::remove(sideFile);
    ASSERT_TRUE(QFile::copy(lib + QStringLiteral("/resistor/schematic/data.dm"), sideFile));
    const QByteArray before = treeDigest();
    core->writeLayoutData(QStringLiteral("aureo_lib"), QStringLiteral("resistor"), QStringLiteral("d"));
    EXPECT_EQ(treeDigest(), before);
    const QList<RecordedSignal> causes = errorsAtLevel(host.log(), 1);
    ASSERT_EQ(causes.size(), 1);
    EXPECT_TRUE(causes[0].args.value(0).toString().contains("dependency")) << causes[0].args.value(0).toString().toStdString();
    // Nothing to remove: the file is not even asked whether it could be rewritten.
    host.recorder().clear();
    core->removeLayoutData(QStringLiteral("aureo_lib"), QStringLiteral("resistor"));
    EXPECT_EQ(treeDigest(), before);
    EXPECT_TRUE(errorsAtLevel(host.log(), 1).isEmpty());
}

TEST_F(DataSafety, RewriteKeepsEveryPropertysTypeAndValue)
{
    // The real side file: cdfData is an application value of type ILList.
    const QString realFile = lib + QStringLiteral("/resistor/data.dm");
    const QList<oa::PropRecord> real = propertiesOf(realFile);
    const oa::PropRecord *cdf = findProperty(real, QStringLiteral("cdfData"));
    ASSERT_TRUE(cdf);
    ASSERT_EQ(cdf->valueType, 5);
    ASSERT_EQ(cdf->appType, QStringLiteral("ILList"));
    const QByteArray cdfBytes = cdf->appData;
    ASSERT_GT(cdfBytes.size(), 500);

    // A side file with one property of every type the writer keeps.
    const QString mixedFile = lib + QStringLiteral("/probe_pad/data.dm");
    QList<oa::WritePropRecord> mixed(7);
    mixed[0].name = QStringLiteral("cdfVersion");
    mixed[0].valueType = 6;
    mixed[0].doubleValue = 1.1;
    mixed[1].name = QStringLiteral("cdfData");
    mixed[1].valueType = 5;
    mixed[1].appType = QStringLiteral("ILList");
    mixed[1].appData = cdfBytes;
    mixed[2].name = QStringLiteral("third");
    mixed[2].valueType = 6;
    mixed[2].doubleValue = 1.0 / 3.0;
    mixed[3].name = QStringLiteral("count");
    mixed[3].valueType = 0;
    mixed[3].intValue = -7;
    mixed[4].name = QStringLiteral("scale");
    mixed[4].valueType = 2;
    mixed[4].floatValue = 0.1f;
    mixed[5].name = QStringLiteral("flag");
    mixed[5].valueType = 8;
    mixed[5].boolValue = 1;
    mixed[6].name = QStringLiteral("mode");
    mixed[6].valueType = 12;
    mixed[6].stringValue = QStringLiteral("fast");
    QString error;
    ASSERT_TRUE(oa::writeDataDm(mixedFile, mixed, error)) << error.toStdString();
    const QList<oa::PropRecord> written = propertiesOf(mixedFile);
    ASSERT_EQ(written.size(), 7);

    for (const QString &file : {realFile, mixedFile}) {
        SCOPED_TRACE(file.toStdString());
        const QString cell = QFileInfo(QFileInfo(file).absolutePath()).fileName();
        const QList<oa::PropRecord> before = propertiesOf(file);
        core->writeLayoutData(QStringLiteral("aureo_lib"), cell, QStringLiteral("host \"data\""));
        core->writeLayoutData(QStringLiteral("aureo_lib"), cell, QStringLiteral("second"));
        const QList<oa::PropRecord> after = propertiesOf(file);
        ASSERT_EQ(after.size(), before.size() + 1);
        for (const oa::PropRecord &b : before) {
            const oa::PropRecord *a = findProperty(after, b.name);
            ASSERT_TRUE(a) << b.name.toStdString();
            EXPECT_EQ(a->valueType, b.valueType) << b.name.toStdString();
            EXPECT_EQ(a->value, b.value) << b.name.toStdString();
            EXPECT_EQ(a->valueBits, b.valueBits) << b.name.toStdString();
            EXPECT_EQ(a->appType, b.appType) << b.name.toStdString();
            EXPECT_EQ(a->appData, b.appData) << b.name.toStdString();
        }
        const oa::PropRecord *own = findProperty(after, QStringLiteral("PlandrelData"));
        ASSERT_TRUE(own);
        EXPECT_EQ(own->valueType, 4);
        EXPECT_EQ(own->value, QStringLiteral("\"second\""));
        core->removeLayoutData(QStringLiteral("aureo_lib"), cell);
        EXPECT_EQ(propertiesOf(file).size(), before.size());
    }
    const QList<oa::PropRecord> kept = propertiesOf(mixedFile);
    const oa::PropRecord *version = findProperty(kept, QStringLiteral("cdfVersion"));
    ASSERT_TRUE(version);
    double d = 0;
    std::memcpy(&d, &version->valueBits, sizeof d);
    EXPECT_EQ(d, 1.1);
    EXPECT_TRUE(errorsAtLevel(host.log(), 1).isEmpty());
}

// A write keeps the stored form of the property it replaces: cdfData and PlandrelData held as
// application values (as the tools and the link keep them) stay so, of their type, with the new text;
// a property the file does not hold yet is written as a string. Text that an application value
// cannot hold (outside Latin-1) leaves the file as it is and tells the host why.
TEST_F(DataSafety, CellDataWritesKeepTheStoredTypeOfTheirProperty)
{
    // hinge's side file: PlandrelData as the link writes it, beside cdfData.
    QList<oa::WritePropRecord> linkWritten(2);
    linkWritten[0].name = QStringLiteral("cdfData"), linkWritten[0].valueType = 5;
    linkWritten[0].appType = QStringLiteral("ILList"), linkWritten[0].appData = "(cdf)";
    linkWritten[1].name = QStringLiteral("PlandrelData"), linkWritten[1].valueType = 5;
    linkWritten[1].appType = QStringLiteral("Plandrel"), linkWritten[1].appData = "old host data";
    QString error;
    ASSERT_TRUE(oa::writeDataDm(lib + QStringLiteral("/hinge/data.dm"), linkWritten, error)) << error.toStdString();
    const struct {
        const char *what;
        const char *cell;
        bool cdf; // writeCdfData, else writeLayoutData
        QString data;
        quint8 type;
        const char *appType;
    } cases[] = {
        {"cdfData over resistor's real ILList value", "resistor", true, QStringLiteral("(new \"cdf\" \u00fc)"), 5,
         "ILList"},
        {"cdfData emptied", "resistor", true, QString(), 5, "ILList"},
        {"PlandrelData over the link's application value", "hinge", false, QStringLiteral("host data"), 5, "Plandrel"},
        {"PlandrelData new beside cdfData", "resistor", false, QStringLiteral("host data"), 4, ""},
        {"cdfData in a new side file", "newcell", true, QStringLiteral("(x)"), 4, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString cell = QString::fromLatin1(c.cell);
        const QString name = c.cdf ? QStringLiteral("cdfData") : QStringLiteral("PlandrelData");
        if (c.cdf)
            core->writeCdfData(QStringLiteral("aureo_lib"), cell, c.data);
        else
            core->writeLayoutData(QStringLiteral("aureo_lib"), cell, c.data);
        const QList<oa::PropRecord> after = propertiesOf(lib + QStringLiteral("/%1/data.dm").arg(cell));
        const oa::PropRecord *p = findProperty(after, name);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->valueType, c.type);
        EXPECT_EQ(p->appType, QLatin1String(c.appType));
        EXPECT_EQ(p->value, QStringLiteral("\"%1\"").arg(c.data));
        if (c.type == 5) {
            EXPECT_EQ(p->appData, c.data.toLatin1());
        }
    }
    const QList<oa::PropRecord> hinge = propertiesOf(lib + QStringLiteral("/hinge/data.dm"));
    const oa::PropRecord *cdf = findProperty(hinge, QStringLiteral("cdfData"));
    ASSERT_TRUE(cdf);
    EXPECT_EQ(cdf->appData, QByteArray("(cdf)"));
    EXPECT_TRUE(errorsAtLevel(host.log(), 1).isEmpty());

    const QByteArray before = treeDigest();
    core->writeCdfData(QStringLiteral("aureo_lib"), QStringLiteral("resistor"), QStringLiteral("(price \u20ac)"));
    EXPECT_EQ(treeDigest(), before);
    const QList<RecordedSignal> causes = errorsAtLevel(host.log(), 1);
    ASSERT_EQ(causes.size(), 1);
    EXPECT_EQ(causes[0].args.value(0).toString(),
              QStringLiteral("cdfData is an application value of type ILList, which holds Latin-1 text only"));
}

// Side files in the forms the tool leaves load with the value kept, and are rewritten whole, the
// value kept, any old bytes gone: an application value the tool replaced (its old text left before
// the new one), one whose later value it removed (its bytes left after the one kept), and a file that
// ends where its property table ends.
TEST_F(DataSafety, SideFilesInTheFormsTheToolLeavesLoadAndAreRewritten)
{
    const QByteArray old("(old \"cdf\")"), current("(current \"cdf\" 2)");
    const auto withValueAt = [&](quint32 at, quint32 freed) {
        return [=](const QByteArray &file) {
            return oatest::withAppValueInHeap(file, quint32(old.size() + current.size()), at, quint32(current.size()),
                                              freed);
        };
    };
    const struct {
        const char *what;
        QByteArray heap;
        std::function<QByteArray(const QByteArray &)> leave;
    } cases[] = {
        {"replaced", old + current, withValueAt(quint32(old.size()), quint32(old.size()))},
        {"a later value removed", current + old, withValueAt(0, quint32(old.size()))},
        {"the property table last in the file", current,
         [](const QByteArray &file) { return oatest::withSectionLast(file, oa::id(oa::SectionId::PropTbl)); }},
    };
    const QString sideFile = lib + QStringLiteral("/resistor/data.dm");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QList<oa::WritePropRecord> properties(1);
        properties[0].name = QStringLiteral("cdfData"), properties[0].valueType = 5;
        properties[0].appType = QStringLiteral("ILList"), properties[0].appData = c.heap;
        QString error;
        ASSERT_TRUE(oa::writeDataDm(sideFile, properties, error)) << error.toStdString();
        const QByteArray left = c.leave(fileBytes(sideFile));
        ASSERT_FALSE(left.isEmpty());
        putBytes(sideFile, left);
        host.recorder().clear();
        core->loadComponent(QStringLiteral("resistor"), QStringLiteral("aureo_lib"));
        const QList<RecordedSignal> loaded = host.log();
        ASSERT_FALSE(loaded.isEmpty());
        EXPECT_EQ(loaded.first().toText(), QStringLiteral("compData(\"%1\", 1)").arg(QString::fromLatin1(current)))
            << loaded.first().toText().toStdString();
        EXPECT_TRUE(signalsNamed("reportError").isEmpty()) << loaded.last().toText().toStdString();
        host.recorder().clear();
        core->writeLayoutData(QStringLiteral("aureo_lib"), QStringLiteral("resistor"), QStringLiteral("host data"));
        EXPECT_TRUE(errorsAtLevel(host.log(), 1).isEmpty());
        const QList<oa::PropRecord> after = propertiesOf(sideFile);
        ASSERT_EQ(after.size(), 2);
        const oa::PropRecord *cdf = findProperty(after, QStringLiteral("cdfData"));
        ASSERT_TRUE(cdf);
        EXPECT_EQ(cdf->appType, QStringLiteral("ILList"));
        EXPECT_EQ(cdf->appData, current);
        EXPECT_EQ(fileBytes(sideFile).indexOf(old), -1);
    }
}

// A design cut short is a failed load with its reason: never an empty cell the host could save.
// A master cut short is not delivered either; its references are reported (the placing cell loads).
TEST_F(DataSafety, DesignReadOnlyInPartIsAFailedLoad)
{
    struct Case
    {
        const char *what;
        const char *file;    // the design file that is cut short
        const char *cell;    // the cell that is opened
        const char *broken;  // the host name of the cell that must not arrive
        bool topFails;
    };
    const Case cases[] = {
        {"top cell", "/resistor/layout/layout.oa", "resistor", "resistor", true},
        {"placed master", "/a/layout/layout.oa", "top", "a", false},
    };
    // A cell "top" that places "a".
    core->saveLayout(QStringLiteral("aureo_lib"), QStringLiteral("top"), QStringLiteral("layout"), false, {}, {});
    core->saveCellrefMultiplier(QStringLiteral("aureo_lib"), QStringLiteral("a"), QStringLiteral("layout"),
                                QPoint(0, 0), QString(), QStringLiteral("I0"), {}, {}, {}, {});
    core->saveClose();
    host.cells.clear();
    core->openLayout(QStringLiteral("aureo_lib"), QStringLiteral("top"), QStringLiteral("layout"), QString());
    ASSERT_TRUE(host.cells.contains(QStringLiteral("a")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = lib + QString::fromLatin1(c.file);
        const QByteArray whole = fileBytes(file);
        for (const qsizetype cut : {qsizetype(5000), whole.size() / 2, whole.size() - 8}) {
            SCOPED_TRACE(cut);
            putBytes(file, whole.left(cut));
            const QByteArray before = treeDigest();
            host.recorder().clear();
            host.cells.clear();
            core->openLayout(QStringLiteral("aureo_lib"), QString::fromLatin1(c.cell), QStringLiteral("layout"),
                             QString());
            EXPECT_EQ(treeDigest(), before);
            EXPECT_EQ(signalsNamed("setCurrentCell").isEmpty(), c.topFails);
            EXPECT_FALSE(host.cells.contains(QString::fromLatin1(c.broken)));
            EXPECT_EQ(signalsNamed("addCell").size(), signalsNamed("endCell").size());
            const QList<RecordedSignal> causes = errorsAtLevel(host.log(), 1);
            ASSERT_EQ(causes.size(), 1);
            EXPECT_TRUE(causes[0].args.value(0).toString().startsWith(file + QStringLiteral(": ")))
                << causes[0].args.value(0).toString().toStdString();
            EXPECT_EQ(errorsAtLevel(host.log(), 0).size(), c.topFails ? 1 : 0);
        }
        putBytes(file, whole);
    }
}

TEST_F(DataSafety, UnitsComeFromTheTechnologyRecord)
{
    const QString techDb = lib + QStringLiteral("/tech.db");
    const QByteArray original = fileBytes(techDb);
    const qsizetype at = original.indexOf(QByteArray("maskLayout", 11));  // the name with its NUL
    ASSERT_GT(at, 0);
    const qsizetype valueAt = at + 16;  // after the name's padded header string
    auto patched = [&](quint32 dbu, quint32 unit) {
        QByteArray b = original;
        std::memcpy(b.data() + valueAt, &dbu, 4);
        std::memcpy(b.data() + valueAt + 4, &unit, 4);
        return b;
    };
    const struct {
        const char *what;
        QByteArray tech;
        double user, metres;
        bool warned;
    } cases[] = {
        {"as written: 1000 per micron", original, 0.001, 1e-9, false},
        {"2000 per micron", patched(2000, 0), 0.0005, 5e-10, false},
        {"100 per millimetre", patched(100, 1), 0.01, 1e-5, false},
        {"record unreadable: the stand-in, with a warning", patched(0, 0), 0.001, 1e-9, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        putBytes(techDb, c.tech);
        host.recorder().clear();
        host.cells.clear();
        core->openLayout(QStringLiteral("aureo_lib"), QStringLiteral("a"), QStringLiteral("layout"), QString());
        const QList<RecordedSignal> units = signalsNamed("setUnits");
        ASSERT_EQ(units.size(), 1);
        EXPECT_DOUBLE_EQ(units[0].args.value(0).toDouble(), c.user);
        EXPECT_DOUBLE_EQ(units[0].args.value(1).toDouble(), c.metres);
        bool warned = false;
        for (const RecordedSignal &w : errorsAtLevel(host.log(), 2))
            warned |= w.args.value(0).toString().startsWith("No database units for maskLayout");
        EXPECT_EQ(warned, c.warned);
    }
}

// A technology read only in part is refused as a design is: a layout load maps no layer and reports
// the reader's reason (the cell still loads, its layers by number), and openTechnology answers it.
TEST_F(DataSafety, TechnologyReadOnlyInPartIsRefused)
{
    const QString techDb = lib + QStringLiteral("/tech.db");
    const QByteArray whole = fileBytes(techDb);
    auto overwritten = [&](qsizetype at, qsizetype n, char c) {
        QByteArray b = whole;
        for (qsizetype i = at; i < at + n && i < b.size(); ++i)
            b[i] = c;
        return b;
    };
    auto cutTo = [&](int percent) { return whole.left(whole.size() * percent / 100); };
    const struct {
        const char *what;
        QByteArray tech;
        bool refused; // else whatever the reader's check answers
    } cases[] = {
        {"whole", whole, false},
        {"cut to 50%", cutTo(50), true},
        {"cut to 30%", cutTo(30), true},
        {"cut to 15%", cutTo(15), true},
        {"cut short in its header", whole.left(5000), true},
        {"its end marker missing", whole.left(whole.size() - 8), false},
        {"a third of it ones", overwritten(whole.size() / 3, whole.size() / 3, '\xff'), false},
        {"its middle zeroed", overwritten(whole.size() / 4, whole.size() / 2, '\0'), false},
        {"not a database", QByteArray("no OpenAccess file at all"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        putBytes(techDb, c.tech);
        oa::OaDbReader reader;
        QStringList expected;
        QString problem;
        if (!reader.open(techDb)) {
            problem = reader.lastError();
        } else if (problem = oa::incompleteDecodeReason(reader); problem.isEmpty()) {
            reader.decodeTables(oa::kDecodeTech);
            for (const oa::NamedTechRow &row : reader.techLayerNames())
                expected << QStringLiteral("%1=%2").arg(row.number).arg(row.name);
        }
        if (c.refused) {
            EXPECT_FALSE(problem.isEmpty());
        }
        host.recorder().clear();
        host.cells.clear();
        core->openLayout(QStringLiteral("aureo_lib"), QStringLiteral("a"), QStringLiteral("layout"), QString());
        QStringList mapped;
        for (const RecordedSignal &s : signalsNamed("setLayerMap"))
            mapped << QStringLiteral("%1=%2").arg(s.args.value(0).toInt()).arg(s.args.value(1).toString());
        EXPECT_EQ(mapped, expected);
        if (c.tech == whole) {
            EXPECT_GT(mapped.size(), 10);
        }
        EXPECT_EQ(signalsNamed("clearLayerMap").size(), expected.isEmpty() ? 0 : 1);
        QStringList warnings;
        for (const RecordedSignal &w : errorsAtLevel(host.log(), 2))
            if (!w.args.value(0).toString().startsWith("No database units"))
                warnings << w.args.value(0).toString();
        EXPECT_EQ(warnings, problem.isEmpty() ? QStringList() : QStringList{problem});
        EXPECT_EQ(signalsNamed("setUnits").size(), 1);
        EXPECT_EQ(signalsNamed("setCurrentCell").size(), 1);

        host.recorder().clear();
        const QString answer = core->openTechnology(QStringLiteral("aureo_lib"), 256, false);
        if (problem.isEmpty()) {
            EXPECT_EQ(answer, QString());
        } else {
            EXPECT_TRUE(answer.endsWith(problem)) << answer.toStdString();
            EXPECT_TRUE(signalsNamed("enableLayer").isEmpty());
            EXPECT_TRUE(signalsNamed("setLayerName").isEmpty());
        }
    }
}
