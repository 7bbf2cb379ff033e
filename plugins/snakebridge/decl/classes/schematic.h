// Member rows of schematic, one schematic editor window: tool bars, menus, shortcuts, its netlist, its
// file name, and the road to its drawing. Every object borrows its window.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::schematic> : BindingClass
{
    using S = QString;
    static constexpr auto rows = sb::rows(
        method<void(int)>("addToolBarBreak", 1197),
        method<void(int, int)>("addFunctionKey", 1198),
        method<void(int, S, S, S)>("addMacroKey", 1199),
        method<void(S, S, S)>("addMacroToolButton", 1200),
        method<void(S, S)>("toolBarAdd", 1201),
        method<bool(int)>("resetShortcut", 1202),
        method<void(S, S)>("menuAdd", 1203),
        method<void(S)>("hideToolBar", 1204),
        method<void(S)>("showToolBar", 1205),
        method<void(Obj<kind::layout>)>("toLayout", 1206),
        method<void(S, bool)>("setMenuEnabled", 1207),
        method<void(S, bool)>("setToolbarEnabled", 1208),
        method<void(S)>("setToolbarState", 1209),
        method<S()>("getToolbarState", 1210),
        method<S(S)>("generateNetList", 1211),
        method<void(S, S)>("saveNetList", 1212),
        method<bool(S, S)>("setShortcut", 1213),
        property<S>("filename", 1214),
        property<S>("macroToolbarName", 1216),
        readOnlyProperty<Obj<kind::schematicDisplay>>("drawing", HostApiSlot::SchematicDrawing).atFixedSlot());
    static constexpr bool complete = true;
};

} // namespace sb
