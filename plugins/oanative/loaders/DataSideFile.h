// The cell's data side file "data.dm": its named properties, and the small name helpers of components.
#pragma once

#include <oaLibraries/NameMapping.h>

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <diZedeLib/writer/WriteRecords.h>

namespace oa {
class OaDbReader;
}

// Reads every named property of a side file (string values come back in double quotes).
// A missing file gives true and no properties; a file that cannot be read whole (not a database,
// damaged or cut short) gives false with the reason.
bool readDataDm(const QString &file, QHash<QString, QString> &properties, QString &error);
// The same on the bytes of a side file; messages name the file as label.
bool readDataDmImage(const QByteArray &image, const QString &label, QHash<QString, QString> &properties,
                     QString &error);

// The properties of a side file as a rewrite keeps them: in file order, each with its own type and
// its value as stored (string values without the reader's quotes). A missing file gives true and no
// properties. False with the reason when the file cannot be read whole or holds a property that a
// rewrite could not write back unchanged (a type the writer lacks, a value that did not read, a
// property of another object): such a file must not be rewritten.
bool readSideFileForRewrite(const QString &file, QList<oa::WritePropRecord> &properties, QString &error);
// The same on the bytes of a side file; messages name the file as label.
bool readSideFileImageForRewrite(const QByteArray &image, const QString &label, QList<oa::WritePropRecord> &properties,
                                 QString &error);
// The two readings above from one decode of the side file's bytes: open them (false with the reason,
// as the readings give it), then take the named properties, the properties a rewrite keeps, or both.
bool openSideFileImage(const QByteArray &image, const QString &label, oa::OaDbReader &reader, QString &error);
QHash<QString, QString> namedProperties(oa::OaDbReader &reader);
bool rewritableProperties(oa::OaDbReader &reader, const QString &label, QList<oa::WritePropRecord> &properties,
                          QString &error);
// Writes the side file anew with these properties; false with the writer's message.
bool writeSideFile(const QString &file, const QList<oa::WritePropRecord> &properties, QString &error);

// The text without one enclosing pair of double quotes.
QString unquote(const QString &text);
using OaLibFs::componentCellName;
using OaLibFs::componentViewName;
