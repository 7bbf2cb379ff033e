// Member rows of sElement, one element of a schematic sheet or symbol: its kind, parameters, colour,
// global flag, position, points, component and port positions. Every object borrows its element.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::sElement> : BindingClass
{
    using S = QString;
    static constexpr auto rows = sb::rows(
        method<void(S, S)>("addParameter", 1163),
        method<void(QColor)>("setColor", 1164),
        method<void(int, int, int)>("setColor", 1165),
        method<void(bool)>("setGlobal", 1166),
        method<bool()>("isPortOrBusport", 1167),
        method<bool()>("isArc", 1168),
        method<bool()>("isCircle", 1169),
        method<bool()>("isWire", 1170),
        method<bool()>("isBus", 1171),
        method<bool()>("isPort", 1172),
        method<bool()>("isText", 1173),
        method<bool()>("isRect", 1174),
        method<bool()>("isGround", 1175),
        method<bool()>("isPolygon", 1176),
        method<bool()>("isPolyline", 1177),
        method<bool()>("isBusport", 1178),
        method<bool()>("isDevice", 1179),
        method<bool()>("isWireLabel", 1180),
        method<bool()>("isGlobal", 1181),
        method<Obj<kind::component>()>("getComponent", 1182),
        method<QPoint()>("getPoint", 1183),                  // a plain QPoint, not a point
        method<Owned<kind::pointArray>()>("getPoints", 1184),
        method<QColor()>("getColor", 1185),
        method<void(S, S)>("setParameter", 1186),
        method<S(S)>("getParameter", 1187),
        method<int(S)>("getIntParameter", 1188),
        method<double(S)>("getDoubleParameter", 1189),
        method<Owned<kind::stringList>()>("getParameterList", 1190),
        method<S(S)>("getParsedParameter", 1191),
        method<PyPoint(S)>("getPortPos", 1192));
    static constexpr bool complete = true;
};

} // namespace sb
