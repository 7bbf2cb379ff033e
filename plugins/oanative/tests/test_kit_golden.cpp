// Behaviour kept on the whole real kit: what the host receives from every view (layouts, schematics,
// symbols, netlists, components, technologies, dumpView) and the full text report of every database
// file, compared as SHA-256 digests with a checked-in golden. A change of any decoded value on any
// real file shows up as a changed digest with the view it belongs to.
//
// PLANDREL_KIT_GOLDEN_WRITE=<file> writes the digests found instead of comparing (scripts/kit-golden.sh);
// PLANDREL_KIT_DUMP=<dir> also writes every stream as text, to see what changed with diff -r.
#include "PluginFixture.h"
#include "SampleKit.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/OaError.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>

namespace {

QString goldenPath()
{
    return QStringLiteral(PLANDREL_KIT_GOLDEN);
}

// Every database file of the kit, relative to its root, sorted.
QStringList kitDatabaseFiles(const QString &root)
{
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.oa"), QStringLiteral("*.db"), QStringLiteral("*.dm")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

QMap<QString, QString> readGolden(const QString &path)
{
    QMap<QString, QString> digests;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return digests;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || space < 0)
            continue;
        digests.insert(line.mid(space).trimmed(), line.left(space));
    }
    return digests;
}

} // namespace

class KitGolden : public PluginFixture
{
protected:
    // The stream of one key: machine-specific paths replaced, digest kept, text dumped on request.
    void record(const QString &key, QString text)
    {
        text.replace(kit, QStringLiteral("<kit>"));
        text.replace(QFileInfo(kit).canonicalFilePath(), QStringLiteral("<kit>"));
        text.replace(temp.path(), QStringLiteral("<tmp>"));
        const QByteArray bytes = text.toUtf8();
        found.insert(key, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        const QString dumpDir = qEnvironmentVariable("PLANDREL_KIT_DUMP");
        if (!dumpDir.isEmpty()) {
            const QString path = dumpDir + QLatin1Char('/') + key;
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
        }
    }

    // The signals the host received since the last call, one line each.
    QString takeSignals()
    {
        QString text;
        for (const RecordedSignal &s : host.log())
            text += s.toText() + QLatin1Char('\n');
        host.recorder().clear();
        host.cells.clear();
        return text;
    }

    void recordViews(const QString &lib)
    {
        // The call goes first, on its own: the operands of + are evaluated in no fixed order.
        const QString techResult = core->openTechnology(lib, 256, false);
        record(QStringLiteral("tech/") + lib, techResult + QLatin1Char('\n') + takeSignals());
        for (const QString &cell : core->getCells(lib)) {
            const QStringList views = core->getViews(lib, cell);
            for (const QString &view : views) {
                const QString at = lib + QLatin1Char('/') + cell + QLatin1Char('/') + view;
                const QString type = core->getViewType(lib, cell, view);
                if (type == QLatin1String("maskLayout")) {
                    core->openLayout(lib, cell, view, QString());
                    record(QStringLiteral("layout/") + at, takeSignals());
                } else if (type == QLatin1String("schematic") || type == QLatin1String("schematicSymbol")) {
                    core->openSchematic(lib, cell, view, QString());
                    record(QStringLiteral("schematic/") + at, takeSignals());
                    if (type == QLatin1String("schematic")) {
                        core->loadNetlist(lib, cell, view);
                        record(QStringLiteral("netlist/") + at, takeSignals());
                    }
                }
                const QString dump = core->dumpView(lib, cell, view);
                record(QStringLiteral("dumpView/") + at, dump + takeSignals());
            }
            if (views.contains(QStringLiteral("symbol"))) {
                core->loadComponent(cell, lib);
                record(QStringLiteral("component/") + lib + QLatin1Char('/') + cell, takeSignals());
            }
        }
    }

    void recordReports()
    {
        oa::ReportOptions all;
        all.showToc = all.showStrings = all.showObjectTables = true;
        for (const QString &file : kitDatabaseFiles(kit)) {
            oa::OaDbReader reader;
            QString text;
            if (!reader.open(kit + QLatin1Char('/') + file)) {
                text = QStringLiteral("open failed: ") + reader.lastError();
            } else {
                try {
                    text = oa::dumpText(reader, all);
                } catch (const oa::OaError &e) {
                    text = QStringLiteral("report failed: ") + e.message();
                }
            }
            record(QStringLiteral("report/") + file, text);
        }
    }

    QString kit;
    QMap<QString, QString> found;
};

TEST_F(KitGolden, EveryViewAndFileGivesItsRecordedStreams)
{
    kit = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(kit);
    writeFile(tempPath(QStringLiteral("work/lib.defs")), "INCLUDE " + kit.toUtf8() + "/cds.lib\n");
    for (const QString &lib : core->getLibraries())
        recordViews(lib);
    recordReports();

    const QString writeTo = qEnvironmentVariable("PLANDREL_KIT_GOLDEN_WRITE");
    if (!writeTo.isEmpty()) {
        QFile out(writeTo);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate));
        out.write("# SHA-256 of what each view and file of the real kit gives; regenerate with scripts/kit-golden.sh\n");
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            out.write((it.value() + QStringLiteral("  ") + it.key() + QLatin1Char('\n')).toUtf8());
        return;
    }
    const QMap<QString, QString> golden = readGolden(goldenPath());
    ASSERT_FALSE(golden.isEmpty()) << "no golden digests in " << goldenPath().toStdString();
    QStringList changed;
    for (auto it = golden.cbegin(); it != golden.cend(); ++it) {
        if (!found.contains(it.key()))
            changed << QStringLiteral("missing: ") + it.key();
        else if (found.value(it.key()) != it.value())
            changed << QStringLiteral("changed: ") + it.key();
    }
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        if (!golden.contains(it.key()))
            changed << QStringLiteral("new: ") + it.key();
    EXPECT_TRUE(changed.isEmpty()) << changed.size() << " of " << golden.size() << " streams differ:\n"
                                   << changed.mid(0, 40).join(QLatin1Char('\n')).toStdString();
}
