// Reading services shared by the native loaders, and the text forms they hand to the host.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <diZedeLib/tables/ObjectLists.h>

namespace oa {
class OaDbReader;
struct PropRecord;
using ParamRecord = PropRecord;
struct NamedTechRow;
struct ViaDefRecord;
}

// Opens a design file and decodes everything a loader walks (of the object tables, the lists named:
// the others are decoded when they are read); false with the reader's error text.
bool openAndDecode(const QString &path, oa::OaDbReader &reader, QString &error,
                   oa::ObjectLists lists = oa::ObjectList::All);
// Opens path with reader when a regular file is there, and answers whether one was (opened or
// not): the check openDesignFileOf asks of a design file it finds.
bool openIfThere(oa::OaDbReader &reader, const QString &path);
// The decode of openAndDecode on a reader that has opened path already.
bool decodeOpened(const QString &path, oa::OaDbReader &reader, QString &error,
                  oa::ObjectLists lists = oa::ObjectList::All);
// The parameter rows of a design, from its parameter tables alone (a parameterised master is read
// for nothing else); opens path first unless reader has opened it. False when the file does not
// open or is not whole (the reasons decodeOpened gives, but for unreadable properties).
bool readDesignParameters(const QString &path, oa::OaDbReader &reader, bool opened, QList<oa::ParamRecord> &rows);
// The layer names, and the standard via definitions, of an open technology database as the whole
// decode gives them: from those tables alone unless reader has decoded every table already. Empty
// when the file has no readable map or string table, as every decode step then is. Neither throws.
QList<oa::NamedTechRow> readTechLayerNames(oa::OaDbReader &reader);
QList<oa::ViaDefRecord> readTechViaDefs(oa::OaDbReader &reader);

// Net id -> host name of the nets inside the block that have a name.
QHash<int, QString> netNamesById(oa::OaDbReader &reader);
// Terminal id -> host name of the active, named terminals.
QHash<int, QString> termNamesById(oa::OaDbReader &reader);

// Bus bits in the host's notation: "d[3]" -> "d<3>".
QString angleBracketName(const QString &text);
// The host's name of a master cell seen through one of its views ("view@cell", or "cell" for "symbol").
QString componentName(const QString &cell, const QString &view);

// A property's value as the file stores it: the reader shows string values in double quotes, the
// file keeps them bare (a colour "red" is stored as red), so those quotes are taken off again.
QString propertyText(const oa::PropRecord &property);

// The design's parameters in the host's parameter-list text (last parameter first).
QString parameterListText(oa::OaDbReader &reader);
