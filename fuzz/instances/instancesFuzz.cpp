// The instance step: instance and via tables with their headers and the via parameters, in a
// container built around them. Input: a table recipe (TableImage.h).
#include "TableImage.h"

PLANDREL_FUZZ_TARGET(instances)
{
    oa::OaDbReader reader;
    if (!fuzzing::decodeTableRecipe(reader, data, size, oa::kInstanceStepFlags))
        return 0;
    for (const oa::InstRecord &inst : reader.instances())
        FUZZ_CHECK(inst.row >= 0 && inst.kind <= 3);
    for (const oa::ViaRecord &via : reader.vias())
        FUZZ_CHECK(via.paramIndex == -1 || via.paramIndex >= 1);
    return 0;
}
