// Groups, group members, group definitions, the name table, application-object tables and definitions.
#include "RowFields.h"
#include "TableDecoders.h"

#include <algorithm>

namespace oa {

// Only rows whose decoded name is non-empty are kept; the name is read through
// `Convert::StringKeyElseNameRef`, and the definition and first-member numbers are stored as read.
void decodeGroupTable(TableContext &ctx, const FileTocEntry &entry)
{
    if (const std::optional<RowTable> table = openRowTable(ctx, entry))
        decodeRows<GroupRecord>(ctx, *table,
                                {text<&GroupRecord::name>(member::Group::Name, Convert::StringKeyElseNameRef),
                                 number(member::Group::Def, &GroupRecord::def),
                                 number(member::Group::FirstMem, &GroupRecord::firstMem)},
                                ctx.results.groups, [](quint32, const GroupRecord &g) { return !g.name.isEmpty(); });
}

// No row filter is passed, so the rows go in with their group, object and object-type numbers as
// read and nothing is dropped by name.
void decodeGroupMemTable(TableContext &ctx, const FileTocEntry &entry)
{
    if (const std::optional<RowTable> table = openRowTable(ctx, entry))
        decodeRows<GroupMemRecord>(ctx, *table,
                                   {number(member::GroupMem::Group, &GroupMemRecord::group),
                                    number(member::GroupMem::Object, &GroupMemRecord::object),
                                    number(member::GroupMem::ObjectType, &GroupMemRecord::objectType)},
                                   ctx.results.groupMems);
}

void decodeGroupDefTable(TableContext &ctx, const FileTocEntry &entry)
{
    const std::optional<RowTable> table = openRowTable(ctx, entry);
    if (!table)
        return;
    // Older files keep the kinds one member further.
    QList<qint32> kinds = indexColumn(table->t, member::GroupDef::Kind, table->rows);
    // An empty `Kind` column means the kinds sit in the `OlderKind` member instead; if both are
    // empty, every record keeps its default kind.
    if (kinds.isEmpty())
        kinds = indexColumn(table->t, member::GroupDef::OlderKind, table->rows);
    decodeRows<GroupDefRecord>(ctx, *table,
                               {text<&GroupDefRecord::name>(member::GroupDef::Name, Convert::StringKeyElseNameRef,
                                     ColumnForm::WordsElseIndexes)},
                               ctx.results.groupDefs, [&](quint32 i, GroupDefRecord &d) {
                                   // Rows past the end of the kinds list keep whatever kind
                                   // `GroupDefRecord` starts with.
                                   if (i < quint32(kinds.size())) {
                                       const qint32 v = kinds.at(i);
                                       // -1 becomes 0xFFFFFFFF, 0 to 2 stay as they are, and any
                                       // other value keeps only its low two bits: 5 gives 1, 7
                                       // gives 3, and -2 gives 2.
                                       d.kind = v == -1 ? 0xFFFFFFFFu : (v >= 0 && v <= 2) ? quint32(v) : quint32(v) & 3;
                                   }
                                   // Returning true keeps every row, unlike the group table, which
                                   // drops unnamed rows.
                                   return true;
                               });
}

void decodeNameTable(TableContext &ctx)
{
    // The table is reset first, so a file with no readable name table ends with an empty one.
    ctx.results.nameTable = NameTable();
    for (const FileTocEntry &e : ctx.toc) {
        // Only the low byte of the data id names the section; the higher bits are ignored here.
        if (e.empty || (e.dataID & 0xFF) != id(SectionId::NameTbl))
            continue;
        // Only the first name table counts.
        if (const std::optional<TableView> t = openTable(ctx, e)) {
            const QList<qint32> words = wordColumn(*t, member::Any::Names);
            // The words are cast to `quint32` bit for bit, so negative words become large numbers.
            ctx.results.nameTable = NameTable(*t, QList<quint32>(words.begin(), words.end()));
        }
        // Returning here stops at the first name-table entry even when it fails to open; later
        // ones are never tried.
        return;
    }
}

namespace {

// The first two readable value columns (members from 0x200 on, in id order) of the table nested in
// member 0x102.
int appObjectColumns(const TableView &t, QList<qint32> (&lists)[2])
{
    // Returns how many of the two lists were filled, from 0 to 2; a list beyond that count is left
    // untouched.
    int filled = 0;
    const std::optional<TableView> nested = t.nested(member::Any::Nested, t.end());
    if (!nested)
        return filled;
    QList<quint64> members;
    // Only directory entries with a non-negative offset are collected; the others have no data to
    // read.
    for (const ColumnEntry &e : nested->directory().entries())
        if (e.offset >= 0)
            members.append(e.member);
    std::sort(members.begin(), members.end());
    for (quint64 m : members) {
        if (filled == 2)
            break;
        if (m < 0x200)
            continue;
        const qint64 c = nested->column(m);
        QList<qint32> &out = lists[filled];
        // Indexes are tried before words. A column that neither reader accepts does not advance
        // `filled`, so the next member is read into the same slot.
        if (readColumnIndexes(t.file(), c, t.end(), out) || readColumnWords(t.file(), c, t.end(), out))
            ++filled;
    }
    return filled;
}

// Layer or purpose names by number (the first entry of a number wins).
QHash<quint32, QString> namesByNumber(const QList<NamedTechRow> &rows)
{
    QHash<quint32, QString> out;
    for (const NamedTechRow &n : rows) {
        // A number seen again keeps its first name.
        if (!out.contains(n.number))
            out.insert(n.number, n.name);
    }
    return out;
}

} // namespace

void decodeAppObjectTable(TableContext &ctx, const FileTocEntry &entry)
{
    // The low 32 bits of the data id serve as the object's name reference; an unresolved name
    // becomes "appObject_" plus that number.
    const quint32 low = quint32(entry.dataID & 0xFFFFFFFFu);
    AppObjectRecord rec;
    rec.name = resolveNameRef(ctx, low);
    if (rec.name.isEmpty())
        rec.name = QStringLiteral("appObject_%1").arg(low);
    const std::optional<RowTable> table = openRowTable(ctx, entry);
    // Returning here leaves no record at all for a table that cannot be opened, even though its
    // name was already resolved.
    if (!table)
        return;
    rec.rowCount = table->rows;
    QList<qint32> lists[2];
    // The count returned is not used: lists that were not filled stay empty, and their values are
    // treated by `at` like any other.
    appObjectColumns(table->t, lists);
    // Objects of layer-purpose pairs name their layer and purpose; others show their two values.
    const bool lpp = rec.name.contains(QLatin1String("LPP"), Qt::CaseInsensitive);
    const QHash<quint32, QString> layers = lpp ? namesByNumber(ctx.results.layerNames) : QHash<quint32, QString>();
    const QHash<quint32, QString> purposes = lpp ? namesByNumber(ctx.results.purposeNames) : QHash<quint32, QString>();
    // Tables of up to 64 rows list every row; larger ones list their first 16 rows and after that
    // only rows with some text. A 100-row table therefore always shows rows 1 to 16, then only
    // rows whose values are not -1.
    const quint32 limit = table->rows <= 64 ? table->rows : 16;
    for (quint32 i = 0; i < table->rows; ++i) {
        QStringList parts;
        const qint32 a = at(lists[0], i), b = at(lists[1], i);
        if (a != -1)
            parts << (lpp ? QStringLiteral("layer %1").arg(layers.value(quint32(a), QString::number(quint32(a))))
                          : QStringLiteral("f0=%1").arg(quint32(a)));
        if (b != -1)
            parts << (lpp ? QStringLiteral("purpose %1").arg(purposes.value(quint32(b), QString::number(quint32(b))))
                          : QStringLiteral("f1=%1").arg(quint32(b)));
        const QString text = parts.join(QLatin1Char(' '));
        if (i < limit || !text.isEmpty())
            rec.rows.append({i + 1, text});
    }
    ctx.results.appObjects.append(rec);
}

namespace {

// Bytes of an application definition's default value after its 20-byte head at pos; -1 when the
// value does not fit before end.
qint64 appDefPayload(const ByteView &file, quint8 type, qint64 pos, qint64 end)
{
    // Types 5 and 6 start with a 4-byte length and are padded to a multiple of 4: a length of 5
    // gives (5+7)&~3 = 12 bytes, and a length of 0 gives 4. Type 8 skips to the next 8-byte
    // boundary and then 8 bytes. Types 3, 4 and 9 carry nothing, and every other type carries 4
    // bytes.
    switch (type) {
    case 5:
    case 6: {
        const std::optional<quint32> len = pos + 4 <= end ? file.tryU32(pos) : std::nullopt;
        return len ? (qint64(*len) + 7) & ~qint64(3) : -1;
    }
    case 8: return align8(pos) - pos + 8;
    case 3:
    case 4:
    case 9: return 0;
    default: return 4;
    }
}

} // namespace

void decodeAppDefColumn(TableContext &ctx, const FileTocEntry &entry)
{
    const std::optional<TableView> t = openTable(ctx, entry);
    if (!t || !t->has(member::AppDef::Definitions))
        return;
    const ByteView &file = ctx.file;
    const qint64 start = t->column(member::AppDef::Definitions);
    const quint64 ext = t->columnExtent(member::AppDef::Definitions, quint64(std::max<qint64>(0, t->end() - start)));
    // The column's extent is first bounded by the table's end, and then its end is capped at the
    // file's end.
    const qint64 end = ext > quint64(std::max<qint64>(0, file.end() - start)) ? file.end() : start + qint64(ext);
    const std::optional<quint32> count = start + 4 <= end ? file.tryU32(start) : std::nullopt;
    // Counts of 0 or above 10000 reject the whole column.
    if (!count || *count < 1 || *count > 10000)
        return;
    qint64 pos = start + 4;
    // Bad data ends this column only; the definitions read so far stay.
    for (quint32 item = 0; item < *count && pos + 20 <= end && file.contains(pos, 20); ++item) {
        const quint32 nameRef = file.u32At(pos);
        AppDefRecord d;
        d.dbType = file.u32At(pos + 4);
        d.dataType = file.u32At(pos + 8);
        const quint32 flags = file.u32At(pos + 12);
        pos += 20;
        // The flags word packs the type in bits 0 to 3, the domain in bits 4 and 5, and the
        // app-object flag in bit 6.
        d.type = quint8(flags & 0xF);
        d.domain = quint8((flags >> 4) & 3);
        d.isAppObject = quint8((flags >> 6) & 1);
        const qint64 payload = d.type > 10 ? -1 : appDefPayload(file, d.type, pos, end);
        // An unknown type above 10, or a payload running past the end, ends the whole column,
        // because later heads can no longer be located.
        if (payload < 0 || pos + payload > end)
            return;
        pos += payload;
        // Nameless definitions are dropped, but `pos` has already advanced past them, so the
        // definitions after them stay aligned.
        d.name = resolveNameRef(ctx, nameRef);
        if (!d.name.isEmpty())
            ctx.results.appDefs.append(d);
    }
}

} // namespace oa
