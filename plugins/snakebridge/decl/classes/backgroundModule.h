// Member rows of backgroundModule, the host's background-image tool.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

// Declares the member rows of backgroundModule: thirty-seven plain methods, all bound to self,
// each taking one slot in order from 15 to 51. No row names its arguments, so each is registered
// with positional arguments only. A row's signature fixes its host function type through
// HostFunctions: backgroundOffset, for example, becomes void (*)(void *, int, double, double),
// self first.
template <> struct ClassMembers<kind::backgroundModule> : BindingClass
{
    using S = QString;
    // A property here would take a second slot (slotsTaken gives it 2) and collide with the row
    // after it; the run ends at 51, and barcodeModule's starts at 52. Most members take an int
    // first argument, and addBackground and toFront each return an int.
    static constexpr auto rows = sb::rows(
        method<int(S)>("addBackground", 15),
        method<void(int, double, double)>("backgroundOffset", 16),
        method<void(int, double, double)>("backgroundScale", 17),
        method<void(int, double, double)>("backgroundShear", 18),
        method<void(int, double)>("backgroundRotate", 19),
        method<void(int, S)>("backgroundName", 20),
        method<double(int)>("backgroundOffsetGetX", 21),
        method<double(int)>("backgroundOffsetGetY", 22),
        method<double(int)>("backgroundScaleGetX", 23),
        method<double(int)>("backgroundScaleGetY", 24),
        method<double(int)>("backgroundShearGetX", 25),
        method<double(int)>("backgroundShearGetY", 26),
        method<double(int)>("backgroundRotateGet", 27),
        method<void(int, int)>("backgroundTransparency", 28),
        method<int(int)>("backgroundTransparencyGet", 29),
        method<void()>("clearBackground", 30),
        method<void(int, int, int)>("setShapeColor", 31),
        method<void(int)>("setShapeColorRange", 32),
        method<void(int, int, int)>("setBackgroundColor", 33),
        method<void(int)>("setBackgroundColorRange", 34),
        method<void(int)>("setIgnorePixel", 35),
        method<void(int)>("centerView", 36),
        method<void(double)>("setThreshold", 37),
        method<void(bool)>("setRisingThreshold", 38),
        method<void(int)>("vectorizeThreshold", 39),
        method<void(int)>("hide", 40),
        method<void(int)>("show", 41),
        method<void(int, S)>("showCell", 42),
        method<void()>("hideAll", 43),
        method<void()>("showAll", 44),
        method<void(S)>("showAllCell", 45),
        method<void(int, double, double)>("setAnchor", 46),
        method<void(int)>("setAnchorCenter", 47),
        method<void(int)>("setAnchorTopLeft", 48),
        method<void(int, int, int)>("setImageAnchor", 49),
        method<int(int)>("toFront", 50),
        method<void(int)>("vectorizePixel", 51));
    static constexpr bool complete = true;
};

} // namespace sb
