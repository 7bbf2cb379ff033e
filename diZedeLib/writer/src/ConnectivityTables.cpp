// Net, global-member, terminal, instance-terminal and pin tables.
#include <diZedeLib/writer/ObjectTables.h>

#include <diZedeLib/writer/ColumnBlock.h>
#include <diZedeLib/writer/ColumnForms.h>

#include <QHash>

namespace oa {

namespace {

// Position + 1, 0 for none.
quint32 plusOne(qint32 v) { return v < 0 ? 0u : quint32(v) + 1; }

// The list is moved into the emitter so it lives as long as the column, which writes it in the
// full array form.
BlockColumn uintColumn(quint64 id, QList<quint32> values)
{
    return emitterColumn(id, [values = std::move(values)](ByteWriter &w) { packUIntArray(w, values); });
}

// Same as uintColumn for 16-bit values, which are written after the three fixed words.
BlockColumn int16Column(quint64 id, QList<quint16> values)
{
    return emitterColumn(id, [values = std::move(values)](ByteWriter &w) { packInt16Array(w, values); });
}

// Builds a nested column block with one byte-wide column of signal types: marker, width 1, a byte
// per type, padding. Its row count is the number of types, and phase is passed straight to
// writeColumnBlock.
QByteArray sigTypeSubTable(const QList<quint8> &types, quint32 phase)
{
    const BlockColumn c = emitterColumn(0x300, [&types](ByteWriter &w) {
        w.u32(kArrayMarker);
        w.u32(1);
        for (quint8 t : types)
            w.u8(t);
        w.padTo(4);
    });
    const quint32 n = quint32(types.size());
    return writeColumnBlock(n, {c}, 0, n, phase, true);
}

// Kind bits of a net row: inside the top block, inside the top module.
constexpr quint16 kNetInBlockBits = 0x4 | 0x8;

} // namespace

// Writes one row per net. Term and instance-term lists of the wrong length are replaced by all −1,
// so those columns become 0. Nets past the end of nameRefs get name 0.
QByteArray buildNetTable(const QList<WriteNetRecord> &nets, const QList<qint32> &nameRefs,
                         QList<qint32> firstTerms, QList<qint32> firstInstTerms)
{
    const qsizetype n = nets.size();
    if (firstTerms.size() != n)
        firstTerms = QList<qint32>(n, -1);
    if (firstInstTerms.size() != n)
        firstInstTerms = QList<qint32>(n, -1);
    QList<quint32> sigPos, zeros(n, 0), terms, instTerms, names;
    QList<quint16> kinds;
    QList<quint8> sigTypes;
    for (qsizetype i = 0; i < n; ++i) {
        // Every net we write belongs to the design's top block and module, as real files mark theirs;
        // readers list only such nets by name.
        const quint16 k = quint16((nets.at(i).flags & 3) | kNetInBlockBits);
        kinds.append(k);
        // Only nets whose low two flag bits are both set get a signal type. Their 0x104 entry is
        // the 1-based position in the sub-table and the others get 0. For example, flags 3, 1, 3
        // give 1, 0, 2.
        if ((k & 3) == 3) {
            sigTypes.append(nets.at(i).sigType);
            sigPos.append(quint32(sigTypes.size()));
        } else {
            sigPos.append(0);
        }
        terms.append(plusOne(firstTerms.at(i)));
        instTerms.append(plusOne(firstInstTerms.at(i)));
        names.append(plusOne(i < nameRefs.size() ? nameRefs.at(i) : -1));
    }
    // The signal-type sub-table is built inside its emitter, so its phase is the writer's position
    // modulo 8 at the moment that column is written.
    const QList<BlockColumn> columns = {
        uintColumn(0x104, sigPos),
        uintColumn(0x301, zeros),
        uintColumn(0x302, terms),
        uintColumn(0x303, instTerms),
        emitterColumn(0x304, [&sigTypes](ByteWriter &w) { w.bytes(sigTypeSubTable(sigTypes, quint32(w.size() % 8))); }),
        uintColumn(0x309, names),
        int16Column(0x103, kinds),
    };
    return writeColumnBlock(quint32(n), columns, 0, quint32(n), 0, true);
}

// One row per global net: its net row + 1 and its own 1-based order, with three all-zero columns.
// For example, globals {4, 9} give positions 5, 10 and order 1, 2.
QByteArray buildGlobalMemTable(const QList<quint32> &globalNets)
{
    const qsizetype m = globalNets.size();
    QList<quint32> zeros(m, 0), positions, order;
    for (qsizetype j = 0; j < m; ++j) {
        positions.append(globalNets.at(j) + 1);
        order.append(quint32(j) + 1);
    }
    const QList<BlockColumn> columns = {uintColumn(0x301, zeros), uintColumn(0x302, positions),
                                        uintColumn(0x303, order), uintColumn(0x304, zeros),
                                        uintColumn(0x305, zeros)};
    return writeColumnBlock(quint32(m), columns, 0, quint32(m), 0, true);
}

QByteArray buildTermTable(const QList<WriteTermRecord> &terms, const QList<qint32> &nameRefs)
{
    const qsizetype n = terms.size();
    QList<quint32> names, nets, zeros(n, 0);
    QList<quint16> kinds;
    for (qsizetype i = 0; i < n; ++i) {
        const WriteTermRecord &t = terms.at(i);
        names.append(plusOne(i < nameRefs.size() ? nameRefs.at(i) : -1));
        nets.append(plusOne(t.net));
        // The term type's low three bits go to bits 4–6 and the flags' low two bits to bits 0–1.
        // For example, type 2 with flags 1 gives 0x21.
        kinds.append(quint16(((t.termType & 7) << 4) | (t.flags & 3)));
    }
    const QList<BlockColumn> columns = {uintColumn(0x300, names), uintColumn(0x301, nets), uintColumn(0x302, zeros),
                                        uintColumn(0x303, zeros), int16Column(0x103, kinds)};
    return writeColumnBlock(quint32(n), columns, 0, quint32(n), 0, true);
}

// Links the instance terms of each net into a chain in row order. The hash keeps the latest row
// per net, and each new row points back to it while that row points forward. For example, nets 7,
// 3, 7 give row 0 next 3 and row 2 previous 1, both 1-based.
QByteArray buildInstTermTable(const QList<WriteInstTermRecord> &instTerms)
{
    const qsizetype n = instTerms.size();
    QList<qint32> previous(n, -1), next(n, -1);
    QHash<qint32, qint32> latestOnNet;
    QList<quint32> nets, insts, terms, nextCol, prevCol;
    for (qsizetype i = 0; i < n; ++i) {
        const WriteInstTermRecord &r = instTerms.at(i);
        nets.append(plusOne(r.net));
        insts.append(plusOne(r.inst));
        terms.append(plusOne(r.term));
        // Rows with a negative net get no next or previous link and stay out of the hash.
        if (r.net < 0)
            continue;
        const auto hit = latestOnNet.constFind(r.net);
        if (hit != latestOnNet.constEnd()) {
            previous[i] = hit.value();
            next[hit.value()] = qint32(i);
        }
        latestOnNet.insert(r.net, qint32(i));
    }
    for (qsizetype i = 0; i < n; ++i) {
        nextCol.append(plusOne(next.at(i)));
        prevCol.append(plusOne(previous.at(i)));
    }
    const QList<BlockColumn> columns = {uintColumn(0x300, nets),  uintColumn(0x301, nextCol),
                                        uintColumn(0x302, prevCol), uintColumn(0x303, insts),
                                        uintColumn(0x305, terms), int16Column(0x103, QList<quint16>(n, 32))};
    return writeColumnBlock(quint32(n), columns, 0, quint32(n), 0, true);
}

QByteArray buildPinTable(const QList<WritePinRecord> &pins, const QList<qint32> &nameRefs)
{
    const qsizetype n = pins.size();
    QList<quint32> names, terms, zeros(n, 0);
    for (qsizetype i = 0; i < n; ++i) {
        // Unlike the other tables, pin names are stored as given rather than plus one, and a
        // missing entry is 0.
        names.append(quint32(i < nameRefs.size() ? nameRefs.at(i) : 0));
        terms.append(plusOne(pins.at(i).term));
    }
    const QList<BlockColumn> columns = {uintColumn(0x300, names), uintColumn(0x301, terms), uintColumn(0x302, zeros),
                                        uintColumn(0x303, zeros), int16Column(0x103, QList<quint16>(n, 0))};
    return writeColumnBlock(quint32(n), columns, 0, quint32(n), 0, true);
}

} // namespace oa
