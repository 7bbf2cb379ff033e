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

template <>
struct MacroType<bool>
{
    static constexpr MacroTypeCode code = MacroBool;
    static void deliver(MacroRegistry *r, MacroCallFrame *f, bool v) { r->returnBool(f, v); }
};

template <>
struct MacroType<int>
{
    static constexpr MacroTypeCode code = MacroInt;
    static int read(MacroRegistry *r, MacroCallFrame *f, int i) { return r->argInt(f, i); }
    static void deliver(MacroRegistry *r, MacroCallFrame *f, int v) { r->returnInt(f, v); }
};

template <>
struct MacroType<std::int64_t>
{
    static constexpr MacroTypeCode code = MacroInt64;
    static std::int64_t read(MacroRegistry *r, MacroCallFrame *f, int i) { return r->argInt64(f, i); }
    static void deliver(MacroRegistry *r, MacroCallFrame *f, std::int64_t v) { r->returnInt64(f, v); }
};

template <>
struct MacroType<double>
{
    static constexpr MacroTypeCode code = MacroDouble;
    static double read(MacroRegistry *r, MacroCallFrame *f, int i) { return r->argDouble(f, i); }
    static void deliver(MacroRegistry *r, MacroCallFrame *f, double v) { r->returnDouble(f, v); }
};

template <>
struct MacroType<const char *>
{
    static constexpr MacroTypeCode code = MacroText;
    static const char *read(MacroRegistry *r, MacroCallFrame *f, int i) { return r->argString(f, i); }
    static void deliver(MacroRegistry *r, MacroCallFrame *f, const char *v) { r->returnString(f, v); }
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
