// Plain records of the technology object tables: layers, purposes, values, constraints, vias, features.
#pragma once

#include <diZedeLib/insts/InstRecords.h>
#include <diZedeLib/insts/InstanceTableReader.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace oa {

// The standard-via parameter block is the one placed vias carry.
constexpr qint64 kStdViaParamsBytes = StdViaParams::kBytes;

// A named technology row (layer, purpose, or a generic named row).
struct NamedTechRow {
    quint32 id = 0;
    quint32 number = 0;
    QString name;
};

struct TechLayerRecord {
    quint32 number = 0;
    QString name;
    qint32 maskNumber = -1;
    quint8 material = 0;
    quint8 routingDirection = 0;
    qint32 minWidth = 100;
    qint32 minSpacing = 100;
};

struct ValueRecord {
    quint32 id = 0;
    quint8 subType = 0; // techValueTypeName
    QString text;
};

struct ConstraintRecord {
    quint32 id = 0;
    QString name;
    qint32 def = -1;
    qint32 value = -1;
};

struct ConstraintGroupMemRecord {
    quint32 id = 0;
    qint32 object = -1;
    qint32 type = -1;
    qint32 group = -1;
};

struct ViewTypeUnits {
    QString viewType;
    quint32 dbuPerUserUnit = 0;
    quint8 userUnit = 0;
    bool assumed = false; // a stand-in value: the technology holds no units that could be read
};

// A standard via definition. Layers are layer numbers, 0 when the definition names none; the
// parameter block's cutLayer is a layer number too.
struct ViaDefRecord {
    QString name;
    qint32 layer1 = 0;
    qint32 layer2 = 0;
    qint32 implant1Layer = 0; // not decoded: no sample definition has implant layers
    qint32 implant2Layer = 0;
    StdViaParams params; // the default block when the file has none for this definition
};

struct ViaSpecRecord {
    quint32 id = 0;
    qint32 layer1 = -1;
    qint32 layer2 = -1;
    qint32 value = -1;
};

struct TechFeatureRecord {
    quint32 id = 0;
    qint32 featureId = 0;
    QString name;
};

struct TechFeaturePolicyRecord {
    quint32 id = 0;
    qint32 feature = -1;
    qint32 op = -1;
};

// One loaded value sub-table of a technology Value table.
struct ValueSubTable {
    bool loaded = false;
    QList<qint32> indexes;
    QList<quint8> bools;
    QList<quint32> ints;
    QList<quint32> floats;
    QList<qint32> strings;
};

} // namespace oa
