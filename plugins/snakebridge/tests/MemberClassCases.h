// Makes the member-call cases of one bound class. Included only by the class's generated source.
#pragma once

#include "MemberCases.h"

namespace membercases {

template <int K> void collectClass(AllCases &all)
{
    all.boundKinds.push_back(K);
    CaseMaker<K> maker{all.cases, all.producers};
    ClassMembers<K>::rows.forEach([&maker](const auto &row) { maker.add(row); });
    namedMembersOf<K>(all.named);
}

} // namespace membercases

// The whole content of a class's generated case source.
#define SB_MEMBER_CASES(name) template void membercases::collectClass<sb::kind::name>(membercases::AllCases &);
