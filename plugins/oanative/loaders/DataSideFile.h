// The cell's data side file "data.dm": its named properties, and the small name helpers of components.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

// Reads every named property of a side file (string values come back in double quotes).
// A missing file gives true and no properties; a file that cannot be read fully gives false.
bool readDataDm(const QString &file, QHash<QString, QString> &properties, QString &error);
// Writes the side file anew, one string property per entry; false with the writer's message.
bool writeDataDm(const QString &file, const QHash<QString, QString> &properties, QString &error);

// The text without one enclosing pair of double quotes.
QString unquote(const QString &text);
// "view@cell" -> "cell"; a bare name is the cell.
QString componentCellName(const QString &component);
// "view@cell" -> "view"; a bare name means "symbol".
QString componentViewName(const QString &component);
