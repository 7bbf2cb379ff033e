// The kit release a build of a client is made against: compiled once per release (OA_KIT_RELEASE).
#include "KitState.h"

namespace OpenAccess_4::oakit {

const KitRelease &installedRelease()
{
#if OA_KIT_RELEASE == 2262
    static const KitRelease release{"22.62", 22, 62, 47, oacAPIMajorRevNumber, oacAPIMinorRevNumber, 1516, true};
#elif OA_KIT_RELEASE == 2260
    static const KitRelease release{"22.60", 22, 60, 91, oacAPIMajorRevNumber, oacAPIMinorRevNumber, 1512, false};
#elif OA_KIT_RELEASE == 2204
    static const KitRelease release{"22.04", 22, 4, 36, oacAPIMajorRevNumber, oacAPIMinorRevNumber, 1343, false};
#else
#error "OA_KIT_RELEASE selects the kit release: 2262, 2260 or 2204"
#endif
    return release;
}

} // namespace OpenAccess_4::oakit
