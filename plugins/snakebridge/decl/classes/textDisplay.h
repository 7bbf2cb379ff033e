// Member rows of textDisplay, the text view of a host editor window (reached through textEdit.drawing).
#pragma once

#include "../ClassCatalog.h"

namespace sb {

template <> struct ClassMembers<kind::textDisplay> : BindingClass
{
    using S = QString;
    static constexpr auto rows = sb::rows(
        method<void(S)>("setLexer", 1631),
        method<void(S)>("saveFile", 1632),
        method<void(S)>("openFile", 1633),
        method<void(S)>("setText", 1634),
        method<bool()>("modified", 1635),
        method<void()>("setModifyChanged", 1636),
        method<void()>("setModifyAdded", 1637),
        method<void()>("setModifySaved", 1638),
        method<S()>("text", 1639),
        method<void(S)>("convert", 1640),
        property<S>("fileName", 1641),
        property<S>("title", 1643));
    static constexpr bool complete = true;
};

} // namespace sb
