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
    NameTableElseNameRef, // the name-table entry's text, else the name reference's
    NameTable,            // the name-table entry's text
};

template <class R> struct Field {
    quint64 member;
    ColumnForm form;
    Convert convert;
    qint32 R::*number;
    QString R::*text;
    qint32 fallback;
    bool keepText; // a text already set is kept (a later column names what an earlier one did not)
};

// A number field read from an index column (or the given form).
template <class R>
constexpr Field<R> number(quint64 member, qint32 R::*field, qint32 fallback = -1,
                          ColumnForm form = ColumnForm::Indexes, Convert convert = Convert::Number)
{
    return {member, form, convert, field, nullptr, fallback, false};
}

// A text field.
template <class R>
constexpr Field<R> text(quint64 member, QString R::*field, Convert convert, ColumnForm form = ColumnForm::Indexes)
{
    return {member, form, convert, nullptr, field, -1, false};
}

// A text field that only fills a text still empty.
template <class R>
constexpr Field<R> textIfEmpty(quint64 member, QString R::*field, Convert convert,
                               ColumnForm form = ColumnForm::Indexes)
{
    return {member, form, convert, nullptr, field, -1, true};
}

QList<qint32> readFieldColumn(const TableView &t, quint64 member, ColumnForm form);
QString convertText(const TableContext &ctx, Convert convert, qint32 value);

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
        columns.append(readFieldColumn(table.t, f.member, f.form));
    for (quint32 r = 0; r < table.rows; ++r) {
        R rec;
        setRowNumber(rec, r + 1, 0);
        qsizetype i = 0;
        for (const Field<R> &f : fields) {
            const qint32 v = at(columns.at(i++), r, f.fallback);
            if (f.number)
                rec.*f.number = f.convert == Convert::ZeroIsNone && v == 0 ? -1 : v;
            else if (!f.keepText || (rec.*f.text).isEmpty())
                rec.*f.text = convertText(ctx, f.convert, v);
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
