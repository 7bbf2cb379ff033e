// Member rows of netListModule, the netlist tool of one layout window: libraries, technology layers,
// netlists, LVS, extraction, placement and routing. Every object borrows its tool.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

// All 31 rows are instance methods. Netlists come back from three getters keyed by a string, and
// the same netList type goes into saveNetlist.
template <> struct ClassMembers<kind::netListModule> : BindingClass
{
    using S = QString;
    using Net = Obj<kind::netList>;
    using Trans = Obj<kind::strans>;
    // Two list styles are returned here: getLibrary hands back a plain QStringList, while
    // getLVSResults returns an owned stringList object. autoRoute and autoRouteNode each have a
    // second overload that adds an integer. placeDevice takes either a device name or a
    // netListDevice, and in both cases a QPoint and an strans.
    static constexpr auto rows = sb::rows(
        method<void(S)>("libraryAdd", 1014),
        method<QStringList()>("getLibrary", 1015),
        method<void()>("libraryRemoveAll", 1016),
        method<void()>("technologyLayerRemoveAll", 1017),
        method<void(int, int)>("technologyLayerAdd", 1018),
        method<void(int, int, int)>("technologyLayerSetParameter", 1019),
        method<int(int)>("technologyLayerConductorSpaceing", 1020), // the module's name, as registered
        method<int(int)>("technologyLayerConductorSize", 1021),
        method<void(S)>("netlistLoad", 1022),
        method<void(S, int)>("netlistSave", 1023),
        method<void(Net, S, S)>("saveNetlist", 1024),
        method<void(S, S)>("addLVSList", 1025),
        method<void()>("clearLVSList", 1026),
        method<void()>("lvs", 1027),
        method<void()>("layoutVersusSchematic", 1028),
        method<void()>("layoutVersusNetlist", 1029),
        method<Owned<kind::stringList>()>("getLVSResults", 1030),
        method<void(S, int)>("extractedNetlistSave", 1031),
        method<void()>("buildConnect", 1032),
        method<void()>("editExtractedNetList", 1033),
        method<Net(S)>("getLoadedNetList", 1034),
        method<Net(S)>("getSchematicNetList", 1035),
        method<Net(S)>("getExtractedNetList", 1036),
        method<void()>("extractNetList", 1037),
        method<void(bool, bool, int, int)>("autoPlace", 1038),
        method<void()>("autoRoute", 1039),
        method<void(int)>("autoRoute", 1040),
        method<void(S)>("autoRouteNode", 1041),
        method<void(S, int)>("autoRouteNode", 1042),
        method<bool(S, QPoint, Trans)>("placeDevice", 1043),
        method<bool(Obj<kind::netListDevice>, QPoint, Trans)>("placeDevice", 1044));
    // placeDevice is the only row in this table that returns a bool; the others return nothing,
    // numbers, lists or netlists.
    static constexpr bool complete = true;
};

} // namespace sb
