// Column vocabulary of the LPPHeader, LayerHeader and Shape sections, shared by the shape builders.
#pragma once

#include <diZedeLib/writer/ColumnBlock.h>
#include <diZedeLib/writer/WriteRecords.h>

namespace oa {

// Section and member ids of the three shape sections.
enum : quint64 {
    kLppHeaderSection = 0x10d,
    kLayerHeaderSection = 0x10e,
    kShapeSection = 0x10f,
};

// Constant trailing blocks of the three sections (220, 268 and 292 bytes).
const QByteArray &pairTailBlock();
const QByteArray &layerTailBlock();
const QByteArray &shapeTailBlock();

// Value runs chained as the pair and layer headers keep them: each run at its own width, padded to
// 4, announced by the marker and its width at the end of the member before. Member 0 is u32 0, the
// first announcement and all but the last word of run 0; member k holds the last word of run k - 1,
// the next announcement (the width of run k, or `trailingWord` after the last run) and all but the
// last word of run k. The reader finds every run 4 bytes into the member before it.
QList<QByteArray> chainedRunMembers(const QList<QList<quint32>> &runs, quint32 trailingWord);

// Per-pair values of a compact pair header (one to four pairs).
struct CompactPairHeader {
    QList<quint32> layerValues;   // layer + 1
    QList<quint32> purposeValues; // purpose + 21 (or as the caller wants)
    QList<quint32> countValues;   // count + 1
    QList<ObjBox> boxes;
    quint32 headerCount = 0;
    quint32 overrideWord = 0;
};
QByteArray buildCompactLppHeader(const CompactPairHeader &in);
QByteArray buildCompactLayerHeader(const QList<quint32> &layerValues, quint32 headerCount, quint32 overrideWord);

// Shape 0x302 after its lead words: one word per full group of four figures except the last group.
void writeLppGroupWords(ByteWriter &w, const QList<quint32> &lppIndex);
// Shape 0x304 (+ tail 0x100): the last group's word, the marker and four words per box.
void writeLastGroupWord(ByteWriter &w, const QList<quint32> &lppIndex);
void writeLastGroupAndBoxes(ByteWriter &w, const QList<quint32> &lppIndex, const QList<ObjBox> &boxes);
// Shape 0x103: header words, n 16-bit values (values past the list are 0), the shape tail.
void writeShapeCodeColumn(ByteWriter &w, quint32 firstWord, quint32 figures, quint32 n,
                          const QList<quint16> &values);
void writeBoxWords(ByteWriter &w, const ObjBox &b);
void writeBoxWords(ByteWriter &w, const QList<ObjBox> &boxes);

} // namespace oa
