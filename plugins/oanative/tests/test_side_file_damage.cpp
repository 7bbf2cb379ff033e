// Single-byte damage to the real kit's data side files, written through the plug-in as a host
// would: every write either leaves the damaged file byte for byte and tells the host why, or keeps
// every property, where a property may differ only by the damaged byte when that byte is one of its
// own (its name's or its value's bytes). Each byte is changed by xor 0x01 (then the host's layout
// data is written) and by xor 0xff (then its component description).
//
// The suite changes a sample: every byte of the first 160 (the fixed header and the table of
// contents with its list of section ids) of every eighth file, and a stride over the rest.
// PLANDREL_SIDE_FILE_SWEEP=all changes every byte of every file (a quarter of an hour and more),
// PLANDREL_SIDE_FILE_FAULTS=1 lists every fault on stderr:
//   cd build/asan && PLANDREL_SIDE_FILE_SWEEP=all ctest -R oanativeSideFileDamage --output-on-failure
#include "PluginFixture.h"
#include "SampleKit.h"

#include <diZedeLib/OaDbReader.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QSet>

#include <cstring>

namespace {

// The suite's sample: every byte of the header of every eighth file, and every 89th byte (from a
// place that moves from file to file) of the rest.
constexpr qint64 kWholeHeader = 160;
constexpr int kWholeHeaderEvery = 8;
constexpr qint64 kSuiteStride = 89;
const char kMasks[] = {0x01, char(0xff)};

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool putBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString unquote(const QString &text)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

QList<oa::PropRecord> propertiesOf(const QString &file)
{
    oa::OaDbReader reader;
    if (!reader.open(file))
        return {};
    return reader.properties();
}

// A property's field as the file stores it; exact when a change of one byte of it shows as that
// byte changed (numbers and application bytes; texts are decoded from UTF-8).
struct Field {
    QByteArray bytes;
    bool exact = false;
};

Field valueField(const oa::PropRecord &p)
{
    switch (p.valueType) {
    case 0:
    case 2:
    case 6: {
        QByteArray b(p.valueType == 6 ? 8 : 4, '\0');
        std::memcpy(b.data(), &p.valueBits, size_t(b.size()));
        return {b, true};
    }
    case 4:
    case 12: return {unquote(p.value).toUtf8(), false};
    case 5: return {p.appData, true};
    default: return {p.value.toUtf8(), false};
    }
}

// Whether the field is unchanged, or changed by the damaged byte at `at` being one of its own: the
// field's bytes (a text's with its NUL) lie in the undamaged file around it (and, for an exact field,
// only that byte changed by mask).
bool unchangedOrOwnByte(const QByteArray &file, const Field &before, const Field &after, qint64 at, char mask)
{
    if (before.bytes == after.bytes)
        return true;
    const QByteArray &b = before.bytes;
    if (before.exact) {
        if (b.size() != after.bytes.size())
            return false;
        qsizetype k = -1;
        for (qsizetype i = 0; i < b.size(); ++i) {
            if (b[i] == after.bytes[i])
                continue;
            if (k >= 0 || char(b[i] ^ mask) != after.bytes[i])
                return false;
            k = i;
        }
        return at - k >= 0 && file.mid(at - k, b.size()) == b;
    }
    // A text's own bytes end with the NUL that ends it.
    const QByteArray stored = b + '\0';
    for (qsizetype from = file.indexOf(stored); from >= 0; from = file.indexOf(stored, from + 1))
        if (from <= at && at < from + stored.size())
            return true;
    return false;
}

enum class Outcome { Refused, Kept, ChangedInOwnBytes, RefusedButChanged, Lost, Changed };

struct Tally {
    int count[6] = {};
    QStringList faults; // the first faults, for the message
    int bad() const
    {
        return count[int(Outcome::RefusedButChanged)] + count[int(Outcome::Lost)] + count[int(Outcome::Changed)];
    }
    int total() const
    {
        int n = 0;
        for (int c : count)
            n += c;
        return n;
    }
};

// How a written file's properties compare with the undamaged file's. The write's own property is
// left out: where the undamaged file held it, the write replaced it in its place; else (also when the
// damage renamed it) the write added it last.
Outcome compareWritten(const QByteArray &original, QList<oa::PropRecord> b, QList<oa::PropRecord> a,
                       const QString &replaced, qint64 at, char mask, QString &detail)
{
    qsizetype own = -1;
    for (qsizetype i = 0; i < b.size() && own < 0; ++i)
        if (b[i].name == replaced)
            own = i;
    if (own >= 0 && own < a.size() && a[own].name == replaced) {
        b.removeAt(own);
        a.removeAt(own);
    } else if (!a.isEmpty() && a.last().name == replaced) {
        a.removeLast();
    } else {
        detail = QStringLiteral("%1 not written").arg(replaced);
        return Outcome::Changed;
    }
    if (a.size() != b.size()) {
        detail = QStringLiteral("%1 properties of %2 written").arg(a.size()).arg(b.size());
        return a.size() < b.size() ? Outcome::Lost : Outcome::Changed;
    }
    Outcome outcome = Outcome::Kept;
    for (qsizetype i = 0; i < b.size(); ++i) {
        const oa::PropRecord &x = b[i], &y = a[i];
        const bool same = x.name == y.name && x.valueType == y.valueType && x.value == y.value &&
                          x.valueBits == y.valueBits && x.appType == y.appType && x.appData == y.appData;
        if (same)
            continue;
        const auto text = [](const QString &s) { return Field{s.toUtf8(), false}; };
        const bool own = x.valueType == y.valueType &&
                         unchangedOrOwnByte(original, text(x.name), text(y.name), at, mask) &&
                         unchangedOrOwnByte(original, valueField(x), valueField(y), at, mask) &&
                         unchangedOrOwnByte(original, text(x.appType), text(y.appType), at, mask);
        if (!own) {
            detail = QStringLiteral("property %1 (type %2, %3, %4 bytes) became %5 (type %6, %7, %8 bytes)")
                         .arg(x.name)
                         .arg(x.valueType)
                         .arg(x.appType)
                         .arg(x.appData.size() + x.value.size())
                         .arg(y.name)
                         .arg(y.valueType)
                         .arg(y.appType)
                         .arg(y.appData.size() + y.value.size());
            return Outcome::Changed;
        }
        outcome = Outcome::ChangedInOwnBytes;
    }
    return outcome;
}

class SideFileDamage : public PluginFixture {
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        sideFile = copyAureoLib() + QStringLiteral("/resistor/data.dm");
    }

    // The reason the host was given for a refused write, empty when none was.
    QString reasonGiven() const
    {
        for (const RecordedSignal &s : host.log())
            if (s.name == "reportError" && s.args.value(1).toInt() == 1)
                return s.args.value(0).toString();
        return QString();
    }

    // One write of the damaged image through the plug-in and what it did; flips by 0x01 write the
    // host's layout data, others its component description.
    Outcome writeDamaged(const QByteArray &original, const QList<oa::PropRecord> &before, qint64 at, char mask,
                         QString &detail)
    {
        QByteArray damaged = original;
        damaged[at] = char(damaged[at] ^ mask);
        if (!putBytes(sideFile, damaged)) {
            detail = QStringLiteral("cannot write %1").arg(sideFile);
            return Outcome::Changed;
        }
        host.recorder().clear();
        const bool layoutData = mask == 0x01;
        if (layoutData)
            core->writeLayoutData(QStringLiteral("aureo_lib"), QStringLiteral("resistor"), QStringLiteral("sweep"));
        else
            core->writeCdfData(QStringLiteral("aureo_lib"), QStringLiteral("resistor"), QStringLiteral("sweep"));
        const QByteArray now = fileBytes(sideFile);
        if (!reasonGiven().isEmpty()) {
            if (now == damaged)
                return Outcome::Refused;
            detail = QStringLiteral("refused, yet the file changed");
            return Outcome::RefusedButChanged;
        }
        return compareWritten(original, before, propertiesOf(sideFile),
                              layoutData ? QStringLiteral("PlandrelData") : QStringLiteral("cdfData"), at, mask,
                              detail);
    }

    QString sideFile;
};

// Every distinct side file of the kit (by contents), with a name for messages.
QList<std::pair<QString, QByteArray>> kitSideFiles(const QString &root)
{
    QList<std::pair<QString, QByteArray>> files;
    QSet<QByteArray> seen;
    QStringList paths;
    QDirIterator it(root, {QStringLiteral("data.dm")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    for (const QString &path : paths) {
        const QByteArray bytes = fileBytes(path);
        const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        if (!seen.contains(digest)) {
            seen.insert(digest);
            files.append({path.mid(root.size() + 1), bytes});
        }
    }
    return files;
}

} // namespace

TEST_F(SideFileDamage, EveryOneByteChangeOfTheKitsSideFilesLosesNoProperty)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    const bool everyByte = qgetenv("PLANDREL_SIDE_FILE_SWEEP") == "all";
    const QList<std::pair<QString, QByteArray>> files = kitSideFiles(root);
    ASSERT_GT(files.size(), 40);
    Tally tally;
    int undamagedWritten = 0;
    for (qsizetype index = 0; index < files.size(); ++index) {
        const auto &[name, original] = files.at(index);
        const bool wholeHeader = everyByte || index % kWholeHeaderEvery == 0;
        ASSERT_TRUE(putBytes(sideFile, original));
        const QList<oa::PropRecord> before = propertiesOf(sideFile);
        // Undamaged, a side file is written unless it holds a property the writer cannot keep.
        host.recorder().clear();
        core->writeLayoutData(QStringLiteral("aureo_lib"), QStringLiteral("resistor"), QStringLiteral("sweep"));
        const QString refused = reasonGiven();
        EXPECT_TRUE(refused.isEmpty() || refused.contains(QStringLiteral("which cannot be written back")))
            << name.toStdString() << ": " << refused.toStdString();
        undamagedWritten += refused.isEmpty() ? 1 : 0;
        const auto next = [&](qint64 at) {
            return everyByte || (wholeHeader && at < kWholeHeader) ? at + 1 : at + kSuiteStride;
        };
        for (qint64 at = wholeHeader ? 0 : index % kSuiteStride; at < original.size(); at = next(at)) {
            for (const char mask : kMasks) {
                QString detail;
                const Outcome outcome = writeDamaged(original, before, at, mask, detail);
                ++tally.count[int(outcome)];
                if (!detail.isEmpty() && !qEnvironmentVariableIsEmpty("PLANDREL_SIDE_FILE_FAULTS"))
                    std::fprintf(stderr, "FAULT %s %lld %d %s\n", qPrintable(name), at, int(quint8(mask)),
                                 qPrintable(detail));
                if (!detail.isEmpty() && tally.faults.size() < 40)
                    tally.faults << QStringLiteral("%1 byte %2 ^ 0x%3: %4")
                                        .arg(name)
                                        .arg(at)
                                        .arg(quint8(mask), 2, 16, QLatin1Char('0'))
                                        .arg(detail);
            }
        }
    }
    std::printf("side files %d (%d written undamaged), flips %d: refused %d, kept %d, changed in own bytes %d; "
                "refused but changed %d, lost %d, changed elsewhere %d\n",
                int(files.size()), undamagedWritten, tally.total(), tally.count[0], tally.count[1], tally.count[2],
                tally.count[3], tally.count[4], tally.count[5]);
    EXPECT_EQ(tally.bad(), 0) << tally.faults.join(QLatin1Char('\n')).toStdString();
}
