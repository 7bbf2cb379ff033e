// The walk over a binding table, and the accessors of int fields.
#include "BindingTable.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// This gives null when there are no parameters. Otherwise it points into the row's own array,
// which stays valid as long as the table does, and the shown tables are static.
const MacroTypeCode *codesOf(const BindingRow &row)
{
    return row.parameterCount ? row.parameters.data() : nullptr;
}

// Each registration gets its own heap record, which is never deleted because the host keeps it for
// every later call frame.
BindingRecord *newBindingRecord(MacroRegistry *registry, const BindingRow &row, int classId)
{
    return new BindingRecord{registry, row.function, classId};
}

// Constructors pass offset 0. Field accessors pass the field's byte offset.
FieldBindingRecord *newFieldRecord(MacroRegistry *registry, int offset, int classId)
{
    return new FieldBindingRecord{registry, offset, classId};
}

// The setter's single parameter is the new int value. The array is static so the pointer handed to
// the host stays valid.
const MacroTypeCode setterParameters[] = {MacroInt};

// The decimal text of a C library constant, with a minus sign when negative.
struct DecimalText
{
    // 24 characters hold any int64 with its sign. For example, "-9223372036854775808" is 20
    // characters plus the terminator.
    explicit DecimalText(std::int64_t value) { std::snprintf(text, sizeof text, "%" PRId64, value); }
    char text[24];
};

} // namespace

void registerBindingTable(MacroRegistry *registry, const BindingTable &table)
{
    // Records are handed to the host and live as long as the process.
    int classId = 0;
    for (const BindingRow &row : table.rows) {
        switch (row.kind) {
        case BindingKind::Macro:
            // A row without text uses the decimal text of its value, so a value of -1 gives "-1".
            // The temporary lives only until the end of this call, so defineMacro must take the
            // text during the call.
            registry->defineMacro(row.name, row.text ? row.text : DecimalText(row.value).text);
            break;
        case BindingKind::Class:
            // The id returned here is carried to every following Constructor, Method and IntField
            // row until the next Class row. Such a row placed before any Class row is registered
            // with id 0.
            classId = registry->registerClass(row.name, row.sizeOrOffset, row.deleter);
            break;
        case BindingKind::Constructor:
            registry->registerConstructor(classId, row.parameterCount, codesOf(row), row.trampoline,
                                          newFieldRecord(registry, 0, classId));
            break;
        case BindingKind::Function:
            registry->registerFunction(row.name, row.result, row.parameterCount, codesOf(row), row.trampoline,
                                       newBindingRecord(registry, row, 0));
            break;
        case BindingKind::Method:
            registry->registerMethod(classId, row.name, row.result, row.parameterCount, codesOf(row),
                                     row.trampoline, newBindingRecord(registry, row, classId), false);
            break;
        case BindingKind::IntField:
            // A field becomes two methods under the same name: a getter with no parameters
            // returning int, and a setter with one int parameter returning void. Each has its own
            // record holding the same offset.
            registry->registerMethod(classId, row.name, MacroInt, 0, nullptr, &intFieldGetter,
                                     newFieldRecord(registry, row.sizeOrOffset, classId), false);
            registry->registerMethod(classId, row.name, MacroVoid, 1, setterParameters, &intFieldSetter,
                                     newFieldRecord(registry, row.sizeOrOffset, classId), false);
            break;
        }
    }
}

QStringList bindingHeaderNames(const BindingTable &table)
{
    // Header names are converted from Latin-1 and kept in table order.
    QStringList names;
    for (const char *header : table.headers)
        names << QString::fromLatin1(header);
    return names;
}

void intFieldGetter(MacroCallFrame *frame)
{
    // The host hands back the record given at registration, which for this callee is always a
    // FieldBindingRecord.
    const auto *record = static_cast<const FieldBindingRecord *>(frame->record);
    MacroRegistry *registry = record->registry;
    const char *object = static_cast<const char *>(registry->thisObject(frame));
    // Without an object there is nothing to read, so the call returns void instead of an int.
    if (!object) {
        registry->returnVoid(frame);
        return;
    }
    int value;
    // memcpy reads sizeof(int) bytes at the offset without assuming the address is aligned as an
    // int.
    std::memcpy(&value, object + record->offset, sizeof value);
    registry->returnInt(frame, value);
}

void intFieldSetter(MacroCallFrame *frame)
{
    const auto *record = static_cast<const FieldBindingRecord *>(frame->record);
    MacroRegistry *registry = record->registry;
    char *object = static_cast<char *>(registry->thisObject(frame));
    if (!object)
        return; // no return operation: the host decides what such a call yields
    // The setter's only argument, at index 0, is the value to store.
    const int value = registry->argInt(frame, 0);
    std::memcpy(object + record->offset, &value, sizeof value);
    registry->returnVoid(frame);
}
