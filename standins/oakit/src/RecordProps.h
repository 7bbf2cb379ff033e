// Properties from the decoded property rows of a database file.
#pragma once

#include "KitState.h"

#include <diZedeLib/tables/TableRecords.h>
#include <diZedeLib/writer/WriteRecords.h>

#include <functional>

namespace OpenAccess_4::oakit {

// Property rows owned by another property (its row in ownerIndex) carry this owner type.
constexpr qint32 kPropOwnerType = 0;

// The kit type of a row's value type (file codes 0 int ... 12 enum).
oaTypeEnum propKindOfRecord(quint8 valueType);
// The row's value as text; the reader's quotes around strings are taken off.
QString propTextOfRecord(const oa::PropRecord &row);

// Why a row cannot be written back as it is (its kind or its owner), or an empty text.
QString unwritableReason(const oa::PropRecord &row);

// The writer's record of a property, with its own type and exact value; false for a kind the
// writer has no form for (hierarchical, time).
bool writeRecordOf(const oaProp *prop, oa::WritePropRecord &out);

// Adds every named row as a property of the object ownerOf gives (null: the row is passed over);
// rows owned by a property go under that property.
void addRecordProps(const QList<oa::PropRecord> &rows, const std::function<oaObject *(const oa::PropRecord &)> &ownerOf);

} // namespace OpenAccess_4::oakit
