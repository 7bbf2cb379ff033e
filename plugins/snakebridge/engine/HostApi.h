// The process-wide host function table pointer and typed access to its slots.
#pragma once

#include "../decl/Handle.h"

#include <HostApiTable.h>

#include <QtGlobal>

namespace sb {

extern HostApiTable *g_hostApi;

// The table that setHostApi last stored; null before the host handed one over.
inline HostApiTable *hostApi() { return g_hostApi; }
inline void setHostApi(HostApiTable *table) { g_hostApi = table; }

// Throws std::runtime_error naming the slot (no table, or an empty slot).
[[noreturn]] void throwMissingHostFunction(int slot);

// The function in slot, cast to the form F that its member implies. Never returns null.
template <class F>
inline F hostFunction(int slot)
{
    HostApiTable *table = g_hostApi;
    if (Q_UNLIKELY(!table || !table->slot[slot]))
        throwMissingHostFunction(slot);
    return reinterpret_cast<F>(table->slot[slot]);
}

// The deleter that the table holds now for the handle kind (null when the class has none or the slot is
// empty: such a handle then never frees its object).
HostDeleter deleterOfKind(int kind);

} // namespace sb
