// cbstdint: the limits of the fixed-width integer types, SIZE_MAX, NULL and the boolean header's
// marker; macros only.
#include "BindingTables.h"

#include <cstdint>

const BindingTable &stdintBinding()
{
    static_assert(SIZE_MAX == UINT64_MAX, "SIZE_MAX is written as the 64-bit limit");
    static const BindingTable table{
        {"stdint.h", "stddef.h", "stdbool.h"},
        {
            macro("INT8_MIN", "-128"),
            macro("INT8_MAX", "127"),
            macro("UINT8_MAX", "255"),
            macro("INT16_MIN", "-32768"),
            macro("INT16_MAX", "32767"),
            macro("UINT16_MAX", "65535"),
            // The plain negative forms would negate a literal one beyond the type's maximum.
            macro("INT32_MIN", "(-2147483647-1)"),
            macro("INT32_MAX", "2147483647"),
            macro("UINT32_MAX", "4294967295"),
            macro("INT64_MIN", "(-9223372036854775807-1)"),
            macro("INT64_MAX", "9223372036854775807"),
            macro("UINT64_MAX", "18446744073709551615"),
            macro("SIZE_MAX", "18446744073709551615"),
            macro("NULL", "0"),
            macro("__bool_true_false_are_defined", "1"),
        }};
    return table;
}
