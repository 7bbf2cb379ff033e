// Prop tables and parameter rows: names, owners and values rendered as text.
#include <diZedeLib/OaError.h>
#include <diZedeLib/tables/OaTableDecoder.h>

#include <QVector>

#include <cstring>
#include <ctime>

namespace oa {

namespace {

struct ValueSlot {
    quint64 member;
    ValueRule rule;
};

// Property value types 0..12 and their sub-table members and text rules.
const ValueSlot kPropSlots[13] = {
    {0x306, ValueRule::Int},    {0x307, ValueRule::None},    {0x308, ValueRule::Float},
    {0x309, ValueRule::None},   {0x30C, ValueRule::String},  {0x312, ValueRule::App},
    {0x30A, ValueRule::Double}, {0x30B, ValueRule::None},    {0x30F, ValueRule::Boolean},
    {0x30E, ValueRule::Hier},   {0x310, ValueRule::Time},    {0x311, ValueRule::None},
    {0x30D, ValueRule::String},
};

// Parameter value types 0..6.
const ValueSlot kParamSlots[7] = {
    {0x304, ValueRule::Int},    {0x306, ValueRule::Float},   {0x305, ValueRule::String},
    {0x30A, ValueRule::App},    {0x307, ValueRule::Double},  {0x308, ValueRule::Boolean},
    {0x309, ValueRule::Time},
};

QString quoted(const QString &s) { return QStringLiteral("\"%1\"").arg(s); }

template <class T> T at(const QList<T> &list, qsizetype i, T fallback)
{
    return i >= 0 && i < list.size() ? list.at(i) : fallback;
}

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

// A u32 element of width 1, 2 or 4 at p (native order).
quint32 element(const QByteArray &image, qint64 p, quint32 width)
{
    if (width == 1) {
        if (p < 0 || p >= image.size())
            throw OaError(QStringLiteral("peek past end of file"));
        return quint8(image.at(p));
    }
    return width == 2 ? peekU16(image, p) : peekU32(image, p);
}

} // namespace

QString OaTableDecoder::valueText(const TableSpan &t, quint64 subMember, ValueRule rule, quint32 k)
{
    switch (rule) {
    case ValueRule::None: return QString();
    case ValueRule::Hier: return QStringLiteral("oaHierProp");
    case ValueRule::App: return appPropText(t, subMember, k);
    default: break;
    }
    qint64 start = 0, end = 0;
    if (!openSubTableColumn(t, subMember, 0x300, start, end))
        return QString();
    const qint64 kk = qint64(k);
    try {
        switch (rule) {
        case ValueRule::Int:
        case ValueRule::Float: {
            if (start + 8 + 4 * kk > end)
                return QString();
            reader.pos = start + 4 + 4 * kk;
            const quint32 v = reader.readU32();
            if (rule == ValueRule::Int)
                return QString::number(qint32(v));
            float f;
            std::memcpy(&f, &v, sizeof f);
            return QString::number(double(f), 'g', 8);
        }
        case ValueRule::Double:
            if (start + 12 + 8 * kk > end)
                return QString();
            return QString::number(readFileDouble(start + 4 + 8 * kk), 'g', 12);
        case ValueRule::Boolean: {
            const qint64 p = start + 8 + (kk >> 3);
            if (p >= end || p >= image.size())
                return QString();
            return (quint8(image.at(p)) >> (k & 7)) & 1 ? QStringLiteral("true") : QStringLiteral("false");
        }
        case ValueRule::Time:
            if (start + 8 + 8 * kk > end)
                return QString();
            reader.pos = start + 4 + 8 * kk;
            return timeText(reader.readU32());
        case ValueRule::String: {
            QList<qint32> refs;
            if (!readColumnIndexes(image, start, end, refs) || kk >= refs.size())
                return QString();
            const qint32 ref = refs.at(k);
            return quoted(ref == -1 ? QString() : stringByKey(quint32(ref)));
        }
        default: return QString();
        }
    } catch (const OaError &) {
        return QString();
    }
}

void OaTableDecoder::readValueBits(const TableSpan &t, quint64 subMember, ValueRule rule, quint32 k,
                                   PropRecord &stored)
{
    qint64 start = 0, end = 0;
    if (!openSubTableColumn(t, subMember, 0x300, start, end))
        return;
    try {
        if (rule == ValueRule::Int || rule == ValueRule::Float) {
            reader.pos = start + 4 + 4 * qint64(k);
            stored.valueBits = reader.readU32();
        } else if (rule == ValueRule::Double) {
            const double d = readFileDouble(start + 4 + 8 * qint64(k));
            std::memcpy(&stored.valueBits, &d, sizeof d);
        }
    } catch (const OaError &) {
    }
}

QString OaTableDecoder::appPropText(const TableSpan &t, quint64 subMember, quint32 k, PropRecord *stored)
{
    const qint64 s = t.column(subMember);
    if (s < 0)
        return QString();
    try {
        const quint64 size = columnSize(t.map, subMember, quint64(t.end - s));
        const qint64 e1 = size > quint64(t.end - s) ? t.end : s + qint64(size);
        TableColumnMap nested;
        if (!readTableLayout(reader, s, e1, nested))
            return QString();
        const qint64 o2 = columnOffset(nested, 2);
        const quint32 n = (o2 >= 0 && s + o2 + 4 <= e1) ? peekU32(image, s + o2) : nested.columnCount;
        if (k >= n || n > 100000)
            return QString();
        const qint64 oc = columnOffset(nested, 0x301);
        if (oc < 0)
            return QString();
        const qint64 c = s + oc;
        const quint64 csize = columnSize(nested, 0x301, quint64(std::max<qint64>(0, e1 - c)));
        const qint64 ce = csize > quint64(std::max<qint64>(0, e1 - c)) ? e1 : c + qint64(csize);
        const quint32 w1 = peekU32(image, c + 4);
        if (w1 != 1 && w1 != 2 && w1 != 4)
            return QString();
        const quint32 off = element(image, c + 8 + qint64(w1) * k, w1);
        const qint64 a2 = (c + qint64(n) * w1 + 11) & ~qint64(3);
        const quint32 w2 = peekU32(image, a2);
        if (w2 != 1 && w2 != 2 && w2 != 4)
            return QString();
        const quint32 len = element(image, a2 + 4 + qint64(w2) * k, w2);
        if (stored) {
            // The value's type name: the nested table's member 0x300 holds its string key.
            const qint64 ot = columnOffset(nested, 0x300);
            QList<qint32> typeKeys;
            if (ot >= 0 && readColumnIndexes(image, s + ot, e1, typeKeys) && k < quint32(typeKeys.size())
                && typeKeys.at(k) != -1)
                stored->appType = stringByKey(quint32(typeKeys.at(k)));
        }
        if (off == 0 || len == 0)
            return quoted(QString());
        const qint64 heap = (a2 + qint64(n) * w2 + 7) & ~qint64(3);
        if (heap + qint64(off) + qint64(len) + 18 > ce || heap + qint64(off) + 18 + qint64(len) > image.size())
            return QString();
        const QByteArray data(image.constData() + heap + off + 19, qsizetype(len) - 1);
        if (stored)
            stored->appData = data;
        return quoted(QString::fromLatin1(data));
    } catch (const OaError &) {
        return QString();
    }
}

void OaTableDecoder::decodePropTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    const QList<qint32> nameKeys = columnIndexes(t, 0x300);
    const QList<qint32> owners = columnIndexes(t, 0x301);
    const QList<qint32> ownerTypes = columnIndexes(t, 0x302);
    const QList<qint32> valueIndexes = columnIndexes(t, 0x104);

    QList<QString> names(rows);
    for (quint32 i = 0; i < rows; ++i) {
        const qint32 key = at(nameKeys, i, qint32(-1));
        if (key == -1)
            continue;
        names[i] = stringByKey(quint32(key));
        // A name that is not in the string table, unless the row is a free slot (its name column
        // then links the free list).
        quint16 kind = 0;
        if (names[i].isEmpty() && readKindColumn(t, i, kind) && !(kind & 0x8000))
            ++results.unreadableProperties;
    }

    // Whether each row is listed: it has a name and, when owned by a property, its owner is listed.
    // Owner chains are walked iteratively; a row met again on the current walk closes a cycle (false).
    enum : quint8 { Unknown, No, Yes, OnWalk };
    QVector<quint8> included(rows, Unknown);
    QList<quint32> walk;
    for (quint32 i = 0; i < rows; ++i) {
        walk.clear();
        quint32 u = i;
        quint8 result = No;
        for (;;) {
            if (u >= rows) {
                result = No;
                break;
            }
            if (included[u] == Yes || included[u] == No) {
                result = included[u];
                break;
            }
            if (included[u] == OnWalk || names[u].isEmpty()) {
                result = No;
                break;
            }
            included[u] = OnWalk;
            walk.append(u);
            const qint32 owner = at(owners, u, qint32(-1));
            if (at(ownerTypes, u, qint32(-1)) != 0 || owner == -1) {
                result = Yes;
                break;
            }
            u = quint32(owner);
        }
        for (quint32 w : walk)
            included[w] = result;
        if (included[i] == Unknown)
            included[i] = result;
    }

    for (quint32 i = 0; i < rows; ++i) {
        if (included[i] != Yes)
            continue;
        quint16 kind = 0;
        readKindColumn(t, i, kind);
        if (kind & 0x8000)
            continue;
        PropRecord r;
        r.id = i + 1;
        r.name = names[i];
        r.valueType = quint8(kind & 0xF);
        const qint32 vi = at(valueIndexes, i, qint32(-1));
        if (r.valueType == 9) {
            r.value = QStringLiteral("oaHierProp");
        } else if (r.valueType < 13 && vi != -1) {
            const ValueSlot &slot = kPropSlots[r.valueType];
            r.value = slot.rule == ValueRule::App ? appPropText(t, slot.member, quint32(vi), &r)
                                                  : valueText(t, slot.member, slot.rule, quint32(vi));
            if (r.value.isEmpty()) {
                // A ranged value has no text by design; any other empty text is a value that did not read.
                ++(slot.rule == ValueRule::None ? results.rangeProperties : results.unreadableProperties);
                continue;
            }
            readValueBits(t, slot.member, slot.rule, quint32(vi), r);
        }
        r.ownerIndex = at(owners, i, qint32(-1));
        r.ownerType = at(ownerTypes, i, qint32(-1));
        results.properties.append(r);
    }
}

void OaTableDecoder::buildParamRow(const TableSpan &t, quint32 rows, bool isTech, const QList<qint32> &names,
                                   const QList<qint32> &owners, const QList<qint32> &valueIndexes, quint32 i)
{
    if (i >= rows)
        return;
    ParamRecord r;
    r.id = i + 1;
    const qint32 key = at(names, i, qint32(-1));
    if (key != -1)
        r.name = stringByKey(quint32(key));
    if (r.name.isEmpty())
        return;
    quint16 kind = 0;
    readKindColumn(t, i, kind);
    if (kind & 0x8000)
        return;
    r.valueType = quint8(kind & 0xF);
    const qint32 vi = at(valueIndexes, i, qint32(-1));
    if (r.valueType < 7 && vi != -1) {
        const ValueSlot &slot = kParamSlots[r.valueType];
        r.value = valueText(t, slot.member, slot.rule, quint32(vi));
    }
    r.ownerIndex = at(owners, i, qint32(-1));
    const int c = (kind >> 4) & 3;
    if (isTech)
        r.ownerType = c == 0 ? qint32(objcode::TechViaVariant) : -1;
    else
        r.ownerType = c == 0 ? qint32(objcode::DesignViaParam)
            : c == 1         ? qint32(objcode::InstHeader)
            : c == 2         ? qint32(objcode::ViaHeader)
                             : -1;
    results.params.append(r);
}

void OaTableDecoder::decodeParamTable(const FileTocEntry &entry, bool isTech)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    const QList<qint32> names = columnIndexes(t, 0x300);
    const QList<qint32> owners = columnIndexes(t, 0x301);
    const QList<qint32> next = columnIndexes(t, 0x302);
    const QList<qint32> valueIndexes = columnIndexes(t, 0x104);

    QVector<bool> visited(rows, false);
    const qint64 o = columnOffset(t.map, 0x303);
    if (o >= 0 && t.start + o + 4 <= t.end && !next.isEmpty()) {
        const quint32 head = peekU32(image, t.start + o);
        if (head != 0xFFFFFFFFu && head < rows) {
            // The chain is followed with a visited mark, so a cycle ends the walk.
            quint32 u = head;
            while (u < rows && !visited[u]) {
                visited[u] = true;
                buildParamRow(t, rows, isTech, names, owners, valueIndexes, u);
                if (u >= quint32(next.size()) || next.at(u) == -1)
                    break;
                u = quint32(next.at(u));
            }
        }
    }
    for (quint32 u = 0; u < rows; ++u) {
        if (!visited[u])
            buildParamRow(t, rows, isTech, names, owners, valueIndexes, u);
    }
}

} // namespace oa
