// cbcstring: the C library's memory block functions. A missing block or a count of 0 or less makes
// no call.
#include "BindingTables.h"

#include <cstdint>
#include <cstring>

namespace {

bool overlap(const void *a, const void *b, int count)
{
    const auto x = reinterpret_cast<std::uintptr_t>(a);
    const auto y = reinterpret_cast<std::uintptr_t>(b);
    return x < y + static_cast<std::uintptr_t>(count) && y < x + static_cast<std::uintptr_t>(count);
}

// Overlapping blocks, which memcpy leaves undefined, are copied as memmove does.
void *memcpyWrap(void *to, const void *from, int count)
{
    if (to && from && count > 0) {
        if (overlap(to, from, count))
            clib::memmove(to, from, count);
        else
            clib::memcpy(to, from, count);
    }
    return to;
}

void *memmoveWrap(void *to, const void *from, int count)
{
    if (to && from && count > 0)
        clib::memmove(to, from, count);
    return to;
}

void *memsetWrap(void *to, int value, int count)
{
    if (to && count > 0)
        clib::memset(to, value, count);
    return to;
}

int memcmpWrap(const void *a, const void *b, int count)
{
    if (count <= 0)
        return 0;
    if (!a)
        return b ? -1 : 0;
    if (!b)
        return 1;
    return clib::memcmp(a, b, count);
}

} // namespace

const BindingTable &cstringBinding()
{
    static const BindingTable table{
        {"string.h", "cstring"},
        {
            function<memcpyWrap>("memcpy"),
            function<memmoveWrap>("memmove"),
            function<memsetWrap>("memset"),
            function<memcmpWrap>("memcmp"),
        }};
    return table;
}
