// Member rows of ngspice, a circuit simulator of the host that a script makes and owns: circuits,
// commands, runs, logs and the results as owned plotData.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::ngspice> : BindingClass
{
    using S = QString;
    static constexpr auto rows = sb::rows(
        create<void()>(1045),
        method<bool()>("available", 1047),
        method<S()>("error", 1048),
        method<bool(S)>("loadCircuit", 1049),
        method<bool(S)>("loadFile", 1050),
        method<bool(S)>("command", 1051),
        method<bool()>("run", 1052),
        method<bool()>("stop", 1053),
        method<bool()>("isRunning", 1054),
        method<S()>("log", 1055),
        method<QStringList()>("plots", 1056),
        method<QStringList()>("vectors", 1057),
        method<Owned<kind::plotData>()>("results", 1058));
    static constexpr bool complete = true;
};

} // namespace sb
