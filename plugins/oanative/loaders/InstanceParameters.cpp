// What a placed instance stores for its master's parameters, read once per placing design.
#include "loaders/InstanceParameters.h"

#include "loaders/SchematicShapes.h"

#include <diZedeLib/OaDbReader.h>

namespace {

// Parameter rows owned by an instance header: a parameterised master's variant.
constexpr qint32 kInstanceHeaderOwnerType = qint32(oa::DesignCode::InstHeader);

// Properties that real tools keep on an instance to describe it rather than to parameterise it.
bool isBookkeeping(const QString &name)
{
    return name == QLatin1String("masterChangeCount") || name == QLatin1String("instHeaderInst#");
}

} // namespace

InstanceParameterIndex::InstanceParameterIndex(oa::OaDbReader &placingDesign)
{
    for (const oa::ParamRecord &row : placingDesign.designParams()) {
        if (row.ownerType != kInstanceHeaderOwnerType || row.ownerIndex < 0 || row.name.isEmpty())
            continue;
        sets[row.ownerIndex].append(
            Value{row.name, paramTypeName(row.valueType), paramDefaultText(row.valueType, row.value)});
    }
    for (const oa::PropRecord &row : placingDesign.properties()) {
        if (row.ownerType != kInstanceOwnerType || row.ownerIndex < 0 || row.name.isEmpty()
            || isBookkeeping(row.name))
            continue;
        properties[row.ownerIndex].append(Value{row.name, QStringLiteral("string"), row.value});
    }
}

void InstanceParameterIndex::applyParameterSet(qint32 setNumber, PcellParameters &parameters) const
{
    // The set number counts header rows from 1; parameter rows name their header from 0. Only that
    // one row is taken: the row numbered like the set belongs to the next header, which is another
    // variant or another master altogether.
    if (setNumber <= 0)
        return;
    apply(sets.value(setNumber - 1), parameters);
}

void InstanceParameterIndex::applyOwnProperties(qint32 instanceRow, PcellParameters &parameters) const
{
    if (instanceRow < 0)
        return;
    apply(properties.value(instanceRow), parameters);
}

void InstanceParameterIndex::apply(const QList<Value> &values, PcellParameters &parameters)
{
    if (values.isEmpty())
        return;
    // One position table per call: a long set must not cost a search of the list per value.
    parameters.types.resize(parameters.names.size());
    parameters.values.resize(parameters.names.size());
    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < parameters.names.size(); ++i)
        position.insert(parameters.names[i], i);  // a later duplicate wins, as when merging one by one
    for (const Value &v : values) {
        const auto found = position.constFind(v.name);
        if (found != position.constEnd()) {
            parameters.values[*found] = v.value;
            parameters.types[*found] = v.type;
        } else {
            position.insert(v.name, parameters.names.size());
            parameters.names << v.name;
            parameters.types << v.type;
            parameters.values << v.value;
        }
    }
}

PcellParameters InstanceParameterIndex::variant(const QString &masterKey, const PcellParameters &defaults,
                                                qint32 setNumber) const
{
    const QString key = masterKey + QLatin1Char('\n') + QString::number(setNumber);
    auto cached = variants.constFind(key);
    if (cached == variants.constEnd()) {
        PcellParameters parameters = defaults;
        applyParameterSet(setNumber, parameters);
        cached = variants.insert(key, parameters);
    }
    return *cached;
}

void applyInstanceParameters(oa::OaDbReader &placingDesign, qint32 setNumber, PcellParameters &parameters)
{
    if (setNumber <= 0)
        return;
    InstanceParameterIndex(placingDesign).applyParameterSet(setNumber, parameters);
}
