// The column readers and value conversions of the declarative row decoding.
#include "RowFields.h"

namespace oa {

QList<qint32> readFieldColumn(const TableView &t, quint64 member, ColumnForm form, quint32 rows)
{
    switch (form) {
    case ColumnForm::Words: return wordColumn(t, member, rows);
    case ColumnForm::WordsElseIndexes: return wordsElseIndexes(t, member, rows);
    case ColumnForm::Indexes: break;
    }
    return indexColumn(t, member, rows);
}

QString convertText(const TableContext &ctx, Convert convert, qint32 value)
{
    const quint32 v = quint32(value);
    switch (convert) {
    case Convert::NameRef: return resolveNameRef(ctx, v);
    case Convert::StringKey: return stringByKey(ctx, v);
    case Convert::StringKeyElseNameRef: {
        const QString s = stringByKey(ctx, v);
        return s.isEmpty() ? resolveNameRef(ctx, v) : s;
    }
    case Convert::NameTableElseNameRef: {
        // An entry the name table holds names the row even when its name cannot be spelled out:
        // the value is then no reference to another table's string.
        const std::optional<QString> s = nameTableLookup(ctx, value);
        return s ? *s : resolveNameRef(ctx, v);
    }
    case Convert::NameTable: return nameTableText(ctx, value);
    case Convert::Number:
    case Convert::ZeroIsNone: break;
    }
    return QString();
}

} // namespace oa
