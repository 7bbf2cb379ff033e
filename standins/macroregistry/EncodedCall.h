// Runs an arbitrary byte string as one call through the stand-in registry, for fuzzing the binding
// plug-ins: the bytes pick a callee among the registered constructors, methods and functions and
// give each argument by the callee's type codes (present, missing, or a read that throws).
//
// Pointers never come from the bytes: they are null or point into a pool the runner owns (two
// zeroed 64 KiB blocks, and a memory stream where a stream is expected). Integers of a call that
// carries pointers are bounded to -255..255, so every block a C function may touch (count, or size
// times count) stays inside the pool. Callees that reach the file system or standard output (fopen,
// puts) are not run.
#pragma once

#include "MacroRegistryStandin.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace macrohost {

struct EncodedCallOutcome
{
    bool ran = false;   // false: no callee registered, or one that is not run
    std::string callee; // Registration::describe() of the callee
    CallResult result;
};

// Decodes data (any length; missing bytes read as 0) and runs the call. Objects the call hands over
// are released before it returns.
EncodedCallOutcome runEncodedCall(MacroRegistryStandin &registry, const std::uint8_t *data, std::size_t size);

} // namespace macrohost
