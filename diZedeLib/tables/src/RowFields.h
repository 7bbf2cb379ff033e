// Object-table rows described as data: each field of a record names its member, how the member's
// column is read and how a value becomes the field; one routine walks the rows of any such table.
#pragma once

#include "TableContext.h"

#include <initializer_list>
#include <utility>

namespace oa {

// How a field's column is read.
enum class ColumnForm : quint8 { Indexes, Words, WordsElseIndexes };

// How a column value becomes the field.
enum class Convert : quint8 {
    Number,               // the value (the field's fallback when the column is shorter)
    ZeroIsNone,           // the value, 0 read as -1
    NameRef,              // the text of the name reference
    StringKey,            // the text of the string key
    StringKeyElseNameRef, // the string key's text, else the name reference's
    NameTableElseNameRef, // the name-table entry's text, else (no such entry) the name reference's
    NameTable,            // the name-table entry's text
};

QString convertText(const TableContext &ctx, Convert convert, qint32 value);

template <class R> struct Field {
    quint64 member;
    ColumnForm form;
    Convert convert;
    qint32 R::*number;                                            // a number field, or
    void (*setText)(R &, const TableContext &, Convert, qint32, bool); // a text field's setter
    qint32 fallback;
    bool keepText; // a text already set is kept (a later column names what an earlier one did not)
};

template <class T> struct MemberOf;
template <class R, class V> struct MemberOf<V R::*> {
    using Record = R;
};

template <class R, QString R::*M> void setTextField(R &r, const TableContext &ctx, Convert c, qint32 v, bool keep)
{
    if (!keep || (r.*M).isEmpty())
        r.*M = convertText(ctx, c, v);
}

// A number field read from an index column (or the given form).
template <class R>
constexpr Field<R> number(quint64 member, qint32 R::*field, qint32 fallback = -1,
                          ColumnForm form = ColumnForm::Indexes, Convert convert = Convert::Number)
{
    return {member, form, convert, field, nullptr, fallback, false};
}

// A text field: text<&Record::name>(member, conversion).
template <auto M, class R = typename MemberOf<decltype(M)>::Record>
constexpr Field<R> text(quint64 member, Convert convert, ColumnForm form = ColumnForm::Indexes)
{
    return {member, form, convert, nullptr, &setTextField<R, M>, -1, false};
}

// A text field that only fills a text still empty.
template <auto M, class R = typename MemberOf<decltype(M)>::Record>
constexpr Field<R> textIfEmpty(quint64 member, Convert convert, ColumnForm form = ColumnForm::Indexes)
{
    return {member, form, convert, nullptr, &setTextField<R, M>, -1, true};
}

// The field's column, its first rows elements.
QList<qint32> readFieldColumn(const TableView &t, quint64 member, ColumnForm form, quint32 rows);

// Records number their rows from 1, as id or as index.
template <class R> auto setRowNumber(R &r, quint32 n, int) -> decltype(r.id = n, void()) { r.id = n; }
template <class R> void setRowNumber(R &r, quint32 n, long) { r.index = qint32(n); }

// One record per row of t: the fields from their columns, then finish(row, record), which may fill
// what the fields cannot and answers false to leave the row out.
template <class R, class Finish>
void decodeRows(const TableContext &ctx, const RowTable &table, std::initializer_list<Field<R>> fields,
                QList<R> &out, Finish &&finish)
{
    QList<QList<qint32>> columns;
    columns.reserve(qsizetype(fields.size()));
    for (const Field<R> &f : fields)
        columns.append(readFieldColumn(table.t, f.member, f.form, table.rows));
    for (quint32 r = 0; r < table.rows; ++r) {
        R rec;
        setRowNumber(rec, r + 1, 0);
        qsizetype i = 0;
        for (const Field<R> &f : fields) {
            const qint32 v = at(columns.at(i++), r, f.fallback);
            if (f.number)
                rec.*f.number = f.convert == Convert::ZeroIsNone && v == 0 ? -1 : v;
            else
                f.setText(rec, ctx, f.convert, v, f.keepText);
        }
        if (finish(r, rec))
            out.append(std::move(rec));
    }
}

template <class R>
void decodeRows(const TableContext &ctx, const RowTable &table, std::initializer_list<Field<R>> fields, QList<R> &out)
{
    decodeRows(ctx, table, fields, out, [](quint32, R &) { return true; });
}

} // namespace oa
