// The shape step: the shape table and its sub-tables, the layer-purpose and layer headers and the
// segment styles, in a container built around them. Input: a table recipe (TableImage.h).
#include "TableImage.h"

PLANDREL_FUZZ_TARGET(shapes)
{
    oa::OaDbReader reader;
    if (!fuzzing::decodeTableRecipe(reader, data, size, oa::kShapeStepFlags))
        return 0;
    // (The lists as the step left them: an accessor would run a step that failed again.)
    for (const oa::ShapeRecord &s : reader.impl().shapeLists.shapes) {
        FUZZ_CHECK(s.row >= 0);
        FUZZ_CHECK(!s.alignmentSet() || s.alignment() <= 8);
    }
    return 0;
}
