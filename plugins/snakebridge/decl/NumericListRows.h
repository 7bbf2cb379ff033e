// The rows that doubleList and intList share.
#pragma once

#include "ClassCatalog.h"

namespace sb {

// doubleList and intList share their rows; s is the create slot of the class.
template <class T> constexpr auto numericListRows(int s)
{
    return rows(
        create<void()>(s),
        method<void(T)>("append", s + 2),
        method<T(int)>("at", s + 3),
        method<void()>("clear", s + 4),
        method<bool(T)>("contains", s + 5),
        method<void(int, T)>("insert", s + 6),
        method<int(T, int)>("indexOf", s + 7, a("i"), a("index", 0)),
        method<void(T)>("prepend", s + 8),
        method<void(T)>("removeAll", s + 9),
        method<void(int)>("removeAt", s + 10),
        method<int()>("size", s + 11),
        method<void(int, T)>("set", s + 12),
        method<void(int, int)>("swap", s + 13));
}

} // namespace sb
