// Member rows of intList, the host's list of integers.
#pragma once

#include "../NumericListRows.h"

namespace sb {

template <> struct ClassMembers<kind::intList> : EngineClass
{
    static constexpr auto rows = numericListRows<int>(832);
    static constexpr bool complete = true;
};

} // namespace sb
