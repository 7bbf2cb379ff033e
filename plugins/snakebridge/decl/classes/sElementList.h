// Member rows of sElementList, one node of the host's list of a sheet's or symbol's elements. Every node
// borrows.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::sElementList> : BindingClass
{
    static constexpr auto rows = sb::rows(
        property<Obj<kind::sElementList>>("nextElement", 1193),
        property<Obj<kind::sElement>>("thisElement", 1195));
    static constexpr bool complete = true;
};

} // namespace sb
