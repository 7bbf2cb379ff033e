// Parameterised cells: recognising them, their parameter lists and the host names of their variants.
#include "loaders/PcellNames.h"

#include "loaders/CellEmitter.h"
#include "loaders/DataSideFile.h"
#include "loaders/LoaderOwner.h"
#include "loaders/LoaderSupport.h"

#include <oaLibraries/HostCellNames.h>

#include <diZedeLib/DecodeCompleteness.h>
#include <diZedeLib/OaDbReader.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QObject>

#include <exception>
#include <optional>

// Only an empty list is replaced, by one string parameter valued "1"; a non-empty list is left as
// it is, so the three lists stay in step either way.
void PcellParameters::usePlaceholderWhenEmpty()
{
    if (!names.isEmpty())
        return;
    names = QStringList{QStringLiteral("_zo22xx")};
    types = QStringList{QStringLiteral("string")};
    values = QStringList{QStringLiteral("1")};
}

// The prefix test is case-sensitive, and an empty evaluator gives false.
bool isPcellEvaluatorName(const QString &evaluator)
{
    return evaluator.startsWith(QLatin1String("cn")) || evaluator.startsWith(QLatin1String("cds"));
}

// Int, Float, Double and Boolean get their own names; String, App, Time and any code outside the
// enumeration fall through to "string".
QString paramTypeName(quint8 code)
{
    switch (oa::ParamValueType(code)) {
    case oa::ParamValueType::Int: return QStringLiteral("int");
    case oa::ParamValueType::Float: return QStringLiteral("float");
    case oa::ParamValueType::Double: return QStringLiteral("double");
    case oa::ParamValueType::Boolean: return QStringLiteral("bool");
    case oa::ParamValueType::String:
    case oa::ParamValueType::App:
    case oa::ParamValueType::Time: break;
    }
    return QStringLiteral("string");
}

// Only Boolean values are normalised, after unquoting: any '1' or a case-insensitive "true" gives
// "true", so "10" and "TRUE" give "true" while "yes" gives "false".
QString paramDefaultText(quint8 code, const QString &text)
{
    const QString v = unquote(text);
    if (code != oa::code(oa::ParamValueType::Boolean))
        return v;
    return v.contains(QLatin1Char('1')) || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
               ? QStringLiteral("true")
               : QStringLiteral("false");
}

bool readOwnParameterRows(const QString &file, oa::OaDbReader &reader, bool opened, QList<oa::ParamRecord> &rows,
                          QString &problem)
{
    QList<oa::ParamRecord> all;
    try {
        // An exception from reading becomes a false return with the file and its message in
        // problem, so callers never see it thrown.
        if (!readDesignParameters(file, reader, opened, all)) {
            // Not opened: the open's reason; opened: what the file lacks.
            problem = QStringLiteral("%1: %2").arg(file, oa::incompleteDecodeReason(reader));
            return false;
        }
    } catch (const std::exception &e) {
        problem = QStringLiteral("%1: %2").arg(file, QString::fromUtf8(e.what()));
        return false;
    }
    // Rows are replaced only on success. The design's own parameters are kept: owner type -1 with
    // a non-empty name.
    rows.clear();
    for (const oa::ParamRecord &row : all)
        if (row.ownerType == -1 && !row.name.isEmpty())
            rows << row;
    return true;
}

PcellParameters readPcellParameters(const QString &file, oa::OaDbReader *opened, QString *problem)
{
    PcellParameters parameters;
    if (file.isEmpty())
        return parameters;
    // The local reader is emplaced only when no opened reader is passed, and it lives until
    // return.
    std::optional<oa::OaDbReader> own; // made only when there is none to take
    QList<oa::ParamRecord> rows;
    QString why;
    // Passing opened != nullptr keeps readOwnParameterRows from opening the file a second time.
    if (!readOwnParameterRows(file, opened ? *opened : own.emplace(), opened != nullptr, rows, why)) {
        if (problem)
            *problem = why;
        return parameters;
    }
    // One entry per row goes into each list, keeping names, types and values at the same
    // positions.
    for (const auto &row : rows) {
        parameters.names << row.name;
        parameters.types << paramTypeName(row.valueType);
        parameters.values << paramDefaultText(row.valueType, row.value);
    }
    return parameters;
}

void reportUnreadableParameters(LoaderOwner *owner, const QString &master, const QString &problem)
{
    emit owner->reportError(QObject::tr("The parameters of the master do not read: %1").arg(problem), 2, master);
}

// Pairs up to the shorter list's length are hashed in order as "name=value;". Names {w,l} with
// values {2,3} hash "w=2;l=3;", while {l,w} with {3,2} hash to another digest. The result is 32
// hex characters.
QString parameterDigest(const QStringList &names, const QStringList &values)
{
    QByteArray bytes;
    const qsizetype n = std::min(names.size(), values.size());
    for (qsizetype i = 0; i < n; ++i) {
        bytes += names[i].toUtf8();
        bytes += '=';
        bytes += values[i].toUtf8();
        bytes += ';';
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

namespace {

// A parameterised variant is the host cell name followed by "~" and the digest.
QString variantName(const QString &cell, const QString &view, const QString &lib, const QString &topLibrary,
                    bool parameterised, const QString &digest)
{
    QString name = hostCellName(cell, view, lib, topLibrary);
    if (parameterised)
        name += QLatin1Char('~') + digest;
    return name;
}

} // namespace

QString pcellCacheCellName(const QString &cell, const QString &view, const QString &lib, const QString &topLibrary,
                           const QStringList &names, const QStringList &values)
{
    // The digest is computed only when there are names; otherwise the plain host cell name is
    // returned.
    return variantName(cell, view, lib, topLibrary, !names.isEmpty(),
                       names.isEmpty() ? QString() : parameterDigest(names, values));
}

QString claimPcellCacheCellName(HostCellNames &claimed, const QString &cell, const QString &view, const QString &lib,
                                const QString &topLibrary, const QStringList &names, const QStringList &values)
{
    // An empty lib falls back to topLibrary only for the identity; variantName still gets lib as
    // passed.
    const QString library = lib.isEmpty() ? topLibrary : lib;
    // One digest serves the name and the identity: placing many instances hashes each once.
    const QString digest = parameterDigest(names, values);
    return claimed.claim(variantName(cell, view, lib, topLibrary, !names.isEmpty(), digest),
                         HostCellNames::identity(library, cell, view, digest));
}
