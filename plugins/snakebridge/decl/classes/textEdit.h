// Member rows of textEdit, a host text and macro editor window.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

// Derives from BindingClass like the other host windows and has no create row.
template <> struct ClassMembers<kind::textEdit> : BindingClass
{
    using S = QString;
    // needPlandrel and needSchematicEditor may be called with no argument, and newOne is then
    // false. The drawing property leads to this window's textDisplay, which has its own setText
    // and setLexer and a fileName property; the property here is filename in lower case, and
    // scripts must use each spelling as it stands.
    static constexpr auto rows = sb::rows(
        method<void(S, S)>("menuAdd", 1645),
        method<void(int, int)>("addFunctionKey", 1646),
        method<void(int, S, S, S)>("addMacroKey", 1647),
        method<void(S, S, S)>("addMacroToolButton", 1648),
        method<void(S, S)>("toolBarAdd", 1649),
        method<void(S)>("showToolBar", 1650),
        method<void(S)>("hideToolBar", 1651),
        method<int()>("countFiles", 1652),
        method<int(S)>("findFile", 1653),
        method<void(bool)>("needPlandrel", 1654, a("newOne", false)),
        method<void(bool)>("needSchematicEditor", 1655, a("newOne", false)),
        method<void()>("save", 1656),
        method<void()>("saveAs", 1657),
        method<void(S)>("open", 1658),
        method<void(int)>("setFile", 1659),
        method<void()>("newFile", 1660),
        method<void()>("newDoc", 1661),
        method<void()>("closeFile", 1662),
        method<void(S)>("setText", 1663),
        method<void(S)>("setLexer", 1664),
        method<void()>("reload", 1665),
        property<Obj<kind::textDisplay>>("drawing", 1666),
        property<S>("macroToolbarName", 1668),
        property<S>("filename", 1670));
    static constexpr bool complete = true;
};

} // namespace sb
