// The release-dependent parts of the link plug-in; compiled once per build with OA_KIT_RELEASE.
#include "release/ReleaseForms.h"

#if !defined(OA_KIT_RELEASE)
#error "ReleaseForms.cpp is compiled once per build with OA_KIT_RELEASE"
#endif

using namespace OpenAccess_4;

// Gathers the calls whose form differs between kit releases, chosen at compile time by
// OA_KIT_RELEASE, which must be defined for the file to build. They are: the kit's API revision, a
// number picked per release, a guard that pauses the Tcl Pcell observer from release 2262 on, and
// boundary calls that take an extra argument on 2204.
KitRevision kitInterfaceRevision() { return KitRevision{oacAPIMajorRevNumber, oacAPIMinorRevNumber}; }

int tclInstClassNumber()
{
#if OA_KIT_RELEASE == 2262
    return 1516;
#elif OA_KIT_RELEASE == 2260
    return 1512;
#else
    return 1343;
#endif
}

#if OA_KIT_RELEASE >= 2262

// The guard disables the observer only when one exists and is enabled, and keeps its pointer so
// the destructor re-enables only that same observer.
PcellObserverGuard::PcellObserverGuard() : observer(oaTcl::oaTclPcellObserver::obj)
{
    auto *o = static_cast<oaTcl::oaTclPcellObserver *>(observer);
    if (o && o->isEnabled()) {
        o->disable();
        disabled = true;
    }
}

PcellObserverGuard::~PcellObserverGuard()
{
    // The kit may have dropped its observer in the meantime (its interpreter went away).
    if (disabled && oaTcl::oaTclPcellObserver::obj == observer && observer)
        static_cast<oaTcl::oaTclPcellObserver *>(observer)->enable();
}

#else

// Before release 2262 the guard does nothing.
PcellObserverGuard::PcellObserverGuard() = default;
PcellObserverGuard::~PcellObserverGuard() = default;

#endif

#if OA_KIT_RELEASE == 2204

// Release 2204 takes an extra argument here, which is passed as null.
oaPRBoundary *createPrBoundary(oaBlock *block, const oaPointArray &edges)
{
    return oaPRBoundary::create(block, edges, nullptr);
}

void setPrBoundaryEdges(oaPRBoundary *boundary, const oaPointArray &edges) { boundary->setEdges(edges, nullptr); }

#else

oaPRBoundary *createPrBoundary(oaBlock *block, const oaPointArray &edges) { return oaPRBoundary::create(block, edges); }

void setPrBoundaryEdges(oaPRBoundary *boundary, const oaPointArray &edges) { boundary->setEdges(edges); }

#endif
