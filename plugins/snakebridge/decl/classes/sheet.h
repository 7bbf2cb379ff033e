// Member rows of sheet, one sheet of a schematic drawing: finding devices, drawing wires, buses, shapes,
// texts, ports and placements, deleting elements, and its element list. Every object borrows its sheet.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::sheet> : BindingClass
{
    using S = QString;
    using SEl = Obj<kind::sElement>;
    using PA = Obj<kind::pointArray>;
    using Trans = Obj<kind::strans>;
    // The colour comes as a QColor in the first overload of a pair, as three integers in the second.
    static constexpr auto rows = sb::rows(
        method<bool(S)>("existsDevicename", 1549),
        method<SEl(S)>("getDevice", 1550),
        method<SEl(PA)>("addWire", 1551),
        method<SEl(PA)>("addBus", 1552),
        method<SEl(QPoint)>("addGround", 1553),
        method<SEl(PA, QColor)>("addPolyline", 1554),
        method<SEl(PA, int, int, int)>("addPolyline", 1555),
        method<SEl(PA, QColor)>("addPolygon", 1556),
        method<SEl(PA, int, int, int)>("addPolygon", 1557),
        method<SEl(PA, QColor)>("addArc", 1558),
        method<SEl(PA, int, int, int)>("addArc", 1559),
        method<SEl(QPoint, QColor, S)>("addText", 1560),
        method<SEl(QPoint, int, int, int, S)>("addText", 1561),
        method<SEl(QPoint, S)>("addPort", 1562),
        method<SEl(QPoint, S)>("addBusport", 1563),
        method<SEl(QPoint, QPoint, QColor)>("addCircle", 1564),
        method<SEl(QPoint, QPoint, int, int, int)>("addCircle", 1565),
        method<SEl(QPoint, QPoint, QColor)>("addRect", 1566),
        method<SEl(QPoint, QPoint, int, int, int)>("addRect", 1567),
        method<SEl(QPoint)>("addWireLabel", 1568),
        method<SEl(S, S, QPoint, Trans, int)>("addPlacement", 1569, a("name"), a("lib"), a("pos"), a("trans"),
                                              a("level", 0)),
        method<SEl(Obj<kind::component>, QPoint, Trans, int)>("addPlacement", 1570, a("component"), a("pos"),
                                                              a("trans"), a("level", 0)),
        method<S(S)>("getUnusedDevicename", 1571),
        method<void(SEl)>("deleteElement", 1572),
        method<Obj<kind::component>()>("getSheetComponent", 1573),
        property<S>("sheetName", 1574),
        property<Obj<kind::sElementList>>("firstElement", 1576));
    static constexpr bool complete = true;
};

} // namespace sb
