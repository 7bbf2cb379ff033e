// Lays out one object-table block: lead word, member directory, members 1 to 4, then the columns.
#pragma once

#include <diZedeLib/writer/ByteWriter.h>

#include <QList>

#include <functional>

namespace oa {

using ColumnEmitter = std::function<void(ByteWriter &)>;

// One column of a block. Either parts, or a tail, or neither; parts win when both are set.
struct BlockColumn {
    quint64 dataID = 0;
    ColumnEmitter emitter;
    quint64 tailId = 0; // 0: no tail
    quint64 tailSize = 0;
    QList<quint64> partIds;
    QList<quint64> partSizes; // one per part id
};

struct BlockLayout {
    quint32 rows = 0;
    quint32 memberCapacity = 0; // 0: the member count
    quint32 rowCapacity = 0;    // 0: computed from rows
    quint32 phase = 0;          // position mod 8 at which the block will stand
    bool offsetsAfterLead = false;
};

// The row capacity that member 2 carries when the caller passes none.
quint32 computedRowCapacity(quint32 rows);

// Builds the whole block; each emitter is called once, in column order.
QByteArray writeColumnBlock(const BlockLayout &layout, const QList<BlockColumn> &columns);
// The same block written at the end of w (a large table is then never copied): its alignment is
// taken from where it stands in w, shifted by layout.phase; its offsets count from its first byte.
void writeColumnBlock(ByteWriter &w, const BlockLayout &layout, const QList<BlockColumn> &columns);
QByteArray writeColumnBlock(quint32 rows, const QList<BlockColumn> &columns, quint32 memberCapacity,
                            quint32 rowCapacity, quint32 phase, bool offsetsAfterLead);

// Column helpers: a column made of fixed bytes, and one with a 4-byte tail member.
BlockColumn fixedColumn(quint64 dataID, const QByteArray &bytes);
BlockColumn emitterColumn(quint64 dataID, ColumnEmitter emitter);
BlockColumn tailColumn(quint64 dataID, ColumnEmitter emitter, quint64 tailId, quint64 tailSize);
BlockColumn partsColumn(quint64 dataID, ColumnEmitter emitter, QList<quint64> partIds, QList<quint64> partSizes);

} // namespace oa
