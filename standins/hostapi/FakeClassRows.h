// Installs the recorders of one bound class. Included only by the class's generated source (one per
// class of the class list), so that changing one class recompiles that class alone.
#pragma once

#include "FakeRecorders.h"

namespace hostapi {

// Installs a recorder for every row of the bound class of kind K.
template <int K> void installClassRows(HostApiTable &t)
{
    recorders::installRows<K>(t, sb::ClassMembers<K>::rows);
}

} // namespace hostapi

// The whole content of a class's generated fake-table source.
#define SB_FAKE_HOST_CLASS(name) template void hostapi::installClassRows<sb::kind::name>(HostApiTable &);
