// Member rows of strans, the host lists doubleList, intList and stringList, and pointArray.
#pragma once

#include "ClassCatalog.h"

namespace sb {

// strans's two constructors take the first two slots of its run, 1582 and 1583, so the slot rule
// puts the deleter at 1584 and clearMirror_x at 1585; each later row takes the next slot in
// declaration order.
template <> struct ClassMembers<kind::strans>
{
    static constexpr auto rows = std::make_tuple(
        create<void()>(1582),
        create<void(QString)>(1583),
        method<void()>("clearMirror_x", 1585),
        method<double()>("getAngle", 1586),
        method<bool()>("getMirror_x", 1587),
        method<double()>("getScale", 1588),
        method<void()>("reset", 1589),
        method<void(double)>("rotate", 1590),
        method<void(double)>("scale", 1591),
        method<void()>("setMirror_x", 1592),
        method<void()>("toggleMirror_x", 1593));
    // With complete set, followsSlotRule demands that the rows end exactly at the run's last slot
    // and that the create count and deleter match the run in HostClasses.def, rather than merely
    // staying inside it.
    static constexpr bool complete = true;
};

// doubleList and intList share their rows; s is the create slot of the class.
template <class T> constexpr auto numericListRows(int s)
{
    // Slots follow from s: create at s, the deleter at s + 1 (no row of its own), then append at s
    // + 2 through swap at s + 13. For s = 343 that is append 345 and swap 356. Reordering these
    // rows without renumbering breaks the slot rule. indexOf's second argument, index, defaults to
    // 0.
    return std::make_tuple(
        create<void()>(s),
        method<void(T)>("append", s + 2),
        method<T(int)>("at", s + 3),
        method<void()>("clear", s + 4),
        method<bool(T)>("contains", s + 5),
        method<void(int, T)>("insert", s + 6),
        method<int(T, int)>("indexOf", s + 7, a("i"), a("index", 0)),
        method<void(T)>("prepend", s + 8),
        method<void(T)>("removeAll", s + 9),
        method<void(int)>("removeAt", s + 10),
        method<int()>("size", s + 11),
        method<void(int, T)>("set", s + 12),
        method<void(int, int)>("swap", s + 13));
}

template <> struct ClassMembers<kind::doubleList>
{
    // doubleList's run starts at 343, so its rows end with swap at 356.
    static constexpr auto rows = numericListRows<double>(343);
    static constexpr bool complete = true;
};

template <> struct ClassMembers<kind::intList>
{
    // intList's run starts at 832, so its rows end with swap at 845.
    static constexpr auto rows = numericListRows<int>(832);
    static constexpr bool complete = true;
};

// stringList keeps its own rows instead of numericListRows. removeAll comes before join, and
// prepend follows join. sortList, findMostSimilar and the comparison and assignment rows carry the
// run on to 1613.
template <> struct ClassMembers<kind::stringList>
{
    // The create at 1594 puts the deleter at 1595 and append at 1596.
    static constexpr auto rows = std::make_tuple(
        create<void()>(1594),
        method<void(QString)>("append", 1596),
        method<QString(int)>("at", 1597),
        method<void()>("clear", 1598),
        method<bool(QString)>("contains", 1599),
        method<void(int, QString)>("insert", 1600),
        method<int(QString, int)>("indexOf", 1601, a("i"), a("index", 0)),
        method<void(QString)>("removeAll", 1602),
        method<void(int)>("removeAt", 1603),
        method<QString(QString)>("join", 1604),
        method<void(QString)>("prepend", 1605),
        method<int()>("size", 1606),
        method<void(int, QString)>("set", 1607),
        method<void(int, int)>("swap", 1608),
        method<void(int)>("sortList", 1609, a("style", 0)),
        method<QString(QString)>("findMostSimilar", 1610),
        method<bool(Obj<kind::stringList>)>("__eq__", 1611),
        method<bool(Obj<kind::stringList>)>("__ne__", 1612),
        method<SelfResult(Obj<kind::stringList>)>("__assign__", 1613));
    // complete requires stringList's run to end at 1613, the slot of __assign__.
    static constexpr bool complete = true;
};

template <> struct ClassMembers<kind::pointArray>
{
    using PA = Owned<kind::pointArray>;
    // Two constructors, 1082 without arguments and 1083 with an int, put the deleter at 1084 and
    // addCornerArea at 1085. Static rows take their slots in the same sequence as methods.
    static constexpr auto rows = std::make_tuple(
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
    // complete requires pointArray's run to end at 1115, the slot of __assign__.
    static constexpr bool complete = true;
};

} // namespace sb
