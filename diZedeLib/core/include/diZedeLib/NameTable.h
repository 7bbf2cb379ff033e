// The name table of a design file: the names of its nets, terminals and instances by entry. A scalar
// entry names a string; a bus bit, a bus and a bundle are records of their parts.
#pragma once

#include <diZedeLib/TableView.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace oa {

// The form of an entry's name, as the table's member 0x100 keeps it (one byte per entry).
enum class NameForm : quint8 { Scalar = 1, BusBit = 2, Bus = 3, Bundle = 4 };

// An unsigned number of a name record: the first byte holds a times-100 flag (bit 0), the count of
// bytes that follow (bits 1-3) and value bits 0-3 (bits 4-7); each following byte holds the next
// eight value bits. Absent when the number does not lie wholly in bytes from pos or exceeds 32 bits.
struct PackedUnsigned {
    quint32 value = 0;
    qint64 length = 0;
};
std::optional<PackedUnsigned> readPackedUnsigned(const QByteArray &bytes, qint64 pos);

class NameTable {
public:
    // The text of a string key, as the reader of the names looks strings up.
    using KeyText = std::function<QString(quint64 key)>;

    NameTable() = default;
    // Every entry scalar: a table that keeps no forms (as the writer's files).
    explicit NameTable(QList<quint32> words) : m_words(std::move(words)) {}
    // The table's entries: the member 0x101 words as the caller read them, with the forms of
    // member 0x100 and the records of member 0x102, each read only inside its member's bytes.
    NameTable(const TableView &table, QList<quint32> words);

    qsizetype size() const { return m_words.size(); }
    bool isEmpty() const { return m_words.isEmpty(); }
    // The entry's member 0x101 word (for a scalar, two times its string key plus two), 0 when absent.
    quint32 word(quint64 entry) const { return entry < quint64(m_words.size()) ? m_words.at(qsizetype(entry)) : 0; }

    // What the table says of the entry's name: absent when the entry is not in the table or is a
    // scalar without a text (so other references may be tried); empty when the table holds the
    // entry but its name cannot be decoded (a form or a record the reader does not know).
    std::optional<QString> lookup(quint64 entry, const KeyText &keyText) const;
    // The entry's name, empty when there is none.
    QString text(quint64 entry, const KeyText &keyText) const { return lookup(entry, keyText).value_or(QString()); }

private:
    struct Decoding;
    std::optional<NameForm> form(quint64 entry) const;
    // The text of a scalar entry's string key; absent when it has none.
    std::optional<QString> scalar(quint64 entry, const KeyText &keyText) const;
    // The name of a bus bit, bus or bundle entry; absent when its record does not decode.
    std::optional<QString> composite(quint64 entry, NameForm entryForm, Decoding &d) const;
    // The name of any entry inside a bundle; absent when it does not decode.
    std::optional<QString> member(quint64 entry, Decoding &d) const;

    QList<quint32> m_words;
    bool m_keepsForms = false; // member 0x100 is there: entries without a known form have no name
    QByteArray m_forms;        // the forms of the entries it holds, in entry order
    QByteArray m_records;      // member 0x102's records: byte offset w of an entry is m_records[w - 1]
};

} // namespace oa
