// Member rows of netList, one netlist of the host's netlist tool: its nodes, devices and cell name.
// Every object borrows its netlist; the node lists are fresh and owned.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::netList> : BindingClass
{
    using S = QString;
    static constexpr auto rows = sb::rows(
        method<Owned<kind::stringList>()>("getExternalNodes", 1000),
        method<Owned<kind::stringList>()>("getNodes", 1001),
        method<int(S)>("getNode", 1002),
        method<int()>("devicesCount", 1003),
        method<Obj<kind::netListDevice>(int)>("getDevice", 1004),
        property<S>("cellname", 1005));
    static constexpr bool complete = true;
};

} // namespace sb
