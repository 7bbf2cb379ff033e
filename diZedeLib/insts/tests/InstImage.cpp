// Test-only builder of hand-made instance and via tables.
#include "InstImage.h"

#include <diZedeLib/ByteReader.h>

#include <cstring>

namespace insttest {

namespace {
// Read by words and halfwords (and so by columnArray); OppositeOrder is the only code here that
// sets it, and it restores the previous value on destruction, so nested guards unwind in reverse
// order.
bool opposite = false;
} // namespace

OppositeOrder::OppositeOrder(bool on) : m_before(opposite) { opposite = on; }
OppositeOrder::~OppositeOrder() { opposite = m_before; }

QByteArray words(const QList<quint32> &values)
{
    QByteArray b;
    for (quint32 v : values) {
        // The word's host-order bytes are appended as they lie in memory, so with the flag set the
        // stored bytes come out in the opposite order.
        const quint32 f = opposite ? oa::swap32(v) : v;
        b.append(reinterpret_cast<const char *>(&f), 4);
    }
    return b;
}

QByteArray halfwords(const QList<quint16> &values)
{
    QByteArray b;
    for (quint16 v : values) {
        const quint16 f = opposite ? oa::swap16(v) : v;
        b.append(reinterpret_cast<const char *>(&f), 2);
    }
    return b;
}

QByteArray columnArray(quint32 width, const QList<quint32> &values)
{
    // The marker and width also go through words, so they follow the flag too. Example: width 1
    // with {1, 2, 1, 1} gives 8 header bytes, 4 element bytes, no padding and a slack word, 16
    // bytes in all.
    QByteArray b = words({0xC8000000u, width});
    for (quint32 v : values) {
        // Widths 4 and up store one word per element, width 2 one half-word, and every other width
        // one byte.
        if (width >= 4)
            b += words({v});
        else if (width == 2)
            b += halfwords({quint16(v)});
        else
            b.append(char(v));
    }
    while (b.size() % 4)
        b.append('\0');
    return b + words({0}); // stored columns keep slack after their elements
}

namespace {
// Only these members get their content 8-aligned by block.
bool isSubTable(quint64 member) { return member == 0x40A || member == 0x40B || member == 0x40C; }
// These helpers take their own swapped flag and ignore the OppositeOrder flag.
void put32(QByteArray &b, quint32 v, bool swapped)
{
    if (swapped)
        v = oa::swap32(v);
    b.append(reinterpret_cast<const char *>(&v), 4);
}
void put64(QByteArray &b, quint64 v, bool swapped)
{
    if (swapped)
        v = oa::swap64(v);
    b.append(reinterpret_cast<const char *>(&v), 8);
}
} // namespace

// The layout is word 4, four zero bytes, then the directory at offset 8: a zero 8-byte word,
// capacity, column count, then members, offsets and sizes at 8 bytes each. With four columns,
// dirSize is 112, the first content starts at 120, and its stored offset is 116.
QByteArray block(const QList<Column> &columns, bool swapped, quint32 capacity)
{
    QByteArray b;
    put32(b, 4, swapped);
    b.append(QByteArray(4, '\0'));
    put64(b, 0, swapped);
    put32(b, capacity, swapped);
    put32(b, quint32(columns.size()), swapped);
    const qint64 dirSize = 16 + 24 * qint64(columns.size());
    qint64 pos = 8 + dirSize; // content of the first column
    for (const Column &c : columns)
        put64(b, c.member, swapped);
    // Columns are packed; only a nested sub-table gets its content 8-aligned, as its directory needs.
    QList<QByteArray> contents;
    for (const Column &c : columns) {
        // The padding joins the previous column's bytes, so that column's stored size counts it.
        // Example: pos 124 gets 4 bytes and becomes 128. The first column never gets padded.
        if (isSubTable(c.member) && !contents.isEmpty() && pos % 8) {
            contents.last().append(QByteArray(8 - pos % 8, '\0'));
            pos += 8 - pos % 8;
        }
        contents.append(c.bytes);
        put64(b, quint64(pos - 4), swapped);
        pos += c.bytes.size();
    }
    for (const QByteArray &c : contents)
        put64(b, quint64(c.size()), swapped);
    for (const QByteArray &c : contents)
        b.append(c);
    // Every block ends with 64 zero bytes after its last column.
    b.append(QByteArray(64, '\0'));
    return b;
}

// There is no leading word: the directory starts at offset 0. Its first content lies right after
// the 16 + 24n directory bytes, with no alignment padding between columns.
QByteArray subBlock(const QList<Column> &columns, bool swapped)
{
    QByteArray b;
    put64(b, 0, swapped);
    put32(b, 25, swapped);
    put32(b, quint32(columns.size()), swapped);
    qint64 pos = 16 + 24 * qint64(columns.size());
    for (const Column &c : columns)
        put64(b, c.member, swapped);
    for (const Column &c : columns) {
        put64(b, quint64(pos), swapped);
        pos += c.bytes.size();
    }
    for (const Column &c : columns)
        put64(b, quint64(c.bytes.size()), swapped);
    for (const Column &c : columns)
        b.append(c.bytes);
    return b;
}

// Members 1 and 2 hold the row count, member 3 holds zero and member 4 holds all ones.
QList<Column> countColumns(quint32 rows)
{
    return {{1, words({rows})}, {2, words({rows})}, {3, words({0})}, {4, words({0xFFFFFFFFu})}};
}

void Image::add(quint64 dataID, quint32 code, const QByteArray &blockBytes)
{
    // Blocks start on 8-byte boundaries. Since the image begins with 64 zero bytes, the first
    // block lands at 64.
    while (bytes.size() % 8)
        bytes.append('\0');
    toc.append({dataID, bytes.size(), quint64(blockBytes.size()), false, false});
    map.insert(dataID, code);
    bytes.append(blockBytes);
}

quint64 Image::string(const QString &text)
{
    // Only the last entry decides the key: the string just after it, counting its UTF-8 bytes and
    // a terminator. Example: "mylib" gets key 0, and the next string gets 0 + 5 + 1 = 6.
    quint64 key = 0;
    for (const oa::StringEntry &e : strings)
        key = e.offset + quint64(e.text.toUtf8().size()) + 1;
    strings.append({key, text});
    return key;
}

void Image::nameTable(const QList<quint64> &keys, bool swapped)
{
    QList<quint32> index;
    for (quint64 k : keys)
        index.append(quint32(2 * k + 2));
    add(0x0b, 0, block({{1, words({0})}, {2, words({0})}, {3, words({0})}, {4, words({0})},
                        {0x101, columnArray(4, index)}},
                       swapped, 8));
}

} // namespace insttest
