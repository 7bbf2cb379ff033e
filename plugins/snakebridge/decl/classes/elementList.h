// Member rows of elementList, one node of the host's list of a cell's elements: its element, the next
// node, and the nodes of one layer. Every node borrows.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::elementList> : BindingClass
{
    using EList = Obj<kind::elementList>;
    static constexpr auto rows = sb::rows(
        method<EList(Short)>("firstOnLayer", 813),
        method<EList(Short)>("nextOnLayer", 814),
        property<Obj<kind::element>>("thisElement", 815),
        property<EList>("nextElement", 817));
    static constexpr bool complete = true;
};

} // namespace sb
