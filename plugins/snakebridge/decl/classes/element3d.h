// Member rows of element3d, one mesh or cell reference of a 3D cell: kind, selection, layer, name,
// visibility, colour, and geometry added from point arrays, which it lends and does not take over.
// Every object borrows its element.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::element3d> : BindingClass
{
    using S = QString;
    using PA = Obj<kind::pointArray>;
    static constexpr auto rows = sb::rows(
        method<bool()>("isCellref", 794),
        method<bool()>("isMesh", 795),
        method<void()>("selectAll", 796),
        method<void()>("deselectAll", 797),
        method<int()>("getLayer", 798),
        method<void(int)>("setLayer", 799),
        method<bool()>("isVisible", 800),
        method<int()>("getColorRed", 801),
        method<int()>("getColorGreen", 802),
        method<int()>("getColorBlue", 803),
        method<S()>("getName", 804),
        method<void(S)>("setName", 805),
        method<void(PA, int, bool)>("addPointArray", 806),
        method<void(PA, int, int)>("addSide", 807),
        method<void(PA, PA, int, int)>("addSlantSide", 808),
        property<bool>("visible", 809),
        property<bool>("select", 811));
    static constexpr bool complete = true;
};

} // namespace sb
