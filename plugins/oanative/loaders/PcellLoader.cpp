// The layout loader's parameterised cells: the variant a placed master stands for, the parameter
// list of the host's dialog, and the placeholder of a variant whose evaluator cannot run here.
#include "loaders/LayoutLoader.h"

#include "loaders/InstanceParameters.h"
#include "loaders/LoaderOwner.h"
#include "loaders/LoaderSupport.h"
#include "loaders/PcellNames.h"

#include <oaLibraries/HostCellNames.h>
#include <oaLibraries/LibraryDirs.h>

#include <diZedeLib/OaDbReader.h>

#include <QtCore/QHash>

using namespace OaLibFs;

QString loadPcellPlaceholder(LoaderOwner *owner, HostCellNames &claimed, const QString &lib, const QString &cell,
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
    QString problem;
    PcellParameters parameters = readPcellParameters(file, reader.get(), &problem);
    if (!problem.isEmpty()) // the variant has the values the host gave
        reportUnreadableParameters(owner, QStringLiteral("%1/%2/%3").arg(lib, cell, view), problem);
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
        QString problem;
        cached = cache.pcellDefaults.insert(masterKey, readPcellParameters(designFile, opened.get(), &problem));
        // Said once per master and load; the variants keep the values their placements store.
        if (!problem.isEmpty())
            reportUnreadableParameters(owner, masterKey, problem);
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
    QString problem;
    if (!readOwnParameterRows(file, reader, false, rows, problem)) {
        // The host gets no list, and why.
        reportUnreadableParameters(owner, QStringLiteral("%1/%2/%3").arg(libraryDir, cell, view), problem);
        return;
    }
    for (const auto &row : rows) {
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
}
