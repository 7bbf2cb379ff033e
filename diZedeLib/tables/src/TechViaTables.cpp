// Via definitions and via specs of a technology file, and the feature tables of designs and technologies.
#include "RowFields.h"
#include "TableDecoders.h"

#include <diZedeLib/insts/InstanceTableReader.h>

#include <algorithm>

namespace oa {

namespace {

// The standard definitions' parameter blocks: count blocks of 88 bytes from first.
struct ViaParamBlocks {
    // Offset of block 0 in the file, or -1 when no block array was found; count then stays 0, so a
    // caller testing b < count reads no block.
    qint64 first = -1;
    qint64 count = 0;
};

// Member 0x305 holds a nested table whose member 0x202 is the block array: a marker word (top two
// bits set), an optional width word of 88, then the blocks. The nested columns count from the
// nested table's own start.
ViaParamBlocks findViaParamBlocks(const TableView &t)
{
    ViaParamBlocks out;
    const ByteView &file = t.file();
    const qint64 s = t.column(member::ViaDef::Params);
    // A table that claims to run past the file is clipped to the file's end.
    const qint64 limit = std::min<qint64>(t.end(), file.end());
    if (s < 0 || s >= limit)
        return out;
    // The nested table is tried at the column start and at 4 and 8 bytes after it; the first
    // offset that opens as a table holding the block member and yields a marker is used.
    for (qint64 k : {0, 4, 8}) {
        const std::optional<TableView> params = openTable(file, s + k, limit);
        if (!params || !params->has(member::ViaDefParams::Blocks))
            continue;
        const qint64 c = params->column(member::ViaDefParams::Blocks);
        if (c >= limit)
            continue;
        const quint64 size = params->columnSize(member::ViaDefParams::Blocks, 0);
        // A stated size of 0, or one reaching past limit, makes the array run to limit: with c =
        // 1000, limit = 1500 and size 0, end is 1500.
        const qint64 end = size == 0 || size > quint64(limit - c) ? limit : c + qint64(size);
        // Only the column's first four words are searched for the marker.
        for (qint64 p = c; p + 4 <= end && p < c + 16; p += 4) {
            if (!isArrayMarker(file.tryU32(p).value_or(0)))
                continue;
            qint64 data = p + 4;
            // The width word is skipped only if the bytes left are 4 over a multiple of 88 and it
            // holds 88: data = 1004 and end = 1184 leave 180 bytes (180 % 88 = 4), so data becomes
            // 1008 and count is (1184 - 1008) / 88 = 2.
            if ((end - data) % kStdViaParamsBytes == 4 && file.tryU32(data) == quint32(kStdViaParamsBytes))
                data += 4;
            out.first = data;
            // Trailing bytes too few for a whole block are ignored.
            out.count = (end - data) / kStdViaParamsBytes;
            return out;
        }
    }
    return out;
}

// The layer numbers a via definition's two layer columns name.
class ViaDefLayers {
public:
    ViaDefLayers(TableContext &ctx, const TableView &t, quint32 rows)
    {
        // Newer files refer to the layers through the technology's layer-header rows (0x307, 0x308),
        // older ones to the Layer rows themselves (0x301, 0x302).
        m_throughHeaders = t.has(member::ViaDef::HeaderLayer1) || t.has(member::ViaDef::HeaderLayer2);
        // One test picks the member family for both columns, so a file with only one header column
        // still reads the other from the header family.
        m_first = indexColumn(t, m_throughHeaders ? member::ViaDef::HeaderLayer1 : member::ViaDef::Layer1, rows);
        m_second = indexColumn(t, m_throughHeaders ? member::ViaDef::HeaderLayer2 : member::ViaDef::Layer2, rows);
        if (m_throughHeaders)
            m_headerLayers = headerLayers(ctx);
        // The first entry for an id wins; later duplicates are ignored.
        for (const NamedTechRow &n : ctx.results.layerNames) {
            if (!m_numberOfLayerId.contains(n.id))
                m_numberOfLayerId.insert(n.id, n.number);
        }
    }
    qint32 first(quint32 r) const { return layerOf(m_first, r); }
    qint32 second(quint32 r) const { return layerOf(m_second, r); }

private:
    // The layer numbers (plus one) of the technology's layer-header rows.
    static QList<qint32> headerLayers(const TableContext &ctx)
    {
        // Only the first non-empty layer-header entry that opens as a row table is used; with
        // none, the list stays empty.
        for (const FileTocEntry &e : ctx.toc) {
            if (e.empty || objectCode(ctx, e) != code(TechCode::TechLayerHeader))
                continue;
            if (const std::optional<RowTable> h = openRowTable(ctx, e))
                return indexColumn(h->t, member::TechLayerHeader::Number, h->rows);
        }
        return {};
    }
    // A column value is the referenced row minus one; -1 means none.
    qint32 layerOf(const QList<qint32> &column, quint32 r) const
    {
        const qint32 v = at(column, r);
        // A negative column value gives layer 0.
        if (v < 0)
            return 0;
        if (m_throughHeaders) {
            // A layer-header row stores the layer number itself (plus one), so that it may name a
            // layer of another technology.
            const qint32 n = at(m_headerLayers, quint32(v));
            return n < 0 ? 0 : n;
        }
        // Value v names row v + 1, and the layer names are keyed by that 1-based id; without a
        // name for it, v itself is returned: v = 4 looks up id 5 and falls back to 4.
        return qint32(m_numberOfLayerId.value(quint32(v) + 1, quint32(v)));
    }

    bool m_throughHeaders = false;
    QList<qint32> m_first, m_second, m_headerLayers;
    // Filled from ctx.results.layerNames, so layers must be decoded before via definitions for
    // these lookups to succeed.
    QHash<quint32, quint32> m_numberOfLayerId;
};

} // namespace

// Any id not listed gives an empty string, which the feature-table decoder then replaces with
// "feature#" and the id.
QString featureName(quint32 id)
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

void decodeViaDefTable(TableContext &ctx, const FileTocEntry &entry)
{
    const std::optional<RowTable> table = openRowTable(ctx, entry);
    if (!table)
        return;
    const TableView &t = table->t;
    // Cleared only once the table opens, so a later via-definition table replaces the earlier
    // records instead of adding to them.
    ctx.results.viaDefs.clear();
    const QList<qint32> names = wordsElseIndexes(t, member::ViaDef::Name, table->rows);
    const ViaDefLayers layers(ctx, t, table->rows);
    const ViaParamBlocks blocks = findViaParamBlocks(t);
    QList<NamedTechRow> named;
    // The number of standard rows before the current one, used as the block index when the array
    // is shorter than the table.
    quint32 standardRank = 0;
    for (quint32 r = 0; r < table->rows; ++r) {
        const bool custom = table->kinds.at(r).value_or(0) & 1;
        // One block per row; a shorter array holds the standard definitions' blocks only.
        const qint64 b = blocks.count >= qint64(table->rows) ? qint64(r) : qint64(standardRank);
        // Advanced before the name check, so an unnamed standard row still uses up a block.
        standardRank += custom ? 0 : 1;
        ViaDefRecord v;
        v.name = resolveNameRef(ctx, quint32(at(names, r)));
        if (v.name.isEmpty())
            continue;
        // Ids are 1-based rows, and custom rows are named too, so their names resolve although
        // they yield no record.
        named.append({r + 1, 0, v.name});
        if (custom)
            continue;
        v.layer1 = layers.first(r);
        v.layer2 = layers.second(r);
        // Rows past the last block keep their default parameters.
        if (b < blocks.count)
            readStdViaParams(ctx.file, blocks.first + kStdViaParamsBytes * b, v.params);
        ctx.results.viaDefs.append(v);
    }
    // With no named row, any earlier entry for this code is left in place.
    if (!named.isEmpty())
        ctx.results.namedTechRows.insert(code(TechCode::ViaDef), named);
}

const ViaDefRecord *findStdViaDef(const QList<ViaDefRecord> &definitions, const QString &name)
{
    // Only the wanted name is trimmed; stored names are compared as they are. The returned pointer
    // is valid only while the list is unchanged.
    const QString wanted = name.trimmed();
    for (const ViaDefRecord &def : definitions)
        if (def.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &def;
    return nullptr;
}

void decodeViaSpecTable(TableContext &ctx, const FileTocEntry &entry)
{
    if (const std::optional<RowTable> table = openRowTable(ctx, entry))
        decodeRows<ViaSpecRecord>(
            ctx, *table,
            {number(member::ViaSpec::Layer1, &ViaSpecRecord::layer1, 0, ColumnForm::Words, Convert::ZeroIsNone),
             number(member::ViaSpec::Layer2, &ViaSpecRecord::layer2, 0, ColumnForm::Words, Convert::ZeroIsNone),
             number(member::ViaSpec::Value, &ViaSpecRecord::value, 0, ColumnForm::Words, Convert::ZeroIsNone)},
            ctx.results.viaSpecs,
            [](quint32, const ViaSpecRecord &v) { return v.layer1 != -1 || v.layer2 != -1 || v.value != -1; });
}

void decodeFeatureTable(TableContext &ctx, const FileTocEntry &entry)
{
    const std::optional<RowTable> table = openRowTable(ctx, entry);
    if (!table)
        return;
    // The seven extra fields are read from consecutive members starting at Extra.
    const quint64 extra = member::Feature::Extra;
    decodeRows<FeatureRecord>(
        ctx, *table,
        {number(member::Feature::Id, &FeatureRecord::featureId, 0),
         text<&FeatureRecord::name>(member::Feature::LongName, Convert::NameRef, ColumnForm::WordsElseIndexes),
         textIfEmpty<&FeatureRecord::name>(member::Feature::Name, Convert::NameRef),
         number(extra, &FeatureRecord::extra1), number(extra + 1, &FeatureRecord::extra2),
         number(extra + 2, &FeatureRecord::extra3), number(extra + 3, &FeatureRecord::extra4),
         number(extra + 4, &FeatureRecord::extra5), number(extra + 5, &FeatureRecord::dataModelRev),
         number(extra + 6, &FeatureRecord::firstPolicy)},
        ctx.results.features, [](quint32, FeatureRecord &f) {
            // Names fall back from long name to short name to a known feature name; an id of 0
            // keeps an empty name, and every row is kept.
            if (f.name.isEmpty() && f.featureId != 0)
                f.name = featureName(quint32(f.featureId));
            if (f.name.isEmpty() && f.featureId != 0)
                f.name = QStringLiteral("feature#%1").arg(quint32(f.featureId));
            return true;
        });
}

void decodeFeaturePolicyTable(TableContext &ctx, const FileTocEntry &entry)
{
    using P = FeaturePolicyRecord;
    // Fields come from consecutive members starting at Feature; m + 8 is not read.
    const quint64 m = member::FeaturePolicy::Feature;
    if (const std::optional<RowTable> table = openRowTable(ctx, entry))
        decodeRows<P>(ctx, *table,
                      {number(m, &P::feature), number(m + 1, &P::op), number(m + 2, &P::kitRevMajor),
                       number(m + 3, &P::kitRevMinor), number(m + 4, &P::extra1), number(m + 5, &P::extra2),
                       number(m + 6, &P::action), number(m + 7, &P::next), number(m + 9, &P::extra3),
                       number(m + 10, &P::extra4),
                       text<&P::name>(member::FeaturePolicy::Name, Convert::NameRef, ColumnForm::WordsElseIndexes)},
                      ctx.results.featurePolicies);
}

void decodeTechFeatureTable(TableContext &ctx, const FileTocEntry &entry)
{
    if (const std::optional<RowTable> table = openRowTable(ctx, entry))
        decodeRows<TechFeatureRecord>(ctx, *table,
                                      {number(member::TechFeature::Id, &TechFeatureRecord::featureId, 0),
                                       text<&TechFeatureRecord::name>(member::TechFeature::Name, Convert::NameRef,
                                            ColumnForm::WordsElseIndexes)},
                                      ctx.results.techFeatures, [](quint32, TechFeatureRecord &f) {
                                          // No list of known names applies here: an unnamed
                                          // nonzero id goes straight to "feature#" and the id.
                                          if (f.name.isEmpty() && f.featureId != 0)
                                              f.name = QStringLiteral("feature#%1").arg(quint32(f.featureId));
                                          return true;
                                      });
}

void decodeTechFeaturePolicyTable(TableContext &ctx, const FileTocEntry &entry)
{
    if (const std::optional<RowTable> table = openRowTable(ctx, entry))
        decodeRows<TechFeaturePolicyRecord>(ctx, *table,
                                            {number(member::TechFeaturePolicy::Feature, &TechFeaturePolicyRecord::feature),
                                             number(member::TechFeaturePolicy::Op, &TechFeaturePolicyRecord::op)},
                                            ctx.results.techFeaturePolicies);
}

} // namespace oa
