// Former names of the table-block routines, on the one table view; the decoders still using them
// move to TableView.h.
#pragma once

#include <diZedeLib/TableView.h>

namespace oa {

using TableColumnMap = ColumnDirectory;

inline qint64 columnOffset(const ColumnDirectory &map, quint64 dataID) { return map.offset(dataID); }
inline quint64 columnSize(const ColumnDirectory &map, quint64 dataID, quint64 defaultSize)
{
    return map.size(dataID, defaultSize);
}
inline qint64 locateColumn(const ColumnDirectory &map, quint64 dataID) { return map.locate(dataID); }
inline quint64 extentFromOffset(const ColumnDirectory &map, qint64 offset, quint64 defaultSize)
{
    return map.extentFrom(offset, defaultSize);
}
inline quint64 columnExtent(const ColumnDirectory &map, quint64 dataID, quint64 defaultSize)
{
    const qint64 off = map.locate(dataID);
    return off == -1 ? defaultSize : map.extentFrom(off, defaultSize);
}

// The column readers on a whole image read in native order.
inline bool readColumnArray(const QByteArray &i, qint64 s, qint64 e, QList<qint32> &o)
{
    return readColumnArray(ByteView(i), s, e, o);
}
inline bool readColumnIndexes(const QByteArray &i, qint64 s, qint64 e, QList<qint32> &o)
{
    return readColumnIndexes(ByteView(i), s, e, o);
}
inline bool readColumnValues(const QByteArray &i, qint64 s, qint64 e, QList<qint32> &o)
{
    return readColumnValues(ByteView(i), s, e, o);
}
inline bool readColumnWords(const QByteArray &i, qint64 s, qint64 e, QList<qint32> &o)
{
    return readColumnWords(ByteView(i), s, e, o);
}
inline bool readColumnLoose(const QByteArray &i, qint64 s, qint64 e, QList<qint32> &o)
{
    return readColumnLoose(ByteView(i), s, e, o);
}
inline bool readColumnArrayClamped(const QByteArray &i, qint64 s, qint64 e, QList<qint32> &o)
{
    return readColumnArrayClamped(ByteView(i), s, e, o);
}

} // namespace oa
