// Small pure helpers shared by the table builders: capacities, little-endian appends, boxes, alignment.
#pragma once

#include <diZedeLib/writer/WriteRecords.h>

#include <QByteArray>

namespace oa {

// UTF-8 length of "lib.cell.view" plus 1.
qint64 masterKeyLength(const WriteInstRecord &inst);
// True when 2v + 2 <= 255 for a, b, c and (withD) d (no wrap-around for huge values).
bool fitsByteCounts(quint32 a, quint32 b, quint32 c, quint32 d, bool withD);
// Above 512: up to a multiple of 1024; else the smallest power of two from 8 on that holds n.
// Saturates at the largest multiple of 1024 that fits in 32 bits.
quint32 roundCapacity(quint32 n);
void appendU16(QByteArray &buffer, quint16 value);
void appendU32(QByteArray &buffer, quint32 value);
// Writes the box's four words little-endian at offset (the bytes there must exist).
void putBox(QByteArray &buffer, qsizetype offset, const ObjBox &box);
// Smallest x1, y1 and largest x2, y2; (0, 0, 0, 0) for an empty list.
ObjBox unionBox(const QList<ObjBox> &boxes);
ObjBox uniteBoxes(const ObjBox &a, const ObjBox &b);
// data unchanged at a multiple of 8, else after the fewest (at least 4) zero bytes that reach one.
QByteArray alignedPrefix(quint32 position, const QByteArray &data);

} // namespace oa
