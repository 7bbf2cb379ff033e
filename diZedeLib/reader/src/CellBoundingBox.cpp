// The cell's stored bounding box, from the design structure tables.
#include <diZedeLib/OaDbReader.h>

namespace oa {

std::optional<Box> OaDbReader::cellBoundingBox()
{
    for (const BlockRecord &block : objectTables(ObjectList::Structure).blocks) {
        if (!block.top)
            continue;
        // A block table without the box column, and a writer with nothing to bound, leave zeros.
        if (block.bbox == Box() || block.bbox.inverted())
            return std::nullopt;
        return block.bbox;
    }
    return std::nullopt;
}

} // namespace oa
