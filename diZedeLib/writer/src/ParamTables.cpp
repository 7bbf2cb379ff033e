// The design's parameter table: the values of parameterised masters' variants, one row per value,
// owned by the instance header that stands for the variant.
#include <diZedeLib/writer/ObjectTables.h>

#include <diZedeLib/writer/ColumnBlock.h>
#include <diZedeLib/writer/ColumnForms.h>

#include <map>

namespace oa {

namespace {

// Bits 4-5 of a row's kind word name what owns it: here an instance header.
constexpr quint16 kInstHeaderOwnerKind = quint16(code(ParamOwner::InstHeader) << 4);
// The head of the row chain as real files leave it: none, so rows are taken in row order.
constexpr quint32 kNoHead = 0xFFFFFFFFu;

BlockColumn uintColumn(quint64 id, QList<quint32> values)
{
    return emitterColumn(id, [values = std::move(values)](ByteWriter &w) { packUIntArray(w, values); });
}

// The value type a parameter is stored with: application and time values are not written, and such
// a parameter is kept as its string.
ParamValueType writtenType(ParamValueType type)
{
    switch (type) {
    case ParamValueType::Int:
    case ParamValueType::Float:
    case ParamValueType::String:
    case ParamValueType::Double:
    case ParamValueType::Boolean: return type;
    case ParamValueType::App:
    case ParamValueType::Time: break;
    }
    return ParamValueType::String;
}

WritePropRecord asProp(const WriteParamRecord &p)
{
    WritePropRecord r;
    r.name = p.name;
    r.valueType = code(propValueTypeOf(writtenType(p.valueType)));
    r.stringValue = p.stringValue;
    r.intValue = p.intValue;
    r.floatValue = p.floatValue;
    r.doubleValue = p.doubleValue;
    r.boolValue = p.boolValue ? 1 : 0;
    return r;
}

} // namespace

QByteArray buildDesignParamTable(const QList<WriteParamRecord> &params, const QList<quint32> &owners,
                                 const QList<quint32> &nameOffsets, const QList<quint32> &stringOffsets)
{
    const qsizetype n = params.size();
    QList<WritePropRecord> values;
    QList<quint32> names, ownerRefs, groupPos;
    QList<quint16> kinds;
    std::map<quint64, QList<quint32>> groups; // by sub-table member, as real files order them
    for (qsizetype i = 0; i < n; ++i) {
        const WriteParamRecord &p = params.at(i);
        values.append(asProp(p));
        names.append((i < nameOffsets.size() ? nameOffsets.at(i) : 0) + 1);
        ownerRefs.append((i < owners.size() ? owners.at(i) : 0) + 1);
        const ParamValueType type = writtenType(p.valueType);
        QList<quint32> &g = groups[valuesMember(type)];
        g.append(quint32(i));
        groupPos.append(quint32(g.size()));
        kinds.append(quint16(kInstHeaderOwnerKind | code(type)));
    }
    QList<BlockColumn> columns = {uintColumn(0x104, groupPos), uintColumn(0x300, names), uintColumn(0x301, ownerRefs),
                                  uintColumn(0x302, QList<quint32>(n, 0)),
                                  emitterColumn(0x103, [kinds](ByteWriter &w) { packInt16Array(w, kinds); })};
    for (const auto &[member, rows] : groups) {
        const quint8 type = values.at(rows.first()).valueType;
        columns.append(emitterColumn(member, [&, type, rows = rows](ByteWriter &w) {
            w.bytes(buildValueSubTable(type, values, rows, stringOffsets, quint32(w.size() % 8)));
        }));
    }
    columns.append(emitterColumn(0x303, [](ByteWriter &w) { w.u32(kNoHead); }));
    return writeColumnBlock(quint32(n), columns, 0, quint32(n), 0, true);
}

} // namespace oa
