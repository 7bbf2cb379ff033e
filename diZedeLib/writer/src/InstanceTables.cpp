// Instance header (one row per master), instance and vector-definition tables.
#include <diZedeLib/writer/ObjectTables.h>

#include <diZedeLib/writer/ColumnBlock.h>
#include <diZedeLib/writer/ColumnForms.h>

namespace oa {

namespace {

QList<quint32> offsetsPlusOne(const QList<quint64> &offsets)
{
    QList<quint32> out;
    out.reserve(offsets.size());
    for (quint64 o : offsets)
        out.append(quint32(o) + 1);
    return out;
}

BlockColumn uintColumn(quint64 id, QList<quint32> values)
{
    return emitterColumn(id, [values = std::move(values)](ByteWriter &w) { packUIntArray(w, values); });
}

// A nested block of packed unsigned columns, placed at the parent's current phase.
BlockColumn nestedColumn(quint64 id, QList<QList<quint32>> columns, quint32 rows)
{
    return emitterColumn(id, [columns = std::move(columns), rows](ByteWriter &w) {
        QList<BlockColumn> inner;
        for (qsizetype c = 0; c < columns.size(); ++c)
            inner.append(uintColumn(0x300 + quint64(c), columns.at(c)));
        w.bytes(writeColumnBlock(rows, inner, 0, 0, quint32(w.size() % 8), false));
    });
}

} // namespace

QByteArray buildInstHeaderTable(const QList<quint64> &libOffsets, const QList<quint64> &cellOffsets,
                                const QList<quint64> &viewOffsets)
{
    const QList<BlockColumn> columns = {uintColumn(0x400, offsetsPlusOne(libOffsets)),
                                        uintColumn(0x401, offsetsPlusOne(cellOffsets)),
                                        uintColumn(0x402, offsetsPlusOne(viewOffsets))};
    QByteArray out = writeColumnBlock(quint32(libOffsets.size()), columns, 0, 0, 0, false);
    out.append(16, '\0');
    return out;
}

QByteArray buildInstTable(const QList<WriteInstRecord> &instances, const QList<quint32> &masterIndex,
                          const QList<qint32> &nameRows, const QList<quint32> &vectorDefIndex)
{
    const quint32 n = quint32(instances.size());
    quint32 m = 8;
    while (m < n && m < 0x80000000u)
        m *= 2;
    QList<quint32> hdr(m, 0), names(m, 0), status(m, 0), vecPos(m, 0);
    QList<ObjPoint> origins(m);
    QList<quint16> flags(m, 1);
    QList<quint32> dxs, dys, rowsCol, colsCol;
    QList<quint32> vecDef, vecStart, vecStop, bitDef, bitIndex;
    bool anyArray = false;
    quint32 vectors = 0, bits = 0;
    for (quint32 i = 0; i < n; ++i) {
        const WriteInstRecord &r = instances.at(i);
        hdr[i] = (i < quint32(masterIndex.size()) ? masterIndex.at(i) : 0) + 1;
        const qint32 row = i < quint32(nameRows.size()) ? nameRows.at(i) : -1;
        names[i] = row < 0 ? 0 : 2 * quint32(row) + 1;
        origins[i] = r.origin;
        flags[i] = quint16(code(r.kind) | ((r.orientation & 15) << 4));
        status[i] = 32;
        const quint32 def = i < quint32(vectorDefIndex.size()) ? vectorDefIndex.at(i) : 0;
        if (r.kind == InstKind::Vector) {
            vecPos[i] = ++vectors;
            vecDef.append(def);
            vecStart.append(quint32(r.rangeStart));
            vecStop.append(quint32(r.rangeStop));
        } else if (r.kind == InstKind::VectorBit) {
            vecPos[i] = ++bits;
            bitDef.append(def);
            bitIndex.append(quint32(r.bitIndex));
        }
        if (r.kind == InstKind::Array) {
            // The array sub-table keeps a row for every instance; without this link the reader would
            // take another member for the row and give the array a plain instance's step.
            vecPos[i] = i + 1;
            anyArray = true;
        }
        dxs.append(quint32(r.dx));
        dys.append(quint32(r.dy));
        rowsCol.append(r.kind == InstKind::Array ? quint32(qMax(r.rows, 1)) + 1 : 1);
        colsCol.append(r.kind == InstKind::Array ? quint32(qMax(r.columns, 1)) + 1 : 1);
    }
    QList<BlockColumn> columns = {
        uintColumn(0x300, hdr),
        emitterColumn(0x301,
                      [origins](ByteWriter &w) {
                          w.zeros(8);
                          for (const ObjPoint &p : origins) {
                              w.i32(p.x);
                              w.i32(p.y);
                          }
                      }),
        uintColumn(0x407, names),
        emitterColumn(0x103,
                      [flags](ByteWriter &w) {
                          w.zeros(20);
                          for (quint16 f : flags)
                              w.u16(f);
                          w.padTo(4);
                      }),
        uintColumn(0x400, status),
    };
    if (vectors || bits || anyArray)
        columns.append(uintColumn(0x104, vecPos));
    if (anyArray) {
        columns.append(emitterColumn(0x40c, [=](ByteWriter &w) {
            const QList<BlockColumn> inner = {
                emitterColumn(0x300, [dxs](ByteWriter &v) { writeU32List(v, dxs); }),
                emitterColumn(0x301, [dys](ByteWriter &v) { writeU32List(v, dys); }),
                uintColumn(0x302, rowsCol),
                uintColumn(0x303, colsCol),
            };
            w.bytes(writeColumnBlock(n, inner, 0, 0, quint32(w.size() % 8), false));
        }));
    }
    if (vectors)
        columns.append(nestedColumn(0x40a, {vecDef, vecStart, vecStop}, vectors));
    if (bits)
        columns.append(nestedColumn(0x40b, {bitDef, bitIndex}, bits));
    return writeColumnBlock(n, columns, 0, 0, 0, false);
}

QByteArray buildVectorInstDefTable(const QList<quint32> &names, const QList<quint32> &starts,
                                   const QList<quint32> &stops)
{
    const quint32 n = quint32(names.size());
    const QList<BlockColumn> columns = {uintColumn(0x300, names), uintColumn(0x301, starts),
                                        uintColumn(0x302, stops)};
    return writeColumnBlock(n, columns, 0, n, 0, true);
}

} // namespace oa
