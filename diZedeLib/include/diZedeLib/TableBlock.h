// Object-table blocks: the block header with its column directory, and the column-array readers.
#pragma once

#include <diZedeLib/ByteReader.h>

#include <QHash>
#include <QList>

namespace oa {

// A row count read from a file is believed up to one row per byte of what its table spans (its
// bytes, clipped to the image): real tables spend ten bytes and more on each row. There is no fixed
// cap that a large cell could pass, and work done per row stays linear in the file.
constexpr bool isValidRowCount(qint64 rows, qint64 tableBytes) { return rows >= 1 && rows <= tableBytes; }
// A count word taken as far as the table can hold it.
constexpr qint64 rowsTheBlockCanHold(qint64 rows, qint64 tableBytes)
{
    return rows < tableBytes ? rows : (tableBytes > 0 ? tableBytes : 0);
}

// The column directory of one table block.
struct TableColumnMap {
    QList<quint64> members;         // member dataIDs in directory order (duplicates kept)
    QHash<quint64, qint64> offsets; // member -> column start counted from blockStart (file offset + 4)
    QHash<quint64, quint64> sizes;  // member -> column size
    quint32 columnCount = 0;
};

// Reads the block header at blockStart. True when it is valid and the whole directory was read.
// Never throws: a short image is a failure.
bool readTableLayout(ByteReader &reader, qint64 blockStart, qint64 blockEnd, TableColumnMap &map);

// -1 when absent.
qint64 columnOffset(const TableColumnMap &map, quint64 dataID);
quint64 columnSize(const TableColumnMap &map, quint64 dataID, quint64 defaultSize);
// columnOffset with fall-backs to the low byte and then the second byte of dataID (for ids >= 256).
qint64 locateColumn(const TableColumnMap &map, quint64 dataID);
// Distance to the next column start after this member's, or defaultSize.
quint64 columnExtent(const TableColumnMap &map, quint64 dataID, quint64 defaultSize);
// The distance from a column offset to the next member's offset, or defaultSize for the last member.
quint64 extentFromOffset(const TableColumnMap &map, qint64 offset, quint64 defaultSize);

// Column-array readers: find the array at one of the reader's probe offsets from columnStart and
// decode (end - (P + 8)) / step elements. out is cleared; false when no probe works. Never throw.
bool readColumnArray(const QByteArray &image, qint64 columnStart, qint64 end, QList<qint32> &out);
bool readColumnIndexes(const QByteArray &image, qint64 columnStart, qint64 end, QList<qint32> &out);
bool readColumnValues(const QByteArray &image, qint64 columnStart, qint64 end, QList<qint32> &out);
bool readColumnWords(const QByteArray &image, qint64 columnStart, qint64 end, QList<qint32> &out);
bool readColumnLoose(const QByteArray &image, qint64 columnStart, qint64 end, QList<qint32> &out);
bool readColumnArrayClamped(const QByteArray &image, qint64 columnStart, qint64 end, QList<qint32> &out);

} // namespace oa
