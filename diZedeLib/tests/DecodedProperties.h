// What every decode must show, whatever the bytes: the never-crash tests and the fuzz target check
// these properties of the records an image gives, not only that the decode returns.
#pragma once

#include <QStringList>

namespace oa {
class OaDbReader;
}

namespace oatest {

// The properties the decoded records of an opened handle break, one line each; empty when all hold.
// Decodes what has not been decoded yet (shapes, instances and vias, object tables).
//  - shape and instance rows increase strictly and lie inside the rows their table declares;
//  - a via's parameter index is absent (-1) or names a row of the via-parameter list;
//  - an instance's header index is absent (-1) or 1-based;
//  - object ids (nets, terms, instance terminals, pins, properties) are 1-based, increase strictly
//    and stay inside the rows a table may have.
QStringList decodedPropertyFaults(oa::OaDbReader &reader);

} // namespace oatest
