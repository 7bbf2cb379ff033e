// What a layout save stores for the host's placement parameters: a parameterised master's values,
// and the via a placement of a via master stands for.
#pragma once

#include <diZedeLib/writer/WriteRecords.h>

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <utility>

namespace oanative {

// The parameters of the master design file masterFile with the host's values applied, typed as the
// master types them (a host name the master lacks is kept as a text); empty when the master is no
// parameterised cell this plug-in hands to the host, cannot be read, or no names are given.
// Masters are read once per cache.
class PlacementParameters
{
public:
    QList<oa::WriteParamRecord> of(const QString &masterFile, const QStringList &names, const QStringList &values);
    void clear() { defaults.clear(); }

private:
    struct Default
    {
        QString name;
        oa::ParamValueType type;
        QString value;
    };
    QHash<QString, QList<Default>> defaults; // by master file; empty: not parameterised
};

// One value as a parameter of the type; a text that is no value of a number type is kept as a text.
oa::WriteParamRecord typedParameter(const QString &name, oa::ParamValueType type, const QString &text);

// The via that a placement's parameters describe by the entries "oaType" ("oaStdVia" or
// "oaCustomVia") and "oaViaDefName": a standard via with the values the entries give (the others
// taken from its definition), or a custom via of the master lib/cell/view. None without them.
std::optional<oa::WriteViaRecord> viaOfParameters(const QString &lib, const QString &cell, const QString &view,
                                                  const QStringList &names, const QStringList &values);

// The layers the entries "layer1" and "layer2" of a standard via say its definition joins (the host
// hands back what the load gave it); none unless both are numbers.
std::optional<std::pair<qint32, qint32>> stdViaLayersOfParameters(const QStringList &names, const QStringList &values);

} // namespace oanative
