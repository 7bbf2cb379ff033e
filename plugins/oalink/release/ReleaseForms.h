// What differs between the three builds, behind release-neutral declarations. Only
// ReleaseForms.cpp is compiled once per build (with OA_KIT_RELEASE); everything else is compiled
// once and shared, and cannot call a kit operation whose form depends on the release.
#pragma once

#include <oakit/oaKit.h>

// The kit interface revision the build was made for: 6.684 (22.62), 6.607 (22.60), 4.39 (22.04).
struct KitRevision
{
    OpenAccess_4::oaUInt4 major;
    OpenAccess_4::oaUInt4 minor;
};
KitRevision kitInterfaceRevision();

// The Tcl binding's class number of instances: 1516 (22.62), 1512 (22.60), 1343 (22.04).
int tclInstClassNumber();

// Suspends the kit's Tcl parameterised-cell observer while it lives, and restores it on every way
// out (22.62 builds; the other builds have no observer and the guard does nothing). Hold one from
// before a design is opened until the plug-in is done with it.
class PcellObserverGuard
{
public:
    PcellObserverGuard();
    ~PcellObserverGuard();
    PcellObserverGuard(const PcellObserverGuard &) = delete;
    PcellObserverGuard &operator=(const PcellObserverGuard &) = delete;

private:
    // Used by the 22.62 builds only.
    [[maybe_unused]] void *observer = nullptr; // the kit's observer as it was at construction, possibly null
    [[maybe_unused]] bool disabled = false;    // true when this guard switched it off
};

// The PR boundary calls: 22.04 takes an extra optional name, passed as null.
OpenAccess_4::oaPRBoundary *createPrBoundary(OpenAccess_4::oaBlock *block, const OpenAccess_4::oaPointArray &edges);
void setPrBoundaryEdges(OpenAccess_4::oaPRBoundary *boundary, const OpenAccess_4::oaPointArray &edges);
