// Member rows of macro, the macro that runs the script: static methods only (called, not read).
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::macro> : BindingClass
{
    static constexpr auto rows = sb::rows(
        staticMethod<QString()>("filename", 997),
        staticMethod<bool()>("isAutostart", 998),
        staticMethod<QString()>("trigger", 999));
    static constexpr bool complete = true;
};

} // namespace sb
