// The trampolines through which the host calls a bound function: one instantiation per signature,
// shared by every function of that signature (the record tells them apart). Each reads the arguments
// by their type codes, calls the wrapper and ends with the return operation of the result type.
#pragma once

#include "BindingRecords.h"
#include "CLibrary.h"
#include "MacroTypes.h"

#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

namespace binding_detail {

// Braced initialisation reads the arguments strictly in declaration order.
template <class... A, std::size_t... I>
std::tuple<A...> readArguments([[maybe_unused]] MacroRegistry *r, [[maybe_unused]] MacroCallFrame *f,
                               std::index_sequence<I...>)
{
    return std::tuple<A...>{MacroType<A>::read(r, f, static_cast<int>(I))...};
}

template <class R, class F, class Tuple>
void callAndDeliver(MacroRegistry *r, MacroCallFrame *f, F function, Tuple &&arguments)
{
    if constexpr (std::is_void_v<R>) {
        std::apply(function, std::forward<Tuple>(arguments));
        r->returnVoid(f);
    } else {
        MacroType<R>::deliver(r, f, std::apply(function, std::forward<Tuple>(arguments)));
    }
}

struct ObjectFree
{
    void operator()(void *object) const { clib::free(object); }
};
using OwnedObject = std::unique_ptr<void, ObjectFree>;

// Sets a new object's contents from the constructor's arguments.
template <class T, class... A>
void readInitArguments(MacroRegistry *registry, MacroCallFrame *frame, T *object, void (*init)(T *, A...))
{
    std::apply(init, std::tuple_cat(std::make_tuple(object),
                                    readArguments<A...>(registry, frame, std::index_sequence_for<A...>{})));
}

} // namespace binding_detail

// A free function: R wrapper(A...).
template <class R, class... A>
void functionTrampoline(MacroCallFrame *frame)
{
    const auto *record = static_cast<const BindingRecord *>(frame->record);
    MacroRegistry *registry = record->registry;
    auto *function = reinterpret_cast<R (*)(A...)>(record->function);
    binding_detail::callAndDeliver<R>(
        registry, frame, function,
        binding_detail::readArguments<A...>(registry, frame, std::index_sequence_for<A...>{}));
}

// A method: R wrapper(T *object, A...). Without an object the call ends with returnVoid, whatever the
// result type, and nothing is read or called.
template <class R, class T, class... A>
void methodTrampoline(MacroCallFrame *frame)
{
    const auto *record = static_cast<const BindingRecord *>(frame->record);
    MacroRegistry *registry = record->registry;
    auto *object = static_cast<T *>(registry->thisObject(frame));
    if (!object) {
        registry->returnVoid(frame);
        return;
    }
    auto *function = reinterpret_cast<R (*)(T *, A...)>(record->function);
    binding_detail::callAndDeliver<R>(
        registry, frame, function,
        std::tuple_cat(std::make_tuple(object),
                       binding_detail::readArguments<A...>(registry, frame, std::index_sequence_for<A...>{})));
}

// A constructor of T: a zeroed object of T's size, then Init(object, arguments...) when given. The
// object is allocated before any argument is read and freed if a registry operation throws.
template <class T, auto Init>
void constructorTrampoline(MacroCallFrame *frame)
{
    static_assert(std::is_trivial_v<T>, "registered classes are plain C records");
    const auto *record = static_cast<const FieldBindingRecord *>(frame->record);
    MacroRegistry *registry = record->registry;
    binding_detail::OwnedObject object(clib::calloc(1, sizeof(T)));
    if (!object)
        throw std::bad_alloc();
    if constexpr (Init != nullptr)
        binding_detail::readInitArguments(registry, frame, static_cast<T *>(object.get()), Init);
    registry->returnObject(frame, object.get(), record->classId, 1);
    object.release(); // the registry owns it now
}

// Frees an object of a registered class.
template <class T>
void freeObject(void *object)
{
    clib::free(object);
}

// Accessors of an int field (records carry the offset).
void intFieldGetter(MacroCallFrame *frame);
void intFieldSetter(MacroCallFrame *frame);
