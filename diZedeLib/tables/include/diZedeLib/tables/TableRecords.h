// Plain records of the design object tables: properties, connectivity, structure, figures, groups.
#pragma once

#include <diZedeLib/shapes/ShapeRecord.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace oa {

// A Prop row (name/value pair attached to an object), its value already rendered as text; a
// DesignParam or TechParam row is the same record, its valueType following the parameter value types.
struct PropRecord {
    quint32 id = 0;
    QString name;
    quint8 valueType = 255;
    QString value;
    qint32 ownerIndex = -1;
    qint32 ownerType = -1;
    // The value as stored, so a rewrite can keep it exactly: a number's bits (int and float: the 32
    // stored bits; double: its 64 IEEE 754 bits) and an application value's type name and bytes.
    // Zero and empty for the other types.
    quint64 valueBits = 0;
    QString appType;
    QByteArray appData;
};

using ParamRecord = PropRecord;

struct NetRecord {
    quint32 id = 0;
    QString name;
    quint8 kind = 3;    // netKindName
    quint8 sigType = 0; // sigTypeName
    qint32 firstTerm = -1;
    bool inBlock = false;
    bool inModule = false;
    bool isGlobal = false;
};

struct TermRecord {
    quint32 id = 0;
    QString name;
    quint8 kind = 3;     // termKindName
    quint8 termType = 0; // termTypeName
    quint8 active = 1;   // 0 for a freed row, which is no terminal
};

struct InstTermRecord {
    quint32 id = 0;
    qint32 inst = -1; // 0-based Inst row
    qint32 net = -1;  // the net's id (1-based)
    qint32 term = -1; // 0-based Term row; in real files the terminal's position in the master
    quint8 kind = 0;  // instTermKindName
    bool implicit = false;
    bool inBlock = false;
    bool inModule = false;
};

struct PinRecord {
    quint32 id = 0;
    QString name;
    qint32 term = -1; // 0-based Term row; in real files the terminal's position in the master
};

struct GlobalMemRecord {
    quint32 id = 0;
    qint32 global = -1;
    qint32 object = -1; // 0-based Net row
    qint32 objectType = -1;
};

struct ConnectDefRecord {
    quint32 id = 0;
    QString lookup;
    QString defaultName;
    qint32 object = -1;
};

struct VectorInstDefRecord {
    quint32 id = 0;
    QString name;
    qint32 start = -1;
    qint32 stop = -1;
};

struct GroupRecord {
    quint32 id = 0;
    QString name;
    qint32 def = -1;
    qint32 firstMem = -1;
};

struct GroupMemRecord {
    quint32 id = 0;
    qint32 group = -1;
    qint32 object = -1;
    qint32 objectType = -1;
};

struct GroupDefRecord {
    quint32 id = 0;
    QString name;
    quint32 kind = 0xFFFFFFFFu; // hierFlatName: 0 flat, 1 hier, 2 set
};

struct AppObjectRow {
    quint32 id = 0;
    QString text;
};

struct AppObjectRecord {
    QString name;
    quint32 rowCount = 0;
    QList<AppObjectRow> rows;
};

struct AppDefRecord {
    QString name;
    quint32 dbType = 0xFFFFFFFFu;
    quint32 dataType = 0xFFFFFFFFu;
    quint8 type = 255;
    quint8 domain = 0;
    quint8 isAppObject = 0;
};

struct ModuleRecord {
    qint32 index = 0;
    QString name;
    qint32 firstOccurrence = -1;
    QString origin[3];
    QString origName;
    qint32 timeStamp = 0;
    qint32 origTimeStamp = 0;
    bool top = false;
    bool visibleToBlock = false;
};

struct BlockRecord {
    qint32 index = 0;
    Box bbox;
    QString eeqMaster;
    bool top = false;
    bool visibleToModule = false;
};

struct OccurrenceRecord {
    qint32 index = 0;
    qint32 module = -1;
    QString moduleName;
    qint32 next = -1;
    qint32 occInstHeader = -1;
    qint32 firstInst = -1;
    qint32 firstNet = -1;
    bool top = false;
    bool inTop = false;
    bool inBlock = false;
    bool inModule = false;
};

struct BoundaryRecord {
    qint32 index = 0;
    QString name;
    Box box;
    bool boxSet = false;
    Box extraBox;
    bool extraBoxSet = false;
    quint8 kind = 0; // boundaryKindName
    QList<Point> points;
    bool hasPoints = false;
    bool pointsStored = false;
};

struct BlockageRecord {
    qint32 index = 0;
    quint8 subtype = 0;
    Box box;
    bool boxSet = false;
};

struct GuideRecord {
    qint32 index = 0;
    Point beginPoint;
    Point endPoint;
    qint32 beginLayer = -1;
    qint32 endLayer = -1;
    qint32 net = 0; // 1-based Net row
    quint8 direction = 0;
};

struct FigGroupRecord {
    qint32 index = 0;
    QString name;
    Point origin;
    bool originSet = false;
    Box bbox;
    bool bboxSet = false;
    qint32 firstMem = -1;
    qint32 column304Value = -1;
    quint8 kindBits = 0;
    quint8 stateBits = 0;
    bool ordered = false;
};

struct FigGroupMemRecord {
    qint32 index = 0;
    qint32 figType = -1;
    qint32 figIndex = -1;
    qint32 figGroup = -1;
    qint32 column303Value = -1;
};

// Design feature tables.
struct FeatureRecord {
    quint32 id = 0;
    qint32 featureId = 0;
    QString name;
    qint32 extra1 = -1, extra2 = -1, extra3 = -1, extra4 = -1, extra5 = -1;
    qint32 dataModelRev = -1;
    qint32 firstPolicy = -1;
};

struct FeaturePolicyRecord {
    quint32 id = 0;
    qint32 feature = -1;
    qint32 op = -1;
    qint32 kitRevMajor = -1;
    qint32 kitRevMinor = -1;
    qint32 extra1 = -1, extra2 = -1;
    qint32 action = -1;
    qint32 next = -1;
    qint32 extra3 = -1, extra4 = -1;
    QString name;
};

} // namespace oa

// Strings and numbers only: a long property list grows by memory copy, as the instance list does.
Q_DECLARE_TYPEINFO(oa::PropRecord, Q_RELOCATABLE_TYPE);
