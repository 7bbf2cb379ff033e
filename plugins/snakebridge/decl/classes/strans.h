// Member rows of strans, the transformation of a cell reference.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

// Unlike the borrowing classes, strans derives from EngineClass and lists create rows, so a script
// can make one itself, with no argument or from a QString.
template <> struct ClassMembers<kind::strans> : EngineClass
{
    // The mirror along x has its own rows to read, set, clear and flip it, and reset sits beside
    // them.
    static constexpr auto rows = sb::rows(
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
    static constexpr bool complete = true;
};

} // namespace sb
