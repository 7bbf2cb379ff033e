// The cell's data side file and the name helpers of components.
#include "loaders/DataSideFile.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <QtCore/QFileInfo>

bool readDataDm(const QString &file, QHash<QString, QString> &properties, QString &error)
{
    properties.clear();
    if (!QFileInfo::exists(file))
        return true;
    oa::OaDbReader reader;
    if (!reader.open(file)) {
        error = reader.lastError();
        return false;
    }
    // A file that opened only with a warning may hold properties we cannot see; treating it as
    // read would let a rewrite drop them.
    if (!reader.warning().isEmpty()) {
        error = QStringLiteral("%1: %2").arg(file, reader.warning());
        return false;
    }
    try {
        reader.decodeTables(oa::kDecodeDataProps);
        for (const auto &property : reader.properties())
            if (!property.name.isEmpty())
                properties.insert(property.name, property.value);
    } catch (const std::exception &e) {
        properties.clear();
        error = QStringLiteral("%1: %2").arg(file, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool writeDataDm(const QString &file, const QHash<QString, QString> &properties, QString &error)
{
    return oa::writeDataDm(file, properties, error);
}

QString unquote(const QString &text)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

QString componentCellName(const QString &component)
{
    const qsizetype at = component.indexOf(QLatin1Char('@'));
    return at < 0 ? component : component.mid(at + 1);
}

QString componentViewName(const QString &component)
{
    const qsizetype at = component.indexOf(QLatin1Char('@'));
    return at < 0 ? QStringLiteral("symbol") : component.left(at);
}
