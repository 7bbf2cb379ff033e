// Member rows of layout3d, the 3D window of a layout window: the road to its drawingField3d.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::layout3d> : BindingClass
{
    using S = QString;
    static constexpr auto rows = sb::rows(
        method<void()>("closeDesign", 987),
        method<void(int, int)>("addFunctionKey", 988),
        method<void(int, S, S, S)>("addMacroKey", 989),
        method<void(S, S, S)>("addMacroToolButton", 990),
        property<S>("filename", 991),
        property<S>("macroToolbarName", 993),
        property<Obj<kind::drawingField3d>>("drawing", 995));
    static constexpr bool complete = true;
};

} // namespace sb
