// The host function table pointer and its slot access.
#include "HostApi.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

namespace sb {

// Null until setHostApi runs; hostFunction and deleterOfKind read it without taking a lock.
HostApiTable *g_hostApi = nullptr;

namespace {

// Counted per thread, so a run on one thread does not open the host to another; nested scopes on
// one thread add up, and the count returns to 0 only when the outermost one ends.
thread_local int t_scriptRuns = 0;
// A default id means no table has been handed over yet, and onHostThread then answers true on any
// thread.
std::atomic<std::thread::id> g_hostThread{};

} // namespace

void setHostApi(HostApiTable *table)
{
    g_hostApi = table;
    g_hostThread = std::this_thread::get_id();
}

ScriptRunScope::ScriptRunScope() { ++t_scriptRuns; }
ScriptRunScope::~ScriptRunScope() { --t_scriptRuns; }

bool inScriptRun() { return t_scriptRuns > 0; }

bool onHostThread()
{
    const std::thread::id host = g_hostThread;
    // Example: before setHostApi every thread passes; afterwards only the thread that called it
    // does.
    return host == std::thread::id() || host == std::this_thread::get_id();
}

void throwOutsideScriptRun(int slot)
{
    throw std::runtime_error("the host can be called only from the script's own thread while it runs (host function "
                             + std::to_string(slot) + ")");
}

void throwMissingHostFunction(int slot)
{
    if (!g_hostApi)
        throw std::runtime_error("no host function table has been handed over (host function "
                                 + std::to_string(slot) + ")");
    throw std::runtime_error("the host function table has no function in slot " + std::to_string(slot));
}

HostDeleter deleterOfKind(int kind)
{
    // An out-of-range kind or a missing table gives null rather than an error.
    if (kind < 0 || kind >= HostClassCount || !g_hostApi)
        return nullptr;
    const int slot = hostClassRuns[kind].deleter;
    // A negative deleter slot marks a class without one. Unlike hostFunction, no script-run check
    // is made here.
    if (slot < 0)
        return nullptr;
    return reinterpret_cast<HostDeleter>(g_hostApi->slot[slot]);
}

} // namespace sb
