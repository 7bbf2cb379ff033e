// Member rows of sheetList, one position in the host's chain of a schematic's sheets. Every node borrows.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::sheetList> : BindingClass
{
    static constexpr auto rows = sb::rows(
        property<Obj<kind::sheet>>("thisSheet", 1578),
        property<Obj<kind::sheetList>>("nextSheet", 1580));
    static constexpr bool complete = true;
};

} // namespace sb
