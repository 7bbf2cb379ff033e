// Properties from the decoded property rows of a database file.
#include "RecordProps.h"

#include <QtCore/QHash>

namespace OpenAccess_4::oakit {

oaTypeEnum propKindOfRecord(quint8 valueType)
{
    switch (valueType) {
    case 0: return oacIntPropType;
    case 2: return oacFloatPropType;
    case 5: return oacAppPropType;
    case 6: return oacDoublePropType;
    case 8: return oacBooleanPropType;
    case 9: return oacHierPropType;
    case 10: return oacTimePropType;
    case 12: return oacEnumPropType;
    default: return oacStringPropType;
    }
}

QString propTextOfRecord(const oa::PropRecord &row)
{
    // Strings, enumerations and application values come back quoted by the reader.
    const bool isString = row.valueType == 4 || row.valueType == 5 || row.valueType == 12;
    const QString &v = row.value;
    if (isString && v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        return v.mid(1, v.size() - 2);
    return v;
}

void addRecordProps(const QList<oa::PropRecord> &rows, const std::function<oaObject *(const oa::PropRecord &)> &ownerOf)
{
    // Rows are numbered by id - 1; a nested row names its parent's row, which may come later.
    QHash<qint32, const oa::PropRecord *> byRow;
    for (const oa::PropRecord &r : rows)
        byRow.insert(qint32(r.id) - 1, &r);
    QHash<const oa::PropRecord *, oaProp *> made;
    std::function<oaProp *(const oa::PropRecord *, int)> place = [&](const oa::PropRecord *r, int depth) -> oaProp * {
        if (auto it = made.constFind(r); it != made.constEnd())
            return it.value();
        if (r->name.isEmpty() || depth > 64)
            return nullptr;
        oaObject *owner = nullptr;
        if (r->ownerType == kPropOwnerType) {
            const oa::PropRecord *parent = byRow.value(r->ownerIndex, nullptr);
            owner = parent && parent != r ? place(parent, depth + 1) : nullptr;
        } else {
            owner = ownerOf(*r);
        }
        if (!owner)
            return nullptr;
        oaProp *p = addProp(owner, propKindOfRecord(r->valueType), r->name, propTextOfRecord(*r));
        made.insert(r, p);
        return p;
    };
    for (const oa::PropRecord &r : rows)
        place(&r, 0);
}

} // namespace OpenAccess_4::oakit
