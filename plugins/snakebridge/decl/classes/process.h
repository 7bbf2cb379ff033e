// Member rows of process: programs, scripts and environment variables, all the host's work. The
// plug-in itself starts nothing and touches no environment variable; every member only forwards.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::process> : BindingClass
{
    using S = QString;
    using List = Obj<kind::stringList>;
    static constexpr auto rows = sb::rows(
        staticMethod<int(S, List)>("execute", 1116),
        staticMethod<S(S)>("executeTcl", 1117),
        staticMethod<void(S, List)>("startDetached", 1118),
        staticMethod<S(S)>("getEnv", 1119),
        staticMethod<int(S, S)>("setEnv", 1120),
        staticMethod<bool(S, S, List, S)>("externalTool", 1121),
        staticMethod<S()>("toolResult", 1122),
        staticMethod<S()>("toolData", 1123),
        staticMethod<S()>("trigger", 1124),
        staticMethod<Owned<kind::stringList>()>("getCommandlineParameter", 1125),
        staticMethod<bool(S)>("isRunning", 1126),
        staticMethod<void(S)>("terminate", 1127),
        staticMethod<S(S)>("startPythonScript", 1128),
        staticMethod<S(S, QStringList)>("startPythonScript", 1129),
        staticMethod<S(S)>("startTclScript", 1130),
        staticMethod<bool()>("isMac", 1131),
        staticMethod<bool()>("isWindows", 1132),
        staticMethod<bool()>("isLinux", 1133),
        staticMethod<bool(S)>("openBrowser", 1134));
    static constexpr bool complete = true;
};

} // namespace sb
