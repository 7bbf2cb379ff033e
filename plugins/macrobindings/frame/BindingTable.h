// A binding plug-in's table: its header names and one row per macro, class, constructor, function,
// method or field, in registration order. The frame walks the rows; adding a function is one row.
#pragma once

#include "Trampolines.h"

#include <MacroBindingPlugin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

enum class BindingKind {
    Macro,       // name, text (or the decimal text of value)
    Class,       // name, object size, deleter; constructors, methods and fields after it belong to it
    Constructor, // parameter codes, trampoline
    Function,    // name, result and parameter codes, trampoline, wrapper
    Method,      // as Function, with the object as the wrapper's first parameter
    IntField     // name, offset: a getter and a setter method
};

struct BindingRow
{
    static constexpr int maxParameters = 4;

    BindingKind kind = BindingKind::Macro;
    const char *name = nullptr;
    const char *text = nullptr; // a macro's fixed text; null: the decimal text of value
    std::int64_t value = 0;
    MacroTypeCode result = MacroVoid;
    std::array<MacroTypeCode, maxParameters> parameters{};
    int parameterCount = 0;
    MacroTrampoline trampoline = nullptr;
    BoundFunction function = nullptr;
    int sizeOrOffset = 0; // a class's object size, a field's byte offset
    MacroDeleter deleter = nullptr;
};

struct BindingTable
{
    std::vector<const char *> headers;
    std::vector<BindingRow> rows;
};

// Makes every registration of table with registry, in row order, each with a record of its own.
void registerBindingTable(MacroRegistry *registry, const BindingTable &table);
QStringList bindingHeaderNames(const BindingTable &table);

// ---- Row builders ----

inline BindingRow macro(const char *name, const char *text)
{
    BindingRow row;
    row.name = name;
    row.text = text;
    return row;
}

// A macro standing for a C library constant: its text is the decimal text of the value compiled in.
inline BindingRow constantMacro(const char *name, std::int64_t value)
{
    BindingRow row;
    row.name = name;
    row.value = value;
    return row;
}

namespace binding_detail {

template <class... A>
void setParameters(BindingRow &row)
{
    static_assert(sizeof...(A) <= BindingRow::maxParameters, "too many parameters");
    row.parameterCount = static_cast<int>(sizeof...(A));
    int i = 0;
    ((row.parameters[i++] = MacroType<A>::code), ...);
}

template <class R, class... A>
BindingRow functionRow(const char *name, R (*wrapper)(A...))
{
    BindingRow row;
    row.kind = BindingKind::Function;
    row.name = name;
    row.result = MacroType<R>::code;
    setParameters<A...>(row);
    row.trampoline = &functionTrampoline<R, A...>;
    row.function = reinterpret_cast<BoundFunction>(wrapper);
    return row;
}

template <class R, class T, class... A>
BindingRow methodRow(const char *name, R (*wrapper)(T *, A...))
{
    BindingRow row;
    row.kind = BindingKind::Method;
    row.name = name;
    row.result = MacroType<R>::code;
    setParameters<A...>(row);
    row.trampoline = &methodTrampoline<R, T, A...>;
    row.function = reinterpret_cast<BoundFunction>(wrapper);
    return row;
}

template <class T, class... A>
void setInitParameters(BindingRow &row, void (*)(T *, A...))
{
    setParameters<A...>(row);
}

} // namespace binding_detail

// A free function reached through Wrapper; codes and trampoline follow from its signature.
template <auto Wrapper>
BindingRow function(const char *name)
{
    return binding_detail::functionRow(name, Wrapper);
}

// A method of the last class: Wrapper takes the object first.
template <auto Wrapper>
BindingRow method(const char *name)
{
    return binding_detail::methodRow(name, Wrapper);
}

template <class T>
BindingRow boundClass(const char *name)
{
    BindingRow row;
    row.kind = BindingKind::Class;
    row.name = name;
    row.sizeOrOffset = static_cast<int>(sizeof(T));
    row.deleter = &freeObject<T>;
    return row;
}

// A constructor of the last class, T: a zeroed object, then Init(object, parameters...) when given.
template <class T, auto Init = nullptr>
BindingRow constructor()
{
    BindingRow row;
    row.kind = BindingKind::Constructor;
    if constexpr (Init != nullptr)
        binding_detail::setInitParameters(row, Init);
    row.trampoline = &constructorTrampoline<T, Init>;
    return row;
}

inline BindingRow intField(const char *name, std::size_t offset)
{
    BindingRow row;
    row.kind = BindingKind::IntField;
    row.name = name;
    row.sizeOrOffset = static_cast<int>(offset);
    return row;
}

// An int member of a registered class, by its name.
#define PLANDREL_INT_FIELD(Class, member)                                                            \
    [] {                                                                                             \
        static_assert(std::is_same_v<decltype(Class::member), int>, #member " is not an int");      \
        return intField(#member, offsetof(Class, member));                                           \
    }()
