// Member rows of stringList, the host's list of texts.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

// Like strans, stringList derives from EngineClass and has a create row taking no argument.
template <> struct ClassMembers<kind::stringList> : EngineClass
{
    // indexOf's second argument may be left out and is then 0, so indexOf("a") searches from the
    // start; sortList's style also defaults to 0. Access by position (at, set, insert, removeAt,
    // swap) takes int indexes, and the last three rows give the list Python's equality and
    // inequality and an __assign__ that answers with SelfResult.
    static constexpr auto rows = sb::rows(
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
    static constexpr bool complete = true;
};

} // namespace sb
