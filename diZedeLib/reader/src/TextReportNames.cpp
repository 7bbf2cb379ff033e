// Names, value formats and row-reference lookups of the database text report.
#include <diZedeLib/TextReport.h>

#include <diZedeLib/FormatVocabulary.h>

#include <QDateTime>

#include <iterator>
#include <limits>

namespace oa {

namespace {

// Turns numeric codes into readable names for the report and resolves row references to names.
// Object type codes go through per-database-type numberings built from one shared definitions
// file: the common table first, then the numbering's own table, then the special codes -1 and -2,
// and finally a type#N fallback. The reference resolvers take a list of decoded rows and a
// reference, and try a match by record id and one by list position, in an order that differs per
// kind. Most give an empty string for -1 and a made-up name when nothing matches, and byte sizes
// and timestamps get readable formats.
QString fallbackTypeName(quint32 code) { return QStringLiteral("type#%1").arg(code); }

// Names of -1 (the database itself) and -2 (application objects), shared by every numbering.
QString specialTypeName(quint32 code)
{
    // The codes are compared unsigned, so -1 and -2 arrive as the two largest 32-bit values.
    if (code == 0xFFFFFFFFu)
        return QStringLiteral("Database");
    if (code == 0xFFFFFFFEu)
        return QStringLiteral("AppObject/Avatar");
    return QString();
}

// The name of a code in one numbering, empty when the numbering has none.
const char *commonName(quint32 code)
{
    switch (code) {
// Each COMMON entry in the definitions file becomes a case that returns its stringized name; the
// functions below do the same with their own macro.
#define COMMON(c, name) \
    case c: return #name;
#include <diZedeLib/vocabulary/ObjectCodes.def>
    default: return nullptr;
    }
}

const char *designName(quint32 code)
{
    switch (code) {
#define DESIGN(c, name) \
    case c: return #name;
#include <diZedeLib/vocabulary/ObjectCodes.def>
    default: return nullptr;
    }
}

const char *techName(quint32 code)
{
    switch (code) {
#define TECH(c, name) \
    case c: return #name;
#include <diZedeLib/vocabulary/ObjectCodes.def>
    default: return nullptr;
    }
}

const char *dmName(quint32 code)
{
    switch (code) {
#define DM(c, name) \
    case c: return #name;
#include <diZedeLib/vocabulary/ObjectCodes.def>
    default: return nullptr;
    }
}

const char *dmDataName(quint32 code)
{
    switch (code) {
#define DMDATA(c, name) \
    case c: return #name;
#include <diZedeLib/vocabulary/ObjectCodes.def>
    default: return nullptr;
    }
}

// Codes from 12 on of the numberings that share codes 0..11.
QString numberedTypeName(const char *(*own)(quint32), quint32 code)
{
    // The common table wins over the numbering's own table, so a code present in both gets the
    // common name.
    const char *name = commonName(code);
    if (!name)
        name = own(code);
    if (name)
        return QString::fromLatin1(name);
    // The special names are checked after both tables, so a table entry for either code would take
    // precedence.
    const QString special = specialTypeName(code);
    return special.isEmpty() ? fallbackTypeName(code) : special;
}

} // namespace

QString tocSectionName(quint64 dataID) { return dataIdName(dataID); }
QString databaseTypeName(quint16 dbType) { return dbTypeName(dbType); }

QString commonObjectTypeName(quint32 code)
{
    // Unlike the numbered variants, this returns an empty string, not a fallback, for a code
    // outside the common table.
    const char *name = commonName(code);
    return name ? QString::fromLatin1(name) : QString();
}
QString designObjectTypeName(quint32 code) { return numberedTypeName(designName, code); }
QString techObjectTypeName(quint32 code) { return numberedTypeName(techName, code); }
QString dmObjectTypeName(quint32 code) { return numberedTypeName(dmName, code); }
QString dmDataObjectTypeName(quint32 code) { return numberedTypeName(dmDataName, code); }

QString objectTypeName(quint16 dbType, quint32 code)
{
    // Any other database type, unknown ones included, uses the design numbering.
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
    // Only the low byte picks the name, so 0x105 is named as 5, "lower-center"; a low byte of 9 or
    // more gives "unknown".
    const quint32 low = code & 0xffu;
    return low < std::size(names) ? QString::fromLatin1(names[low]) : QStringLiteral("unknown");
}

// Only code 1 has a name; every other code gives an empty string.
QString policyActionName(qint32 code) { return code == 1 ? QStringLiteral("notPermitted") : QString(); }

QString formatByteSize(quint64 bytes)
{
    // Binary units with two decimals: 1536 bytes gives "1.50 KiB", while 1023 stays "1023 B".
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
    // 0 and all-ones are both treated as unset.
    if (seconds == 0 || seconds == ~quint64(0))
        return QStringLiteral("(unset)");
    // Beyond Qt's date range the date part stays empty; a value above the signed range is such a value.
    QString when;
    if (seconds <= quint64(std::numeric_limits<qint64>::max())) {
        const QDateTime t = QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
        if (t.isValid())
            when = t.toString(Qt::ISODate);
    }
    // The raw value is always appended; 86400, for example, gives "1970-01-02T00:00:00Z UTC  (raw
    // 86400)".
    return when + QStringLiteral(" UTC  (raw ") + QString::number(seconds) + QLatin1Char(')');
}

namespace {

// Unsigned comparison with the row count, so -1 and other negative values never index.
template <class List> bool validIndex(const List &rows, qint32 index)
{
    return quint32(index) < quint32(rows.size());
}

// Returns a pointer to the first row with that id, or a null pointer of the same type when none
// matches; the cast lets auto deduce one return type.
template <class List> const auto *rowWithId(const List &rows, quint32 id)
{
    for (const auto &r : rows)
        if (r.id == id)
            return &r;
    return static_cast<decltype(&rows.front())>(nullptr);
}

template <class List> QString featureLikeName(const List &rows, qint32 index, const char *fallback)
{
    // Position is tried first, then a row with id index + 1, then the fallback plus the 1-based
    // number, so index 4 with no match gives "feature#5".
    if (index == -1)
        return QString();
    if (validIndex(rows, index) && !rows[index].name.isEmpty())
        return rows[index].name;
    if (const auto *r = rowWithId(rows, quint32(index) + 1))
        return r->name;
    return QString::fromLatin1(fallback) + QString::number(quint32(index) + 1);
}

} // namespace

QString instanceRefName(const QList<InstRecord> &rows, qint32 index)
{
    if (index == -1)
        return QString();
    // Instances are resolved by position only, and the fallback keeps the 0-based index, so index
    // 4 gives "I__4".
    if (validIndex(rows, index) && !rows[index].name.isEmpty())
        return rows[index].name;
    return QStringLiteral("I__") + QString::number(quint32(index));
}

QString netRefName(const QList<NetRecord> &rows, qint32 rowNumber)
{
    if (rowNumber == -1)
        return QString();
    // Nets take the reference as a 1-based row number: an id match wins, then the row at rowNumber
    // - 1, and 3 with no match gives "N__3".
    if (const NetRecord *r = rowWithId(rows, quint32(rowNumber)))
        return r->name;
    if (rowNumber >= 1 && rowNumber <= rows.size() && !rows[rowNumber - 1].name.isEmpty())
        return rows[rowNumber - 1].name;
    return QStringLiteral("N__") + QString::number(quint32(rowNumber));
}

QString termRefName(const QList<TermRecord> &rows, qint32 index)
{
    if (index == -1)
        return QString();
    // Terms try the id index + 1 before the position, the reverse of features, and an id match is
    // returned even if its name is empty.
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
    // The first row whose id equals either index + 1 or index wins; after that, index is tried as
    // a 1-based position, and no match gives an empty string.
    for (const VectorInstDefRecord &r : rows)
        if (r.id == quint32(index) + 1 || r.id == quint32(index))
            return r.name;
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
    if (validIndex(rows, index) && !rows[index].name.isEmpty())
        return rows[index].name;
    // After the position, fig groups match a row whose own index field equals index + 1.
    for (const FigGroupRecord &r : rows)
        if (quint32(r.index) == quint32(index) + 1)
            return r.name;
    return QStringLiteral("figGroup#") + QString::number(quint32(index) + 1);
}

QString groupDefKindRef(const QList<GroupDefRecord> &rows, qint32 index)
{
    if (index == -1)
        return QString();
    // The definition is found by id index + 1, else by position; its kind is shown by name when
    // hierFlatName has one, else as a number.
    const GroupDefRecord *def = rowWithId(rows, quint32(index) + 1);
    if (!def && validIndex(rows, index))
        def = &rows[index];
    if (!def)
        return QString();
    const QString name = hierFlatName(qint32(def->kind));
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
    if (validIndex(rows, index))
        return QString::number(rows[index].layerValue);
    // With no match the index itself is returned as text.
    return QString::number(index);
}

QString techLayerRefName(const QList<NamedTechRow> &rows, qint32 layerNumber)
{
    // Rows are matched by layer number, not by id or position, and -1 is not special; an unmatched
    // number prints as itself.
    for (const NamedTechRow &r : rows)
        if (r.number == quint32(layerNumber))
            return r.name;
    return QString::number(layerNumber);
}

QMap<qint32, QList<PropRecord>> groupShapeProps(const QList<PropRecord> &props)
{
    QMap<qint32, QList<PropRecord>> byShape;
    // Only properties owned by a shape with a real owner row are kept, each group in the order the
    // properties appear.
    for (const PropRecord &p : props)
        if (p.ownerType == qint32(DesignCode::Shape) && p.ownerIndex != -1)
            byShape[p.ownerIndex].append(p);
    return byShape;
}

} // namespace oa
