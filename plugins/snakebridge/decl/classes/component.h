// Member rows of component, one entry of the host's component libraries: its name and library, its
// symbols, netlist and model texts, and seven further texts. Every object borrows its component.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::component> : BindingClass
{
    using S = QString;
    static constexpr auto rows = sb::rows(
        method<void(S)>("setName", 306),
        method<void(S)>("setLibrary", 307),
        method<S()>("getLibrary", 308),
        method<S()>("getName", 309),
        method<void(S, S)>("setNameLibrary", 310),
        method<void(Obj<kind::sheet>, int)>("setSymbol", 311, a("sheet"), a("pos", 0)),
        method<Obj<kind::symbol>(int)>("getSymbol", 312, a("pos", 0)),
        method<void(Obj<kind::netList>)>("createSymbol", 313),
        method<void(S, S)>("setNetlist", 314),
        method<void(S, S)>("setModel", 315),
        property<S>("description", 316),
        property<S>("label", 318),
        property<S>("prefix", 320),
        property<S>("layout", 322),
        property<S>("extractionMethod", 324),
        property<S>("extractionParameter", 326),
        property<S>("extractionDeviceParameter", 328));
    static constexpr bool complete = true;
};

} // namespace sb
