// What a placed instance stores for its master's parameters, read once per placing design.
#pragma once

#include "loaders/PcellNames.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

namespace oa {
class OaDbReader;
struct InstRecord;
} // namespace oa

// Two places hold an instance's values. A parameterised master's variant keeps its parameter set
// on the instance header the instance names (every instance of one variant shares it); the
// instance row itself may carry properties, which schematics use for device values.
class InstanceParameterIndex
{
public:
    // Indexes the placing design's parameter rows and instance properties in one pass each.
    explicit InstanceParameterIndex(oa::OaDbReader &placingDesign);

    // Overrides or extends parameters with the parameter set numbered setNumber (the instance
    // header's 1-based row; 0 and -1 mean none).
    void applyParameterSet(qint32 setNumber, PcellParameters &parameters) const;
    // Overrides or extends parameters with the properties of the instance table row, leaving out
    // the bookkeeping properties tools keep on every instance.
    void applyOwnProperties(qint32 instanceRow, PcellParameters &parameters) const;

    // A master's defaults with a parameter set applied, worked out once per master and set: every
    // instance of one variant shares the result.
    PcellParameters variant(const QString &masterKey, const PcellParameters &defaults, qint32 setNumber) const;

private:
    struct Value
    {
        QString name, type, value;
    };
    static void apply(const QList<Value> &values, PcellParameters &parameters);

    QHash<qint32, QList<Value>> sets;        // by instance-header row, 0-based
    QHash<qint32, QList<Value>> properties;  // by instance row, 0-based
    mutable QHash<QString, PcellParameters> variants;
};

// One-off form of applyParameterSet for a single instance of a design.
void applyInstanceParameters(oa::OaDbReader &placingDesign, qint32 setNumber, PcellParameters &parameters);
