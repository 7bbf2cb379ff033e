// Via header, via and design via-parameter tables, laid out as real files lay them out: every
// array column after a spare word, so readers find its marker 4 bytes into the column.
#include <diZedeLib/writer/ViaTables.h>

#include <diZedeLib/writer/ColumnBlock.h>
#include <diZedeLib/writer/ColumnForms.h>

#include <algorithm>

namespace oa {

namespace {

constexpr quint32 kParamBlockBytes = 4 * WriteViaRecord::kParamWords;
// Flag bit 2 is set on every via of real files; bits 0-1 the kind (0 standard, 1 custom), 4-7 the
// orientation.
constexpr quint16 kViaFlagBase = 0x4;

BlockColumn spacedUIntColumn(quint64 id, QList<quint32> values)
{
    return emitterColumn(id, [values = std::move(values)](ByteWriter &w) {
        w.u32(0);
        packUIntArray(w, values);
    });
}

template <typename Field>
QList<quint32> headerValues(const QList<ViaHeaderRow> &headers, Field field)
{
    QList<quint32> out;
    out.reserve(headers.size());
    for (const ViaHeaderRow &h : headers)
        out.append(h.*field);
    return out;
}

} // namespace

ViaParamWords defaultViaParamWords()
{
    ViaParamWords w{};
    w[19] = 1;
    w[20] = 1;
    w[21] = 0xFFFFFFFFu;
    return w;
}

QByteArray buildViaHeaderTable(const QList<ViaHeaderRow> &headers)
{
    QList<BlockColumn> columns = {spacedUIntColumn(0x403, headerValues(headers, &ViaHeaderRow::defNameRef))};
    const bool anyMaster = std::any_of(headers.begin(), headers.end(), [](const ViaHeaderRow &h) { return h.libRow; });
    if (anyMaster) {
        columns.append(spacedUIntColumn(0x400, headerValues(headers, &ViaHeaderRow::libRow)));
        columns.append(spacedUIntColumn(0x401, headerValues(headers, &ViaHeaderRow::cellRow)));
        columns.append(spacedUIntColumn(0x402, headerValues(headers, &ViaHeaderRow::viewRow)));
    }
    columns.append(spacedUIntColumn(0x407, headerValues(headers, &ViaHeaderRow::paramRow)));
    return writeColumnBlock(quint32(headers.size()), columns, 0, 0, 0, false);
}

QByteArray buildViaTable(const QList<WriteViaRecord> &vias, const QList<quint32> &headerRows)
{
    QList<quint16> flags;
    flags.reserve(vias.size());
    for (const WriteViaRecord &v : vias)
        flags.append(quint16(kViaFlagBase | (v.custom ? 1 : 0) | ((code(v.orientation) & 15) << 4)));
    // The origins end where the header column's spare word and marker begin: no coordinate, so a
    // reader counting origins stops there.
    const QList<BlockColumn> columns = {
        emitterColumn(0x301,
                      [&vias](ByteWriter &w) {
                          w.u32(0);
                          w.u32(kArrayMarker);
                          for (const WriteViaRecord &v : vias) {
                              w.i32(v.origin.x);
                              w.i32(v.origin.y);
                          }
                      }),
        spacedUIntColumn(0x300, headerRows),
        emitterColumn(0x103,
                      [&flags](ByteWriter &w) {
                          w.zeros(20);
                          for (quint16 f : flags)
                              w.u16(f);
                          w.padTo(4);
                      }),
    };
    return writeColumnBlock(quint32(vias.size()), columns, 0, 0, 0, false);
}

QByteArray buildDesignViaParamTable(const QList<ViaParamWords> &blocks)
{
    // The blocks as one array of 88-byte elements. An empty array follows, as in real files: the
    // blocks' column then ends with the last block, so readers see the blocks fill it (a last
    // column would be taken to run on for a fixed length).
    const QList<BlockColumn> columns = {
        emitterColumn(0x300,
                      [&blocks](ByteWriter &w) {
                          w.u32(0);
                          w.u32(kArrayMarker);
                          w.u32(kParamBlockBytes);
                          for (const ViaParamWords &b : blocks)
                              for (quint32 word : b)
                                  w.u32(word);
                      }),
        emitterColumn(0x301,
                      [](ByteWriter &w) {
                          w.u32(kArrayMarker);
                          w.zeros(12);
                      }),
    };
    return writeColumnBlock(quint32(blocks.size()), columns, 0, 0, 0, false);
}

} // namespace oa
