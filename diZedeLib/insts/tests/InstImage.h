// Test-only builder of hand-made instance and via tables laid out as the sample files lay them out.
#pragma once

#include <diZedeLib/FileFormat.h>
#include <diZedeLib/StringTable.h>

#include <QByteArray>
#include <QHash>
#include <QList>

namespace insttest {

// While one lives, words, half-words and column arrays are made in the opposite byte order, as an
// opposite-endian file stores every word (blocks and directories take their own flag).
class OppositeOrder {
public:
    explicit OppositeOrder(bool on);
    ~OppositeOrder();

private:
    bool m_before;
};

// A column's content: words in the file's byte order.
QByteArray words(const QList<quint32> &values);
QByteArray halfwords(const QList<quint16> &values);
// Marker, width, the elements (width 1 and 2 packed, padded to 4 bytes), then a slack word.
QByteArray columnArray(quint32 width, const QList<quint32> &values);

struct Column {
    quint64 member;
    QByteArray bytes;
};

// A block: first word 4, directory at the next multiple of 8 (file order), then the columns. Each
// stored offset points 4 bytes before its column's content, as in the samples. rowCount is the
// directory's capacity field.
QByteArray block(const QList<Column> &columns, bool swapped, quint32 capacity = 25);
// A sub-table kept in a column of a block: its directory at the column's start (8-aligned), offsets
// relative to 4 bytes before it, like the block's own columns.
QByteArray subBlock(const QList<Column> &columns, bool swapped);
// Members 1 to 4 as the samples store them: the row count lands where the decoders look for it.
QList<Column> countColumns(quint32 rows);

// An image made of blocks at 8-aligned offsets, with its TOC entries and map.
struct Image {
    QByteArray bytes = QByteArray(64, '\0');
    QList<oa::FileTocEntry> toc;
    QHash<quint64, quint32> map;
    QList<oa::StringEntry> strings;
    void add(quint64 dataID, quint32 code, const QByteArray &blockBytes);
    // Adds text to the string list; returns its key.
    quint64 string(const QString &text);
    // A name table (dataID 0x0b) whose index entries name the given string keys.
    void nameTable(const QList<quint64> &keys, bool swapped);
};

} // namespace insttest
