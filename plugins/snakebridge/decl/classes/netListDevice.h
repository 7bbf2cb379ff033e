// Member rows of netListDevice, one device of a netlist: its connections and names. Every object borrows
// its device; the list of connection names is fresh and owned.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::netListDevice> : BindingClass
{
    using S = QString;
    static constexpr auto rows = sb::rows(
        method<int()>("connectionsCount", 1007),
        method<Owned<kind::stringList>()>("getConnectionNames", 1008),
        method<int(S)>("getNode", 1009),
        property<S>("devicename", 1010),
        property<S>("cellname", 1012));
    static constexpr bool complete = true;
};

} // namespace sb
