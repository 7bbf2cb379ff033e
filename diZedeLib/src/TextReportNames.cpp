// Names, value formats and row-reference lookups of the database text report.
#include <diZedeLib/TextReport.h>

#include <diZedeLib/shapes/FormatVocabulary.h>

#include <QDateTime>

#include <iterator>
#include <limits>

namespace oa {

namespace {

// Last resort of every numbering, e.g. code 99 gives "type#99".
QString fallbackTypeName(quint32 code) { return QStringLiteral("type#%1").arg(code); }

// Names of -1 (the database itself) and -2 (application objects), shared by every numbering.
QString specialTypeName(quint32 code)
{
    // -1 and -2 arrive here as unsigned codes.
    if (code == 0xFFFFFFFFu)
        return QStringLiteral("Database");
    if (code == 0xFFFFFFFEu)
        return QStringLiteral("AppObject/Avatar");
    return QString();
}

template <std::size_t N> QString tableName(const char *const (&names)[N], quint32 code, quint32 first)
{
    // code - first is taken only after code >= first, so it cannot wrap; a code outside the table
    // or a null entry gives an empty string. Example: kDesignNames with first 12 and code 14 gives
    // index 2, "Term".
    if (code >= first && code - first < N && names[code - first])
        return QString::fromLatin1(names[code - first]);
    return QString();
}

// Codes 0..11, the same in every numbering.
const char *const kCommonNames[] = {"Prop", "Group", "GroupMem", "Avatar", "Value", "ConstraintParamDef",
                                    "ConstraintParam", "ConstraintDef", "Constraint", "ConstraintGroup",
                                    "ConstraintGroupMem", "ConstraintGroupHeader"};

const char *const kDesignNames[] = {
    "Net", "BusNetDef", "Term", "BusTermDef", "InstHeader", "ModuleInstHeader", "Inst", "VectorInstDef",
    "InstTerm", "ConnectDef", "Assignment", "Occurrence", "LPPHeader", "LayerHeader", "Shape", "Route", "Pin",
    "TDLink", "DesignParam", "Marker", "TrackPattern", "MarkerMem", "RowHeader", "Row", "Cluster", "Boundary",
    "Steiner", "ScanChain", "ScanChainInst", "ScanChainSet", "ViaHeader", "GCellPattern", "CMap", "CMapLP",
    "GCell", "DesignViaParam", "AnalysisPoint", "AnalysisOpPoint", "OpPointHeader", "Blockage", "Guide",
    "ParasiticNetwork", "Node", "Device", "SubNetwork", "SubNetworkMem", "ReducedModel", "Elmore",
    "PoleResidue", "Block", "Module", "OccHeader", "Via", "SegStyle", "OccShape", "HierPath", "AnalysisPtSet",
    "DetailedNetwork", "Global", "GlobalMem", "OccGlobalMem", "Feature", "FeaturePolicy", "FigGroup",
    "FigGroupMem", "GroupDef", "ConstraintGroupDef", "DesignViaVariant", "DesignViaVariantHeader"};

const char *const kTechNames[] = {
    "Layer", "Purpose", "SiteDef", "ViaDef", "OpPoint", "AnalysisLib", "ViaSpec", "Feature", "FeaturePolicy",
    "TechHeader", "TechLayerHeader", "TechViaDefHeader", "DerivedLayerParamDef", "DerivedLayerParam",
    "DerivedLayerDef", "GroupDef", "ConstraintGroupDef", "TechParam", "TechViaVariant", "TechViaVariantHeader",
    "TechViaParam"};

const char *const kDmNames[] = {"Cell", "View", "CellView", "DMFile", "Feature", "FeaturePolicy", "GroupDef"};
const char *const kDmDataNames[] = {"Feature", "FeaturePolicy", "GroupDef"};

// Codes from 12 on of the numberings that share codes 0..11.
template <std::size_t N> QString numberedTypeName(const char *const (&names)[N], quint32 code)
{
    // Lookup order: common names for 0..11, then the numbering's own table from 12 on, then -1 and
    // -2, then "type#code". Example: 0xFFFFFFFF is in no table and gives "Database".
    QString name = commonObjectTypeName(code);
    if (name.isEmpty())
        name = tableName(names, code, 12);
    if (name.isEmpty())
        name = specialTypeName(code);
    return name.isEmpty() ? fallbackTypeName(code) : name;
}

} // namespace

QString tocSectionName(quint64 dataID) { return dataIdName(dataID); }
QString databaseTypeName(quint16 dbType) { return dbTypeName(dbType); }

// Empty for any code above 11, which lets numberedTypeName fall through to its own table.
QString commonObjectTypeName(quint32 code) { return tableName(kCommonNames, code, 0); }
QString designObjectTypeName(quint32 code) { return numberedTypeName(kDesignNames, code); }
QString techObjectTypeName(quint32 code) { return numberedTypeName(kTechNames, code); }
QString dmObjectTypeName(quint32 code) { return numberedTypeName(kDmNames, code); }
QString dmDataObjectTypeName(quint32 code) { return numberedTypeName(kDmDataNames, code); }

QString objectTypeName(quint16 dbType, quint32 code)
{
    // Any database type other than these three is named with the design numbering.
    switch (dbType) {
    case quint16(DbType::Tech): return techObjectTypeName(code);
    case quint16(DbType::LibDM): return dmObjectTypeName(code);
    case quint16(DbType::DMData): return dmDataObjectTypeName(code);
    default: return designObjectTypeName(code);
    }
}

QString textAlignmentName(quint32 code)
{
    static const char *const names[] = {"upper-left",    "center-left",  "lower-left",
                                        "upper-center",  "center-center", "lower-center",
                                        "upper-right",   "center-right", "lower-right"};
    // Only the low byte selects the name: 0x104 has low byte 4 and gives "center-center"; a low
    // byte of 9 or more gives "unknown".
    const quint32 low = code & 0xffu;
    return low < std::size(names) ? QString::fromLatin1(names[low]) : QStringLiteral("unknown");
}

// Only code 1 has a name; every other code gives an empty string.
QString policyActionName(qint32 code) { return code == 1 ? QStringLiteral("notPermitted") : QString(); }

// The largest unit not above the value is used, with two decimals; thresholds are inclusive.
// Example: 1024 gives "1.00 KiB", 1536 gives "1.50 KiB", 512 gives "512 B".
QString formatByteSize(quint64 bytes)
{
    constexpr quint64 kKi = 1024, kMi = kKi * 1024, kGi = kMi * 1024;
    if (bytes >= kGi)
        return QStringLiteral("%1 GiB").arg(double(bytes) / double(kGi), 0, 'f', 2);
    if (bytes >= kMi)
        return QStringLiteral("%1 MiB").arg(double(bytes) / double(kMi), 0, 'f', 2);
    if (bytes >= kKi)
        return QStringLiteral("%1 KiB").arg(double(bytes) / double(kKi), 0, 'f', 2);
    return QStringLiteral("%1 B").arg(bytes);
}

QString formatTimestamp(quint64 seconds)
{
    // Zero and the all-ones value both count as unset.
    if (seconds == 0 || seconds == ~quint64(0))
        return QStringLiteral("(unset)");
    // Beyond Qt's date range the date part stays empty; a value above the signed range is such a value.
    QString when;
    // fromSecsSinceEpoch takes a signed count, so a larger value would turn negative when cast.
    if (seconds <= quint64(std::numeric_limits<qint64>::max())) {
        const QDateTime t = QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
        if (t.isValid())
            when = t.toString(Qt::ISODate);
    }
    // The raw seconds are always appended, so the value can still be read when the date part is
    // empty.
    return when + QStringLiteral(" UTC  (raw ") + QString::number(seconds) + QLatin1Char(')');
}

namespace {

// Unsigned comparison with the row count, so -1 and other negative values never index.
template <class List> bool validIndex(const List &rows, qint32 index)
{
    // Example: -1 becomes 0xFFFFFFFF, which is never below a list size.
    return quint32(index) < quint32(rows.size());
}

template <class List> const auto *rowWithId(const List &rows, quint32 id)
{
    // A linear search that returns the first row with that id.
    for (const auto &r : rows)
        if (r.id == id)
            return &r;
    // A null pointer of the element-pointer type, so both returns deduce the same type.
    return static_cast<decltype(&rows.front())>(nullptr);
}

// Order: -1 gives empty; then the row at position index if it has a name; then the row whose id is
// index + 1; else the fallback plus index + 1. Example: index 4 with no match gives "feature#5".
template <class List> QString featureLikeName(const List &rows, qint32 index, const char *fallback)
{
    if (index == -1)
        return QString();
    if (validIndex(rows, index) && !rows[index].name.isEmpty())
        return rows[index].name;
    if (const auto *r = rowWithId(rows, quint32(index) + 1))
        return r->name;
    return QString::fromLatin1(fallback) + QString::number(quint32(index) + 1);
}

} // namespace

// Instances are looked up by position only. An unnamed or out-of-range row gives "I__" plus the
// index, e.g. 7 gives "I__7"; a negative index other than -1 prints as unsigned, so -2 gives
// "I__4294967294".
QString instanceRefName(const QList<InstRecord> &rows, qint32 index)
{
    if (index == -1)
        return QString();
    if (validIndex(rows, index) && !rows[index].name.isEmpty())
        return rows[index].name;
    return QStringLiteral("I__") + QString::number(quint32(index));
}

// The argument is a 1-based row number: a row with that id wins, even if its name is empty. Next
// comes position rowNumber - 1, then "N__" plus the number.
QString netRefName(const QList<NetRecord> &rows, qint32 rowNumber)
{
    if (rowNumber == -1)
        return QString();
    if (const NetRecord *r = rowWithId(rows, quint32(rowNumber)))
        return r->name;
    if (rowNumber >= 1 && rowNumber <= rows.size() && !rows[rowNumber - 1].name.isEmpty())
        return rows[rowNumber - 1].name;
    return QStringLiteral("N__") + QString::number(quint32(rowNumber));
}

// Unlike instances, the id match (index + 1) comes first and wins even with an empty name;
// position index is tried next, then "term " plus index + 1.
QString termRefName(const QList<TermRecord> &rows, qint32 index)
{
    if (index == -1)
        return QString();
    if (const TermRecord *r = rowWithId(rows, quint32(index) + 1))
        return r->name;
    if (validIndex(rows, index) && !rows[index].name.isEmpty())
        return rows[index].name;
    return QStringLiteral("term ") + QString::number(quint32(index) + 1);
}

QString vectorInstDefRefName(const QList<VectorInstDefRecord> &rows, qint32 index)
{
    if (index == -1)
        return QString();
    // The first row whose id equals either index + 1 or index is taken, so with ids 3 and 4
    // present, index 3 gives the row met first.
    for (const VectorInstDefRecord &r : rows)
        if (r.id == quint32(index) + 1 || r.id == quint32(index))
            return r.name;
    // Position index - 1, then an empty string; there is no numbered fallback.
    if (index >= 1 && index <= rows.size())
        return rows[index - 1].name;
    return QString();
}

QString featureRefName(const QList<FeatureRecord> &rows, qint32 index)
{
    return featureLikeName(rows, index, "feature#");
}

QString techFeatureRefName(const QList<TechFeatureRecord> &rows, qint32 index)
{
    return featureLikeName(rows, index, "feature#");
}

QString figGroupRefName(const QList<FigGroupRecord> &rows, qint32 index)
{
    if (index == -1)
        return QString();
    // Position is tried first; next a row whose own index equals index + 1, then "figGroup#" plus
    // index + 1.
    if (validIndex(rows, index) && !rows[index].name.isEmpty())
        return rows[index].name;
    for (const FigGroupRecord &r : rows)
        if (quint32(r.index) == quint32(index) + 1)
            return r.name;
    return QStringLiteral("figGroup#") + QString::number(quint32(index) + 1);
}

QString groupDefKindRef(const QList<GroupDefRecord> &rows, qint32 index)
{
    if (index == -1)
        return QString();
    // A definition whose id is index + 1 is preferred over the row at position index.
    const GroupDefRecord *def = rowWithId(rows, quint32(index) + 1);
    if (!def && validIndex(rows, index))
        def = &rows[index];
    if (!def)
        return QString();
    const QString name = hierFlatName(qint32(def->kind));
    // A kind with no name from hierFlatName is shown as its number.
    return name.isEmpty() ? QString::number(def->kind) : name;
}

QString layerHeaderLayer(const QList<LayerHeaderRow> &rows, qint32 index)
{
    if (index == -1)
        return QString();
    // Layer-header rows carry their 0-based row, so row number index + 1 is the row whose index is index.
    for (const LayerHeaderRow &r : rows)
        if (r.index == index)
            return QString::number(r.layerValue);
    // No row carries that index: position index is tried, then the index itself is printed.
    if (validIndex(rows, index))
        return QString::number(rows[index].layerValue);
    return QString::number(index);
}

QString techLayerRefName(const QList<NamedTechRow> &rows, qint32 layerNumber)
{
    for (const NamedTechRow &r : rows)
        if (r.number == quint32(layerNumber))
            return r.name;
    return QString::number(layerNumber);
}

QMap<qint32, QList<PropRecord>> groupShapeProps(const QList<PropRecord> &props)
{
    QMap<qint32, QList<PropRecord>> byShape;
    // Only properties owned by a shape-table row and with an owner index other than -1 are kept.
    // QMap keys them by ascending shape index, and each list keeps the input order.
    for (const PropRecord &p : props)
        if (p.ownerType == qint32(kShapeTableTypeCode) && p.ownerIndex != -1)
            byShape[p.ownerIndex].append(p);
    return byShape;
}

} // namespace oa
