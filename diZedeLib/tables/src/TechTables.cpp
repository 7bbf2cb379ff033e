// Technology tables: layers, purposes, values, constraints, named rows, view-type units, min width/spacing.
#include "RowFields.h"
#include "TableDecoders.h"

#include <diZedeLib/tables/ViewTypeUnitsRecord.h>

#include <algorithm>
#include <optional>

namespace oa {

namespace {

// Value read (stored minus one) of the purpose number 0 in a Purpose table's number column.
constexpr quint32 kPurposeNumberBias = 20;

// The named rows of a Layer or Purpose table: id, number (less the bias when biased) and name;
// numbers is the table's number column, which the Layer table reads for its own rows too.
QList<NamedTechRow> namedNumberRows(const TableContext &ctx, const RowTable &table, const QList<qint32> &numbers,
                                    bool biased)
{
    // Both the Purpose and Layer tables read their names from the Purpose name member.
    const QList<qint32> names = indexColumn(table.t, member::Purpose::Name, table.rows);
    QList<NamedTechRow> out;
    for (quint32 r = 0; r < table.rows; ++r) {
        const QString name = convertText(ctx, Convert::StringKeyElseNameRef, at(names, r));
        // Rows without a name are dropped, yet ids stay at r+1, so the list can have gaps in its
        // ids.
        if (name.isEmpty())
            continue;
        const qint32 number = at(numbers, r);
        quint32 value = number == -1 ? 0u : quint32(number);
        // Purpose numbers are stored biased by the reserved purposes: "drawing" (-1) as 20.
        if (biased && number != -1)
            value = quint32(number) - kPurposeNumberBias;
        out.append({r + 1, value, name});
    }
    return out;
}

// What the Layer table's nested attribute table (member 0x307) keeps per row.
struct LayerAttributes {
    QList<qint32> masks;
    qint64 materialAt = -1, directionAt = -1; // one byte per row from here
};

LayerAttributes layerAttributes(const TableView &t, quint32 rows)
{
    LayerAttributes a;
    // When the Layer table has no nested attribute table, the masks stay empty and both byte
    // positions stay at -1.
    const std::optional<TableView> nested = t.nested(member::Layer::Attributes, t.end());
    if (!nested)
        return a;
    if (nested->has(member::LayerAttributes::Mask)) {
        const quint64 ext = nested->columnExtent(member::LayerAttributes::Mask, 64);
        const qint64 c = nested->column(member::LayerAttributes::Mask);
        // The mask column extends to the next nested member, or 64 bytes when it is last.
        readColumnIndexes(t.file(), c, t.endOf(c, ext), rows, a.masks);
    }
    if (nested->has(member::LayerAttributes::Material))
        a.materialAt = nested->column(member::LayerAttributes::Material) + 8;
    if (nested->has(member::LayerAttributes::Direction))
        a.directionAt = nested->column(member::LayerAttributes::Direction) + 8;
    return a;
}

// A layer's name: the name row with its number, else the name row of its own id (whose number
// then wins).
void nameLayer(const QList<NamedTechRow> &layerNames, const QHash<quint32, QString> &nameOfNumber,
               const QHash<quint32, qsizetype> &firstWithId, quint32 row, TechLayerRecord &l)
{
    // A match by number wins. Otherwise, the first named row whose id equals row+1 supplies the
    // name, and its number replaces l.number unless it is 0.
    const auto named = nameOfNumber.constFind(l.number);
    if (named != nameOfNumber.cend()) {
        l.name = named.value();
    } else if (const qsizetype i = firstWithId.value(row + 1, -1); i >= 0) {
        const NamedTechRow &n = layerNames.at(i);
        l.name = n.name;
        if (n.number != 0)
            l.number = n.number;
    }
}

} // namespace

void decodePurposeTable(TableContext &ctx, const FileTocEntry &entry)
{
    // Appended with +=, so several Purpose tables accumulate. Numbers are unbiased by 20.
    if (const std::optional<RowTable> table = openRowTable(ctx, entry))
        ctx.results.purposeNames +=
            namedNumberRows(ctx, *table, indexColumn(table->t, member::Purpose::Number, table->rows), true);
}

void decodeLayerTable(TableContext &ctx, const FileTocEntry &entry)
{
    const std::optional<RowTable> table = openRowTable(ctx, entry);
    if (!table)
        return;
    const TableView &t = table->t;
    const QList<qint32> numbers = indexColumn(t, member::Layer::Number, table->rows);
    QList<NamedTechRow> &layerNames = ctx.results.layerNames;
    // Names are appended before layer records are built, so nameOfNumber and firstWithId cover the
    // rows of every Layer table decoded so far, this one included.
    layerNames += namedNumberRows(ctx, *table, numbers, false);
    // Without layerRecords, only the names are kept.
    if (!ctx.layerRecords)
        return;
    const LayerAttributes attributes = layerAttributes(t, table->rows);
    QHash<quint32, QString> nameOfNumber;
    QHash<quint32, qsizetype> firstWithId;
    for (qsizetype i = 0; i < layerNames.size(); ++i) {
        const NamedTechRow &n = layerNames.at(i);
        if (n.number != 0)
            nameOfNumber.insert(n.number, n.name);
        if (!firstWithId.contains(n.id))
            firstWithId.insert(n.id, i);
    }
    for (quint32 r = 0; r < table->rows; ++r) {
        const std::optional<quint16> kind = table->kinds.at(r);
        // Only rows whose kind word exists and has its low two bits clear become layer records.
        if (!kind || (*kind & 3) != 0)
            continue;
        TechLayerRecord l;
        const qint32 number = at(numbers, r);
        // An unset number (-1) falls back to the row's own id, r+1.
        l.number = number == -1 ? r + 1 : quint32(number);
        nameLayer(layerNames, nameOfNumber, firstWithId, r, l);
        // Layers left without a name are not recorded.
        if (l.name.isEmpty())
            continue;
        l.maskNumber = at(attributes.masks, r);
        if (attributes.materialAt >= 0 && attributes.materialAt + r < t.end())
            l.material = t.file().tryU8(attributes.materialAt + r).value_or(0);
        if (attributes.directionAt >= 0 && attributes.directionAt + r < t.end())
            l.routingDirection = t.file().tryU8(attributes.directionAt + r).value_or(0) & 7;
        ctx.results.techLayers.append(l);
    }
}

void decodeValueTable(TableContext &ctx, const FileTocEntry &entry)
{
    const std::optional<RowTable> table = openRowTable(ctx, entry);
    if (!table)
        return;
    QList<qint32> values = wordColumn(table->t, member::Any::RowMap);
    if (values.isEmpty())
        values = indexColumn(table->t, member::Any::RowMap);
    for (quint32 r = 0; r < table->rows; ++r) {
        const quint32 v = quint32(at(values, r, 0));
        // The sub-type is the stored word minus one, truncated to 8 bits, and a stored 0 gives
        // sub-type 0. For example, 3 gives 2 and 0x105 gives 4. The text stays empty until
        // resolveValueTexts fills it.
        ctx.results.values.append({r + 1, v != 0 ? quint8((v - 1) & 0xFF) : quint8(0), QString()});
    }
}

void decodeConstraintTable(TableContext &ctx, const FileTocEntry &entry)
{
    // Each row binds three columns: the name, read as a name reference from words or indexes, plus
    // the def and value numbers. The results go into ctx.results.constraints.
    if (const std::optional<RowTable> table = openRowTable(ctx, entry))
        decodeRows<ConstraintRecord>(ctx, *table,
                                     {text<&ConstraintRecord::name>(member::Constraint::Name, Convert::NameRef,
                                           ColumnForm::WordsElseIndexes),
                                      number(member::Constraint::Def, &ConstraintRecord::def),
                                      number(member::Constraint::Value, &ConstraintRecord::value)},
                                     ctx.results.constraints);
}

void decodeConstraintGroupMemTable(TableContext &ctx, const FileTocEntry &entry)
{
    // Object, type and group are read as plain number columns into
    // ctx.results.constraintGroupMems.
    if (const std::optional<RowTable> table = openRowTable(ctx, entry))
        decodeRows<ConstraintGroupMemRecord>(ctx, *table,
                                             {number(member::ConstraintGroupMem::Object, &ConstraintGroupMemRecord::object),
                                              number(member::ConstraintGroupMem::Type, &ConstraintGroupMemRecord::type),
                                              number(member::ConstraintGroupMem::Group, &ConstraintGroupMemRecord::group)},
                                             ctx.results.constraintGroupMems);
}

void decodeNamedTechRows(TableContext &ctx, const FileTocEntry &entry)
{
    const std::optional<RowTable> table = openRowTable(ctx, entry);
    const std::optional<quint32> code = objectCode(ctx, entry);
    // A table whose object code cannot be read is skipped entirely.
    if (!table || !code)
        return;
    const QList<qint32> names = wordsElseIndexes(table->t, member::NamedRow::Name);
    QList<NamedTechRow> list;
    // Stops at whichever is shorter, the row count or the name column.
    for (quint32 r = 0; r < table->rows && r < quint32(names.size()); ++r) {
        const QString name = resolveNameRef(ctx, quint32(names.at(r)));
        if (!name.isEmpty())
            list.append({r + 1, 0, name});
    }
    // A table yielding no names leaves any list already stored under the same code in place. A
    // non-empty list replaces it.
    if (!list.isEmpty())
        ctx.results.namedTechRows.insert(*code, list);
}

void scanViewTypeUnits(TableContext &ctx)
{
    // The record where the table of contents places it; the byte search below serves files without it.
    ctx.results.viewTypeUnits = decodeViewTypeUnitsRecord(ctx.image, ctx.file.swapped(), ctx.toc);
    if (!ctx.results.viewTypeUnits.isEmpty())
        return;
    // Only the first non-empty Header entry is searched.
    const auto header = std::find_if(ctx.toc.cbegin(), ctx.toc.cend(), [](const FileTocEntry &e) {
        return e.dataID == id(SectionId::Header) && !e.empty;
    });
    if (header == ctx.toc.cend() || header->offset < 0)
        return;
    const QByteArray &image = ctx.image;
    const qint64 s = header->offset;
    const qint64 e = header->size > quint64(INT64_MAX - s) ? INT64_MAX : s + qint64(header->size);
    // A header of 32 bytes or less is not searched.
    if (e <= s + 32)
        return;
    // Searched in the header only: a name the header lacks costs no scan of the rest of the file.
    const QByteArrayView inHeader = QByteArrayView(image).first(qMin<qint64>(e, image.size()));
    static const char *const kNames[] = {"maskLayout", "schematic", "schematicSymbol", "netlist", "oaHierDesign"};
    for (const char *name : kNames) {
        const QByteArrayView text(name);
        const qint64 n = text.size();
        // A name counts only when 12 more bytes after it still lie inside the header.
        for (qint64 i = inHeader.indexOf(text, s); i >= 0 && i + n + 12 <= e; i = inHeader.indexOf(text, i + 1)) {
            const qint64 q = i + n;
            const std::optional<quint32> d = ctx.file.tryU32(q), unit = ctx.file.tryU32(q + 4);
            // The word after the name must start at a 4-byte-aligned file position, and both words
            // must be readable.
            if (q % 4 != 0 || !d || !unit)
                continue;
            // The first occurrence with a word in 1..1,000,000 sets this name's entry, and later
            // occurrences are ignored.
            if (*d >= 1 && *d <= 1000000) {
                ctx.results.viewTypeUnits.append({QString::fromLatin1(name), *d, quint8(*unit & 0xFF)});
                break;
            }
        }
    }
    if (ctx.results.viewTypeUnits.isEmpty()) {
        // These five entries are used only when neither the record nor the search found any entry.
        ctx.results.viewTypeUnits = {{QStringLiteral("maskLayout"), 1000, 0, true},
                                     {QStringLiteral("oaHierDesign"), 1000, 0, true},
                                     {QStringLiteral("schematic"), 160, 5, true},
                                     {QStringLiteral("schematicSymbol"), 160, 5, true},
                                     {QStringLiteral("netlist"), 160, 5, true}};
    }
}

namespace {

// The first entry of each key of a list, by position.
template <class List, class Key> QHash<Key, qsizetype> firstPositions(const List &list, Key (*key)(const typename List::value_type &))
{
    QHash<Key, qsizetype> out;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Key k = key(list.at(i));
        if (!out.contains(k))
            out.insert(k, i);
    }
    return out;
}

// A constraint's value as a positive number, or 0.
int constraintNumber(TableContext &ctx, const QHash<qint32, qsizetype> &valueById, qint32 value)
{
    QString vt;
    if (const qsizetype vi = valueById.value(value, -1); vi >= 0) {
        const ValueRecord &v = ctx.results.values.at(vi);
        // The text is read at index id-1 directly; resolveValueTexts instead maps it through the
        // index array. When that gives nothing, the text stored by resolveValueTexts is used, so
        // this should run after it.
        vt = techValueText(ctx, v.subType, v.id - 1);
        if (vt.isEmpty() && !v.text.isEmpty())
            vt = v.text;
    }
    bool ok = false;
    const int n = vt.toInt(&ok);
    // Text that is not a plain integer, such as "0.5" or a quoted name, gives 0. For example,
    // "120" gives 120.
    return ok && n > 0 ? n : 0;
}

} // namespace

void resolveNamesAndConstraints(TableContext &ctx)
{
    ObjectTableLists &res = ctx.results;
    QHash<qint32, QString> defNames;
    for (const NamedTechRow &r : res.namedTechRows.value(code(CommonCode::ConstraintDef)))
        defNames.insert(qint32(r.id), r.name);
    // First value and first layer of each id and name, looked up once per constraint.
    const QHash<qint32, qsizetype> valueById =
        firstPositions<QList<ValueRecord>, qint32>(res.values, [](const ValueRecord &v) { return qint32(v.id); });
    const QHash<QString, qsizetype> layerByName =
        firstPositions<QList<TechLayerRecord>, QString>(res.techLayers, [](const TechLayerRecord &l) { return l.name; });
    QHash<quint32, qint32> widths, spacings;
    for (const ConstraintRecord &c : res.constraints) {
        // Constraints without a def, or whose value is 0 or -1, are skipped.
        if (c.def == -1 || c.value == 0 || c.value == -1)
            continue;
        const auto dn = defNames.constFind(c.def);
        // When the def is unknown, n is 0 and the constraint is skipped below, before dn is
        // dereferenced.
        const int n = dn == defNames.cend() ? 0 : constraintNumber(ctx, valueById, c.value);
        // The constraint's name is matched against layer names, and the first layer with that name
        // is used.
        const qsizetype li = layerByName.value(c.name, -1);
        if (n <= 0 || li < 0 || res.techLayers.at(li).number == 0)
            continue;
        const quint32 h = res.techLayers.at(li).number;
        // Matched case-insensitively. A later constraint for the same layer number overwrites an
        // earlier one.
        if (dn->contains(QLatin1String("minWidth"), Qt::CaseInsensitive))
            widths.insert(h, n);
        else if (dn->contains(QLatin1String("minSpacing"), Qt::CaseInsensitive)
                 || dn->contains(QLatin1String("MinSpace"), Qt::CaseInsensitive))
            spacings.insert(h, n);
    }
    for (TechLayerRecord &l : res.techLayers) {
        // Layers without a matching constraint keep their current values.
        l.minWidth = widths.value(l.number, l.minWidth);
        l.minSpacing = spacings.value(l.number, l.minSpacing);
    }
}

} // namespace oa
