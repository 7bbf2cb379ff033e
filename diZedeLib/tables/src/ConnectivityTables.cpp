// Design connectivity tables: nets, terminals, instance terminals, pins, globals, connect and vector defs.
#include <diZedeLib/tables/OaTableDecoder.h>
#include "ColumnAccess.h"

#include <QSet>

#include <algorithm>

namespace oa {

namespace {

// Object type code of the design's instance table (read by the instance step, not dispatched here).
constexpr quint32 kInstTableCode = 18;
// Bit 15 of a row's kind word marks a freed row.
constexpr quint16 kUnusedRowBit = 0x8000;

// Real files link rows of one table by distance: a stored value s names the row s / 4 ahead
// (s % 4 == 1) or behind (s % 4 == 3); any other value ends the chain.
qint64 linkedRow(quint32 s, quint32 row)
{
    const qint64 step = qint64(s >> 2);
    switch (s & 3) {
    case 1:
        return qint64(row) + step;
    case 3:
        return qint64(row) - step;
    default:
        return -1;
    }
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
QList<qint32> instanceChains(OaTableDecoder &decoder, const TableSpan &instTerms, quint32 rows,
                             const QList<FileTocEntry> &toc, const QHash<quint64, quint32> &dataTblMap)
{
    const QList<qint32> next = decoder.columnIndexes(instTerms, 0x304);
    if (next.isEmpty())
        return {};
    QList<qint32> firsts;
    for (const FileTocEntry &e : toc) {
        TableSpan inst;
        if (e.empty || (e.dataID & kOccDataBit) || dataTblMap.value(e.dataID, ~0u) != kInstTableCode
            || !decoder.openTable(e, inst))
            continue;
        // The column runs on past the used rows; only the table's rows are instances.
        firsts = decoder.columnIndexes(inst, 0x401).mid(0, qsizetype(decoder.tableRowCount(inst)));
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

} // namespace

quint8 OaTableDecoder::connectDefSigType(const QString &name) const
{
    for (const ConnectDefRecord &d : results.connectDefs) {
        if (d.defaultName.isEmpty() || !name.startsWith(d.defaultName))
            continue;
        if (const quint8 s = lookupSigType(d.lookup))
            return s;
    }
    return 0;
}

void OaTableDecoder::decodeNetTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    const QList<qint32> nameNumbers = columnIndexes(t, 0x309);
    const QList<qint32> firstTerms = columnIndexes(t, 0x302);

    // Built once per table, so that each row costs a lookup rather than a scan of the lists.
    QSet<qint32> globalObjects;
    for (const GlobalMemRecord &g : results.globalMems)
        globalObjects.insert(g.object);
    // The first connect definition (in list order) with a signal type, per default name; a net's
    // type comes from the earliest such definition whose default name begins the net's name.
    QHash<QString, qsizetype> sigDefs;
    QList<qsizetype> lengths;
    for (qsizetype i = 0; i < results.connectDefs.size(); ++i) {
        const ConnectDefRecord &d = results.connectDefs.at(i);
        if (d.defaultName.isEmpty() || lookupSigType(d.lookup) == 0 || sigDefs.contains(d.defaultName))
            continue;
        sigDefs.insert(d.defaultName, i);
        if (!lengths.contains(d.defaultName.size()))
            lengths.append(d.defaultName.size());
    }

    QSet<QString> taken;
    for (quint32 r = 0; r < rows; ++r) {
        quint16 k = 0;
        readKindColumn(t, r, k);
        // A freed row keeps a stale word in its name column; it must not take the name of the
        // live net that later rows still carry.
        if (k & kUnusedRowBit)
            continue;
        NetRecord n;
        n.id = r + 1;
        const qint32 v = at(nameNumbers, r);
        if (v != -1)
            n.name = nameTableText(v);
        if (n.name.isEmpty())
            n.name = QStringLiteral("N__%1").arg(n.id);
        if (taken.contains(n.name))
            continue; // a later row of an already taken name yields no record
        taken.insert(n.name);
        n.kind = k != 0 ? quint8(k & 3) : 3;
        n.inBlock = k & 4;
        n.inModule = k & 8;
        n.sigType = netSignalType(t, r, n.kind);
        if (n.sigType == 0) {
            qsizetype best = -1;
            for (qsizetype len : lengths) {
                if (len > n.name.size())
                    continue;
                const qsizetype i = sigDefs.value(n.name.left(len), -1);
                if (i >= 0 && (best < 0 || i < best))
                    best = i;
            }
            if (best >= 0)
                n.sigType = lookupSigType(results.connectDefs.at(best).lookup);
        }
        n.isGlobal = globalObjects.contains(qint32(r));
        n.firstTerm = at(firstTerms, r);
        results.nets.append(n);
    }
}

void OaTableDecoder::decodeTermTable(const FileTocEntry &entry)
{
    TableSpan t;
    if (!openTable(entry, t))
        return;
    const quint32 rows = fileOrderRowCount(t);
    if (!isValidRowCount(rows, t.end - t.start))
        return;
    const QList<qint32> nameNumbers = columnIndexes(t, 0x300);
    for (quint32 r = 0; r < rows; ++r) {
        TermRecord term;
        term.id = r + 1;
        const qint32 v = at(nameNumbers, r);
        if (v != -1)
            term.name = nameTableText(v);
        if (term.name.isEmpty())
            term.name = QStringLiteral("T__%1").arg(term.id);
        quint16 k = 0;
        readKindColumn(t, r, k);
        term.kind = k != 0 ? quint8(k & 3) : 3;
        term.termType = quint8((k >> 4) & 7);
        term.active = 1;
        results.terms.append(term);
    }
}

void OaTableDecoder::decodeInstTermTable(const FileTocEntry &entry)
{
    TableSpan t;
    if (!openTable(entry, t))
        return;
    const quint32 rows = fileOrderRowCount(t);
    if (!isValidRowCount(rows, t.end - t.start))
        return;
    const QList<qint32> nets = columnIndexes(t, 0x300);
    const QList<qint32> terms = columnIndexes(t, 0x305);
    // An instance column names each row's instance directly; real files instead chain the rows
    // of each instance from the instance table.
    QList<qint32> insts =
        t.has(0x303) ? columnIndexes(t, 0x303) : instanceChains(*this, t, rows, tocEntries, dataTblMap);
    if (insts.isEmpty())
        insts = columnIndexes(t, 0x104);
    for (quint32 r = 0; r < rows; ++r) {
        InstTermRecord it;
        it.id = r + 1;
        it.inst = at(insts, r);
        const qint32 net = at(nets, r);
        // Stored 0-based, -1 for none; a negative or the largest index names no row.
        it.net = net < 0 || net == std::numeric_limits<qint32>::max() ? -1 : net + 1;
        it.term = at(terms, r);
        quint16 k = 0;
        readKindColumn(t, r, k);
        it.kind = quint8(k & 3);
        it.implicit = k & 0x4;
        it.inBlock = k & 0x20;
        it.inModule = k & 0x40;
        results.instTerms.append(it);
    }
}

void OaTableDecoder::decodePinTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    const QList<qint32> names = columnWordsElseIndexes(t, 0x300);
    const QList<qint32> terms = columnIndexes(t, 0x301);
    for (quint32 r = 0; r < rows; ++r) {
        PinRecord p;
        p.id = r + 1;
        if (r < quint32(names.size()))
            p.name = resolveNameRef(quint32(names.at(r)));
        p.term = at(terms, r);
        results.pins.append(p);
    }
}

void OaTableDecoder::decodeGlobalMemTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    const QList<qint32> objects = columnIndexes(t, 0x302);
    const QList<qint32> globals = columnIndexes(t, 0x303);
    for (quint32 r = 0; r < rows; ++r) {
        GlobalMemRecord g;
        g.id = r + 1;
        g.global = at(globals, r);
        g.object = at(objects, r);
        g.objectType = g.object != -1 ? qint32(objcode::Net) : -1;
        results.globalMems.append(g);
    }
}

void OaTableDecoder::decodeConnectDefTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    const QList<qint32> objects = columnIndexes(t, 0x300);
    const QList<qint32> lookups = columnWordsElseIndexes(t, 0x301);
    const QList<qint32> defaults = columnWordsElseIndexes(t, 0x302);
    for (quint32 r = 0; r < rows; ++r) {
        ConnectDefRecord d;
        d.id = r + 1;
        if (r < quint32(lookups.size()))
            d.lookup = resolveNameRef(quint32(lookups.at(r)));
        if (r < quint32(defaults.size()))
            d.defaultName = resolveNameRef(quint32(defaults.at(r)));
        d.object = at(objects, r);
        results.connectDefs.append(d);
    }
}

void OaTableDecoder::decodeVectorInstDefTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    const QList<qint32> names = columnIndexes(t, 0x300);
    const QList<qint32> starts = columnIndexes(t, 0x301);
    const QList<qint32> stops = columnIndexes(t, 0x302);
    for (quint32 r = 0; r < rows; ++r) {
        VectorInstDefRecord v;
        v.id = r + 1;
        const qint32 n = at(names, r);
        if (n != -1) {
            v.name = nameTableText(n);
            if (v.name.isEmpty())
                v.name = resolveNameRef(quint32(n));
        }
        v.start = at(starts, r);
        v.stop = at(stops, r);
        if (v.name.isEmpty() && v.start == -1 && v.stop == -1)
            continue;
        results.vectorInstDefs.append(v);
    }
}

} // namespace oa
