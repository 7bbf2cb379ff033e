// Member rows of layerTranslator, a layer mapping table that a script makes, fills and owns.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::layerTranslator> : BindingClass
{
    static constexpr auto rows = sb::rows(
        create<void()>(876),
        method<void(int)>("mapAll", 878),
        method<int(int)>("map", 879),
        method<void(int, int)>("mapLayer", 880),
        method<void()>("invert", 881),
        method<void()>("clear", 882));
    static constexpr bool complete = true;
};

} // namespace sb
