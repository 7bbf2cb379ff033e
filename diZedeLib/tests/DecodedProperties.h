// What every decode must show, whatever the bytes: the never-crash tests and the fuzz target check
// these properties of the records an image gives, not only that the decode returns.
#pragma once

#include <QStringList>

namespace oa {
class OaDbReader;
}

namespace oatest {

// The properties the decoded records of an opened handle break, one line each; empty when all hold.
// Decodes what has not been decoded yet (shapes, instances and vias, object tables). "Declared" is
// the row count of the table as its decoder finds it (TableView::rows); with none, nothing is decoded.
//  - shape and instance rows increase strictly and lie below the declared rows;
//  - an instance's header index is absent (-1) or a 1-based row of the declared instance headers;
//  - a via's parameter index is absent (-1) or names a row of the via-parameter list;
//  - an instance terminal's instance and net are absent (-1) or rows of the declared tables;
//  - object ids (nets, terms, instance terminals, pins, properties) are 1-based and at most the
//    declared rows of their tables.
QStringList decodedPropertyFaults(oa::OaDbReader &reader);

} // namespace oatest
