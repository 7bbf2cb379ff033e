// Column encodings: the array marker, element widths, packed array forms, packedInt4 and point lists.
#pragma once

#include <diZedeLib/writer/ByteWriter.h>
#include <diZedeLib/writer/WriteRecords.h>

#include <QList>

namespace oa {

constexpr quint32 kArrayMarker = 0xC8000000u;

// 1 below 256, 2 below 65536, else 4.
quint32 elementWidthFor(quint32 largest);
// Width chosen from the largest value of the list (1 for an empty list).
quint32 elementWidthOf(const QList<quint32> &values);
quint32 largestOf(const QList<quint32> &values);

void padToMultiple(QByteArray &bytes, int n);

// Packed unsigned arrays; every multi-value form chooses its width with elementWidthOf.
void packUIntArray(ByteWriter &w, const QList<quint32> &values);
// Only for 1 to 4 values that fit in 4 bytes: values, zero fill to 4, marker, word. False otherwise
// (nothing written).
bool packUIntArrayInline(ByteWriter &w, const QList<quint32> &values, quint32 word);
void packFlaggedUIntArray(ByteWriter &w, const QList<quint32> &values);
void packHeadedUIntArray(ByteWriter &w, const QList<quint32> &values);
void packClippedUIntArray(ByteWriter &w, const QList<quint32> &values, const QByteArray &prefix);
void packByteArray(ByteWriter &w, const QList<quint8> &values);
void packClippedByteArray(ByteWriter &w, const QList<quint8> &values, const QByteArray &prefix);
void packPointPairs(ByteWriter &w, const QList<ObjPoint> &points);
void packUIntRun(ByteWriter &w, const QList<quint32> &values, bool lead);
void writeU64List(ByteWriter &w, const QList<quint64> &values);
void writeU32List(ByteWriter &w, const QList<quint32> &values);
void packInt16Array(ByteWriter &w, const QList<quint16> &values);
// Header words sized by count, zero run, then `length` bytes of tmpl from `start` (clipped to tmpl).
void writeHeaderAndTemplateTail(ByteWriter &w, quint32 count, quint32 overrideWord, const QByteArray &tmpl,
                                qsizetype start, qsizetype length);
inline void writeHeaderAndTemplateTail(ByteWriter &w, quint32 count, quint32 overrideWord, const QByteArray &tmpl)
{
    writeHeaderAndTemplateTail(w, count, overrideWord, tmpl, 0, tmpl.size());
}
void writeEmptyBoxRun(ByteWriter &w, quint32 count);

// Signed 32-bit value in 1 to 5 bytes; answers the byte count.
int encodePackedInt4(ByteWriter &w, qint32 value);
// First point absolute, then moves (one value per point along alternating axes, or dx and dy).
qsizetype encodePointList(ByteWriter &w, const QList<ObjPoint> &points, bool alternating, bool firstVertical);

// How a point list is stored: whether the alternating form reads back the same points.
struct PointListForm {
    bool alternating = false;
    bool firstVertical = false;
};
PointListForm pointListForm(const QList<ObjPoint> &points);

// A column of variable-length rows: the array marker, each row's start in the heap (1-based, 0 for
// none) and its word, each array with its element width and padded to 4; then the heap header
// (capacity, bytes used, page table) and the heap itself.
void writeHeapColumn(ByteWriter &w, const QList<quint32> &starts, const QList<quint32> &words, const QByteArray &heap);
// One row per point list: the tag, then a heap column of start offsets, row words and point data.
void writePointListColumn(ByteWriter &w, const QList<QList<ObjPoint>> &lists, quint32 tag);
// The same for lists held elsewhere (a million figures' points are not copied to be written).
using PointListRefs = QList<const QList<ObjPoint> *>;
void writePointListRefsColumn(ByteWriter &w, const PointListRefs &lists, quint32 tag);

} // namespace oa
