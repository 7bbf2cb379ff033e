// Reading services shared by the native loaders, and the text forms they hand to the host.
#include "loaders/LoaderSupport.h"

#include "loaders/DataSideFile.h"

#include <oaLibraries/ListText.h>

#include <diZedeLib/DecodeCompleteness.h>
#include <diZedeLib/NumberText.h>
#include <diZedeLib/OaDbReader.h>

#include <QtCore/QFileInfo>

#include <exception>

// A failed open reports the reader's own lastError and skips decoding. Otherwise the error text
// takes decodeOpened's "path: reason" form.
bool openAndDecode(const QString &path, oa::OaDbReader &reader, QString &error, oa::ObjectLists lists)
{
    if (!reader.open(path)) {
        error = reader.lastError();
        return false;
    }
    return decodeOpened(path, reader, error, lists);
}

// True when the file opened, and also when it exists but did not open (fileMissing is false). A
// present but unreadable design therefore still counts as found; only a missing file gives false.
bool openIfThere(oa::OaDbReader &reader, const QString &path)
{
    return reader.openRegularFile(path) || !reader.impl().fileMissing;
}

bool decodeOpened(const QString &path, oa::OaDbReader &reader, QString &error, oa::ObjectLists lists)
{
    // A design read only in part would reach the host as a smaller (or empty) design that the host
    // may later save over the file: it is a failed load.
    try {
        // Any std::exception from decoding is turned into error text, so nothing escapes to the
        // caller.
        reader.decodeTables(oa::kDecodeCellView, lists);
    } catch (const std::exception &e) {
        error = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(e.what()));
        return false;
    }
    // Even without an exception, the reader may report that part of the design was not decoded.
    // That case fails too.
    const QString shortfall = oa::incompleteDecodeReason(reader);
    if (!shortfall.isEmpty()) {
        error = QStringLiteral("%1: %2").arg(path, shortfall);
        return false;
    }
    return true;
}

bool readDesignParameters(const QString &path, oa::OaDbReader &reader, bool opened, QList<oa::ParamRecord> &rows)
{
    // Cleared first, so rows is empty after every false return.
    rows.clear();
    // With opened true the open is skipped and only the completeness check decides.
    if ((!opened && !reader.open(path)) || !oa::incompleteDecodeReason(reader).isEmpty())
        return false;
    const oa::OaDbReaderImpl &d = reader.impl();
    // Uses the rows the reader already holds. Otherwise it decodes the parameter tables alone,
    // which needs the data table map and the string table. Without those, rows stays empty and the
    // result is still true.
    if (d.holdsObjectLists(oa::ObjectList::Params))
        rows = d.objectLists.params;
    else if (d.dataTblMapParsed && d.stringTableParsed) // else no table is read, as in the decode steps
        rows = oa::decodeDesignParams(d.fileImage, d.swapped, d.dbType, d.dataTblMap, d.toc, d.strings);
    return true;
}

namespace {

// One list of a technology as the whole decode gives it: the reader's own when it decoded every
// table, else from decode over those tables alone.
template <class Row, class Decode>
QList<Row> readTechList(oa::OaDbReader &reader, QList<Row> oa::ObjectTableLists::*list, Decode decode)
{
    const oa::OaDbReaderImpl &d = reader.impl();
    if (d.holdsObjectLists(oa::ObjectList::Technology))
        return d.objectLists.*list;
    // Without a parsed map or string table no list can be decoded, so the result is empty rather
    // than an exception.
    if (!d.dataTblMapParsed || !d.stringTableParsed)
        return {};
    return decode(d.fileImage, d.swapped, d.dbType, d.dataTblMap, d.toc, d.strings);
}

} // namespace

QList<oa::NamedTechRow> readTechLayerNames(oa::OaDbReader &reader)
{
    return readTechList(reader, &oa::ObjectTableLists::layerNames, oa::decodeTechLayerNames);
}

QList<oa::ViaDefRecord> readTechViaDefs(oa::OaDbReader &reader)
{
    return readTechList(reader, &oa::ObjectTableLists::viaDefs, oa::decodeTechViaDefs);
}

QHash<int, QString> netNamesById(oa::OaDbReader &reader)
{
    QHash<int, QString> names;
    // Nets outside the block and unnamed nets are skipped. On a repeated id, insert keeps the last
    // name.
    for (const auto &net : reader.nets()) {
        if (net.inBlock && !net.name.isEmpty())
            names.insert(int(net.id), angleBracketName(net.name));
    }
    return names;
}

QHash<int, QString> termNamesById(oa::OaDbReader &reader)
{
    QHash<int, QString> names;
    for (const auto &term : reader.terms()) {
        if (term.active && !term.name.isEmpty())
            names.insert(int(term.id), angleBracketName(term.name));
    }
    return names;
}

// Every bracket is replaced, not just the last pair: "d[3:0]" becomes "d<3:0>".
QString angleBracketName(const QString &text)
{
    QString name = text;
    name.replace(QLatin1Char('['), QLatin1Char('<'));
    name.replace(QLatin1Char(']'), QLatin1Char('>'));
    return name;
}

QString componentName(const QString &cell, const QString &view)
{
    // ("inv", "symbol") gives "inv"; ("inv", "layout") gives "layout@inv".
    return view == QLatin1String("symbol") ? cell : view + QLatin1Char('@') + cell;
}

using OaLibFs::escapeListText;

namespace {

// One host-list line per parameter type. Time and any unlisted type return an empty string, so
// that parameter is dropped from the text.
QString parameterLine(quint8 type, const QString &name, const QString &value)
{
    const QString n = escapeListText(name);
    switch (oa::ParamValueType(type)) {
    case oa::ParamValueType::Int: {
        bool ok = false;
        // A value that does not parse becomes 0: value "abc" yields "<int n 0 >".
        const qlonglong v = value.toLongLong(&ok, 10);
        return QStringLiteral("<int %1 %2 >\n").arg(n, QString::number(ok ? v : 0));
    }
    case oa::ParamValueType::Float:
    case oa::ParamValueType::Double: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return QStringLiteral("<double %1 %2 >\n").arg(n, oa::numberText(ok ? v : 0.0, 12));
    }
    case oa::ParamValueType::App: {
        // Only the part before the first colon is unquoted and escaped; the rest is kept as is. A
        // value with no colon, or one starting with a colon, is unquoted whole.
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        if (colon > 0)
            return QStringLiteral("<string %1 %2:%3 >\n")
                .arg(n, escapeListText(unquote(value.left(colon))), value.mid(colon + 1));
        return QStringLiteral("<string %1 %2 >\n").arg(n, escapeListText(unquote(value)));
    }
    case oa::ParamValueType::String: return QStringLiteral("<string %1 %2 >\n").arg(n, escapeListText(unquote(value)));
    case oa::ParamValueType::Boolean: {
        // True when the value contains a '1' anywhere or equals "true" in any case: "10" and
        // "TRUE" are true, "0" is false. The chosen value is written first in the list.
        const bool isTrue = value.contains(QLatin1Char('1')) || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        return QStringLiteral("<list %1%2").arg(n, isTrue ? QStringLiteral(" true false >\n") : QStringLiteral(" false true >\n"));
    }
    case oa::ParamValueType::Time: break;
    }
    return QString();
}

} // namespace

QString parameterListText(oa::OaDbReader &reader)
{
    QString text;
    const auto &params = reader.designParams();
    // Walks the parameters backwards, so the last parameter comes first in the text.
    for (auto it = params.crbegin(); it != params.crend(); ++it) {
        // Only rows whose ownerType is -1 and that have a name are written.
        if (it->ownerType != -1 || it->name.isEmpty())
            continue;
        text += parameterLine(it->valueType, it->name, it->value);
    }
    return text;
}

QString propertyText(const oa::PropRecord &property)
{
    const oa::PropValueType type = oa::PropValueType(property.valueType);
    // Only String and Enum values are unquoted. Every other kind is returned exactly as the reader
    // gives it.
    const bool isString = type == oa::PropValueType::String || type == oa::PropValueType::Enum;
    return isString ? unquote(property.value) : property.value;
}
