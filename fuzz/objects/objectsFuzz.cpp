// The object-table step: properties, connectivity, groups, technology tables and the rest, in a
// container built around them (the database type comes from the recipe, so technology and side-file
// tables are read as well). Input: a table recipe (TableImage.h).
#include "TableImage.h"

PLANDREL_FUZZ_TARGET(objects)
{
    oa::OaDbReader reader;
    fuzzing::decodeTableRecipe(reader, data, size, oa::kObjectTableStepFlags);
    return 0;
}
