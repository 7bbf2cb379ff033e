// Design connectivity tables: nets, terminals, instance terminals, pins, globals, connect and vector defs.
#include "RowFields.h"
#include "TableDecoders.h"

#include <diZedeLib/insts/InstanceTableReader.h>

#include <QSet>

#include <algorithm>

namespace oa {

namespace {

// Bit 15 of a row's kind word marks a freed row.
constexpr quint16 kUnusedRowBit = 0x8000;

// Real files link rows of one table by distance: a stored value s names the row s / 4 ahead
// (s % 4 == 1) or behind (s % 4 == 3); any other value ends the chain.
qint64 linkedRow(quint32 s, quint32 row)
{
    const qint64 step = qint64(s >> 2);
    switch (s & 3) {
    case 1: return qint64(row) + step;
    case 3: return qint64(row) - step;
    default: return -1;
    }
}

// The most rows any table of the object code declares (0 without one): the rows its decoder reads.
qint64 mostRows(const TableContext &ctx, quint32 objectCodeWanted)
{
    qint64 most = 0;
    for (const FileTocEntry &e : ctx.toc) {
        if (e.empty || objectCode(ctx, e) != objectCodeWanted)
            continue;
        if (const std::optional<RowTable> t = openRowTable(ctx, e))
            most = std::max<qint64>(most, t->rows);
    }
    return most;
}

// Signal type named by a connect definition's lookup text, 0 when it names none.
quint8 lookupSigType(const QString &lookup)
{
    const QString l = lookup.toLower();
    if (l.startsWith(QLatin1String("power_")))
        return 1;
    if (l.startsWith(QLatin1String("ground_")))
        return 2;
    if (l.startsWith(QLatin1String("clock_")))
        return 3;
    return 0;
}

// The instance row of each instance terminal row, by the chains that start at the instance table's
// member 0x401 (each instance's first terminal row) and go on by the terminal rows' member 0x304.
// Empty when the file holds no such chains.
QList<qint32> instanceChains(const TableContext &ctx, const TableView &instTerms, quint32 rows)
{
    const QList<qint32> next = indexColumn(instTerms, member::InstTerm::Next, rows);
    if (next.isEmpty())
        return {};
    QList<qint32> firsts;
    for (const FileTocEntry &e : ctx.toc) {
        if (e.empty || (e.dataID & kOccDataBit) || objectCode(ctx, e) != code(DesignCode::Inst))
            continue;
        const std::optional<TableView> inst = openTable(ctx, e);
        if (!inst)
            continue;
        // The column runs on past the used rows; only the table's rows are instances.
        firsts = indexColumn(*inst, member::Inst::FirstInstTerm, inst->rows().value_or(0));
        break;
    }
    QList<qint32> owner(qsizetype(rows), -1);
    bool any = false;
    for (qsizetype i = 0; i < firsts.size(); ++i) {
        // Every row belongs to one instance at most, so a corrupt chain cannot loop.
        for (qint64 r = firsts.at(i); r >= 0 && r < qint64(rows) && owner.at(r) == -1;
             r = linkedRow(quint32(at(next, quint32(r))) + 1u, quint32(r))) {
            owner[r] = qint32(i);
            any = true;
        }
    }
    return any ? owner : QList<qint32>();
}

// The net's signal type from the nested table of its kind (member 0x301 + kind): a byte array, else
// an index array, read at the row the table's row map (rowMap, member 0x105) gives.
quint8 netSignalType(const TableContext &ctx, const TableView &t, const QList<qint32> &rowMap, quint32 row,
                     quint8 kind)
{
    const quint64 typesMember = member::Net::SigTypes + std::min<quint8>(kind, 3);
    const qint64 s = t.column(typesMember);
    if (s < 0)
        return 0;
    const quint64 ext = t.columnExtent(typesMember, 512);
    const qint64 nestedEnd = t.endOf(s, ext);
    const std::optional<TableView> &nested = openTable(ctx, s, nestedEnd);
    if (!nested || !nested->has(member::ValueColumn::Values))
        return 0;
    if (rowMap.size() > qsizetype(row) && rowMap.at(row) != -1)
        row = quint32(rowMap.at(row));
    const qint64 c = nested->column(member::ValueColumn::Values);
    const quint64 g = nested->columnExtent(member::ValueColumn::Values, 256);
    const qint64 end = g > quint64(std::max<qint64>(0, nestedEnd - c)) ? nestedEnd : c + qint64(g);
    const ByteView &file = t.file();
    for (qint64 probe : {8, 4, 0, 12, 16}) {
        const qint64 p = c + probe;
        if (p + 8 > end || !isArrayMarker(file.tryU32(p).value_or(0)) || file.tryU32(p + 4) != 1u)
            continue;
        if (p + 9 + qint64(row) > end)
            continue;
        const std::optional<quint8> v = file.tryU8(p + 8 + row);
        if (v && *v < 10)
            return *v;
    }
    const std::optional<QList<qint32>> &values = readColumn(ctx, readColumnIndexes, c, end);
    if (values && values->size() > qsizetype(row)) {
        const qint32 v = values->at(row);
        if (v >= 0 && v <= 9)
            return quint8(v);
        return v == 10 ? 9 : 0;
    }
    return 0;
}

// Net signal types named by connect definitions: the first definition (in list order) with a signal
// type per default name; a net takes the earliest whose default name begins the net's name.
class ConnectDefTypes {
public:
    explicit ConnectDefTypes(const QList<ConnectDefRecord> &defs) : m_defs(defs)
    {
        for (qsizetype i = 0; i < defs.size(); ++i) {
            const ConnectDefRecord &d = defs.at(i);
            if (d.defaultName.isEmpty() || lookupSigType(d.lookup) == 0 || m_byName.contains(d.defaultName))
                continue;
            m_byName.insert(d.defaultName, i);
            if (!m_lengths.contains(d.defaultName.size()))
                m_lengths.append(d.defaultName.size());
        }
    }
    quint8 of(const QString &name) const
    {
        qsizetype best = -1;
        for (qsizetype len : m_lengths) {
            if (len > name.size())
                continue;
            const qsizetype i = m_byName.value(name.left(len), -1);
            if (i >= 0 && (best < 0 || i < best))
                best = i;
        }
        return best >= 0 ? lookupSigType(m_defs.at(best).lookup) : 0;
    }

private:
    const QList<ConnectDefRecord> &m_defs;
    QHash<QString, qsizetype> m_byName;
    QList<qsizetype> m_lengths;
};

} // namespace

quint8 connectDefSigType(const TableContext &ctx, const QString &name)
{
    for (const ConnectDefRecord &d : ctx.results.connectDefs) {
        if (d.defaultName.isEmpty() || !name.startsWith(d.defaultName))
            continue;
        if (const quint8 s = lookupSigType(d.lookup))
            return s;
    }
    return 0;
}

void decodeNetTable(TableContext &ctx, const FileTocEntry &entry)
{
    const std::optional<RowTable> table = openRowTable(ctx, entry);
    if (!table)
        return;
    QSet<qint32> globalObjects;
    for (const GlobalMemRecord &g : ctx.results.globalMems)
        globalObjects.insert(g.object);
    const ConnectDefTypes connectDefs(ctx.results.connectDefs);
    QSet<QString> taken;
    const QList<qint32> rowMap = indexColumn(table->t, member::Any::RowMap, table->rows);
    decodeRows<NetRecord>(ctx, *table,
                          {text<&NetRecord::name>(member::Net::Name, Convert::NameTable),
                           number(member::Net::FirstTerm, &NetRecord::firstTerm)},
                          ctx.results.nets, [&](quint32 r, NetRecord &n) {
                              // A freed row keeps a stale word in its name column; it must not take
                              // the name of the live net that later rows still carry.
                              const quint16 k = table->kinds.at(r).value_or(0);
                              if (k & kUnusedRowBit)
                                  return false;
                              if (n.name.isEmpty())
                                  n.name = QStringLiteral("N__%1").arg(n.id);
                              if (taken.contains(n.name))
                                  return false; // a later row of an already taken name yields no record
                              taken.insert(n.name);
                              n.kind = k != 0 ? quint8(k & 3) : 3;
                              n.inBlock = k & 4;
                              n.inModule = k & 8;
                              n.sigType = netSignalType(ctx, table->t, rowMap, r, n.kind);
                              if (n.sigType == 0)
                                  n.sigType = connectDefs.of(n.name);
                              n.isGlobal = globalObjects.contains(qint32(r));
                              return true;
                          });
}

void decodeTermTable(TableContext &ctx, const FileTocEntry &entry)
{
    const std::optional<RowTable> table = openRowTable(ctx, entry);
    if (!table)
        return;
    decodeRows<TermRecord>(ctx, *table, {text<&TermRecord::name>(member::Term::Name, Convert::NameTable)},
                           ctx.results.terms, [&](quint32 r, TermRecord &term) {
                               if (term.name.isEmpty())
                                   term.name = QStringLiteral("T__%1").arg(term.id);
                               const quint16 k = table->kinds.at(r).value_or(0);
                               term.kind = k != 0 ? quint8(k & 3) : 3;
                               term.termType = quint8((k >> 4) & 7);
                               // A freed row stays in the list (pins name terminals by row) but is no
                               // terminal: placements number their master's terminals without it.
                               term.active = (k & kUnusedRowBit) ? 0 : 1;
                               return true;
                           });
}

void decodeInstTermTable(TableContext &ctx, const FileTocEntry &entry)
{
    const std::optional<RowTable> table = openRowTable(ctx, entry);
    if (!table)
        return;
    const TableView &t = table->t;
    // An instance column names each row's instance directly; real files instead chain the rows
    // of each instance from the instance table.
    QList<qint32> insts = t.has(member::InstTerm::Inst) ? indexColumn(t, member::InstTerm::Inst, table->rows)
                                                        : instanceChains(ctx, t, table->rows);
    if (insts.isEmpty())
        insts = indexColumn(t, member::Any::RowMap, table->rows);
    // An index names a row of an instance table the file holds (the one the instance step reads,
    // or one that opens as an object table), or no instance.
    const std::optional<TableView> stepTable =
        InstanceTableReader::findTable(ctx.file, ctx.dataTblMap, ctx.toc, code(DesignCode::Inst), kInstDefaultId);
    const qint64 instRows =
        std::max<qint64>(stepTable ? stepTable->rows().value_or(0) : 0, mostRows(ctx, code(DesignCode::Inst)));
    const qint64 netRows = mostRows(ctx, code(DesignCode::Net));
    decodeRows<InstTermRecord>(ctx, *table,
                               {number(member::InstTerm::Net, &InstTermRecord::net),
                                number(member::InstTerm::Term, &InstTermRecord::term)},
                               ctx.results.instTerms, [&](quint32 r, InstTermRecord &it) {
                                   it.inst = at(insts, r);
                                   if (it.inst < 0 || it.inst >= instRows)
                                       it.inst = -1;
                                   // Stored 0-based, -1 for none; made 1-based, it names a row of the
                                   // net tables or none.
                                   it.net = it.net < 0 || it.net >= netRows ? -1 : it.net + 1;
                                   const quint16 k = table->kinds.at(r).value_or(0);
                                   it.kind = quint8(k & 3);
                                   it.implicit = k & 0x4;
                                   it.inBlock = k & 0x20;
                                   it.inModule = k & 0x40;
                                   return true;
                               });
}

void decodePinTable(TableContext &ctx, const FileTocEntry &entry)
{
    if (const std::optional<RowTable> table = openRowTable(ctx, entry))
        decodeRows<PinRecord>(
            ctx, *table,
            {text<&PinRecord::name>(member::Pin::Name, Convert::NameRef, ColumnForm::WordsElseIndexes),
             number(member::Pin::Term, &PinRecord::term)},
            ctx.results.pins);
}

void decodeGlobalMemTable(TableContext &ctx, const FileTocEntry &entry)
{
    if (const std::optional<RowTable> table = openRowTable(ctx, entry))
        decodeRows<GlobalMemRecord>(ctx, *table,
                                    {number(member::GlobalMem::Global, &GlobalMemRecord::global),
                                     number(member::GlobalMem::Object, &GlobalMemRecord::object)},
                                    ctx.results.globalMems, [](quint32, GlobalMemRecord &g) {
                                        g.objectType = g.object != -1 ? qint32(DesignCode::Net) : -1;
                                        return true;
                                    });
}

void decodeConnectDefTable(TableContext &ctx, const FileTocEntry &entry)
{
    if (const std::optional<RowTable> table = openRowTable(ctx, entry))
        decodeRows<ConnectDefRecord>(ctx, *table,
                                     {text<&ConnectDefRecord::lookup>(member::ConnectDef::Lookup, Convert::NameRef,
                                           ColumnForm::WordsElseIndexes),
                                      text<&ConnectDefRecord::defaultName>(member::ConnectDef::DefaultName,
                                           Convert::NameRef, ColumnForm::WordsElseIndexes),
                                      number(member::ConnectDef::Object, &ConnectDefRecord::object)},
                                     ctx.results.connectDefs);
}

void decodeVectorInstDefTable(TableContext &ctx, const FileTocEntry &entry)
{
    // The fixed map of compressed designs gives section 31 this code; it is no table.
    if (entry.dataID == id(SectionId::DataTblMapDM4FixedTbls))
        return;
    if (const std::optional<RowTable> table = openRowTable(ctx, entry))
        decodeRows<VectorInstDefRecord>(
            ctx, *table,
            {text<&VectorInstDefRecord::name>(member::VectorInstDef::Name, Convert::NameTableElseNameRef),
             number(member::VectorInstDef::Start, &VectorInstDefRecord::start),
             number(member::VectorInstDef::Stop, &VectorInstDefRecord::stop)},
            ctx.results.vectorInstDefs,
            [](quint32, const VectorInstDefRecord &v) { return !v.name.isEmpty() || v.start != -1 || v.stop != -1; });
}

} // namespace oa
