// Files whose last table ends at the file's last byte, as real files of some writer builds do: the
// elements of its 1-byte columns take only their own bytes, so the table reads as it does anywhere
// else in the file. Fixtures are our writer's files with that table moved to the end.
#include "SectionLast.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/SideFileCompleteness.h>
#include <diZedeLib/Vocabulary.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace oa;

namespace {

QByteArray writtenFile(const std::function<bool(const QString &, QString &)> &write)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.oa"));
    QString error;
    EXPECT_TRUE(write(path, error)) << error.toStdString();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The dataID of the file's table of that object type.
quint64 tableOfType(const QByteArray &image, quint32 objectCode)
{
    OaDbReader reader;
    if (!reader.openImage(image))
        return 0;
    const QHash<quint64, quint32> &map = reader.impl().dataTblMap;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.value() == objectCode)
            return it.key();
    return 0;
}

// A side file with the host's layout data and component data (an application value).
QByteArray sideFile()
{
    QList<WritePropRecord> properties(2);
    properties[0].name = QStringLiteral("PlandrelData");
    properties[0].stringValue = QStringLiteral("layout data");
    properties[1].name = QStringLiteral("cdfData");
    properties[1].valueType = 5;
    properties[1].appType = QStringLiteral("ILList");
    properties[1].appData = "(cdf \"data\")";
    return writtenFile([&](const QString &path, QString &error) { return writeDataDm(path, properties, error); });
}

// A schematic's connectivity: a global net and two plain ones.
QByteArray designWithAGlobalNet()
{
    WriteDesign design;
    design.cellName = QStringLiteral("top");
    for (const char *name : {"a", "gnd!", "b"}) {
        WriteNetRecord net;
        net.name = QString::fromLatin1(name);
        net.global = net.name.endsWith(QLatin1Char('!'));
        design.connectivity.nets.append(net);
    }
    return writtenFile([&](const QString &path, QString &error) { return writeDesign(path, design, error, false); });
}

QString propertiesText(OaDbReader &reader)
{
    reader.decodeTables(kDecodeDataProps, ObjectList::Properties);
    QStringList out;
    for (const PropRecord &p : reader.properties())
        out << p.name + QLatin1Char('=') + (p.appType.isEmpty() ? p.value : p.appType + QLatin1Char(':') + p.appData);
    out.sort();
    return out.join(QLatin1String(", ")) + QStringLiteral("; shortfall: ") + sideFileShortfall(reader);
}

QString netsText(OaDbReader &reader)
{
    reader.decodeTables(kDecodeCellView);
    QStringList out;
    for (const NetRecord &n : reader.nets())
        out << n.name + (n.isGlobal ? QStringLiteral(" (global)") : QString());
    return out.join(QLatin1String(", "));
}

} // namespace

TEST(LastTable, ATableEndingAtTheFilesLastByteReadsAsAnywhereElse)
{
    const struct {
        const char *what;
        QByteArray file;
        quint64 table;
        std::function<QString(OaDbReader &)> read;
        QString expected;
    } cases[] = {
        {"side file, property table last", sideFile(), id(SectionId::PropTbl), propertiesText,
         QStringLiteral("PlandrelData=\"layout data\", cdfData=ILList:(cdf \"data\"); shortfall: ")},
        {"design, global members last", designWithAGlobalNet(),
         tableOfType(designWithAGlobalNet(), code(DesignCode::GlobalMem)), netsText,
         QStringLiteral("a, gnd! (global), b")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.table, 0u);
        OaDbReader asWritten;
        ASSERT_TRUE(asWritten.openImage(c.file)) << asWritten.lastError().toStdString();
        ASSERT_EQ(c.read(asWritten), c.expected);

        const QByteArray last = oatest::withSectionLast(c.file, c.table);
        ASSERT_FALSE(last.isEmpty());
        ASSERT_EQ(oatest::tocField(last, c.table, oatest::TocField::Offset) +
                      oatest::tocField(last, c.table, oatest::TocField::Size),
                  quint64(last.size()));
        OaDbReader moved;
        ASSERT_TRUE(moved.openImage(last)) << moved.lastError().toStdString();
        EXPECT_EQ(c.read(moved), c.expected);
    }
}
