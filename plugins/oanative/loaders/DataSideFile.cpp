// The cell's data side file and the name helpers of components.
#include "loaders/DataSideFile.h"

#include <QtCore/QFileInfo>

bool readDataDm(const QString &file, QHash<QString, QString> &properties, QString &error)
{
    properties.clear();
    if (!QFileInfo::exists(file))
        return true;
    // Properties can only be carried over once the file can be decoded fully; until then the
    // caller must not rewrite it.
    error = QStringLiteral("reading OpenAccess data side files is not available in this build");
    return false;
}

bool writeDataDm(const QString &, const QHash<QString, QString> &, QString &error)
{
    error = QStringLiteral("writing OpenAccess data side files is not available in this build");
    return false;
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
