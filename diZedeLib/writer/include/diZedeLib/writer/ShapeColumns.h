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

// What the inline form falls back to when the values do not fit in 4 bytes.
enum class ArrayFallback { Plain, Flagged };

// Constant trailing blocks of the three sections (220, 268 and 292 bytes).
const QByteArray &pairTailBlock();
const QByteArray &layerTailBlock();
const QByteArray &shapeTailBlock();

// Inline form with `word`, else packUIntArray or packFlaggedUIntArray.
void writeInlineOr(ByteWriter &w, const QList<quint32> &values, quint32 word, ArrayFallback fallback);

// Per-pair values of a compact pair header (one to four pairs).
struct CompactPairHeader {
    QList<quint32> layerValues;   // layer + 1
    QList<quint32> purposeValues; // purpose + 21 (or as the caller wants)
    QList<quint32> countValues;   // count + 1
    QList<ObjBox> boxes;
    quint32 headerCount = 0;
    quint32 overrideWord = 0;
    ArrayFallback fallback = ArrayFallback::Plain;
};
QByteArray buildCompactLppHeader(const CompactPairHeader &in);
QByteArray buildCompactLayerHeader(const QList<quint32> &layerValues, quint32 headerCount, quint32 overrideWord,
                                   ArrayFallback fallback);

// Shape 0x302 after its lead words: one word per full group of four figures except the last group.
void writeLppGroupWords(ByteWriter &w, const QList<quint32> &lppIndex);
// Shape 0x304 (+ tail 0x100): the last group's word, the marker and four words per box.
void writeLastGroupAndBoxes(ByteWriter &w, const QList<quint32> &lppIndex, const QList<ObjBox> &boxes);
// Shape 0x103: header words, n 16-bit values (values past the list are 0), the shape tail.
void writeShapeCodeColumn(ByteWriter &w, quint32 firstWord, quint32 figures, quint32 n,
                          const QList<quint16> &values);
void writeBoxWords(ByteWriter &w, const ObjBox &b);

} // namespace oa
