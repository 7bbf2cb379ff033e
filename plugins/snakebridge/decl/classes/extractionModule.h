// Member rows of extractionModule, the host's extraction tool.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

// Every row here is an instance method; the class has no properties, static members or
// constructor.
template <> struct ClassMembers<kind::extractionModule> : BindingClass
{
    using S = QString;
    // calcResistance alone returns a value, computed from a pointArray and two integers.
    // inductanceCalc is the only row with a default, so a script may omit the frequency and get
    // 1000000.
    static constexpr auto rows = sb::rows(
        method<double(Obj<kind::pointArray>, int, int)>("calcResistance", 823),
        method<void(S, S)>("extractComponent", 824),
        method<void()>("removeExtractedDevices", 825),
        method<void()>("inductanceAddSelection", 826),
        method<void(Obj<kind::element>, int)>("inductanceAdd", 827),
        method<void()>("inductanceClear", 828),
        method<void(double)>("inductanceCalc", 829, a("frequency", 1000000)),
        method<double(int, int)>("inductanceResult", 830),
        method<void(int)>("setDetailsResistance", 831));
    static constexpr bool complete = true;
};

} // namespace sb
