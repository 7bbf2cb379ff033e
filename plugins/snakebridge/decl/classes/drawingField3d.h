// Member rows of drawingField3d, the 3D drawing surface of a 3D layout window.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

// Declares drawingField3d's rows: eighteen methods on slots 593 to 610, then six writable
// properties from 611 on. Each property holds a getter slot and the setter slot after it, so the
// last one, firstCell, ends at 622. No row names its arguments. addCell, currentCell and firstCell
// hand out borrowed handles or None rather than owned objects.
template <> struct ClassMembers<kind::drawingField3d> : EngineClass
{
    // currentCell, an Obj<cell3d> property, gets the host pair void *(*)(void *) to read and void
    // (*)(void *, void *) to write.
    static constexpr auto rows = sb::rows(
        method<Obj<kind::cellList3d>()>("addCell", 593),
        method<void()>("deleteAllCell", 594),
        method<bool()>("isEmpty", 595),
        method<void()>("showOriginToggle", 596),
        method<void()>("scaleFull", 597),
        method<bool()>("modified", 598),
        method<void()>("setModifyChanged", 599),
        method<void()>("setModifyAdded", 600),
        method<void()>("setModifySaved", 601),
        method<void()>("selectAll", 602),
        method<void()>("selectVisible", 603),
        method<void()>("deselectAll", 604),
        method<void()>("meshSelect", 605),
        method<void()>("meshDeselect", 606),
        method<void()>("invertSelect", 607),
        method<void(QString)>("openFile", 608),
        method<void(QString)>("saveFile", 609),
        method<bool(int)>("booleanSelected", 610),
        property<double>("databaseunits", 611),
        property<double>("userunits", 613),
        property<bool>("showOrigin", 615),
        property<double>("zScale", 617),
        property<Obj<kind::cell3d>>("currentCell", 619),
        property<Obj<kind::cellList3d>>("firstCell", 621));
    static constexpr bool complete = true;
};

} // namespace sb
