// Member rows of cellList3d, one node of the host's list of a 3D design's cells. Every node borrows.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::cellList3d> : BindingClass
{
    static constexpr auto rows = sb::rows(
        property<Obj<kind::cellList3d>>("nextCell", 302),
        property<Obj<kind::cell3d>>("thisCell", 304));
    static constexpr bool complete = true;
};

} // namespace sb
