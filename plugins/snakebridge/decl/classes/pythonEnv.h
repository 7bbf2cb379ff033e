// Member rows of pythonEnv, the Python environment the host manages for its scripts. pip runs, module
// runs and the environment are the host's: every member only forwards.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::pythonEnv> : BindingClass
{
    using S = QString;
    static constexpr auto rows = sb::rows(
        staticMethod<S()>("path", 1151),
        staticMethod<S()>("pythonExecutable", 1152),
        staticMethod<S()>("sitePackagesPath", 1153),
        staticMethod<bool()>("isExternallyActivated", 1154),
        staticMethod<bool()>("ensure", 1155),
        staticMethod<bool(S)>("isPackageInstalled", 1156),
        staticMethod<int(S)>("pipInstall", 1157),
        staticMethod<int(S)>("pipUninstall", 1158),
        staticMethod<S()>("pipList", 1159),
        staticMethod<int(S)>("runModule", 1160),
        staticMethod<int(S, QStringList)>("runModule", 1161),
        staticMethod<S()>("lastOutput", 1162));
    static constexpr bool complete = true;
};

} // namespace sb
