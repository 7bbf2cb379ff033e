// The C library layer of the binding tables, counting each call before forwarding it.
#include "CountingCLibrary.h"

#include "frame/CLibrary.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// Guards counts: every function in this file takes it before touching the map.
std::mutex mutex;
std::map<std::string, int> counts;

// operator[] inserts a count of 0 for a name seen for the first time, so that first call leaves 1.
void noteCall(const char *name)
{
    std::lock_guard<std::mutex> lock(mutex);
    ++counts[name];
}

} // namespace

// #name turns the entry's name into the key, so clib::fread counts under "fread". The count is
// taken before forwarding, so calls that fail are counted too.
#define PLANDREL_CLIB_COUNT(result, name, parameters, arguments) \
    result clib::name parameters                                \
    {                                                           \
        noteCall(#name);                                        \
        return ::name arguments;                                \
    }
PLANDREL_CLIB_CALLS(PLANDREL_CLIB_COUNT)
#undef PLANDREL_CLIB_COUNT

namespace countingclib {

void reset()
{
    std::lock_guard<std::mutex> lock(mutex);
    counts.clear();
}

int calls(const std::string &name)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Uses find instead of operator[], so asking about a name never called gives 0 without adding
    // it to the map.
    auto it = counts.find(name);
    return it == counts.end() ? 0 : it->second;
}

int total()
{
    std::lock_guard<std::mutex> lock(mutex);
    int n = 0;
    for (const auto &[name, c] : counts)
        n += c;
    return n;
}

std::string calledNames()
{
    std::lock_guard<std::mutex> lock(mutex);
    std::string s;
    // The map is ordered by name, so two fclose calls and one fputs call give "fclose×2 fputs×1 "
    // with a trailing space.
    for (const auto &[name, c] : counts)
        s += name + "×" + std::to_string(c) + " ";
    return s;
}

} // namespace countingclib
