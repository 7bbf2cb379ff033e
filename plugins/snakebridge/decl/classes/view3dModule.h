// Member rows of view3dModule, the host's 3D view tool.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

// Every row here is a method; there is no property or create row. Rows without a() entries, such
// as loadModel or depositSetLevel, list only their argument types.
template <> struct ClassMembers<kind::view3dModule> : BindingClass
{
    using S = QString;
    // Rows with a() entries name their arguments, and an entry with a second value is optional
    // with that default: extrude(2, 0, 5) runs with destLayer -1, and rotate(2) turns with angle
    // 360 and spiral 0. The optional entries always come after every required one. Keyword calls
    // must use the names exactly as listed, egdeCover and soucre included. extrudeCurved takes its
    // edge as a pointArray handle rather than as integers.
    static constexpr auto rows = sb::rows(
        method<void()>("extrudeCurrentCell", 1672),
        method<void()>("extrudeCurrentSelection", 1673),
        method<void()>("extrudeCurrentView", 1674),
        method<void(int, int, int, int)>("extrude", 1675, a("source"), a("bottomLevel"), a("topLevel"),
                                         a("destLayer", -1)),
        method<void(int, Obj<kind::pointArray>, int)>("extrudeCurved", 1676, a("source"), a("edge"),
                                                      a("destLayer", -1)),
        method<void(int, int, int, int, int, int)>("extrudeSlant", 1677, a("source"), a("bottomLevel"), a("topLevel"),
                                                   a("extensionBottom"), a("extensionTop"), a("destLayer", -1)),
        method<void(int, double, int, int)>("rotate", 1678, a("source"), a("angle", 360), a("spiral", 0),
                                            a("destLayer", -1)),
        method<void(int, int, S)>("loadModel", 1679),
        method<void()>("depositReset", 1680),
        method<void(int, bool, int, int, double)>("deposit", 1681, a("source"), a("invert"), a("thickness"),
                                                  a("destLayer", -1), a("egdeCover", 0)),
        method<void(int, bool, int, int)>("depositFill", 1682, a("soucre"), a("invert"), a("toLevel"),
                                          a("destLayer", -1)),
        method<void(int, bool, int)>("depositSetLevel", 1683),
        method<void()>("clearModel", 1684),
        method<void(int, int, int, int)>("blockToModel", 1685),
        method<void(int, int, int, int, int)>("topRoundedBlockToModel", 1686),
        method<void(int, int, int, int, int)>("bottomRoundedBlockToModel", 1687),
        method<void(int, int, int, int, int, int)>("slantBlockToModel", 1688),
        method<void()>("trigger3dRenderAll", 1689),
        method<void()>("trigger3dRenderSelect", 1690),
        method<void()>("trigger3dRenderAuto", 1691),
        method<void()>("trigger3dRenderModel", 1692),
        method<void()>("trigger3dRenderView", 1693),
        method<void()>("syncView", 1694),
        method<void()>("syncUnits", 1695),
        method<void(S)>("export3d", 1696),
        method<void(S)>("import3d", 1697),
        method<void(S)>("loadProcessRecipe", 1698),
        method<void(S)>("saveProcessRecipe", 1699),
        method<void()>("runProcess", 1700));
    static constexpr bool complete = true;
};

} // namespace sb
