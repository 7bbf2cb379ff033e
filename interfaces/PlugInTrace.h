// How the OpenAccess plug-ins write a trace line to the host's console: printf form on standard
// output, flushed at once so that the line keeps its place among the host's own output.
#pragma once

#include <cstdarg>
#include <cstdio>

namespace PlugInTrace {

// Prints format with args when on is set (each plug-in keeps its own switch); the caller starts
// and ends args.
inline void printLine(bool on, const char *format, va_list args)
{
    if (!on)
        return;
    std::vprintf(format, args);
    std::fflush(stdout);
}

// The same with the arguments in place, for a trace line written where it is decided.
inline void print(bool on, const char *format, ...) __attribute__((format(printf, 2, 3)));
inline void print(bool on, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    printLine(on, format, args);
    va_end(args);
}

} // namespace PlugInTrace
