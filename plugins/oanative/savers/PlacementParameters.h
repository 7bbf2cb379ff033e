// What a layout save stores for the host's placement parameters: a parameterised master's values,
// and the via a placement of a via master stands for.
#pragma once

#include <diZedeLib/writer/WriteRecords.h>

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <utility>

class LoaderOwner;

namespace oanative {

// The parameters of the master lib/cell/view, whose design file is masterFile ("" when none is
// found), with the host's values applied, typed as the master types them (a host name the master
// lacks is kept as a text); empty when no names are given or the master is no parameterised cell
// this plug-in hands to the host. A master that does not read keeps the host's values as it gave
// them, as texts, and owner hears why (a warning, once per master). Masters are read once per cache.
class PlacementParameters
{
public:
    QList<oa::WriteParamRecord> of(LoaderOwner *owner, const QString &lib, const QString &cell, const QString &view,
                                   const QString &masterFile, const QStringList &names, const QStringList &values);
    void clear() { masters.clear(); }

private:
    struct Default
    {
        QString name;
        oa::ParamValueType type;
        QString value;
    };
    struct Master {
        QList<Default> defaults; // empty: not parameterised
        QString problem;         // why the master does not read; empty when it does
    };
    static Master readMaster(const QString &masterFile);
    QHash<QString, Master> masters; // by lib/cell/view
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
