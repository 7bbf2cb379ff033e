// Parameterised cells: recognising them, their parameter lists and the host names of their variants.
#include "loaders/PcellNames.h"

#include "HostCellNames.h"
#include "LibraryDirs.h"
#include "loaders/CellEmitter.h"
#include "loaders/DataSideFile.h"
#include "loaders/InstanceParameters.h"
#include "loaders/LayoutLoader.h"
#include "loaders/LoaderSupport.h"
#include "oaNativePlugInMain.h"

#include <diZedeLib/OaDbReader.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QHash>

#include <optional>

using namespace OaLibFs;

void PcellParameters::usePlaceholderWhenEmpty()
{
    if (!names.isEmpty())
        return;
    names = QStringList{QStringLiteral("_zo22xx")};
    types = QStringList{QStringLiteral("string")};
    values = QStringList{QStringLiteral("1")};
}

bool isPcellEvaluatorName(const QString &evaluator)
{
    return evaluator.startsWith(QLatin1String("cn")) || evaluator.startsWith(QLatin1String("cds"));
}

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

QString paramDefaultText(quint8 code, const QString &text)
{
    const QString v = unquote(text);
    if (code != oa::code(oa::ParamValueType::Boolean))
        return v;
    return v.contains(QLatin1Char('1')) || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
               ? QStringLiteral("true")
               : QStringLiteral("false");
}

PcellParameters readPcellParameters(const QString &file, oa::OaDbReader *opened)
{
    PcellParameters parameters;
    if (file.isEmpty())
        return parameters;
    std::optional<oa::OaDbReader> own; // made only when there is none to take
    QList<oa::ParamRecord> rows;
    try {
        if (!readDesignParameters(file, opened ? *opened : own.emplace(), opened != nullptr, rows))
            return parameters;
    } catch (const std::exception &) {
        return parameters;
    }
    for (const auto &row : rows) {
        if (row.ownerType != -1 || row.name.isEmpty())
            continue;
        parameters.names << row.name;
        parameters.types << paramTypeName(row.valueType);
        parameters.values << paramDefaultText(row.valueType, row.value);
    }
    return parameters;
}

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
    return variantName(cell, view, lib, topLibrary, !names.isEmpty(),
                       names.isEmpty() ? QString() : parameterDigest(names, values));
}

QString claimPcellCacheCellName(HostCellNames &claimed, const QString &cell, const QString &view, const QString &lib,
                                const QString &topLibrary, const QStringList &names, const QStringList &values)
{
    const QString library = lib.isEmpty() ? topLibrary : lib;
    // One digest serves the name and the identity: placing many instances hashes each once.
    const QString digest = parameterDigest(names, values);
    return claimed.claim(variantName(cell, view, lib, topLibrary, !names.isEmpty(), digest),
                         HostCellNames::identity(library, cell, view, digest));
}

QString loadPcellPlaceholder(oaNativePlugInMain *owner, HostCellNames &claimed, const QString &lib, const QString &cell,
                             const QString &view, const QString &libraryDir, const QStringList &paramNames,
                             const QStringList &paramValues, std::shared_ptr<oa::OaDbReader> *openedDesign)
{
    // The design is opened once for its evaluator and its parameters (or, not parameterised, its load),
    // as it is found.
    const auto reader = std::make_shared<oa::OaDbReader>();
    const QString file = openDesignFileOf(
        libraryDir, cell, view, [&] { return mapOrigFileSystemPath(libraryDir); },
        [&](const QString &path) { return openIfThere(*reader, path); });
    if (file.isEmpty() || !reader->isOpen())
        return QString();
    const QString evaluator = reader->pcellSource();
    if (!isPcellEvaluatorName(evaluator)) {
        if (openedDesign)
            *openedDesign = reader;
        return QString();
    }
    PcellParameters parameters = readPcellParameters(file, reader.get());
    QHash<QString, int> position;
    for (int i = 0; i < parameters.names.size(); ++i)
        position.insert(parameters.names[i], i);
    for (int i = 0; i < paramNames.size(); ++i) {
        const QString value = i < paramValues.size() ? paramValues[i] : QString();
        const auto found = position.constFind(paramNames[i]);
        if (found != position.constEnd()) {
            parameters.values[*found] = value;
        } else {
            position.insert(paramNames[i], int(parameters.names.size()));
            parameters.names << paramNames[i];
            parameters.types << QStringLiteral("string");
            parameters.values << value;
        }
    }
    parameters.usePlaceholderWhenEmpty();
    const QString cacheName =
        claimPcellCacheCellName(claimed, cell, view, lib, lib, parameters.names, parameters.values);
    emit owner->pcellPluginMissing(cacheName, cell, evaluator, lib, view, libraryDir, parameters.names,
                                   parameters.values, parameters.types);
    emit owner->existCell(cacheName);
    return cacheName;
}

PcellParameters LayoutLoader::pcellVariant(const InstanceParameterIndex &stored, const oa::InstRecord &inst,
                                           const QString &masterKey, const QString &masterDir)
{
    auto cached = cache.pcellDefaults.constFind(masterKey);
    if (cached == cache.pcellDefaults.constEnd()) {
        // The master's design file is known to this load already: it is not looked for again.
        const QString designFile = masterDesignFile(masterKey, masterDir, inst.cellName, inst.viewName);
        const std::shared_ptr<oa::OaDbReader> opened = takeOpenedMaster(designFile);
        cached = cache.pcellDefaults.insert(masterKey, readPcellParameters(designFile, opened.get()));
    }
    // The variant is what the instance's header stores; the properties on the instance row are
    // the user's own and no parameters of the master.
    PcellParameters parameters = stored.variant(masterKey, *cached, instanceParameterSet(inst));
    parameters.usePlaceholderWhenEmpty();
    return parameters;
}

void LayoutLoader::getPcellParameters(const QString &libraryDir, const QString &cell, const QString &view,
                                      QStringList &names, QStringList &types, QStringList &defaults) const
{
    names.clear();
    types.clear();
    defaults.clear();
    const QString file = designFileOf(libraryDir, cell, view);
    if (file.isEmpty())
        return;
    oa::OaDbReader reader;
    QList<oa::ParamRecord> rows;
    try {
        if (!readDesignParameters(file, reader, false, rows))
            return;
        for (const auto &row : rows) {
            if (row.ownerType != -1 || row.name.isEmpty())
                continue;
            QString type = paramTypeName(row.valueType);
            QString value = paramDefaultText(row.valueType, row.value);
            if (row.valueType == oa::code(oa::ParamValueType::Boolean)) {
                type = QStringLiteral("list");
                value = value == QLatin1String("true") ? QStringLiteral("true false") : QStringLiteral("false true");
            } else if (row.valueType == oa::code(oa::ParamValueType::Float)) {
                type = QStringLiteral("double");
            }
            names << row.name;
            types << type;
            defaults << value;
        }
    } catch (const std::exception &) {
        names.clear();
        types.clear();
        defaults.clear();
    }
}
