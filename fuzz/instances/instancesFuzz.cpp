// The instance step: instance and via tables with their headers and the via parameters, in a
// container built around them. Input: a table recipe (TableImage.h).
#include "TableImage.h"

PLANDREL_FUZZ_TARGET(instances)
{
    oa::OaDbReader reader;
    if (!fuzzing::decodeTableRecipe(reader, data, size, oa::kInstanceStepFlags))
        return 0;
    // (The lists as the step left them: an accessor would run a step that failed again.)
    const oa::InstViaDecodeResult &lists = reader.impl().instanceLists;
    for (const oa::InstRecord &inst : lists.instances)
        FUZZ_CHECK(inst.row >= 0 && oa::code(inst.kind) <= 3);
    for (const oa::ViaRecord &via : lists.vias)
        FUZZ_CHECK(via.paramIndex == -1 || via.paramIndex >= 1);
    return 0;
}
