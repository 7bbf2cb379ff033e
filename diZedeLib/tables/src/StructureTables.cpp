// Design structure and figure tables: modules, blocks, occurrences, boundaries, blockages, guides, fig groups.
#include "RowFields.h"
#include "TableDecoders.h"

#include <diZedeLib/FormatVocabulary.h>
#include <diZedeLib/shapes/ShapeTableReader.h>

#include <QSet>

#include <algorithm>

namespace oa {

namespace {

// A row's box in a column of 16-byte rows starting skip bytes into the column, when it lies in the table.
std::optional<Box> columnBox(const TableView &t, qint64 column, qint64 skip, quint32 row)
{
    if (column < 0)
        return std::nullopt;
    // Row r's box starts at column + skip + 16·r; with skip 4 and row 2 that is column + 36. boxAt
    // gives no box when those 16 bytes fall outside the view.
    return boxAt(t.bytes(), column + skip + 16 * qint64(row));
}

// The row a top-row word names (a member's first word), or -1 when the table keeps none.
qint64 topRow(const TableView &t, quint64 topMember)
{
    const std::optional<quint32> w = t.word(topMember);
    // Callers read -1 as "no top row stored" and fall back to treating row 0 as the top.
    return w ? qint64(*w) : -1;
}

// The row marked as the PR boundary: the first word of member 0x302 (up to the next column) that
// names a row.
qint64 prBoundaryRow(const TableView &t, quint32 rows)
{
    const qint64 c = t.column(member::Boundary::PrRow);
    if (c < 0 || rows == 0)
        return -1;
    const quint64 ext = t.columnExtent(member::Boundary::PrRow, 64);
    const ByteView &bytes = t.bytes();
    // The scan stops at the end of the column as endOf derives it from the extent, with 64 given
    // to columnExtent.
    const qint64 limit = t.endOf(c, ext);
    // Words are read in a row straight from the view (the column may span the whole table).
    const qint64 first = c >= bytes.begin() ? c : addOffset(c, align4(bytes.begin() - c));
    // Fewer than four bytes before the limit leave no word to read.
    if (addOffset(first, 4) > limit)
        return -1;
    const char *word = bytes.bytesAt(first, limit - first);
    for (qint64 p = first; p + 4 <= limit; p += 4, word += 4) {
        const quint32 v = bytes.decode<quint32>(word);
        // Words at or above the row count, 0xFFFFFFFF among them, are skipped; with 5 rows and
        // words 9, 3 the result is row 3.
        if (v < rows)
            return v;
    }
    return -1;
}

// The points a boundary keeps in its member 0x308, read the way the shape step reads a path's.
QList<Point> storedBoundaryPoints(TableContext &ctx, const TableView &t, quint32 row, const Box &box)
{
    // The reader is made once and kept in the context, so every boundary row of every table goes
    // through the same reader.
    if (!ctx.boundaryGeometry)
        ctx.boundaryGeometry = std::make_unique<ShapeTableReader>();
    // The file's swapped flag decides how words are decoded, and the row's box goes along with the
    // row number.
    return ctx.boundaryGeometry->decodeBoundaryPoints(ctx.image, ctx.file.swapped(), t, member::Boundary::Points,
                                                      qint32(row), box);
}

} // namespace

void decodeModuleTable(TableContext &ctx, const FileTocEntry &entry)
{
    const std::optional<RowTable> table = openRowTable(ctx, entry);
    if (!table)
        return;
    const TableView &t = table->t;
    QList<qint32> origins[3];
    // The three origin keys come from three consecutive members starting at Origin, each cut to
    // the table's rows.
    for (int i = 0; i < 3; ++i)
        origins[i] = indexColumn(t, member::Module::Origin + quint64(i), table->rows);
    const qint64 top = topRow(t, member::Module::Top);
    decodeRows<ModuleRecord>(ctx, *table,
                             {number(member::Module::FirstOccurrence, &ModuleRecord::firstOccurrence),
                              text<&ModuleRecord::name>(member::Module::Name, Convert::StringKey),
                              text<&ModuleRecord::origName>(member::Module::OrigName, Convert::StringKey),
                              number(member::Module::TimeStamp, &ModuleRecord::timeStamp, 0),
                              number(member::Module::OrigTimeStamp, &ModuleRecord::origTimeStamp, 0)},
                             ctx.results.modules, [&](quint32 r, ModuleRecord &m) {
                                 // An unnamed module is named from its index, so index 7 becomes
                                 // "M__7", the same form the occurrence decoder builds for a
                                 // module it cannot find.
                                 if (m.name.isEmpty())
                                     m.name = QStringLiteral("M__%1").arg(m.index);
                                 for (int i = 0; i < 3; ++i)
                                     m.origin[i] = stringByKey(ctx, quint32(at(origins[i], r)));
                                 // With a stored top row, only that row is top; without one, row 0
                                 // is.
                                 m.top = top >= 0 ? qint64(r) == top : r == 0;
                                 // Bit 0 of the kind word; a row with no kind word is not visible
                                 // to a block.
                                 m.visibleToBlock = table->kinds.at(r).value_or(0) & 1;
                                 return true;
                             });
}

void decodeBlockTable(TableContext &ctx, const FileTocEntry &entry)
{
    const std::optional<RowTable> table = openRowTable(ctx, entry);
    if (!table)
        return;
    // This reads ctx.results.modules as already filled, so it only finds a top module if the
    // module table was decoded before this one.
    const bool topModule = std::any_of(ctx.results.modules.cbegin(), ctx.results.modules.cend(),
                                       [](const ModuleRecord &m) { return m.top; });
    const qint64 boxes = table->t.column(member::Block::Box);
    decodeRows<BlockRecord>(ctx, *table, {text<&BlockRecord::eeqMaster>(member::Block::EeqMaster, Convert::StringKey)},
                            ctx.results.blocks, [&](quint32 r, BlockRecord &b) {
                                b.top = r == 0;
                                // Row 0 is the top block, and it counts as visible to a module
                                // only when some decoded module is top.
                                b.visibleToModule = r == 0 && topModule;
                                b.bbox = columnBox(table->t, boxes, 4, r).value_or(Box());
                                return true;
                            });
}

void decodeOccurrenceTable(TableContext &ctx, const FileTocEntry &entry)
{
    const std::optional<RowTable> table = openRowTable(ctx, entry);
    if (!table)
        return;
    const TableView &t = table->t;
    const QList<qint32> flags = indexColumn(t, member::Any::RowMap, table->rows);
    const qint64 top = topRow(t, member::Occurrence::Top);
    // Keyed wide: a row may name the largest index, whose module number is one past it.
    QHash<qint64, qsizetype> moduleByIndex;
    for (qsizetype i = 0; i < ctx.results.modules.size(); ++i) {
        // Only the first module with a given index is kept, so duplicate indexes resolve to the
        // earliest module.
        if (!moduleByIndex.contains(ctx.results.modules.at(i).index))
            moduleByIndex.insert(ctx.results.modules.at(i).index, i);
    }
    decodeRows<OccurrenceRecord>(
        ctx, *table,
        {number(member::Occurrence::Module, &OccurrenceRecord::module),
         number(member::Occurrence::Next, &OccurrenceRecord::next),
         number(member::Occurrence::InstHeader, &OccurrenceRecord::occInstHeader),
         number(member::Occurrence::FirstInst, &OccurrenceRecord::firstInst),
         number(member::Occurrence::FirstNet, &OccurrenceRecord::firstNet)},
        ctx.results.occurrences, [&](quint32 r, OccurrenceRecord &o) {
            o.top = top >= 0 ? qint64(r) == top : r == 0;
            // A module value of -1 means none, and moduleName is left as it is.
            if (o.module != -1) {
                // The stored module value plus one is the index looked up: a stored 4 finds module
                // index 5, or else gives the name "M__5".
                const qint64 number = qint64(o.module) + 1;
                const qsizetype i = moduleByIndex.value(number, -1);
                o.moduleName = i >= 0 ? ctx.results.modules.at(i).name : QStringLiteral("M__%1").arg(number);
            }
            const quint16 k = table->kinds.at(r).value_or(0);
            // A nonzero kind word supplies the bits; otherwise the low byte of the row-map column
            // is used, or 0 for a row past its end.
            const quint8 bits = k != 0 ? quint8(k) : r < quint32(flags.size()) ? quint8(flags.at(r) & 0xFF) : 0;
            // Bits 1, 2 and 3 give in-top, in-block and in-module; for example 0x0A sets inTop and
            // inModule.
            o.inTop = bits & 2;
            o.inBlock = bits & 4;
            o.inModule = bits & 8;
            return true;
        });
}

void decodeBoundaryTable(TableContext &ctx, const FileTocEntry &entry)
{
    const std::optional<RowTable> table = openRowTable(ctx, entry);
    if (!table)
        return;
    const TableView &t = table->t;
    // The PR row is found once per table, before any row is decoded.
    const qint64 prRow = prBoundaryRow(t, table->rows);
    const qint64 boxes = t.column(member::Boundary::Box), extras = t.column(member::Boundary::ExtraBox);
    decodeRows<BoundaryRecord>(
        ctx, *table,
        {text<&BoundaryRecord::name>(member::Boundary::Name, Convert::NameRef, ColumnForm::WordsElseIndexes)},
        ctx.results.boundaries, [&](quint32 r, BoundaryRecord &b) {
            const std::optional<quint16> k = table->kinds.at(r);
            // The PR-boundary row gets kPrBoundaryKind whatever its kind word says; other rows
            // take the kind word's low two bits, or 0 when they have none.
            b.kind = qint64(r) == prRow ? kPrBoundaryKind : k ? quint8(*k & 3) : 0;
            if (const std::optional<Box> box = columnBox(t, boxes, 4, r)) {
                b.box = *box;
                // An inverted box is still stored, but boxSet stays false.
                b.boxSet = !b.box.inverted();
            }
            if (const std::optional<Box> extra = columnBox(t, extras, 12, r)) {
                const Box &e = b.extraBox = *extra;
                // The extra box lies 12 bytes into its column, and an all-zero box counts as unset
                // just like an inverted one.
                b.extraBoxSet = !e.inverted() && !(e.x1 == 0 && e.y1 == 0 && e.x2 == 0 && e.y2 == 0);
            }
            // Stored points are only read for a row with a valid box, and that box is passed to
            // the reader.
            if (t.has(member::Boundary::Points) && b.boxSet) {
                b.points = storedBoundaryPoints(ctx, t, r, b.box);
                b.hasPoints = b.pointsStored = !b.points.isEmpty();
            }
            // With no stored points, the outline is built from the box; pointsStored stays false,
            // marking the points as derived.
            if (!b.hasPoints && b.boxSet) {
                b.points = shapeOutlinePoints(b.box, true, {}, false);
                b.hasPoints = true;
            }
            return true;
        });
}

void decodeBlockageTable(TableContext &ctx, const FileTocEntry &entry)
{
    const std::optional<RowTable> table = openRowTable(ctx, entry);
    if (!table)
        return;
    const QList<qint32> subtypes = indexColumn(table->t, member::Any::RowMap, table->rows);
    const qint64 boxes = table->t.column(member::Blockage::Box);
    decodeRows<BlockageRecord>(ctx, *table, {}, ctx.results.blockages, [&](quint32 r, BlockageRecord &b) {
        const qint32 s = at(subtypes, r);
        // -1 (no column, or a row past its end) gives subtype 0; otherwise the low byte is used.
        b.subtype = s == -1 ? 0 : quint8(s & 0xFF);
        if (const std::optional<Box> box = columnBox(table->t, boxes, 4, r)) {
            b.box = *box;
            b.boxSet = !b.box.inverted();
        }
        return true;
    });
}

namespace {

// A guide's two ends: the corners of its box that its direction names.
void setGuideEnds(GuideRecord &g, const Box &box)
{
    // Direction 0 runs from (x1,y1) to (x2,y2), and direction 3 or any other value runs the
    // reverse way; 1 and 2 run along the other diagonal in opposite senses.
    switch (g.direction) {
    case 0: g.beginPoint = {box.x1, box.y1}; g.endPoint = {box.x2, box.y2}; break;
    case 1: g.beginPoint = {box.x2, box.y1}; g.endPoint = {box.x1, box.y2}; break;
    case 2: g.beginPoint = {box.x1, box.y2}; g.endPoint = {box.x2, box.y1}; break;
    default: g.beginPoint = {box.x2, box.y2}; g.endPoint = {box.x1, box.y1}; break;
    }
}

} // namespace

void decodeGuideTable(TableContext &ctx, const FileTocEntry &entry)
{
    const std::optional<RowTable> table = openRowTable(ctx, entry);
    if (!table)
        return;
    const TableView &t = table->t;
    const QList<qint32> routeNets = indexColumn(t, member::Guide::RouteNet, table->rows);
    const qint64 geometry = t.column(member::Guide::Box);
    QSet<QString> seen;
    decodeRows<GuideRecord>(
        ctx, *table,
        {number(member::Guide::BeginLayer, &GuideRecord::beginLayer),
         number(member::Guide::EndLayer, &GuideRecord::endLayer), number(member::Guide::Net, &GuideRecord::net)},
        ctx.results.guides, [&](quint32 r, GuideRecord &g) {
            const quint16 w = table->kinds.at(r).value_or(0);
            // Bits 3 and 4 of the kind word give the direction; kind word 0x18 gives direction 3.
            g.direction = quint8((w >> 3) & 3);
            // A guide with no net takes the RouteNet column's value, but only when the kind word's
            // low two bits are 1.
            if (g.net == -1 && (w & 3) == 1)
                g.net = at(routeNets, r);
            // Rows with no net, or a table with no box column, are rejected by returning false.
            if (g.net == -1 || geometry < 0)
                return false;
            // The shift by one comes after the -1 check, so a missing net never turns into 0.
            g.net += 1;
            std::optional<Box> box;
            // The box is tried 4 bytes and then 8 bytes into the column; the first readable box
            // that is not inverted is used, and a failed try is discarded.
            for (qint64 skip : {4, 8}) {
                box = columnBox(t, geometry, skip, r);
                if (box && !box->inverted())
                    break;
                box.reset();
            }
            if (!box)
                return false;
            setGuideEnds(g, *box);
            // Zero-length guides are rejected.
            if (g.beginPoint == g.endPoint)
                return false;
            // The key is the two ends in order, so a later row with the same ends in the same
            // direction is rejected, while the reversed ends make a different key.
            const QString key = QStringLiteral("%1,%2,%3,%4")
                                    .arg(g.beginPoint.x).arg(g.beginPoint.y).arg(g.endPoint.x).arg(g.endPoint.y);
            if (seen.contains(key))
                return false;
            seen.insert(key);
            return true;
        });
}

void decodeFigGroupTable(TableContext &ctx, const FileTocEntry &entry)
{
    const std::optional<RowTable> table = openRowTable(ctx, entry);
    if (!table)
        return;
    const TableView &t = table->t;
    decodeRows<FigGroupRecord>(
        ctx, *table,
        {text<&FigGroupRecord::name>(member::FigGroup::Name, Convert::StringKeyElseNameRef,
              ColumnForm::WordsElseIndexes),
         number(member::FigGroup::FirstMem, &FigGroupRecord::firstMem),
         number(member::FigGroup::Extra, &FigGroupRecord::column304Value)},
        ctx.results.figGroups, [&](quint32 r, FigGroupRecord &f) {
            // Without a readable origin or box, originSet and bboxSet stay false.
            if (const std::optional<Point> origin = rowPair(t, member::FigGroup::Origin, r)) {
                f.origin = *origin;
                f.originSet = true;
            }
            if (const std::optional<Box> box = rowQuad(t, member::FigGroup::Box, r)) {
                f.bbox = *box;
                f.bboxSet = true;
            }
            if (const std::optional<quint16> h = table->kinds.at(r)) {
                // Bits 0–2 give the kind, bits 3–4 the state and bit 5 the ordered flag; kind word
                // 0x2B gives kind 3, state 1 and ordered.
                f.kindBits = quint8(*h & 7);
                f.stateBits = quint8((*h >> 3) & 3);
                f.ordered = (*h >> 5) & 1;
            }
            return true;
        });
}

void decodeFigGroupMemTable(TableContext &ctx, const FileTocEntry &entry)
{
    // These rows have no callback, so every row is kept with only its four number fields.
    if (const std::optional<RowTable> table = openRowTable(ctx, entry))
        decodeRows<FigGroupMemRecord>(ctx, *table,
                                      {number(member::FigGroupMem::FigType, &FigGroupMemRecord::figType),
                                       number(member::FigGroupMem::FigIndex, &FigGroupMemRecord::figIndex),
                                       number(member::FigGroupMem::FigGroup, &FigGroupMemRecord::figGroup),
                                       number(member::FigGroupMem::Extra, &FigGroupMemRecord::column303Value)},
                                      ctx.results.figGroupMems);
}

} // namespace oa
