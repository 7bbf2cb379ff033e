// The process-wide host function table pointer and typed access to its slots.
#pragma once

#include "../decl/Handle.h"

#include <HostApiTable.h>

#include <QtGlobal>

namespace sb {

extern HostApiTable *g_hostApi;

// The table that setHostApi last stored; null before the host handed one over. The thread that hands
// it over is the host's own.
inline HostApiTable *hostApi() { return g_hostApi; }
void setHostApi(HostApiTable *table);

// Marks the calling thread as running a script for its lifetime: the host's functions may be called
// only there, while the script runs. The host is not thread-safe, and a thread the script starts may
// go on after the run, when the host is busy with other things.
class ScriptRunScope
{
public:
    ScriptRunScope();
    ~ScriptRunScope();
    ScriptRunScope(const ScriptRunScope &) = delete;
    ScriptRunScope &operator=(const ScriptRunScope &) = delete;
};
bool inScriptRun();

// Throws std::runtime_error naming the slot (no table, or an empty slot).
[[noreturn]] void throwMissingHostFunction(int slot);
// Throws std::runtime_error: a host function called outside the script's own run.
[[noreturn]] void throwOutsideScriptRun(int slot);

// The function in slot, cast to the form F that its member implies. Never returns null.
template <class F>
inline F hostFunction(int slot)
{
    HostApiTable *table = g_hostApi;
    if (Q_UNLIKELY(!table || !table->slot[slot]))
        throwMissingHostFunction(slot);
    if (Q_UNLIKELY(!inScriptRun()))
        throwOutsideScriptRun(slot);
    return reinterpret_cast<F>(table->slot[slot]);
}

// The deleter that the table holds now for the handle kind (null when the class has none or the slot is
// empty: such a handle then never frees its object).
HostDeleter deleterOfKind(int kind);

} // namespace sb
