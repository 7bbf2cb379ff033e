// Via definitions and via specs of a technology file, and the feature tables of designs and technologies.
#include <diZedeLib/tables/OaTableDecoder.h>
#include "ColumnAccess.h"

#include <cstring>

namespace oa {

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
    QList<qint32> first = columnIndexes(t, 0x307);
    if (first.isEmpty())
        first = columnIndexes(t, 0x301);
    QList<qint32> second = columnIndexes(t, 0x308);
    if (second.isEmpty())
        second = columnIndexes(t, 0x302);

    // The parameter blocks: a nested directory at one of three positions naming the block index
    // column (0x202) and the block array (0x200).
    qint64 blockIndexAt = -1, blocksAt = -1;
    const qint64 o = columnOffset(t.map, 0x305);
    if (o >= 0) {
        for (qint64 k : {0, 4, 8}) {
            TableColumnMap params;
            if (readTableLayout(reader, t.start + o + k, t.end, params) && columnOffset(params, 0x202) >= 0
                && columnOffset(params, 0x200) >= 0) {
                blockIndexAt = t.start + columnOffset(params, 0x202);
                blocksAt = t.start + columnOffset(params, 0x200);
                break;
            }
        }
    }

    QList<NamedTechRow> named;
    for (quint32 r = 0; r < rows; ++r) {
        ViaDefRecord v;
        if (r < quint32(names.size()))
            v.name = resolveNameRef(quint32(names.at(r)));
        if (v.name.isEmpty())
            continue;
        named.append({r + 1, 0, v.name});
        quint16 kind = 0;
        if (readKindColumn(t, r, kind) && (kind & 1))
            continue; // a custom via definition
        const qint32 l1 = at(first, r), l2 = at(second, r);
        v.layer1 = r < quint32(first.size()) ? qint32(layerNumberOf(quint32(l1))) : 0;
        v.layer2 = r < quint32(second.size()) ? qint32(layerNumberOf(quint32(l2))) : 0;
        if (blockIndexAt >= 0 && blockIndexAt + 4 * qint64(r) + 4 <= image.size()) {
            const quint32 c = peekU32(image, blockIndexAt + 4 * qint64(r));
            if (!readStdViaParams(image, blocksAt + kStdViaParamsBytes * qint64(c), reader.swapped, v.params)
                && c != 0)
                readStdViaParams(image, blocksAt, reader.swapped, v.params);
        }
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
