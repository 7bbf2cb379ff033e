// Counting C library calls for the binding tables linked into a test: every call the wrappers make
// through the C library layer is counted by name, then forwarded to the real function.
#pragma once

#include <string>

namespace countingclib {

void reset();
int calls(const std::string &name);
int total();
// The names called since the last reset, for messages.
std::string calledNames();

} // namespace countingclib
