// Instance header (one row per master), instance and vector-definition tables.
#include <diZedeLib/writer/ObjectTables.h>

#include <diZedeLib/writer/ColumnBlock.h>
#include <diZedeLib/writer/ColumnForms.h>

namespace oa {

namespace {

// Each offset is cut to 32 bits before one is added, so offset 0 becomes 1 and an offset past
// 0xFFFFFFFF wraps.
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
    // The values are moved into the emitter, so the column keeps its own list and packs it only
    // when the block is written.
    return emitterColumn(id, [values = std::move(values)](ByteWriter &w) { packUIntArray(w, values); });
}

// A nested block of packed unsigned columns, placed at the parent's current phase.
BlockColumn nestedColumn(quint64 id, QList<QList<quint32>> columns, quint32 rows)
{
    // Inner column c gets id 0x300 + c, so three lists become 0x300, 0x301 and 0x302 in the order
    // given.
    return emitterColumn(id, [columns = std::move(columns), rows](ByteWriter &w) {
        QList<BlockColumn> inner;
        for (qsizetype c = 0; c < columns.size(); ++c)
            inner.append(uintColumn(0x300 + quint64(c), columns.at(c)));
        w.bytes(writeColumnBlock(rows, inner, 0, 0, quint32(w.size() % 8), false));
    });
}

// The instance table's columns. The first block's columns are sized to the table's capacity (a power
// of two of at least 8); the array, vector and bit columns hold what their rows need.
struct InstColumns
{
    quint32 rows = 0;
    QList<quint32> header, names, status, vectorPos;
    QList<ObjPoint> origins;
    QList<quint16> flags;
    QList<quint32> dxs, dys, arrayRows, arrayColumns;
    QList<quint32> vecDef, vecStart, vecStop, bitDef, bitIndex;
    bool anyArray = false;
    quint32 vectors = 0, bits = 0;
};

quint32 tableCapacity(quint32 rows)
{
    // Doubles from 8 until it covers the rows: 0 to 8 rows give 8, 9 gives 16, 100 gives 128; the
    // 0x80000000 cap stops the loop for very large counts.
    quint32 capacity = 8;
    while (capacity < rows && capacity < 0x80000000u)
        capacity *= 2;
    return capacity;
}

InstColumns collectInstColumns(const QList<WriteInstRecord> &instances, const QList<quint32> &masterIndex,
                               const QList<qint32> &nameRows, const QList<quint32> &vectorDefIndex)
{
    InstColumns c;
    c.rows = quint32(instances.size());
    const quint32 capacity = tableCapacity(c.rows);
    // These lists are sized to the capacity, not the row count, so rows past the last instance
    // stay 0 (flags stay 1, origins stay the zero point).
    c.header = c.names = c.status = c.vectorPos = QList<quint32>(capacity, 0);
    c.origins = QList<ObjPoint>(capacity);
    c.flags = QList<quint16>(capacity, 1);
    for (quint32 i = 0; i < c.rows; ++i) {
        const WriteInstRecord &r = instances.at(i);
        // The master index is stored plus one; a row with no entry in masterIndex is written as 1.
        c.header[i] = (i < quint32(masterIndex.size()) ? masterIndex.at(i) : 0) + 1;
        const qint32 row = i < quint32(nameRows.size()) ? nameRows.at(i) : -1;
        // Name row r is stored as 2r + 1 (row 3 gives 7); a negative or missing row gives 0.
        c.names[i] = row < 0 ? 0 : 2 * quint32(row) + 1;
        c.origins[i] = r.origin;
        // The kind code sits in the low bits and the orientation's low four bits in bits 4 to 7:
        // kind 2 with orientation 3 gives 0x32.
        c.flags[i] = quint16(code(r.kind) | ((code(r.orientation) & 15) << 4));
        c.status[i] = 32;
        const quint32 def = i < quint32(vectorDefIndex.size()) ? vectorDefIndex.at(i) : 0;
        if (r.kind == InstKind::Vector) {
            // Vectors and vector bits count separately and from 1, so the first vector and the
            // first bit both get position 1 in their own nested tables.
            c.vectorPos[i] = ++c.vectors;
            c.vecDef.append(def);
            c.vecStart.append(quint32(r.rangeStart));
            c.vecStop.append(quint32(r.rangeStop));
        } else if (r.kind == InstKind::VectorBit) {
            c.vectorPos[i] = ++c.bits;
            c.bitDef.append(def);
            c.bitIndex.append(quint32(r.bitIndex));
        }
        if (r.kind == InstKind::Array) {
            // The array sub-table keeps a row for every instance; without this link the reader would
            // take another member for the row and give the array a plain instance's step.
            c.vectorPos[i] = i + 1;
            c.anyArray = true;
        }
        // Steps and counts are appended for every row; a non-array gets count 1, and an array
        // stores its count, at least 1, plus one (4 rows give 5, 0 rows give 2).
        c.dxs.append(quint32(r.dx));
        c.dys.append(quint32(r.dy));
        c.arrayRows.append(r.kind == InstKind::Array ? quint32(qMax(r.rows, 1)) + 1 : 1);
        c.arrayColumns.append(r.kind == InstKind::Array ? quint32(qMax(r.columns, 1)) + 1 : 1);
    }
    return c;
}

// The array sub-table: steps and counts of every row, placed at the parent's current phase.
BlockColumn arrayColumn(const InstColumns &c)
{
    // The lists are captured by value, so the emitter no longer depends on the InstColumns it was
    // built from.
    return emitterColumn(0x40c, [rows = c.rows, dxs = c.dxs, dys = c.dys, arrayRows = c.arrayRows,
                                 arrayColumns = c.arrayColumns](ByteWriter &w) {
        const QList<BlockColumn> inner = {
            emitterColumn(0x300, [dxs](ByteWriter &v) { writeU32List(v, dxs); }),
            emitterColumn(0x301, [dys](ByteWriter &v) { writeU32List(v, dys); }),
            uintColumn(0x302, arrayRows),
            uintColumn(0x303, arrayColumns),
        };
        // The inner block has one row per instance, matching the per-instance step and count
        // lists.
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
    // The row count comes from libOffsets alone; 16 zero bytes follow the block.
    QByteArray out = writeColumnBlock(quint32(libOffsets.size()), columns, 0, 0, 0, false);
    out.append(16, '\0');
    return out;
}

QByteArray buildInstTable(const QList<WriteInstRecord> &instances, const QList<quint32> &masterIndex,
                          const QList<qint32> &nameRows, const QList<quint32> &vectorDefIndex)
{
    const InstColumns c = collectInstColumns(instances, masterIndex, nameRows, vectorDefIndex);
    QList<BlockColumn> columns = {
        uintColumn(0x300, c.header),
        emitterColumn(0x301,
                      [origins = c.origins](ByteWriter &w) {
                          // Eight zero bytes lead, then each capacity row's x and y as signed
                          // 32-bit words, padding rows included.
                          w.zeros(8);
                          for (const ObjPoint &p : origins) {
                              w.i32(p.x);
                              w.i32(p.y);
                          }
                      }),
        uintColumn(0x407, c.names),
        emitterColumn(0x103,
                      [flags = c.flags](ByteWriter &w) {
                          // Twenty zero bytes lead, then a 16-bit flag per capacity row, padded to
                          // a 4-byte boundary.
                          w.zeros(20);
                          for (quint16 f : flags)
                              w.u16(f);
                          w.padTo(4);
                      }),
        uintColumn(0x400, c.status),
    };
    // The position column is written only when some row is a vector, a vector bit or an array.
    if (c.vectors || c.bits || c.anyArray)
        columns.append(uintColumn(0x104, c.vectorPos));
    if (c.anyArray)
        columns.append(arrayColumn(c));
    if (c.vectors)
        columns.append(nestedColumn(0x40a, {c.vecDef, c.vecStart, c.vecStop}, c.vectors));
    if (c.bits)
        columns.append(nestedColumn(0x40b, {c.bitDef, c.bitIndex}, c.bits));
    return writeColumnBlock(c.rows, columns, 0, 0, 0, false);
}

QByteArray buildVectorInstDefTable(const QList<quint32> &names, const QList<quint32> &starts,
                                   const QList<quint32> &stops)
{
    const quint32 n = quint32(names.size());
    const QList<BlockColumn> columns = {uintColumn(0x300, names), uintColumn(0x301, starts),
                                        uintColumn(0x302, stops)};
    // All three lists are taken to be as long as names, which sets the row count.
    return writeColumnBlock(n, columns, 0, n, 0, true);
}

} // namespace oa
