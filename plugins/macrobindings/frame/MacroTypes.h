// The C++ types a wrapper may take or return, with their registry type code, how a trampoline reads
// an argument of that type and how it delivers a result of that type.
#pragma once

#include <MacroRegistry.h>

#include <cstdint>
#include <type_traits>

// Marks a class whose objects the plug-in registers: pointers to it travel as code 7.
template <class T>
struct IsMacroClass : std::false_type
{
};

// Unsupported types have no specialisation, so a wrapper using one does not compile.
template <class T, class = void>
struct MacroType;

template <>
struct MacroType<void>
{
    static constexpr MacroTypeCode code = MacroVoid;
};

// A value type read and delivered through one pair of registry operations.
template <class T, MacroTypeCode Code, T (MacroRegistry::*Read)(MacroCallFrame *, int),
          void (MacroRegistry::*Deliver)(MacroCallFrame *, T)>
struct RegistryValue
{
    static constexpr MacroTypeCode code = Code;
    static T read(MacroRegistry *r, MacroCallFrame *f, int i) { return (r->*Read)(f, i); }
    static void deliver(MacroRegistry *r, MacroCallFrame *f, T v) { (r->*Deliver)(f, v); }
};

// No binding has a bool parameter: bool is a result only.
template <>
struct MacroType<bool>
{
    static constexpr MacroTypeCode code = MacroBool;
    static void deliver(MacroRegistry *r, MacroCallFrame *f, bool v) { r->returnBool(f, v); }
};

template <>
struct MacroType<int> : RegistryValue<int, MacroInt, &MacroRegistry::argInt, &MacroRegistry::returnInt>
{
};

template <>
struct MacroType<std::int64_t>
    : RegistryValue<std::int64_t, MacroInt64, &MacroRegistry::argInt64, &MacroRegistry::returnInt64>
{
};

template <>
struct MacroType<double> : RegistryValue<double, MacroDouble, &MacroRegistry::argDouble, &MacroRegistry::returnDouble>
{
};

template <>
struct MacroType<const char *>
    : RegistryValue<const char *, MacroText, &MacroRegistry::argString, &MacroRegistry::returnString>
{
};

// Pointers: to constant data or to a registered class's object code 7, any other code 6.
template <class T>
struct MacroType<T *, std::enable_if_t<!std::is_same_v<T, const char>>>
{
    static constexpr MacroTypeCode code =
        std::is_const_v<T> || IsMacroClass<std::remove_cv_t<T>>::value ? MacroConstPointer : MacroPointer;
    static T *read(MacroRegistry *r, MacroCallFrame *f, int i) { return static_cast<T *>(r->argPointer(f, i)); }
    static void deliver(MacroRegistry *r, MacroCallFrame *f, T *v)
    {
        static_assert(!std::is_const_v<T>, "results are plain pointers");
        r->returnPointer(f, v);
    }
};

// The parts of a wrapper's type: result and parameters.
template <class F>
struct Signature;

template <class R, class... A>
struct Signature<R (*)(A...)>
{
    using Result = R;
    static constexpr int arity = sizeof...(A);
};
