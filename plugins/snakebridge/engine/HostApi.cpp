// The host function table pointer and its slot access.
#include "HostApi.h"

#include <stdexcept>
#include <string>

namespace sb {

HostApiTable *g_hostApi = nullptr;

void throwMissingHostFunction(int slot)
{
    if (!g_hostApi)
        throw std::runtime_error("no host function table has been handed over (host function "
                                 + std::to_string(slot) + ")");
    throw std::runtime_error("the host function table has no function in slot " + std::to_string(slot));
}

HostDeleter deleterOfKind(int kind)
{
    if (kind < 0 || kind >= HostClassCount || !g_hostApi)
        return nullptr;
    const int slot = hostClassRuns[kind].deleter;
    if (slot < 0)
        return nullptr;
    return reinterpret_cast<HostDeleter>(g_hostApi->slot[slot]);
}

} // namespace sb
