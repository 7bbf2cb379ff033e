// Member rows of symbol, the drawing that stands for a component on a sheet: drawing into it, deleting
// elements and its element list. Every object borrows its symbol.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::symbol> : BindingClass
{
    using S = QString;
    using SEl = Obj<kind::sElement>;
    using PA = Obj<kind::pointArray>;
    // The colour comes as a QColor in the first overload of a pair, as three integers in the second.
    static constexpr auto rows = sb::rows(
        method<SEl(PA, QColor)>("addPolyline", 1614),
        method<SEl(PA, int, int, int)>("addPolyline", 1615),
        method<SEl(PA, QColor)>("addPolygon", 1616),
        method<SEl(PA, int, int, int)>("addPolygon", 1617),
        method<SEl(PA, QColor)>("addArc", 1618),
        method<SEl(PA, int, int, int)>("addArc", 1619),
        method<SEl(QPoint, QColor, S)>("addText", 1620),
        method<SEl(QPoint, int, int, int, S)>("addText", 1621),
        method<SEl(QPoint, QPoint, QColor)>("addCircle", 1622),
        method<SEl(QPoint, QPoint, int, int, int)>("addCircle", 1623),
        method<SEl(QPoint, QPoint, QColor)>("addRect", 1624),
        method<SEl(QPoint, QPoint, int, int, int)>("addRect", 1625),
        method<SEl(QPoint, S)>("addPort", 1626),
        method<SEl(QPoint, S)>("addBusport", 1627),
        method<void(SEl)>("deleteElement", 1628),
        property<Obj<kind::sElementList>>("firstElement", 1629));
    static constexpr bool complete = true;
};

} // namespace sb
