// Member rows of cell3d, one cell of a 3D design: selecting and editing its 3D elements, its first
// element node and its name. Every object borrows its cell.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::cell3d> : BindingClass
{
    using S = QString;
    static constexpr auto rows = sb::rows(
        method<void(S)>("selectCellref", 283),
        method<void()>("selectAll", 284),
        method<void()>("invertSelect", 285),
        method<void()>("selectVisible", 286),
        method<void()>("deselectAll", 287),
        method<void()>("meshSelect", 288),
        method<void()>("meshDeselect", 289),
        method<void()>("deleteSelect", 290),
        method<void(int)>("mirrorSelect", 291),
        method<void(int, int, int)>("moveSelect", 292),
        method<void(double, int, int, int)>("rotateSelect", 293),
        property<Obj<kind::elementList3d>>("firstElement", 294),
        property<S>("cellName", 296));
    static constexpr bool complete = true;
};

} // namespace sb
