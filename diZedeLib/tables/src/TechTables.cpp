// Technology tables: layers, purposes, values, constraints, named rows, view-type units, min width/spacing.
#include <diZedeLib/tables/OaTableDecoder.h>
#include <diZedeLib/tables/ViewTypeUnitsRecord.h>
#include "ColumnAccess.h"

#include <algorithm>
#include <cstring>

namespace oa {

namespace {

// Value read (stored minus one) of the purpose number 0 in a Purpose table's number column.
constexpr quint32 kPurposeNumberBias = 20;

} // namespace

void OaTableDecoder::decodePurposeTable(const FileTocEntry &entry, QList<NamedTechRow> &target)
{
    TableSpan t;
    if (!openTable(entry, t))
        return;
    const quint32 rows = fileOrderRowCount(t);
    if (!isValidRowCount(rows, t.end - t.start))
        return;
    const QList<qint32> numbers = columnIndexes(t, 0x300);
    const QList<qint32> names = columnIndexes(t, 0x301);
    for (quint32 r = 0; r < rows; ++r) {
        const qint32 ref = at(names, r);
        QString name = stringByKey(quint32(ref));
        if (name.isEmpty())
            name = resolveNameRef(quint32(ref));
        if (name.isEmpty())
            continue;
        const qint32 number = at(numbers, r);
        quint32 value = number == -1 ? 0u : quint32(number);
        // Purpose numbers are stored biased by the reserved purposes: "drawing" (-1) as 20.
        if (&target == &results.purposeNames && number != -1)
            value = quint32(number) - kPurposeNumberBias;
        target.append({r + 1, value, name});
    }
}

void OaTableDecoder::decodeLayerTable(const FileTocEntry &entry)
{
    decodePurposeTable(entry, results.layerNames);
    TableSpan t;
    if (!openTable(entry, t))
        return;
    const quint32 rows = fileOrderRowCount(t);
    if (!isValidRowCount(rows, t.end - t.start))
        return;
    const QList<qint32> numbers = columnIndexes(t, 0x300);
    TableColumnMap nested;
    qint64 nestedStart = t.column(0x307);
    if (nestedStart >= 0 && !readTableLayout(reader, nestedStart, t.end, nested))
        nestedStart = -1;

    QHash<quint32, QString> nameOfNumber;
    QHash<quint32, qsizetype> firstWithId;
    for (qsizetype i = 0; i < results.layerNames.size(); ++i) {
        const NamedTechRow &n = results.layerNames.at(i);
        if (n.number != 0)
            nameOfNumber.insert(n.number, n.name);
        if (!firstWithId.contains(n.id))
            firstWithId.insert(n.id, i);
    }
    QList<qint32> masks;
    if (nestedStart >= 0) {
        const qint64 o = columnOffset(nested, 0x302);
        if (o >= 0) {
            const quint64 ext = memberExtent(nested, 0x302, 64);
            const qint64 c = nestedStart + o;
            const qint64 end = ext > quint64(std::max<qint64>(0, t.end - c)) ? t.end : c + qint64(ext);
            readColumnIndexes(image, c, end, masks);
        }
    }
    const qint64 materialAt = nestedStart >= 0 && columnOffset(nested, 0x306) >= 0
        ? nestedStart + columnOffset(nested, 0x306) + 8 : -1;
    const qint64 directionAt = nestedStart >= 0 && columnOffset(nested, 0x300) >= 0
        ? nestedStart + columnOffset(nested, 0x300) + 8 : -1;

    for (quint32 r = 0; r < rows; ++r) {
        quint16 kind = 0;
        if (!readKindColumn(t, r, kind) || (kind & 3) != 0)
            continue;
        TechLayerRecord l;
        const qint32 number = at(numbers, r);
        l.number = number == -1 ? r + 1 : quint32(number);
        const auto named = nameOfNumber.constFind(l.number);
        if (named != nameOfNumber.cend()) {
            l.name = named.value();
        } else if (const qsizetype i = firstWithId.value(r + 1, -1); i >= 0) {
            const NamedTechRow &n = results.layerNames.at(i);
            l.name = n.name;
            if (n.number != 0)
                l.number = n.number;
        }
        if (l.name.isEmpty())
            continue;
        l.maskNumber = at(masks, r);
        if (materialAt >= 0 && materialAt + r < t.end)
            l.material = quint8(peekU32(image, materialAt + r) & 0xFF);
        if (directionAt >= 0 && directionAt + r < t.end)
            l.routingDirection = quint8(peekU32(image, directionAt + r) & 7);
        results.techLayers.append(l);
    }
}

void OaTableDecoder::decodeValueTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    QList<qint32> values;
    if (!readMemberColumn(t, 0x104, values))
        values = columnIndexes(t, 0x104);
    for (quint32 r = 0; r < rows; ++r) {
        const quint32 v = quint32(at(values, r, 0));
        results.values.append({r + 1, v != 0 ? quint8((v - 1) & 0xFF) : quint8(0), QString()});
    }
}

void OaTableDecoder::decodeConstraintTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    const QList<qint32> names = columnWordsElseIndexes(t, 0x200);
    const QList<qint32> defs = columnIndexes(t, 0x201);
    const QList<qint32> values = columnIndexes(t, 0x202);
    for (quint32 r = 0; r < rows; ++r) {
        ConstraintRecord c;
        c.id = r + 1;
        if (r < quint32(names.size()))
            c.name = resolveNameRef(quint32(names.at(r)));
        c.def = at(defs, r);
        c.value = at(values, r);
        results.constraints.append(c);
    }
}

void OaTableDecoder::decodeConstraintGroupMemTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    const QList<qint32> objects = columnIndexes(t, 0x201);
    const QList<qint32> types = columnIndexes(t, 0x202);
    const QList<qint32> groups = columnIndexes(t, 0x203);
    for (quint32 r = 0; r < rows; ++r)
        results.constraintGroupMems.append({r + 1, at(objects, r), at(types, r), at(groups, r)});
}

void OaTableDecoder::decodeNamedTechRows(const FileTocEntry &entry, quint32 code, quint64 nameMember,
                                         bool wordsFirst)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    const QList<qint32> names = wordsFirst ? columnWordsElseIndexes(t, nameMember) : columnIndexes(t, nameMember);
    QList<NamedTechRow> list;
    for (quint32 r = 0; r < rows && r < quint32(names.size()); ++r) {
        const QString name = resolveNameRef(quint32(names.at(r)));
        if (!name.isEmpty())
            list.append({r + 1, 0, name});
    }
    if (!list.isEmpty())
        results.namedTechRows.insert(code, list);
}

void OaTableDecoder::scanViewTypeUnits(const QList<FileTocEntry> &toc)
{
    // The record where the table of contents places it; the byte search below serves files without it.
    results.viewTypeUnits = decodeViewTypeUnitsRecord(image, reader.swapped, toc);
    if (!results.viewTypeUnits.isEmpty())
        return;
    const FileTocEntry *header = nullptr;
    for (const FileTocEntry &e : toc) {
        if (e.dataID == quint64(SectionId::Header) && !e.empty) {
            header = &e;
            break;
        }
    }
    if (!header || header->offset < 0)
        return;
    const qint64 s = header->offset;
    const qint64 e = header->size > quint64(INT64_MAX - s) ? INT64_MAX : s + qint64(header->size);
    if (e <= s + 32)
        return;
    static const char *const kNames[] = {"maskLayout", "schematic", "schematicSymbol", "netlist", "oaHierDesign"};
    for (const char *name : kNames) {
        const qint64 n = qint64(std::strlen(name));
        for (qint64 i = s; i + n + 12 <= e && i + n <= image.size(); ++i) {
            if (std::memcmp(image.constData() + i, name, size_t(n)) != 0)
                continue;
            const qint64 q = i + n;
            if (q % 4 != 0 || q + 8 > image.size())
                continue;
            const quint32 d = peekU32(image, q);
            if (d >= 1 && d <= 1000000) {
                results.viewTypeUnits.append({QString::fromLatin1(name), d, quint8(peekU32(image, q + 4) & 0xFF)});
                break;
            }
        }
    }
    if (results.viewTypeUnits.isEmpty()) {
        results.viewTypeUnits = {{QStringLiteral("maskLayout"), 1000, 0, true},
                                 {QStringLiteral("oaHierDesign"), 1000, 0, true},
                                 {QStringLiteral("schematic"), 160, 5, true},
                                 {QStringLiteral("schematicSymbol"), 160, 5, true},
                                 {QStringLiteral("netlist"), 160, 5, true}};
    }
}

void OaTableDecoder::resolveNamesAndConstraints()
{
    QHash<qint32, QString> defNames;
    for (const NamedTechRow &r : results.namedTechRows.value(objcode::ConstraintDef))
        defNames.insert(qint32(r.id), r.name);
    // First value and first layer of each id and name, looked up once per constraint.
    QHash<qint32, qsizetype> valueById;
    for (qsizetype i = 0; i < results.values.size(); ++i) {
        if (!valueById.contains(qint32(results.values.at(i).id)))
            valueById.insert(qint32(results.values.at(i).id), i);
    }
    QHash<QString, qsizetype> layerByName;
    for (qsizetype i = 0; i < results.techLayers.size(); ++i) {
        if (!layerByName.contains(results.techLayers.at(i).name))
            layerByName.insert(results.techLayers.at(i).name, i);
    }
    QHash<quint32, qint32> widths, spacings;
    for (const ConstraintRecord &c : results.constraints) {
        if (c.def == -1 || c.value == 0 || c.value == -1)
            continue;
        const auto dn = defNames.constFind(c.def);
        if (dn == defNames.cend())
            continue;
        QString vt;
        if (const qsizetype vi = valueById.value(c.value, -1); vi >= 0) {
            const ValueRecord &v = results.values.at(vi);
            vt = techValueText(v.subType, v.id - 1);
            if (vt.isEmpty() && !v.text.isEmpty())
                vt = v.text;
        }
        bool ok = false;
        const int n = vt.toInt(&ok);
        if (!ok || n <= 0)
            continue;
        const qsizetype li = layerByName.value(c.name, -1);
        if (li < 0 || results.techLayers.at(li).number == 0)
            continue;
        const quint32 h = results.techLayers.at(li).number;
        if (dn->contains(QLatin1String("minWidth"), Qt::CaseInsensitive))
            widths.insert(h, n);
        else if (dn->contains(QLatin1String("minSpacing"), Qt::CaseInsensitive)
                 || dn->contains(QLatin1String("MinSpace"), Qt::CaseInsensitive))
            spacings.insert(h, n);
    }
    for (TechLayerRecord &l : results.techLayers) {
        l.minWidth = widths.value(l.number, l.minWidth);
        l.minSpacing = spacings.value(l.number, l.minSpacing);
    }
}

} // namespace oa
