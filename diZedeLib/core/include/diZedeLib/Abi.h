// The ABI number of the database library, checked by its users at start-up.
#pragma once

namespace oa {

// The ABI number this library was built with. Users compare it with the number they were built for.
unsigned abiVersion();

} // namespace oa
