// The ABI number of the database library.
#include "diZedeLib/Abi.h"

namespace oa {

unsigned abiVersion() { return 2; }

} // namespace oa
