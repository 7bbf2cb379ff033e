// Member rows of layer, one layer of the host's layer table (reached through layers.num and number).
#pragma once

#include "../ClassCatalog.h"

namespace sb {

// The class has twenty methods and five properties, all on one layer object, with no constructor
// and no static member.
template <> struct ClassMembers<kind::layer> : BindingClass
{
    using S = QString;
    // setColor is overloaded, taking either three integers or one string, and the call's arguments
    // pick the row. Property rows are numbered two apart (866 to 874), while method rows advance
    // by one.
    static constexpr auto rows = sb::rows(
        method<void(int, int)>("set3dView", 846),
        method<int()>("get3dLevel", 847),
        method<int()>("get3dThickness", 848),
        method<void()>("enable", 849),
        method<void()>("disable", 850),
        method<void(int, int, int)>("setColor", 851),
        method<void(S)>("setColor", 852),
        method<int()>("red", 853),
        method<int()>("green", 854),
        method<int()>("blue", 855),
        method<void(int)>("setStyle", 856),
        method<int()>("getStyle", 857),
        method<bool()>("isEnabled", 858),
        method<bool()>("isConductor", 859),
        method<bool()>("isVia", 860),
        method<bool(int)>("isVisible", 861),
        method<void(int, int)>("setDatatypesVisible", 862),
        method<void()>("setDatatypesVisibleAll", 863),
        method<void(int, int)>("setDatatypesInvisible", 864),
        method<void(S)>("setCustomStyle", 865),
        property<S>("name", 866),
        property<bool>("visible", 868),
        property<S>("shortkey", 870),
        property<int>("mapToLayer", 872),
        property<int>("mapToDatatype", 874));
    // Of the rows that return a bool, only isVisible takes an argument. The datatype rows take two
    // integers, except setDatatypesVisibleAll, which takes none.
    static constexpr bool complete = true;
};

} // namespace sb
