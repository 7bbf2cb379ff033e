// Layer, Purpose and ViaDef tables of a technology file. Column offsets count from the block's lead
// word, so each column starts with its array marker (or its nested table's lead word).
#include "TechTables.h"
#include "TechHeader.h"

#include <diZedeLib/writer/ColumnBlock.h>
#include <diZedeLib/writer/ColumnForms.h>

namespace oa {

namespace {

// Kind bit of a custom via definition; layers and standard definitions have kind 0.
constexpr quint16 kCustomViaDefKind = 1;

BlockColumn uintColumn(quint64 id, QList<quint32> values)
{
    return emitterColumn(id, [values = std::move(values)](ByteWriter &w) { packUIntArray(w, values); });
}

// One byte per row after the marker and a width word of 1.
BlockColumn byteColumn(quint64 id, QList<quint8> values)
{
    return emitterColumn(id, [values = std::move(values)](ByteWriter &w) {
        w.u32(kArrayMarker);
        w.u32(1);
        for (quint8 v : values)
            w.u8(v);
    });
}

// Per-row kind words: a lead word, one count word, the width (2), then a 16-bit kind per row.
BlockColumn kindColumn(QList<quint16> kinds)
{
    return emitterColumn(0x103, [kinds = std::move(kinds)](ByteWriter &w) {
        w.u32(0);
        w.u32(1);
        w.u32(2);
        for (quint16 k : kinds)
            w.u16(k);
    });
}

// Readers take member 2 for the rows in use: the block is made with room for exactly its rows.
QByteArray techBlock(quint32 rows, const QList<BlockColumn> &columns, quint32 phase = 0)
{
    return writeColumnBlock(BlockLayout{rows, 0, rows, phase & 7u, true}, columns);
}

// A table nested in a column, placed at the parent's current phase so its directory is 8-aligned.
BlockColumn nestedColumn(quint64 id, quint32 rows, QList<BlockColumn> columns)
{
    return emitterColumn(id, [rows, columns = std::move(columns)](ByteWriter &w) {
        w.bytes(techBlock(rows, columns, quint32(w.size() % 8)));
    });
}

template <class Row, class Value>
QList<Value> columnOf(const QList<Row> &rows, Value (*value)(const Row &))
{
    QList<Value> out;
    out.reserve(rows.size());
    for (const Row &r : rows)
        out.append(value(r));
    return out;
}

} // namespace

QByteArray buildTechLayerTable(const QList<WriteTechLayer> &layers, const QList<quint32> &nameRefs)
{
    using L = WriteTechLayer;
    const quint32 rows = quint32(layers.size());
    // Routing direction, mask number (stored plus one, 0 for none) and material per row.
    const QList<BlockColumn> attributes = {
        byteColumn(0x300, columnOf<L, quint8>(layers, [](const L &l) { return quint8(l.routingDirection & 7); })),
        uintColumn(0x302, columnOf<L, quint32>(layers, [](const L &l) { return quint32(l.maskNumber) + 1; })),
        byteColumn(0x306, columnOf<L, quint8>(layers, [](const L &l) { return l.material; })),
    };
    return techBlock(rows, {uintColumn(0x300, columnOf<L, quint32>(layers, [](const L &l) { return l.number + 1; })),
                            uintColumn(0x301, nameRefs), kindColumn(columnOf<L, quint16>(layers, [](const L &l) { return l.kind; })),
                            nestedColumn(0x307, rows, attributes)});
}

QByteArray buildTechPurposeTable(const QList<WriteTechPurpose> &purposes, const QList<quint32> &nameRefs)
{
    using P = WriteTechPurpose;
    return techBlock(quint32(purposes.size()),
                     {uintColumn(0x300, columnOf<P, quint32>(purposes, [](const P &p) { return p.number + kPurposeNumberBias; })),
                      uintColumn(0x301, nameRefs)});
}

QByteArray buildTechViaDefTable(const QList<WriteViaDef> &defs, const QList<quint32> &nameRefs,
                                const QList<quint32> &layer1Rows, const QList<quint32> &layer2Rows)
{
    const quint32 rows = quint32(defs.size());
    QList<quint16> kinds;
    for (const WriteViaDef &d : defs)
        kinds.append(d.custom ? kCustomViaDefKind : 0);
    // One 88-byte parameter block per row after the marker (a custom row's sets nothing).
    const BlockColumn blocks = emitterColumn(0x202, [&defs](ByteWriter &w) {
        w.u32(kArrayMarker);
        for (const WriteViaDef &d : defs)
            for (quint32 word : d.custom ? defaultViaParamWords() : d.params)
                w.u32(word);
    });
    return techBlock(rows, {uintColumn(0x300, nameRefs), uintColumn(0x301, layer1Rows), uintColumn(0x302, layer2Rows),
                            kindColumn(kinds), nestedColumn(0x305, rows, {blocks})});
}

} // namespace oa
