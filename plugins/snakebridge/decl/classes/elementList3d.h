// Member rows of elementList3d, one node of the host's list of a 3D cell's elements (its properties in
// the opposite order to elementList's). Every node borrows.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::elementList3d> : BindingClass
{
    static constexpr auto rows = sb::rows(
        property<Obj<kind::elementList3d>>("nextElement", 819),
        property<Obj<kind::element3d>>("thisElement", 821));
    static constexpr bool complete = true;
};

} // namespace sb
