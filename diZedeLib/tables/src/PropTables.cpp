// Prop tables and parameter rows: names, owners and values rendered as text.
#include "RowFields.h"
#include "TableDecoders.h"

#include <diZedeLib/NumberText.h>

#include <QSet>
#include <QVector>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace oa {

namespace {

// Where the values of a property or parameter row lie, and the property value type whose form
// they take.
struct ValueSlot {
    quint64 member;
    PropValueType type;
};

constexpr ValueSlot propSlot(PropValueType type) { return {valuesMember(type), type}; }
constexpr ValueSlot paramSlot(ParamValueType type) { return {valuesMember(type), propValueTypeOf(type)}; }

// A ranged value has no text of its own.
constexpr bool isRanged(PropValueType type)
{
    return type == PropValueType::IntRange || type == PropValueType::FloatRange || type == PropValueType::DoubleRange ||
           type == PropValueType::TimeRange;
}

constexpr quint16 kUnusedRowBit = 0x8000;

QString quoted(const QString &s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    out += s;
    out += QLatin1Char('"');
    return out;
}

// The value columns of one table's value sub-tables, each found on first use: every row that names
// a value reads its sub-table's column.
class ValueColumns {
public:
    std::optional<ColumnSpan> of(const TableContext &ctx, const TableView &t, quint64 subMember)
    {
        for (int i = 0; i < m_count; ++i) {
            if (m_members[i] == subMember)
                return m_spans[i];
        }
        const std::optional<ColumnSpan> span = nestedColumn(ctx, t, subMember, member::ValueColumn::Values);
        if (m_count < kSlots) {
            m_members[m_count] = subMember;
            m_spans[m_count++] = span;
        }
        return span;
    }
    // String values whose key is not where a text of the string table starts: they read as empty.
    void keyOutsideTexts() { ++m_keysOutsideTexts; }
    quint32 keysOutsideTexts() const { return m_keysOutsideTexts; }

private:
    static constexpr int kSlots = 16; // more than the value types of either table
    quint64 m_members[kSlots] = {};
    std::optional<ColumnSpan> m_spans[kSlots];
    int m_count = 0;
    quint32 m_keysOutsideTexts = 0;
};

// Seconds since 1970 in the machine's local time, in the C library's date format.
QString timeText(quint32 t)
{
    const std::time_t when = std::time_t(t);
    std::tm local{};
    char buf[64];
    size_t n = 0;
    if (localtime_r(&when, &local))
        n = std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y", &local);
    return n ? QString::fromLatin1(buf, qsizetype(n)) : QString::number(t);
}

// Where a table's application values lie: the nested table in the sub-table member's column, whose
// member 0x301 holds two arrays (offsets and lengths) of width 1, 2 or 4 and then the heap: a 20-byte
// header (its second word the bytes in use) before the values' bytes.
struct AppValueLayout {
    std::optional<TableView> nested;
    qint64 end = 0;       // the sub-table's end
    qint64 columnEnd = 0; // the end of member 0x301's column
    qint64 offsets = 0;   // the first offset, each w1 bytes wide
    quint32 w1 = 0;
    qint64 lengths = 0; // the first length, each w2 bytes wide
    quint32 w2 = 0;
    qint64 heap = 0;
    quint32 count = 0; // values
};

std::optional<AppValueLayout> appValueLayout(const TableContext &ctx, const TableView &t, quint64 subMember)
{
    const qint64 s = t.column(subMember);
    if (s < 0)
        return std::nullopt;
    AppValueLayout l;
    const quint64 size = t.columnSize(subMember, quint64(t.end() - s));
    l.end = t.endOf(s, size);
    l.nested = openTable(ctx, s, l.end);
    if (!l.nested || !l.nested->has(member::ValueColumn::AppOffsets))
        return std::nullopt;
    const std::optional<quint32> n = l.nested->rows();
    if (!n)
        return std::nullopt;
    l.count = *n;
    const ByteView &file = t.file();
    const qint64 c = l.nested->column(member::ValueColumn::AppOffsets);
    const quint64 csize =
        l.nested->columnSize(member::ValueColumn::AppOffsets, quint64(std::max<qint64>(0, l.end - c)));
    l.columnEnd = csize > quint64(std::max<qint64>(0, l.end - c)) ? l.end : c + qint64(csize);
    l.w1 = file.tryU32(c + 4).value_or(0);
    l.offsets = c + 8;
    const qint64 a2 = (c + qint64(l.count) * l.w1 + 11) & ~qint64(3);
    l.w2 = file.tryU32(a2).value_or(0);
    l.lengths = a2 + 4;
    l.heap = (a2 + qint64(l.count) * l.w2 + 7) & ~qint64(3);
    return l;
}

// An application value: the length - 1 bytes 19 bytes past its offset in the heap. With stored, also
// the value's type name (the nested member 0x300's string key) and its bytes.
QString appValueText(const TableContext &ctx, const TableView &t, quint64 subMember, quint32 k,
                     PropRecord *stored = nullptr)
{
    const std::optional<AppValueLayout> l = appValueLayout(ctx, t, subMember);
    if (!l || k >= l->count)
        return QString();
    const ByteView &file = t.file();
    const std::optional<quint32> off = file.tryElement(l->offsets, l->w1, k);
    const std::optional<quint32> len = file.tryElement(l->lengths, l->w2, k);
    if (!off || !len)
        return QString();
    if (stored && l->nested->has(member::ValueColumn::Values)) {
        const std::optional<QList<qint32>> &typeKeys =
            readColumn(ctx, readColumnIndexes, l->nested->column(member::ValueColumn::Values), l->end);
        if (typeKeys && at(*typeKeys, k) != -1)
            stored->appType = stringByKey(ctx, quint32(typeKeys->at(k)));
    }
    if (*off == 0 || *len == 0)
        return quoted(QString());
    const qint64 pos = l->heap + qint64(*off) + 19;
    if (pos + qint64(*len) - 1 > l->columnEnd || !file.contains(pos, qint64(*len) - 1))
        return QString();
    const QByteArray data(file.bytesAt(pos, qint64(*len) - 1), qsizetype(*len) - 1);
    if (stored)
        stored->appData = data;
    return quoted(QString::fromLatin1(data));
}

// Whether the application values in these slots (those of the table's properties) read as written:
// their type names' keys where their column starts (not found by a later probe of the column), and
// the heap's bytes in use held by those values, none shared, apart from exactly the bytes its third
// word counts as freed. Values are appended to the heap and never moved: a value replaced or removed leaves its
// old bytes where they were, counted there. A value cut short, one that lost its offset, or bytes
// the heap does not count leave a sum that does not add up.
bool appValuesWhole(const TableContext &ctx, const TableView &t, QList<quint32> valueSlots)
{
    const std::optional<AppValueLayout> l = appValueLayout(ctx, t, member::Prop::AppValues);
    if (!l)
        return true;
    const ByteView &file = t.file();
    if (const qint64 keys = l->nested->column(member::ValueColumn::Values); keys >= 0) {
        const std::optional<quint32> width = file.tryU32(keys + 4);
        if (!width || *width < 1 || *width > 8)
            return false;
    }
    const std::optional<quint32> used = file.tryU32(l->heap + 4);
    const std::optional<quint32> freed = file.tryU32(l->heap + 8);
    if (!used || !freed || *freed > *used)
        return false;
    std::sort(valueSlots.begin(), valueSlots.end());
    valueSlots.erase(std::unique(valueSlots.begin(), valueSlots.end()), valueSlots.end());
    QList<std::pair<qint64, qint64>> spans; // [first, end) of each value's bytes in the heap
    for (quint32 k : valueSlots) {
        const std::optional<quint32> off = file.tryElement(l->offsets, l->w1, k);
        const std::optional<quint32> len = file.tryElement(l->lengths, l->w2, k);
        if (!off || !len)
            return false;
        if (*off != 0 && *len > 1)
            spans.append({qint64(*off) - 1, qint64(*off) - 1 + qint64(*len) - 1});
    }
    std::sort(spans.begin(), spans.end());
    qint64 reach = 0, held = 0;
    for (const auto &[first, end] : spans) {
        if (first < reach || end > qint64(*used))
            return false;
        held += end - first;
        reach = end;
    }
    return held + qint64(*freed) == qint64(*used);
}

// The text of value k of a property or parameter sub-table; empty when it is not there.
// With stored, an application value's type and bytes (appValueText) and a number's stored bits go
// there too.
QString valueText(const TableContext &ctx, const TableView &t, const ValueSlot &slot, quint32 k,
                  ValueColumns &columns, PropRecord *stored = nullptr)
{
    switch (slot.type) {
    case PropValueType::IntRange:
    case PropValueType::FloatRange:
    case PropValueType::DoubleRange:
    case PropValueType::TimeRange: return QString();
    case PropValueType::Hier: return QStringLiteral("oaHierProp");
    case PropValueType::App: return appValueText(ctx, t, slot.member, k, stored);
    case PropValueType::Int:
    case PropValueType::Float:
    case PropValueType::String:
    case PropValueType::Double:
    case PropValueType::Boolean:
    case PropValueType::Time:
    case PropValueType::Enum: break;
    }
    const std::optional<ColumnSpan> column = columns.of(ctx, t, slot.member);
    if (!column)
        return QString();
    const ByteView values = t.file().sub(column->start, column->end - column->start);
    const qint64 start = column->start, kk = qint64(k);
    switch (slot.type) {
    case PropValueType::Int:
    case PropValueType::Float: {
        const std::optional<quint32> v = values.tryU32(start + 4 + 4 * kk);
        if (!v || start + 8 + 4 * kk > column->end)
            return QString();
        if (stored)
            stored->valueBits = *v;
        float f;
        std::memcpy(&f, &*v, sizeof f);
        return slot.type == PropValueType::Int ? QString::number(qint32(*v)) : numberText(double(f), 8);
    }
    case PropValueType::Double: {
        const std::optional<quint64> v = values.tryRead<quint64>(start + 4 + 8 * kk);
        if (!v || start + 12 + 8 * kk > column->end)
            return QString();
        if (stored)
            stored->valueBits = *v;
        double d;
        std::memcpy(&d, &*v, sizeof d);
        return numberText(d, 12);
    }
    case PropValueType::Boolean:
        if (const std::optional<quint8> b = values.tryU8(start + 8 + (kk >> 3)))
            return (*b >> (k & 7)) & 1 ? QStringLiteral("true") : QStringLiteral("false");
        return QString();
    case PropValueType::Time:
        if (const std::optional<quint32> v = values.tryU32(start + 4 + 8 * kk); v && start + 8 + 8 * kk <= column->end)
            return timeText(*v);
        return QString();
    case PropValueType::String:
    case PropValueType::Enum: {
        const std::optional<QList<qint32>> &refs = readColumn(ctx, readColumnIndexes, start, column->end);
        if (!refs || kk >= refs->size())
            return QString();
        const qint32 ref = refs->at(k);
        if (ref != -1 && !ctx.stringIndex.startsText(quint32(ref)))
            columns.keyOutsideTexts();
        return quoted(ref == -1 ? QString() : stringByKey(ctx, quint32(ref)));
    }
    case PropValueType::IntRange:
    case PropValueType::FloatRange:
    case PropValueType::DoubleRange:
    case PropValueType::TimeRange:
    case PropValueType::Hier:
    case PropValueType::App: break; // answered above
    }
    return QString();
}

// Whether each property row is listed: it has a name and, when owned by a property, its owner is
// listed. Owner chains are walked iteratively; a row met again on the current walk closes a cycle.
QVector<bool> listedProperties(const QList<QString> &names, const QList<qint32> &owners,
                               const QList<qint32> &ownerTypes)
{
    enum : quint8 { Unknown, No, Yes, OnWalk };
    const quint32 rows = quint32(names.size());
    QVector<quint8> state(rows, Unknown);
    QList<quint32> walk;
    for (quint32 i = 0; i < rows; ++i) {
        walk.clear();
        quint8 result = No;
        for (quint32 u = i;;) {
            if (u >= rows) {
                result = No;
                break;
            }
            if (state[u] == Yes || state[u] == No) {
                result = state[u];
                break;
            }
            if (state[u] == OnWalk || names[u].isEmpty()) {
                result = No;
                break;
            }
            state[u] = OnWalk;
            walk.append(u);
            const qint32 owner = at(owners, u);
            if (at(ownerTypes, u) != 0 || owner == -1) {
                result = Yes;
                break;
            }
            u = quint32(owner);
        }
        for (quint32 w : walk)
            state[w] = result;
        if (state[i] == Unknown)
            state[i] = result;
    }
    QVector<bool> listed(rows);
    for (quint32 i = 0; i < rows; ++i)
        listed[i] = state[i] == Yes;
    return listed;
}

// Free slots link the next free slot through their name column, the last one linking none. The
// free slots whose links run in a circle, or to a row in use or past the rows, are rows in use
// wrongly marked free (a damaged kind word): how many there are.
quint32 brokenFreeSlots(const QList<qint32> &links, const KindWords &kinds, quint32 rows)
{
    enum : quint8 { Unknown, Good, Bad, OnWalk };
    const auto isFree = [&](quint32 row) {
        const std::optional<quint16> kind = kinds.at(row);
        return kind && (*kind & kUnusedRowBit);
    };
    QVector<quint8> state(rows, Unknown);
    QList<quint32> walk;
    quint32 broken = 0;
    for (quint32 i = 0; i < rows; ++i) {
        if (!isFree(i))
            continue;
        walk.clear();
        quint8 result = Good;
        for (quint32 u = i;;) {
            if (state[u] == Good || state[u] == Bad) {
                result = state[u];
                break;
            }
            if (state[u] == OnWalk) {
                result = Bad;
                break;
            }
            state[u] = OnWalk;
            walk.append(u);
            const qint32 next = at(links, u);
            if (next == -1)
                break;
            if (next < 0 || quint32(next) >= rows || !isFree(quint32(next))) {
                result = Bad;
                break;
            }
            u = quint32(next);
        }
        for (quint32 w : walk)
            state[w] = result;
        broken += result == Bad ? 1 : 0;
    }
    return broken;
}

} // namespace

void decodePropTable(TableContext &ctx, const FileTocEntry &entry)
{
    // A property table is written with at least one row (a property removed leaves its row, freed):
    // a table that does not open, or whose rows cannot be counted or are none, is a damaged table
    // that hides its properties, not a table without properties.
    const std::optional<RowTable> table = openRowTable(ctx, entry);
    if (!table) {
        ++ctx.results.unreadableProperties;
        return;
    }
    const TableView &t = table->t;
    const QList<qint32> nameKeys = indexColumn(t, member::Prop::Name, table->rows);
    QList<QString> names(table->rows);
    for (quint32 i = 0; i < table->rows; ++i) {
        const qint32 key = at(nameKeys, i);
        if (key != -1)
            names[i] = stringByKey(ctx, quint32(key));
    }
    const QVector<bool> listed =
        listedProperties(names, indexColumn(t, member::Prop::Owner, table->rows),
                         indexColumn(t, member::Prop::OwnerType, table->rows));
    // Every row in use is a property: one without a readable name (none, one the string table lacks,
    // a name column that did not read) or whose owners do not lead out of the table is a property
    // lost. Only a free slot (its name column then links the free list) holds none.
    for (quint32 i = 0; i < table->rows; ++i) {
        const std::optional<quint16> kind = table->kinds.at(i);
        const bool free = kind && (*kind & kUnusedRowBit);
        if (!listed[i] && !free)
            ++ctx.results.unreadableProperties;
        ctx.results.claimedProperties += free ? 0 : 1;
    }
    ctx.results.unreadableProperties += brokenFreeSlots(nameKeys, table->kinds, table->rows);
    const QList<qint32> valueIndexes = indexColumn(t, member::Any::RowMap, table->rows);
    ValueColumns columns;
    QSet<std::pair<quint8, qint32>> heldValues;
    heldValues.reserve(table->rows);
    QList<quint32> appSlots;
    decodeRows<PropRecord>(ctx, *table,
                           {number(member::Prop::Owner, &PropRecord::ownerIndex),
                            number(member::Prop::OwnerType, &PropRecord::ownerType)},
                           ctx.results.properties, [&](quint32 i, PropRecord &r) {
                               const quint16 kind = table->kinds.at(i).value_or(0);
                               if (!listed[i] || (kind & kUnusedRowBit))
                                   return false;
                               r.name = names[i];
                               r.valueType = quint8(kind & 0xF);
                               const qint32 vi = at(valueIndexes, i);
                               if (r.valueType == code(PropValueType::Hier)) {
                                   r.value = QStringLiteral("oaHierProp");
                               } else if (r.valueType < kPropValueTypeCount && vi != -1) {
                                   if (heldValues.contains({r.valueType, vi}))
                                       ++ctx.results.doubtfulProperties;
                                   heldValues.insert({r.valueType, vi});
                                   const ValueSlot slot = propSlot(PropValueType(r.valueType));
                                   r.value = valueText(ctx, t, slot, quint32(vi), columns, &r);
                                   if (r.value.isEmpty()) {
                                       // A ranged value has no text by design; any other empty text
                                       // is a value that did not read.
                                       ++(isRanged(slot.type) ? ctx.results.rangeProperties
                                                              : ctx.results.unreadableProperties);
                                       return false;
                                   }
                                   if (slot.type == PropValueType::App)
                                       appSlots.append(quint32(vi));
                               }
                               return true;
                           });
    // Application values that do not read as written count once for the table.
    if (!appSlots.isEmpty() && !appValuesWhole(ctx, t, appSlots))
        ++ctx.results.doubtfulProperties;
    ctx.results.doubtfulProperties += columns.keysOutsideTexts();
}

namespace {

// The owner type a parameter row's kind word names.
qint32 paramOwnerType(bool tech, quint16 kind)
{
    const ParamOwner c = ParamOwner((kind >> 4) & 3);
    if (tech)
        return c == ParamOwner::ViaParam ? qint32(TechCode::TechViaVariant) : -1;
    switch (c) {
    case ParamOwner::ViaParam: return qint32(DesignCode::DesignViaParam);
    case ParamOwner::InstHeader: return qint32(DesignCode::InstHeader);
    case ParamOwner::ViaHeader: return qint32(DesignCode::ViaHeader);
    }
    return -1; // the fourth code owns nothing known
}

// Parameter rows: first along the chain that starts at member 0x303's word and follows member
// 0x302 (a visited mark ends a cycle), then every row the chain did not reach, in row order.
QList<quint32> paramRowOrder(const TableView &t, quint32 rows)
{
    const QList<qint32> next = indexColumn(t, member::Param::Next, rows);
    QVector<bool> visited(rows, false);
    QList<quint32> order;
    const std::optional<quint32> head = t.word(member::Param::Head);
    if (head && !next.isEmpty() && *head < rows) {
        for (quint32 u = *head; u < rows && !visited[u];) {
            visited[u] = true;
            order.append(u);
            if (u >= quint32(next.size()) || next.at(u) == -1)
                break;
            u = quint32(next.at(u));
        }
    }
    for (quint32 u = 0; u < rows; ++u) {
        if (!visited[u])
            order.append(u);
    }
    return order;
}

void decodeParamTable(TableContext &ctx, const FileTocEntry &entry, bool tech)
{
    const std::optional<RowTable> table = openRowTable(ctx, entry);
    if (!table)
        return;
    const TableView &t = table->t;
    const QList<qint32> names = indexColumn(t, member::Param::Name, table->rows);
    const QList<qint32> owners = indexColumn(t, member::Param::Owner, table->rows);
    const QList<qint32> valueIndexes = indexColumn(t, member::Any::RowMap, table->rows);
    ValueColumns columns;
    for (quint32 u : paramRowOrder(t, table->rows)) {
        PropRecord r;
        r.id = u + 1;
        r.name = convertText(ctx, Convert::StringKey, at(names, u));
        const quint16 kind = table->kinds.at(u).value_or(0);
        if (r.name.isEmpty() || (kind & kUnusedRowBit))
            continue;
        r.valueType = quint8(kind & 0xF);
        const qint32 vi = at(valueIndexes, u);
        if (r.valueType < kParamValueTypeCount && vi != -1)
            r.value = valueText(ctx, t, paramSlot(ParamValueType(r.valueType)), quint32(vi), columns);
        r.ownerIndex = at(owners, u);
        r.ownerType = paramOwnerType(tech, kind);
        ctx.results.params.append(r);
    }
}

} // namespace

void decodeDesignParamTable(TableContext &ctx, const FileTocEntry &entry) { decodeParamTable(ctx, entry, false); }
void decodeTechParamTable(TableContext &ctx, const FileTocEntry &entry) { decodeParamTable(ctx, entry, true); }

} // namespace oa
