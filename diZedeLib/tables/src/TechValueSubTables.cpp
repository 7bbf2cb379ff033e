// Technology value sub-tables: finding the typed value arrays of a Value table and rendering a value.
#include <diZedeLib/OaError.h>
#include <diZedeLib/tables/OaTableDecoder.h>

#include <algorithm>
#include <cstring>

namespace oa {

namespace {

// Member of the Value table holding each sub-type's sub-table (0 for sub-types 30 and above).
quint64 subTableMember(quint8 t)
{
    static const quint16 kMembers[30] = {0x201, 0x202, 0x203, 0x204, 0x204, 0x205, 0x206, 0x207, 0x208, 0x209,
                                         0x20A, 0x20B, 0x20C, 0x20D, 0x204, 0x205, 0x206, 0x207, 0x208, 0x209,
                                         0x20A, 0x20B, 0x20C, 0x20D, 0x20E, 0x20F, 0x210, 0x211, 0x212, 0x213};
    return t < 30 ? kMembers[t] : 0;
}

bool markerAt(const QByteArray &image, qint64 p) { return (peekU32(image, p) & 0xC0000000u) == 0xC0000000u; }

} // namespace

const ValueSubTable &OaTableDecoder::loadPropValueTable(const TableSpan &t, quint8 subType)
{
    ValueSubTable &entry = valueSubTables[subType];
    if (entry.loaded)
        return entry;
    entry.loaded = true;
    quint64 member = subTableMember(subType);
    if (!t.has(member)) {
        if (subType == 2 && t.has(0x301))
            member = 0x301;
        else
            return entry;
    }
    const qint64 own = columnOffset(t.map, member);
    const qint64 s = t.start + own;
    qint64 end = t.end;
    for (auto it = t.map.offsets.cbegin(); it != t.map.offsets.cend(); ++it) {
        if (it.value() > own)
            end = std::min(end, t.start + it.value());
    }
    scanIndexArray(s, end, entry.indexes);
    switch (subType) {
    case 0: scanBoolArray(s, end, entry.bools); break;
    case 1:
    case 19:
    case 21: scanWordArray(s, end, entry.ints); break;
    case 2:
    case 5: scanWordArray(s, end, entry.floats); break;
    case 26: scanIndexArray(s, end, entry.strings); break;
    default: break;
    }
    return entry;
}

bool OaTableDecoder::scanWordArray(qint64 start, qint64 end, QList<quint32> &out)
{
    out.clear();
    if (start < 0 || start + 16 > end)
        return false;
    const qint64 scan = std::min<qint64>(end - start, 8192);
    for (qint64 k = 0; k + 16 <= scan; k += 4) {
        const qint64 p = start + k;
        if (!markerAt(image, p) || peekU32(image, p + 4) != 4)
            continue;
        // The first candidate has the largest count.
        const qint64 count = std::min<qint64>((end - p - 8) / 4, 4096);
        out.reserve(count);
        reader.pos = p + 8;
        for (qint64 i = 0; i < count; ++i)
            out.append(reader.readU32());
        return !out.isEmpty();
    }
    return false;
}

bool OaTableDecoder::scanIndexArray(qint64 start, qint64 end, QList<qint32> &out) const
{
    out.clear();
    if (start < 0 || start + 16 > end)
        return false;
    const qint64 scan = std::min<qint64>(end - start, 4096);
    int bestScore = 0;
    QList<qint32> candidate;
    for (qint64 k = 0; k + 16 <= scan; k += 4) {
        const qint64 p = start + k;
        if (!markerAt(image, p))
            continue;
        const quint32 w = peekU32(image, p + 4);
        if (w < 1 || w > 8)
            continue;
        const qint64 step = w == 3 ? 4 : w;
        const qint64 count = (end - p - 8) / step;
        if (count < 4 || count > 100000)
            continue;
        candidate.clear();
        int score = 0;
        const qint64 n = std::min<qint64>(count, 512);
        for (qint64 i = 0; i < n; ++i) {
            const qint64 e = p + 8 + step * i;
            quint32 v;
            if (w == 1)
                v = e < image.size() ? quint8(image.at(e)) : throw OaError(QStringLiteral("peek past end of file"));
            else if (w == 2)
                v = peekU16(image, e);
            else if (w == 4)
                v = peekU32(image, e);
            else
                v = 0;
            const qint32 value = qint32(v - 1); // a stored 0 gives -1
            candidate.append(value);
            if (quint32(value) < 8192)
                ++score;
        }
        if (score > bestScore) {
            bestScore = score;
            out = candidate;
        }
    }
    return !out.isEmpty();
}

bool OaTableDecoder::scanBoolArray(qint64 start, qint64 end, QList<quint8> &out) const
{
    out.clear();
    if (start < 0 || start + 16 > end)
        return false;
    const qint64 scan = std::min<qint64>(end - start, 4096);
    qint64 bestP = -1, bestScore = -1;
    for (qint64 k = 0; k + 16 <= scan; k += 4) {
        const qint64 p = start + k;
        if (!markerAt(image, p) || peekU32(image, p + 4) != 1)
            continue;
        const qint64 m = std::min<qint64>(end - (p + 8), 256);
        if (m < 4 || p + 8 + m > image.size())
            continue;
        qint64 ones = 0;
        for (qint64 i = 0; i < m; ++i)
            ones += quint8(image.at(p + 8 + i)) <= 1;
        const qint64 score = ones * 1000 + m;
        if (score > bestScore) {
            bestScore = score;
            bestP = p;
        }
    }
    if (bestP < 0)
        return false;
    const qint64 n = std::min<qint64>({end - (bestP + 8), 4096, image.size() - (bestP + 8)});
    for (qint64 i = 0; i < n; ++i)
        out.append(quint8(image.at(bestP + 8 + i)));
    return !out.isEmpty();
}

QString OaTableDecoder::techValueText(quint8 subType, quint32 k) const
{
    const QString fallback = QStringLiteral("#%1").arg(quint64(k) + 1);
    if (k == 0xFFFFFFFFu || !valueSubTables.contains(subType))
        return QString();
    if (subType > 26)
        return fallback;
    const ValueSubTable &v = *valueSubTables.constFind(subType);
    switch (subType) {
    case 0:
        if (k < quint32(v.bools.size()))
            return v.bools.at(k) ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case 1:
    case 19:
    case 21:
        if (k < quint32(v.ints.size()))
            return QString::number(qint32(v.ints.at(k)));
        break;
    case 2:
    case 5:
        if (k < quint32(v.floats.size())) {
            const quint32 bits = v.floats.at(k);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return QString::number(double(f), 'g', 8);
        }
        break;
    case 15:
    case 23: {
        const QList<NamedTechRow> &rows = subType == 15 ? results.layerNames : results.purposeNames;
        const qint64 i = firstNamedRow(rows, k + 1);
        if (i >= 0)
            return QStringLiteral("\"%1\"").arg(rows.at(i).name);
        return QStringLiteral("%1#%2").arg(subType == 15 ? QLatin1String("layer") : QLatin1String("purpose"))
            .arg(quint64(k) + 1);
    }
    case 26:
        if (k < quint32(v.strings.size())) {
            const QString s = resolveNameRef(quint32(v.strings.at(k)));
            if (!s.isEmpty())
                return QStringLiteral("\"%1\"").arg(s);
        }
        break;
    default: break;
    }
    return fallback;
}

void OaTableDecoder::resolveValueTexts(const TableSpan &t)
{
    valueSubTables.clear();
    for (ValueRecord &v : results.values) {
        const ValueSubTable &sub = loadPropValueTable(t, v.subType);
        if (v.id == 0 || v.id - 1 >= quint32(sub.indexes.size()))
            continue;
        const quint32 k = quint32(sub.indexes.at(v.id - 1));
        v.text = techValueText(v.subType, k);
        if (v.text.startsWith(QLatin1Char('#')) && k != v.id - 1)
            v.text = techValueText(v.subType, v.id - 1);
    }
}

} // namespace oa
