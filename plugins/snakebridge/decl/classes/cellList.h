// Member rows of cellList, one node of the host's list of a design's cells: the next node and its cell.
// Every node borrows.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::cellList> : BindingClass
{
    static constexpr auto rows = sb::rows(
        property<Obj<kind::cellList>>("nextCell", 298),
        property<Obj<kind::cell>>("thisCell", 300));
    static constexpr bool complete = true;
};

} // namespace sb
