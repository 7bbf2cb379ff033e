// Property table with its value sub-tables, the general name table and the PR boundary table.
#include <diZedeLib/writer/ObjectTables.h>

#include <diZedeLib/writer/ColumnBlock.h>
#include <diZedeLib/writer/ColumnForms.h>
#include <diZedeLib/writer/ShapeSubTables.h>
#include <diZedeLib/writer/ShapeTables.h>

#include <cstring>
#include <map>

namespace oa {

namespace {

BlockColumn uintColumn(quint64 id, QList<quint32> values)
{
    return emitterColumn(id, [values = std::move(values)](ByteWriter &w) { packUIntArray(w, values); });
}

// The types the writer does not store share the string column (the writer refuses them first).
quint64 groupMember(quint8 type)
{
    return isWritableValueType(type) ? valuesMember(PropValueType(type)) : member::Prop::StringValues;
}

// Application values: a nested table whose member 0x300 names each value's type (string offset + 1)
// and whose member 0x301 holds the bytes in a heap (each row's start + 1 and its length + 1).
QByteArray appValueSubTable(const QList<WritePropRecord> &props, const QList<quint32> &members,
                            const QList<quint32> &typeOffsets, quint32 phase)
{
    QList<quint32> types, starts, lengths;
    QByteArray heap;
    for (quint32 i : members) {
        const WritePropRecord &p = props.at(i);
        types.append((i < quint32(typeOffsets.size()) ? typeOffsets.at(i) : 0) + 1);
        starts.append(p.appData.isEmpty() ? 0 : quint32(heap.size() + 1));
        lengths.append(p.appData.isEmpty() ? 0 : quint32(p.appData.size() + 1));
        heap += p.appData;
    }
    const quint32 m = quint32(members.size());
    const QList<BlockColumn> columns = {
        uintColumn(0x300, types),
        emitterColumn(0x301, [&](ByteWriter &w) { writeHeapColumn(w, starts, lengths, heap); }),
    };
    return writeColumnBlock(m, columns, 0, m, phase, true);
}

} // namespace

QByteArray buildValueSubTable(quint8 type, const QList<WritePropRecord> &props, const QList<quint32> &members,
                              const QList<quint32> &stringOffsets, quint32 phase)
{
    // The types the writer does not store take the string form, as groupMember gives them its column.
    const PropValueType form = isWritableValueType(type) ? PropValueType(type) : PropValueType::String;
    const BlockColumn c = emitterColumn(0x300, [&, form](ByteWriter &w) {
        switch (form) {
        case PropValueType::Int:
            w.u32(kArrayMarker);
            for (quint32 i : members)
                w.i32(props.at(i).intValue);
            break;
        case PropValueType::Float:
            w.u32(kArrayMarker);
            for (quint32 i : members) {
                quint32 bits = 0;
                const float f = props.at(i).floatValue;
                std::memcpy(&bits, &f, sizeof bits);
                w.u32(bits);
            }
            break;
        case PropValueType::Double:
            w.u32(kArrayMarker);
            // Readers take the values right behind the marker, 8 bytes each.
            for (quint32 i : members) {
                quint64 bits = 0;
                const double d = props.at(i).doubleValue;
                std::memcpy(&bits, &d, sizeof bits);
                w.u64(bits);
            }
            break;
        case PropValueType::Boolean: {
            w.u32(kArrayMarker);
            w.u32(1);
            quint8 byte = 0;
            int bit = 0;
            for (quint32 i : members) {
                if (props.at(i).boolValue)
                    byte |= quint8(1u << bit);
                if (++bit == 8) {
                    w.u8(byte);
                    byte = 0;
                    bit = 0;
                }
            }
            if (bit)
                w.u8(byte);
            break;
        }
        case PropValueType::String:
        case PropValueType::App:
        case PropValueType::Enum:
        case PropValueType::IntRange:
        case PropValueType::FloatRange:
        case PropValueType::DoubleRange:
        case PropValueType::Hier:
        case PropValueType::Time:
        case PropValueType::TimeRange: {
            // String and enum values and application values' type names: references into the
            // string table.
            QList<quint32> refs;
            for (quint32 i : members)
                refs.append((i < quint32(stringOffsets.size()) ? stringOffsets.at(i) : 0) + 1);
            packUIntArray(w, refs);
            break;
        }
        }
        w.padTo(4);
    });
    const quint32 m = quint32(members.size());
    return writeColumnBlock(m, {c}, 0, m, phase, true);
}

QByteArray buildPropTable(const QList<WritePropRecord> &props, const QList<quint32> &nameOffsets,
                          const QList<quint32> &stringOffsets)
{
    const qsizetype n = props.size();
    QList<quint32> names, owners, ownerTypes, groupPos;
    QList<quint16> types;
    std::map<quint8, QList<quint32>> groups; // ordered by value type
    for (qsizetype i = 0; i < n; ++i) {
        const WritePropRecord &p = props.at(i);
        names.append((i < nameOffsets.size() ? nameOffsets.at(i) : 0) + 1);
        owners.append(p.owner < 0 ? 0 : quint32(p.owner) + 1);
        ownerTypes.append(quint32(p.ownerType) + 1);
        QList<quint32> &g = groups[p.valueType];
        g.append(quint32(i));
        groupPos.append(quint32(g.size()));
        types.append(quint16(p.valueType & 15));
    }
    QList<BlockColumn> columns = {uintColumn(0x300, names), uintColumn(0x301, owners), uintColumn(0x302, ownerTypes),
                                  uintColumn(0x104, groupPos),
                                  emitterColumn(0x103, [types](ByteWriter &w) { packInt16Array(w, types); })};
    for (const auto &[type, members] : groups) {
        columns.append(emitterColumn(groupMember(type), [&, type = type, members = members](ByteWriter &w) {
            const quint32 phase = quint32(w.size() % 8);
            w.bytes(type == 5 ? appValueSubTable(props, members, stringOffsets, phase)
                              : buildValueSubTable(type, props, members, stringOffsets, phase));
        }));
    }
    return writeColumnBlock(quint32(n), columns, 0, quint32(n), 0, true);
}

QByteArray buildNameTable(const QList<quint32> &entries)
{
    const BlockColumn c = emitterColumn(0x101, [&entries](ByteWriter &w) {
        w.zeros(8);
        packUIntArray(w, entries);
    });
    return writeColumnBlock(quint32(entries.size()), {c}, 0, 0, 0, false);
}

QByteArray buildBoundaryTable(const QList<QList<ObjPoint>> &polygons, const QList<ObjBox> &boxes)
{
    const qsizetype n = polygons.size();
    QList<ObjBox> bounds, given;
    for (qsizetype i = 0; i < n; ++i) {
        bounds.append(pointsBox(polygons.at(i)));
        const ObjBox b = i < boxes.size() ? boxes.at(i) : ObjBox{};
        given.append(b.x2 >= b.x1 && b.y2 >= b.y1 ? b : ObjBox{});
    }
    auto boxWords = [](ByteWriter &w, const QList<ObjBox> &list) {
        for (const ObjBox &b : list) {
            w.i32(b.x1);
            w.i32(b.y1);
            w.i32(b.x2);
            w.i32(b.y2);
        }
    };
    const QList<BlockColumn> columns = {
        uintColumn(0x300, QList<quint32>(n, 0)),
        emitterColumn(0x301,
                      [&](ByteWriter &w) {
                          w.u32(0);
                          boxWords(w, bounds);
                      }),
        emitterColumn(0x305,
                      [&](ByteWriter &w) {
                          w.zeros(12);
                          boxWords(w, given);
                      }),
        // This table's directory offsets stand one word before each column, which already makes
        // the spare word that readers skip before a nested sub-table: the block starts right here.
        // A spare word after it keeps its last word inside the member as the directory gives it.
        emitterColumn(0x308, [&](ByteWriter &w) {
            w.bytes(buildGeomSubTable(polygons, quint32((w.size() + 4) % 8)).mid(4));
            w.u32(0);
        }),
        emitterColumn(0x103, [n](ByteWriter &w) { packInt16Array(w, QList<quint16>(n, 1)); }),
    };
    return writeColumnBlock(quint32(n), columns, 0, quint32(n), 0, true);
}

} // namespace oa
