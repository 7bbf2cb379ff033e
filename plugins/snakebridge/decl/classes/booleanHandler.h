// Member rows of booleanHandler, the host's boolean-operation tool.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

// Declares booleanHandler's rows: forty-one methods on slots 67 to 107, one slot each. addA and
// addB each appear three times, taking a pointArray object, a QRect or an element object. Each
// overload is its own row with its own slot and host function type; the object tags cross as void
// * and the rectangle as QRect. getResultingPolygon returns a fresh pointArray owned by Python, so
// its host function takes only self and returns void *.
template <> struct ClassMembers<kind::booleanHandler> : BindingClass
{
    using S = QString;
    // boolOnLayer is the only row with named arguments, and the static_assert in makeRow requires
    // all seven names. nx, ny and border default to the int 0, so boolOnLayer(1, 2, 3, s), with s
    // a string, reaches the host as 1, 2, 3, s, 0, 0, 0.
    static constexpr auto rows = sb::rows(
        method<void(int)>("mergeSelect", 67),
        method<void()>("setA", 68),
        method<void()>("setB", 69),
        method<void()>("aPlusB", 70),
        method<void()>("aMinusB", 71),
        method<void()>("bMinusA", 72),
        method<void()>("aMultiB", 73),
        method<void()>("aExorB", 74),
        method<void()>("aPlusBDel", 75),
        method<void()>("aPlusBDelA", 76),
        method<void()>("aPlusBDelB", 77),
        method<void()>("aMinusBDel", 78),
        method<void()>("bMinusADel", 79),
        method<void()>("aMinusBDelA", 80),
        method<void()>("aMinusBDelB", 81),
        method<void()>("bMinusADelB", 82),
        method<void()>("bMinusADelA", 83),
        method<void()>("aMultiBDel", 84),
        method<void()>("aMultiBDelA", 85),
        method<void()>("aMultiBDelB", 86),
        method<void()>("aExorBDel", 87),
        method<void()>("aExorBDelA", 88),
        method<void()>("aExorBDelB", 89),
        method<void()>("clear", 90),
        method<void()>("performAPlusB", 91),
        method<void()>("performAMinusB", 92),
        method<void()>("performBMinusA", 93),
        method<void()>("performAMultiB", 94),
        method<void()>("performAEorB", 95),
        method<Owned<kind::pointArray>()>("getResultingPolygon", 96),
        method<void()>("setResultToA", 97),
        method<void()>("setResultToB", 98),
        method<void(Obj<kind::pointArray>)>("addA", 99),
        method<void(Obj<kind::pointArray>)>("addB", 100),
        method<void(int)>("addLayerA", 101),
        method<void(int)>("addLayerB", 102),
        method<void(QRect)>("addA", 103),
        method<void(QRect)>("addB", 104),
        method<void(Obj<kind::element>)>("addA", 105),
        method<void(Obj<kind::element>)>("addB", 106),
        method<void(int, int, int, S, int, int, int)>("boolOnLayer", 107, a("layerA"), a("layerB"), a("layerResult"),
                                                      a("operation"), a("nx", 0), a("ny", 0), a("border", 0)));
    static constexpr bool complete = true;
};

} // namespace sb
