// Member rows of plotData, one set of result data for plotting: source, plot tool, port mapping, names
// and items with their values. A script makes one or gets one from a simulator, and owns it either way.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::plotData> : BindingClass
{
    using S = QString;
    static constexpr auto rows = sb::rows(
        create<void()>(1059),
        method<void(S, S)>("setSource", 1061),
        method<S()>("source", 1062),
        method<S()>("sourceType", 1063),
        method<void(S)>("setPlotTool", 1064),
        method<S()>("plotTool", 1065),
        method<void(S)>("setPortMapping", 1066),
        method<S(S)>("mappedPort", 1067),
        method<S()>("nodeName", 1068),
        method<S()>("deviceName", 1069),
        method<S()>("portName", 1070),
        method<void()>("readSource", 1071),
        method<bool()>("dataRead", 1072),
        method<void(S, S, Obj<kind::intList>)>("writeData", 1073),
        method<int()>("items", 1074),
        method<S(int)>("itemTitle", 1075),
        method<S(int)>("itemNativeTitle", 1076),
        method<S(int)>("itemUnit", 1077),
        method<int()>("findItem", 1078),
        method<int(S)>("findItemTitle", 1079),
        method<void(S)>("setError", 1080),
        method<Owned<kind::doubleList>(int)>("itemData", 1081));
    static constexpr bool complete = true;
};

} // namespace sb
