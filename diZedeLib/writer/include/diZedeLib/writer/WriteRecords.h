// Plain value records that the savers fill and the database writer reads.
#pragma once

#include <diZedeLib/Geometry.h>
#include <diZedeLib/Vocabulary.h>

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

namespace oa {

// The savers' points are the library's points.
using ObjPoint = Point;

// One corner and the opposite corner, as the producer reported them (never reordered).
struct ObjBox {
    qint32 x1 = 0;
    qint32 y1 = 0;
    qint32 x2 = 0;
    qint32 y2 = 0;
    friend bool operator==(const ObjBox &a, const ObjBox &b)
    {
        return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
    }
    friend bool operator!=(const ObjBox &a, const ObjBox &b) { return !(a == b); }
};

// Figure kinds of WriteShapeRecord::kind: the shape kinds as files store them (the reader's
// ShapeRecord::kind numbering); WriteShapeKind::Rect and the other names keep working.
using WriteShapeKind = ShapeKind;

// True for the kinds the writer writes: every shape kind but path segments.
constexpr bool isWritableShapeKind(ShapeKind kind)
{
    return code(kind) <= code(ShapeKind::EvalText) && kind != ShapeKind::PathSeg;
}

// One figure. Fields unused by a kind keep their defaults.
struct WriteShapeRecord {
    ShapeKind kind = ShapeKind::Rect;
    qint32 layer = 0;
    qint32 purpose = 0;
    ObjBox box;
    QList<ObjPoint> points;
    qint32 width = 0;
    quint8 pathStyle = 0; // 0 truncate, 1 extend, 2 round, 3 variable
    qint32 beginExt = 0;
    qint32 endExt = 0;
    QString text;
    ObjPoint origin;
    qint32 height = 0;
    quint8 alignment = 0;
    Orientation orientation = Orientation::R0;
    quint8 font = 3; // roman
    qint32 net = -1;
    qint32 pin = -1;
    double arcStart = 0.0;
    double arcStop = 0.0; // equal to arcStart: a quarter arc
    ObjPoint donutCenter; // (0, 0): centre of box
    qint32 donutRadius = 0;     // below 1: half the box width
    qint32 donutHoleRadius = 0; // clamped below the outer radius
};

// One parameter of a parameterised master's variant; the writer stores the value types int, float,
// string, double and boolean (another is written as a string).
struct WriteParamRecord {
    QString name;
    ParamValueType valueType = ParamValueType::String;
    QString stringValue;
    qint32 intValue = 0;
    float floatValue = 0.0f;
    double doubleValue = 0.0;
    bool boolValue = false;
    friend bool operator==(const WriteParamRecord &a, const WriteParamRecord &b)
    {
        return a.name == b.name && a.valueType == b.valueType && a.stringValue == b.stringValue
               && a.intValue == b.intValue && a.floatValue == b.floatValue && a.doubleValue == b.doubleValue
               && a.boolValue == b.boolValue;
    }
};

// One instance or via placement.
struct WriteInstRecord {
    InstKind kind = InstKind::Scalar;
    QString name;
    ObjPoint origin;
    Orientation orientation = Orientation::R0;
    QString libName;
    QString cellName;
    QString viewName;
    qint32 dx = 0;
    qint32 dy = 0;
    qint32 rows = 1;
    qint32 columns = 1;
    QString baseName;
    qint32 rangeStart = 0; // a vector's first and last bits in its name's order: 4 and 1 for I[4:1]
    qint32 rangeStop = 0;
    qint32 bitIndex = 0;
    // The values of a parameterised master's variant; instances with equal values share its header.
    QList<WriteParamRecord> params;
};

// One placed via: a standard via of a technology's via definition, or a custom via, which names its
// master cell view as well.
struct WriteViaRecord {
    static constexpr int kParamWords = 22;
    bool custom = false;
    QString viaDefName;
    ObjPoint origin;
    Orientation orientation = Orientation::R0;
    QString libName; // custom vias: the master
    QString cellName;
    QString viewName;
    // Standard vias: the via's parameter block as files keep it (enclosures, offsets, spacing, cut
    // size, layer, columns, rows, then the mask whose cleared bits mark the via's own values).
    // Without one the via is written with the block that takes every value from its definition.
    bool hasParams = false;
    std::array<quint32, kParamWords> params{};
};

struct WriteNetRecord {
    QString name;
    quint8 flags = 3;
    quint8 sigType = 0;
    quint8 global = 0;
};

struct WriteTermRecord {
    QString name;
    quint8 flags = 3;
    quint8 termType = 2; // 0 input, 1 output, 2 inputOutput
    qint32 net = -1;
};

struct WritePinRecord {
    QString name;
    qint32 term = -1;
};

struct WriteInstTermRecord {
    qint32 inst = -1;
    qint32 net = -1;
    qint32 term = -1;
};

// The application values of one design together: their heap has room for this many bytes.
constexpr qsizetype kMaxAppPropertyBytes = 65536;
// The largest row or column count of an array instance that readers take back.
constexpr qint32 kMaxArrayCount = 32766;
// Property value types the writer stores: int, float, string, application bytes, double, boolean, enum.
constexpr bool isWritableValueType(PropValueType type)
{
    switch (type) {
    case PropValueType::Int:
    case PropValueType::Float:
    case PropValueType::String:
    case PropValueType::App:
    case PropValueType::Double:
    case PropValueType::Boolean:
    case PropValueType::Enum: return true;
    case PropValueType::IntRange:
    case PropValueType::FloatRange:
    case PropValueType::DoubleRange:
    case PropValueType::Hier:
    case PropValueType::Time:
    case PropValueType::TimeRange: return false;
    }
    return false;
}
constexpr bool isWritableValueType(quint8 type) { return isWritableValueType(PropValueType(type)); }

// One property; owner is 1-based in the instance or shape list, -1 for the design.
struct WritePropRecord {
    QString name;
    quint8 valueType = code(PropValueType::String); // a PropValueType the writer stores
    QString stringValue;  // string and enum values
    qint32 intValue = 0;
    float floatValue = 0.0f;
    double doubleValue = 0.0;
    quint8 boolValue = 0;
    QString appType;      // application values: the application's type name (e.g. "ILList") and bytes
    QByteArray appData;
    qint32 ownerType = -1; // 18 instance, 26 shape, -1 design
    qint32 owner = -1;
};

// The lists of one save that are neither shapes nor instances.
struct WriteConnectivity {
    QList<WriteNetRecord> nets;
    QList<WriteTermRecord> terms;
    QList<WritePinRecord> pins;
    QList<WriteInstTermRecord> instTerms;
    QList<QList<ObjPoint>> prBoundaries;
    QList<ObjBox> prBoundaryBoxes;
    QList<WritePropRecord> props;
};

// First argument of the writer entry: the failure reason and the compression switch.
struct WriteContext {
    QString errorText;
    bool compress = false;
};

} // namespace oa
