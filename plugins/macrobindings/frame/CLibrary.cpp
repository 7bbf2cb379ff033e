// The plain forwarders of the C library calls the wrappers make (see CLibrary.h).
#include "CLibrary.h"

#include <cstdlib>
#include <cstring>

#define PLANDREL_CLIB_FORWARD(result, name, parameters, arguments) \
    result clib::name parameters { return ::name arguments; }
PLANDREL_CLIB_CALLS(PLANDREL_CLIB_FORWARD)
#undef PLANDREL_CLIB_FORWARD
