// cbstdlib: number conversions and absolute values. A missing text gives 0 without a C call.
#include "BindingTables.h"

#include <cstdlib>
#include <limits>

namespace {

int atoiWrap(const char *text) { return text ? clib::atoi(text) : 0; }
double atofWrap(const char *text) { return text ? clib::atof(text) : 0.0; }

std::int64_t strtolWrap(const char *text, int base) { return text ? clib::strtoll(text, nullptr, base) : 0; }

// The smallest value has no positive counterpart: it stays itself rather than overflow.
int absWrap(int value) { return value == std::numeric_limits<int>::min() ? value : std::abs(value); }

std::int64_t labsWrap(std::int64_t value)
{
    return value == std::numeric_limits<std::int64_t>::min() ? value : std::abs(value);
}

} // namespace

const BindingTable &stdlibBinding()
{
    static const BindingTable table{
        {"stdlib.h", "cstdlib"},
        {
            function<atoiWrap>("atoi"),
            function<atofWrap>("atof"),
            function<strtolWrap>("strtol"),
            function<absWrap>("abs"),
            function<labsWrap>("labs"),
        }};
    return table;
}
