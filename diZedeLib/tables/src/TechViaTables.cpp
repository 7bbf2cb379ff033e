// Via definitions and via specs of a technology file, and the feature tables of designs and technologies.
#include <diZedeLib/tables/OaTableDecoder.h>
#include "ColumnAccess.h"

#include <algorithm>

namespace oa {

namespace {

constexpr quint32 kNoCode = 0xFFFFFFFFu;
constexpr quint32 kTechLayerHeaderCode = 22;

// The standard definitions' parameter blocks: count blocks of 88 bytes from first.
struct ViaParamBlocks {
    qint64 first = -1;
    qint64 count = 0;
};

// Member 0x305 holds a nested table whose member 0x202 is the block array: a marker word (top two
// bits set), an optional width word of 88, then the blocks. The nested columns count from the
// nested table's own start.
ViaParamBlocks findViaParamBlocks(ByteReader &reader, const QByteArray &image, const TableSpan &t)
{
    ViaParamBlocks out;
    const qint64 s = t.column(0x305);
    const qint64 limit = std::min<qint64>(t.end, image.size());
    if (s < 0 || s >= limit)
        return out;
    for (qint64 k : {0, 4, 8}) {
        TableColumnMap params;
        if (!readTableLayout(reader, s + k, limit, params))
            continue;
        const qint64 o = columnOffset(params, 0x202);
        if (o < 0 || o >= limit - (s + k))
            continue;
        const qint64 c = s + k + o;
        const quint64 size = columnSize(params, 0x202, 0);
        const qint64 end = size == 0 || size > quint64(limit - c) ? limit : c + qint64(size);
        for (qint64 p = c; p + 4 <= end && p < c + 16; p += 4) {
            if ((peekU32(image, p) & 0xC0000000u) != 0xC0000000u)
                continue;
            qint64 data = p + 4;
            if ((end - data) % kStdViaParamsBytes == 4 && peekU32(image, data) == quint32(kStdViaParamsBytes))
                data += 4;
            out.first = data;
            out.count = (end - data) / kStdViaParamsBytes;
            return out;
        }
    }
    return out;
}

} // namespace

QString OaTableDecoder::featureName(quint32 id)
{
    switch (id) {
    case 1: return QStringLiteral("FigGroup");
    case 2: return QStringLiteral("ReferenceToFigGroup");
    case 3: return QStringLiteral("DefaultConstraintGroup");
    case 16: return QStringLiteral("IncrementalTech");
    case 17: return QStringLiteral("TechProcessFamilyInRev4");
    default: return QString();
    }
}

void OaTableDecoder::decodeViaDefTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    results.viaDefs.clear();
    const QList<qint32> names = columnWordsElseIndexes(t, 0x300);
    // Newer files refer to the layers through the technology's layer-header rows (0x307, 0x308),
    // older ones to the Layer rows themselves (0x301, 0x302).
    const bool throughHeaders = t.has(0x307) || t.has(0x308);
    const QList<qint32> first = columnIndexes(t, throughHeaders ? 0x307 : 0x301);
    const QList<qint32> second = columnIndexes(t, throughHeaders ? 0x308 : 0x302);
    QList<qint32> headerLayers;
    if (throughHeaders) {
        for (const FileTocEntry &e : tocEntries) {
            TableSpan h;
            quint32 headerRows = 0;
            if (!e.empty && dataTblMap.value(e.dataID, kNoCode) == kTechLayerHeaderCode
                && openRowTable(e, h, headerRows)) {
                headerLayers = columnIndexes(h, 0x300).mid(0, headerRows);
                break;
            }
        }
    }
    QHash<quint32, quint32> numberOfLayerId;
    for (const NamedTechRow &n : results.layerNames) {
        if (!numberOfLayerId.contains(n.id))
            numberOfLayerId.insert(n.id, n.number);
    }
    // A column value is the referenced row minus one; -1 means none.
    auto layerOf = [&](const QList<qint32> &column, quint32 r) -> qint32 {
        const qint32 v = at(column, r);
        if (v < 0)
            return 0;
        if (throughHeaders) {
            // A layer-header row stores the layer number itself (plus one), so that it may name a layer
            // of another technology.
            const qint32 n = at(headerLayers, quint32(v));
            return n < 0 ? 0 : n;
        }
        return qint32(numberOfLayerId.value(quint32(v) + 1, quint32(v)));
    };

    const ViaParamBlocks blocks = findViaParamBlocks(reader, image, t);
    QList<NamedTechRow> named;
    quint32 standardRank = 0;
    for (quint32 r = 0; r < rows; ++r) {
        quint16 kind = 0;
        const bool custom = readKindColumn(t, r, kind) && (kind & 1);
        // One block per row; a shorter array holds the standard definitions' blocks only.
        const qint64 b = blocks.count >= qint64(rows) ? qint64(r) : qint64(standardRank);
        standardRank += custom ? 0 : 1;
        ViaDefRecord v;
        if (r < quint32(names.size()))
            v.name = resolveNameRef(quint32(names.at(r)));
        if (v.name.isEmpty())
            continue;
        named.append({r + 1, 0, v.name});
        if (custom)
            continue;
        v.layer1 = layerOf(first, r);
        v.layer2 = layerOf(second, r);
        if (b < blocks.count)
            readStdViaParams(image, blocks.first + kStdViaParamsBytes * b, reader.swapped, v.params);
        results.viaDefs.append(v);
    }
    if (!named.isEmpty())
        results.namedTechRows.insert(objcode::TechViaDef, named);
}

void OaTableDecoder::decodeViaSpecTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    QList<qint32> cols[3];
    for (int i = 0; i < 3; ++i)
        readMemberColumn(t, 0x300 + i, cols[i]);
    for (quint32 r = 0; r < rows; ++r) {
        qint32 f[3];
        for (int i = 0; i < 3; ++i) {
            const qint32 v = at(cols[i], r, 0);
            f[i] = v != 0 ? v : -1;
        }
        if (f[0] == -1 && f[1] == -1 && f[2] == -1)
            continue;
        results.viaSpecs.append({r + 1, f[0], f[1], f[2]});
    }
}

void OaTableDecoder::decodeFeatureTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    const QList<qint32> ids = columnIndexes(t, 0x200);
    const QList<qint32> names1 = columnIndexes(t, 0x201);
    const QList<qint32> names2 = columnWordsElseIndexes(t, 0x20B);
    QList<qint32> extra[7];
    for (int i = 0; i < 7; ++i)
        extra[i] = columnIndexes(t, 0x202 + i);
    for (quint32 r = 0; r < rows; ++r) {
        FeatureRecord f;
        f.id = r + 1;
        f.featureId = at(ids, r, 0);
        if (r < quint32(names2.size()))
            f.name = resolveNameRef(quint32(names2.at(r)));
        if (f.name.isEmpty() && r < quint32(names1.size()))
            f.name = resolveNameRef(quint32(names1.at(r)));
        if (f.name.isEmpty() && f.featureId != 0)
            f.name = featureName(quint32(f.featureId));
        if (f.name.isEmpty() && f.featureId != 0)
            f.name = QStringLiteral("feature#%1").arg(quint32(f.featureId));
        qint32 *fields[] = {&f.extra1, &f.extra2, &f.extra3, &f.extra4, &f.extra5, &f.dataModelRev, &f.firstPolicy};
        for (int i = 0; i < 7; ++i)
            *fields[i] = at(extra[i], r);
        results.features.append(f);
    }
}

void OaTableDecoder::decodeFeaturePolicyTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    static const quint64 kMembers[] = {0x200, 0x201, 0x202, 0x203, 0x204, 0x205, 0x206, 0x207, 0x209, 0x20A};
    QList<qint32> cols[10];
    for (int i = 0; i < 10; ++i)
        cols[i] = columnIndexes(t, kMembers[i]);
    const QList<qint32> names = columnWordsElseIndexes(t, 0x208);
    for (quint32 r = 0; r < rows; ++r) {
        FeaturePolicyRecord p;
        p.id = r + 1;
        qint32 *fields[] = {&p.feature, &p.op,     &p.kitRevMajor, &p.kitRevMinor, &p.extra1,
                            &p.extra2,  &p.action, &p.next,        &p.extra3,      &p.extra4};
        for (int i = 0; i < 10; ++i)
            *fields[i] = at(cols[i], r);
        if (r < quint32(names.size()))
            p.name = resolveNameRef(quint32(names.at(r)));
        results.featurePolicies.append(p);
    }
}

void OaTableDecoder::decodeTechFeatureTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    const QList<qint32> ids = columnIndexes(t, 0x200);
    const QList<qint32> names = columnWordsElseIndexes(t, 0x201);
    for (quint32 r = 0; r < rows; ++r) {
        TechFeatureRecord f;
        f.id = r + 1;
        f.featureId = at(ids, r, 0);
        if (r < quint32(names.size()))
            f.name = resolveNameRef(quint32(names.at(r)));
        if (f.name.isEmpty() && f.featureId != 0)
            f.name = QStringLiteral("feature#%1").arg(quint32(f.featureId));
        results.techFeatures.append(f);
    }
}

void OaTableDecoder::decodeTechFeaturePolicyTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    const QList<qint32> features = columnIndexes(t, 0x200);
    const QList<qint32> ops = columnIndexes(t, 0x201);
    for (quint32 r = 0; r < rows; ++r)
        results.techFeaturePolicies.append({r + 1, at(features, r), at(ops, r)});
}

} // namespace oa
