// Member rows of doubleList, the host's list of floats.
#pragma once

#include "../NumericListRows.h"

namespace sb {

template <> struct ClassMembers<kind::doubleList> : EngineClass
{
    static constexpr auto rows = numericListRows<double>(343);
    static constexpr bool complete = true;
};

} // namespace sb
