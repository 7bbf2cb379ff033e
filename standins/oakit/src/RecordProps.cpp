// Properties from the decoded property rows of a database file.
#include "RecordProps.h"

#include <QtCore/QHash>

#include <cstring>

namespace OpenAccess_4::oakit {

// Maps a file's value code to a kit kind. String and the four range codes fall through to the
// string kind, as does any code that matches no case.
oaTypeEnum propKindOfRecord(quint8 valueType)
{
    switch (oa::PropValueType(valueType)) {
    case oa::PropValueType::Int: return oacIntPropType;
    case oa::PropValueType::Float: return oacFloatPropType;
    case oa::PropValueType::App: return oacAppPropType;
    case oa::PropValueType::Double: return oacDoublePropType;
    case oa::PropValueType::Boolean: return oacBooleanPropType;
    case oa::PropValueType::Hier: return oacHierPropType;
    case oa::PropValueType::Time: return oacTimePropType;
    case oa::PropValueType::Enum: return oacEnumPropType;
    // The kit has no ranged properties: they come with their (empty) text.
    case oa::PropValueType::String:
    case oa::PropValueType::IntRange:
    case oa::PropValueType::FloatRange:
    case oa::PropValueType::DoubleRange:
    case oa::PropValueType::TimeRange: break;
    }
    return oacStringPropType;
}

// For example, a string row holding "\"abc\"" gives abc. A lone quote character, or an int row,
// comes back unchanged.
QString propTextOfRecord(const oa::PropRecord &row)
{
    // Strings, enumerations and application values come back quoted by the reader.
    const oa::PropValueType type = oa::PropValueType(row.valueType);
    const bool isString =
        type == oa::PropValueType::String || type == oa::PropValueType::App || type == oa::PropValueType::Enum;
    const QString &v = row.value;
    if (isString && v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        return v.mid(1, v.size() - 2);
    return v;
}

namespace {

// The stored value itself, so that writing the property back changes nothing.
void keepExactValue(oaProp *p, const oa::PropRecord &r)
{
    // Runs after addProp parsed the text and replaces those values with the row's raw ones. A
    // float whose text was rounded therefore still writes back bit for bit.
    switch (p->kind) {
    // Takes the low 32 bits as a signed number, so bits 0xFFFFFFFF give -1.
    case oacIntPropType: p->intValue = qint32(quint32(r.valueBits)); break;
    case oacFloatPropType: {
        const quint32 bits = quint32(r.valueBits);
        std::memcpy(&p->floatValue, &bits, sizeof bits);
        break;
    }
    // The double takes the bytes of valueBits as its bit pattern, with no conversion.
    case oacDoublePropType: std::memcpy(&p->doubleValue, &r.valueBits, sizeof p->doubleValue); break;
    case oacAppPropType:
        // The row's own application type and bytes replace the Latin-1 bytes that addProp took
        // from the text.
        p->appType = toKitString(r.appType);
        p->appBytes = r.appData;
        break;
    default: break;
    }
}

} // namespace

// The checks run in this order and the first failure is the reason given. An empty result means
// the row can be written back.
QString unwritableReason(const oa::PropRecord &row)
{
    // The writer keeps only properties of the file's own object: one nested in another would be lost.
    if (row.ownerType != -1)
        return QStringLiteral("property %1 belongs to another object (type %2)").arg(row.name).arg(row.ownerType);
    if (row.value.isEmpty())
        return QStringLiteral("property %1 has no value").arg(row.name);
    if (!oa::isWritableValueType(row.valueType))
        return QStringLiteral("property %1 has value type %2, which cannot be written back").arg(row.name).arg(row.valueType);
    return QString();
}

bool writeRecordOf(const oaProp *prop, oa::WritePropRecord &out)
{
    // Resetting first keeps fields from a previous use of out from leaking into this record.
    // Returning false leaves only the name set.
    out = oa::WritePropRecord();
    out.name = prop->name.text();
    switch (prop->kind) {
    case oacIntPropType: out.valueType = oa::code(oa::PropValueType::Int), out.intValue = prop->intValue; return true;
    case oacFloatPropType:
        out.valueType = oa::code(oa::PropValueType::Float), out.floatValue = prop->floatValue;
        return true;
    case oacDoublePropType:
        out.valueType = oa::code(oa::PropValueType::Double), out.doubleValue = prop->doubleValue;
        return true;
    case oacBooleanPropType:
        // Booleans go out as 1 or 0.
        out.valueType = oa::code(oa::PropValueType::Boolean), out.boolValue = prop->boolValue ? 1 : 0;
        return true;
    case oacAppPropType:
        out.valueType = oa::code(oa::PropValueType::App);
        out.appType = prop->appType.text();
        out.appData = prop->appBytes;
        return true;
    case oacStringPropType:
    case oacEnumPropType:
        out.valueType = oa::code(prop->kind == oacEnumPropType ? oa::PropValueType::Enum : oa::PropValueType::String);
        // String and enum kinds write their text, since they have no typed field.
        out.stringValue = prop->textValue.text();
        return true;
    default: return false;
    }
}

void addRecordProps(const QList<oa::PropRecord> &rows, const std::function<oaObject *(const oa::PropRecord &)> &ownerOf)
{
    // Rows are numbered by id - 1; a nested row names its parent's row, which may come later.
    QHash<qint32, const oa::PropRecord *> byRow;
    for (const oa::PropRecord &r : rows)
        byRow.insert(qint32(r.id) - 1, &r);
    // made remembers each row already placed, so a parent reached early through a child is not
    // added a second time when the outer loop comes to it.
    QHash<const oa::PropRecord *, oaProp *> made;
    std::function<oaProp *(const oa::PropRecord *, int)> place = [&](const oa::PropRecord *r, int depth) -> oaProp * {
        if (auto it = made.constFind(r); it != made.constEnd())
            return it.value();
        // A row with no name is passed over. More than 64 levels of nesting ends the chain, which
        // also stops a cycle of rows owning each other.
        if (r->name.isEmpty() || depth > 64)
            return nullptr;
        oaObject *owner = nullptr;
        if (r->ownerType == kPropOwnerType) {
            const oa::PropRecord *parent = byRow.value(r->ownerIndex, nullptr);
            // A row that names itself as owner, or a parent that could not be placed, leaves it
            // without an owner, so it and everything under it are dropped.
            owner = parent && parent != r ? place(parent, depth + 1) : nullptr;
        } else {
            owner = ownerOf(*r);
        }
        if (!owner)
            return nullptr;
        oaProp *p = addProp(owner, propKindOfRecord(r->valueType), r->name, propTextOfRecord(*r));
        keepExactValue(p, *r);
        made.insert(r, p);
        return p;
    };
    // Rows are tried in file order. For example, if row id 1 is owned by ownerIndex 1 (row id 2),
    // placing row 1 first places row 2 and then puts row 1 under it. The loop later finds row 2 in
    // made.
    for (const oa::PropRecord &r : rows)
        place(&r, 0);
}

} // namespace OpenAccess_4::oakit
