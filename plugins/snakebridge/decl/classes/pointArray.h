// Member rows of pointArray, the host's list of points.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

// The class has two constructors, instance rows that edit or query the array, static shape
// generators and three operator rows. Every row that returns a pointArray returns it owned.
template <> struct ClassMembers<kind::pointArray> : EngineClass
{
    using PA = Owned<kind::pointArray>;
    // addCornerArea, chamfer, filletRound and filletBezier each end with angleInt defaulting to 0.
    // bezier2 and bezier3 default maxDepth to -2, so a script may pass only the points. Points
    // come in as QPoint and go out as PyPoint. insert is the only row that takes its index as
    // UInt32; the other index parameters are int.
    static constexpr auto rows = sb::rows(
        create<void()>(1082),
        create<void(int)>(1083),
        method<void(double, double, int)>("addCornerArea", 1085, a("value1"), a("value2"), a("angleInt", 0)),
        method<void(int, int)>("attach", 1086),
        method<void(QPoint)>("attachPoint", 1087),
        method<void(QPoint)>("append", 1088),
        method<void(QPoint)>("prepend", 1089),
        method<PyPoint()>("centerOfGravity", 1090),
        method<PyPoint()>("center", 1091),
        method<PyPoint()>("minimum", 1092),
        method<PyPoint()>("maximum", 1093),
        method<void()>("clear", 1094),
        method<void(double, int, int)>("chamfer", 1095, a("value"), a("type"), a("angleInt", 0)),
        method<void(double, int, int)>("filletRound", 1096, a("value"), a("type"), a("angleInt", 0)),
        method<void(double, int, int)>("filletBezier", 1097, a("value"), a("type"), a("angleInt", 0)),
        method<void()>("flip", 1098),
        method<void(UInt32, QPoint)>("insert", 1099),
        method<double()>("length", 1100),
        method<PyPoint(int)>("point", 1101),
        method<void(int)>("resize", 1102),
        method<void(int, int, int)>("set", 1103),
        method<void(int, QPoint)>("setPoint", 1104),
        method<int()>("size", 1105),
        method<PA()>("BSpline", 1106),
        staticMethod<PA(QPoint, QPoint, QPoint, double)>("spirale", 1107),
        staticMethod<PA(QPoint, QPoint, QPoint, int, double)>("coil", 1108),
        staticMethod<PA(QPoint, int, double)>("circle", 1109),
        staticMethod<PA(QPoint, int, int, double)>("ellipse", 1110),
        staticMethod<PA(QPoint, QPoint, QPoint, int)>("bezier2", 1111, a("pstart"), a("pend"), a("pbezier"),
                                                      a("maxDepth", -2)),
        staticMethod<PA(QPoint, QPoint, QPoint, QPoint, int)>("bezier3", 1112, a("pstart"), a("pend"),
                                                              a("pbezierstart"), a("pbezierend"),
                                                              a("maxDepth", -2)),
        method<bool(Obj<kind::pointArray>)>("__eq__", 1113),
        method<bool(Obj<kind::pointArray>)>("__ne__", 1114),
        method<SelfResult(Obj<kind::pointArray>)>("__assign__", 1115));
    // __eq__ and __ne__ back Python's == and != against another pointArray. __assign__ returns
    // SelfResult rather than a new owned array.
    static constexpr bool complete = true;
};

} // namespace sb
