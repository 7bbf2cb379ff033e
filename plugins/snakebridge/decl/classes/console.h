// Member rows of console, the host's consoles: static members only.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::console> : BindingClass
{
    using S = QString;
    static constexpr auto rows = sb::rows(
        staticMethod<bool(S, S, Obj<kind::stringList>)>("openConsole", 340),
        staticMethod<bool(S)>("exists", 341),
        staticMethod<void(S, S)>("send", 342));
    static constexpr bool complete = true;
};

} // namespace sb
