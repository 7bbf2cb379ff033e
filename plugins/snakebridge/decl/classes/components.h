// Member rows of components, the host's component libraries as a whole: static members only.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

// Declares the rows of components: ten static methods on slots 330 to 339, so no host function
// takes self. findComponent's host function, for instance, is void *(*)(QString, QString). Comp
// results come back as borrowed handles or None, and Names results as fresh stringList objects
// owned by Python.
template <> struct ClassMembers<kind::components> : BindingClass
{
    using S = QString;
    using Comp = Obj<kind::component>;
    using Names = Owned<kind::stringList>;
    // Only the first two rows name their arguments. Both of newComponent's arguments have text
    // defaults, so it can be called with none, in which case name is "New Component".
    static constexpr auto rows = sb::rows(
        staticMethod<Comp(S, S)>("findComponent", 330, a("name"), a("lib", "")),
        staticMethod<Comp(S, S)>("newComponent", 331, a("name", "New Component"), a("lib", "")),
        staticMethod<void(S)>("addLib", 332),
        staticMethod<void(S)>("removeLib", 333),
        staticMethod<Names()>("getLibs", 334),
        staticMethod<Names(S)>("getComponents", 335),
        staticMethod<Names()>("getOaLibs", 336),
        staticMethod<Names(S)>("getOaCellNames", 337),
        staticMethod<S(S)>("getFilename", 338),
        staticMethod<S(S)>("getPath", 339));
    static constexpr bool complete = true;
};

} // namespace sb
