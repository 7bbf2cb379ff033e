// Technology value sub-tables: finding the typed value arrays of a Value table and rendering a value.
#include "TableDecoders.h"

#include <algorithm>
#include <cstring>

namespace oa {

namespace {

// Member of the Value table holding each sub-type's sub-table (0 for sub-types 30 and above).
quint64 subTableMember(quint8 t)
{
    static const quint16 kSteps[30] = {0x0, 0x1, 0x2, 0x3, 0x3, 0x4, 0x5, 0x6, 0x7, 0x8, 0x9, 0xA, 0xB, 0xC, 0x3,
                                       0x4, 0x5, 0x6, 0x7, 0x8, 0x9, 0xA, 0xB, 0xC, 0xD, 0xE, 0xF, 0x10, 0x11, 0x12};
    return t < 30 ? member::Value::SubTables + kSteps[t] : 0;
}

bool markerAt(const ByteView &file, qint64 p) { return isArrayMarker(file.tryU32(p).value_or(0)); }

// The first array of width 4 found from start (words in file order, at most 4096).
bool scanWordArray(const ByteView &file, qint64 start, qint64 end, QList<quint32> &out)
{
    out.clear();
    if (start < 0 || start + 16 > end)
        return false;
    const qint64 scan = std::min<qint64>(end - start, 8192);
    for (qint64 k = 0; k + 16 <= scan; k += 4) {
        const qint64 p = start + k;
        if (!markerAt(file, p) || file.tryU32(p + 4) != 4u)
            continue;
        // The first candidate has the largest count.
        const qint64 count = std::min<qint64>({(end - p - 8) / 4, 4096, (file.end() - p - 8) / 4});
        out.reserve(count);
        for (qint64 i = 0; i < count; ++i)
            out.append(file.u32At(p + 8 + 4 * i));
        return !out.isEmpty();
    }
    return false;
}

// The index array (stored values minus one) whose first 512 values look most like indexes.
bool scanIndexArray(const ByteView &file, qint64 start, qint64 end, QList<qint32> &out)
{
    out.clear();
    if (start < 0 || start + 16 > end)
        return false;
    const qint64 scan = std::min<qint64>(end - start, 4096);
    int bestScore = 0;
    QList<qint32> candidate;
    for (qint64 k = 0; k + 16 <= scan; k += 4) {
        const qint64 p = start + k;
        const quint32 w = file.tryU32(p + 4).value_or(0);
        if (!markerAt(file, p) || w < 1 || w > 8)
            continue;
        const qint64 step = w == 3 ? 4 : w;
        const qint64 count = (end - p - 8) / step;
        if (count < 4 || count > 100000)
            continue;
        candidate.clear();
        int score = 0;
        const qint64 n = std::min<qint64>(count, 512);
        bool whole = true;
        for (qint64 i = 0; i < n && whole; ++i) {
            // Widths other than 1, 2 and 4 hold no value this reading can use.
            std::optional<quint32> v = quint32(0);
            if (w == 1 || w == 2 || w == 4)
                v = file.tryElement(p + 8, w, i);
            whole = v.has_value();
            const qint32 value = qint32(v.value_or(0) - 1); // a stored 0 gives -1
            candidate.append(value);
            if (quint32(value) < 8192)
                ++score;
        }
        if (whole && score > bestScore) {
            bestScore = score;
            out = candidate;
        }
    }
    return !out.isEmpty();
}

// The byte array (width 1) whose first 256 bytes are most often 0 or 1.
bool scanBoolArray(const ByteView &file, qint64 start, qint64 end, QList<quint8> &out)
{
    out.clear();
    if (start < 0 || start + 16 > end)
        return false;
    const qint64 scan = std::min<qint64>(end - start, 4096);
    qint64 bestP = -1, bestScore = -1;
    for (qint64 k = 0; k + 16 <= scan; k += 4) {
        const qint64 p = start + k;
        if (!markerAt(file, p) || file.tryU32(p + 4) != 1u)
            continue;
        const qint64 m = std::min<qint64>(end - (p + 8), 256);
        if (m < 4 || !file.contains(p + 8, m))
            continue;
        qint64 ones = 0;
        for (qint64 i = 0; i < m; ++i)
            ones += file.u8At(p + 8 + i) <= 1;
        const qint64 score = ones * 1000 + m;
        if (score > bestScore) {
            bestScore = score;
            bestP = p;
        }
    }
    if (bestP < 0)
        return false;
    const qint64 n = std::min<qint64>({end - (bestP + 8), 4096, file.end() - (bestP + 8)});
    for (qint64 i = 0; i < n; ++i)
        out.append(file.u8At(bestP + 8 + i));
    return !out.isEmpty();
}

// The sub-table of a value sub-type, read once: the index array, then the typed values.
const ValueSubTable &loadValueSubTable(TableContext &ctx, const TableView &t, quint8 subType)
{
    ValueSubTable &entry = ctx.valueSubTables[subType];
    if (entry.loaded)
        return entry;
    entry.loaded = true;
    quint64 m = subTableMember(subType);
    if (!t.has(m)) {
        // Older files keep the float values in the first sub-table member.
        if (subType == 2 && t.has(member::Value::OlderFloats))
            m = member::Value::OlderFloats;
        else
            return entry;
    }
    const qint64 s = t.column(m);
    const qint64 end = t.endOf(s, t.columnExtent(m, quint64(t.end() - s)));
    const ByteView &file = t.file();
    scanIndexArray(file, s, end, entry.indexes);
    switch (subType) {
    case 0: scanBoolArray(file, s, end, entry.bools); break;
    case 1:
    case 19:
    case 21: scanWordArray(file, s, end, entry.ints); break;
    case 2:
    case 5: scanWordArray(file, s, end, entry.floats); break;
    case 26: scanIndexArray(file, s, end, entry.strings); break;
    default: break;
    }
    return entry;
}

// The text of a layer or purpose reference: its quoted name, else "layer#n" / "purpose#n".
QString namedRowText(TableContext &ctx, bool layer, quint32 k)
{
    const QList<NamedTechRow> &rows = layer ? ctx.results.layerNames : ctx.results.purposeNames;
    const qint64 i = firstNamedRow(ctx, rows, k + 1);
    if (i >= 0)
        return QStringLiteral("\"%1\"").arg(rows.at(i).name);
    return QStringLiteral("%1#%2").arg(layer ? QLatin1String("layer") : QLatin1String("purpose")).arg(quint64(k) + 1);
}

} // namespace

QString techValueText(TableContext &ctx, quint8 subType, quint32 k)
{
    const QString fallback = QStringLiteral("#%1").arg(quint64(k) + 1);
    if (k == 0xFFFFFFFFu || !ctx.valueSubTables.contains(subType))
        return QString();
    if (subType > 26)
        return fallback;
    const ValueSubTable &v = *ctx.valueSubTables.constFind(subType);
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
    case 23: return namedRowText(ctx, subType == 15, k);
    case 26:
        if (k < quint32(v.strings.size())) {
            const QString s = resolveNameRef(ctx, quint32(v.strings.at(k)));
            if (!s.isEmpty())
                return QStringLiteral("\"%1\"").arg(s);
        }
        break;
    default: break;
    }
    return fallback;
}

void resolveValueTexts(TableContext &ctx)
{
    // Only the first Value table, empty or not, carries the sub-tables every value is read from.
    const auto first = std::find_if(ctx.toc.cbegin(), ctx.toc.cend(), [&](const FileTocEntry &e) {
        return objectCode(ctx, e) == code(CommonCode::Value);
    });
    if (first == ctx.toc.cend())
        return;
    const std::optional<TableView> t = openTable(ctx, *first);
    if (!t)
        return;
    ctx.valueSubTables.clear();
    for (ValueRecord &v : ctx.results.values) {
        const ValueSubTable &sub = loadValueSubTable(ctx, *t, v.subType);
        if (v.id == 0 || v.id - 1 >= quint32(sub.indexes.size()))
            continue;
        const quint32 k = quint32(sub.indexes.at(v.id - 1));
        v.text = techValueText(ctx, v.subType, k);
        if (v.text.startsWith(QLatin1Char('#')) && k != v.id - 1)
            v.text = techValueText(ctx, v.subType, v.id - 1);
    }
}

} // namespace oa
