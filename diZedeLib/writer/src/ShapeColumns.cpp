// Column vocabulary of the LPPHeader, LayerHeader and Shape sections, shared by the shape builders.
#include <diZedeLib/writer/ShapeColumns.h>

#include <diZedeLib/writer/ColumnForms.h>

#include <QSysInfo>

#include <initializer_list>

namespace oa {

namespace {

// u32 16, u32 n, the ids, the values, zero bytes up to size.
QByteArray idValueBlock(qsizetype size, std::initializer_list<quint64> ids, std::initializer_list<quint64> values)
{
    ByteWriter w;
    w.u32(16);
    w.u32(quint32(ids.size()));
    for (quint64 id : ids)
        w.u64(id);
    for (quint64 v : values)
        w.u64(v);
    // The count word covers the ids only, so values is expected to be as long as ids. The padding
    // is size minus what was written: nine ids give 8 + 72 + 72 = 152 bytes, so 68 zero bytes
    // bring the block to 220.
    w.zeros(size - w.size());
    return w.take();
}

constexpr quint32 kNoValue = 0xFFFFFFFFu;
constexpr quint32 kEmptyHigh = 0x80000000u;

// The empty-box pattern, count words long (the pattern repeats every four words).
void writeEmptyBoxWords(ByteWriter &w, qint64 count)
{
    // The i % 4 index restarts the pattern on every call. A count of 7 writes the four words once
    // and then the first three again, ending on a high word. A count of 0 or less writes nothing.
    static const quint32 pattern[4] = {0x7FFFFFFFu, 0x7FFFFFFFu, kEmptyHigh, kEmptyHigh};
    for (qint64 i = 0; i < count; ++i)
        w.u32(pattern[i % 4]);
}

// Four bytes: 1..4 (numbered) or 1 (flagged) for each of the first four entries, 0 past the count.
void writeFirstFourBytes(ByteWriter &w, qsizetype entries, bool numbered)
{
    // For two entries, numbered gives 1, 2, 0, 0 and flagged gives 1, 1, 0, 0. From four entries
    // on, all four bytes are set.
    for (qsizetype i = 0; i < 4; ++i)
        w.u8(i < entries ? quint8(numbered ? i + 1 : 1) : 0);
}

} // namespace

const QByteArray &pairTailBlock()
{
    // The block is built once on first use and returned by reference from then on. Nine ids and
    // nine values fill 152 bytes, which are padded to 220.
    static const QByteArray b = idValueBlock(220, {0x100, 0x101, 0x102, 0x103, 0x105, 0x106, 0x107, 0x200, 0x300},
                                             {15, 14, 13, 12, 11, 10, 8, 9, 0});
    return b;
}

const QByteArray &layerTailBlock()
{
    // Eleven ids and eleven values fill 184 bytes, which are padded to 268.
    static const QByteArray b =
        idValueBlock(268, {0x100, 0x101, 0x102, 0x103, 0x105, 0x106, 0x107, 0x200, 0x300, 0x301, 0x302},
                     {15, 14, 13, 12, 11, 10, 8, 9, 0, 1, 2});
    return b;
}

const QByteArray &shapeTailBlock()
{
    static const QByteArray b = [] {
        // Twelve ids and twelve values fill 200 bytes, padded to 264. The three u64 words and one
        // u32 written after them make 292 bytes in all.
        QByteArray t = idValueBlock(264, {0x100, 0x101, 0x102, 0x103, 0x105, 0x106, 0x107, 0x200, 0x300, 0x301, 0x302, 0x303},
                                    {15, 14, 13, 12, 11, 10, 8, 9, 0, 4, 5, 7});
        ByteWriter w;
        w.bytes(t);
        w.u64(3);
        w.u64(0);
        w.u64(1);
        w.u32(0);
        return w.take();
    }();
    return b;
}

// Yields one member more than there are runs. Each member opens with the last word of the run
// before it, or a zero word for the first, then the marker, the width and the values without their
// last four bytes. The extra member holds the last run's carried word, the marker and
// trailingWord.
QList<QByteArray> chainedRunMembers(const QList<QList<quint32>> &runs, quint32 trailingWord)
{
    QList<QByteArray> members;
    QByteArray carry; // last word of the run before
    for (qsizetype k = 0; k <= runs.size(); ++k) {
        ByteWriter m;
        if (k == 0)
            m.u32(0);
        else
            m.bytes(carry);
        m.u32(kArrayMarker);
        if (k == runs.size()) {
            m.u32(trailingWord);
            members.append(m.take());
            break;
        }
        const QList<quint32> &run = runs.at(k);
        const quint32 width = elementWidthOf(run);
        m.u32(width);
        ByteWriter values;
        for (quint32 v : run)
            values.uint(v, int(width));
        values.padTo(4);
        // An empty run still leaves a zero word to carry, so the next member always opens with
        // four bytes.
        if (values.size() < 4)
            values.zeros(4);
        const QByteArray &all = values.data();
        // The values are cut before their last word, so that word is written once, at the head of
        // the next member.
        m.bytes(all.constData(), all.size() - 4);
        carry = all.right(4);
        members.append(m.take());
    }
    return members;
}

void writeBoxWords(ByteWriter &w, const ObjBox &b)
{
    w.i32(b.x1);
    w.i32(b.y1);
    w.i32(b.x2);
    w.i32(b.y2);
}

void writeBoxWords(ByteWriter &w, const QList<ObjBox> &boxes)
{
    static_assert(sizeof(ObjBox) == 16, "a box is its four words");
    // A little-endian machine holds the boxes as the file stores them: one copy of the run.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        w.bytes(reinterpret_cast<const char *>(boxes.constData()), 16 * boxes.size());
    } else {
        for (const ObjBox &b : boxes)
            writeBoxWords(w, b);
    }
}

QByteArray buildCompactLppHeader(const CompactPairHeader &in)
{
    const quint32 rows = quint32(in.layerValues.size());
    // Three runs give four members, one for each id in runIds. The fourth holds the count run's
    // last word and the trailing 1.
    const QList<QByteArray> runs = chainedRunMembers({in.layerValues, in.purposeValues, in.countValues}, 1);
    QList<BlockColumn> cols;
    cols << emitterColumn(0x104, [](ByteWriter &w) { w.u32(kNoValue); w.u32(kArrayMarker); });
    const quint64 runIds[] = {0x300, 0x301, 0x302, 0x308};
    for (int k = 0; k < 4; ++k)
        cols << fixedColumn(runIds[k], runs.at(k));
    // Holds one numbered byte per box for up to four boxes, then the four words of every box.
    cols << tailColumn(0x309, [&](ByteWriter &w) {
        writeFirstFourBytes(w, in.boxes.size(), true);
        w.u32(kArrayMarker);
        for (const ObjBox &b : in.boxes)
            writeBoxWords(w, b);
    }, 0x100, 4);
    cols << emitterColumn(0x103, [&](ByteWriter &w) {
        writeHeaderAndTemplateTail(w, in.headerCount, in.overrideWord, pairTailBlock());
    });
    return writeColumnBlock(rows, cols, 20, 0, 0, false);
}

QByteArray buildCompactLayerHeader(const QList<quint32> &layerValues, quint32 headerCount, quint32 overrideWord)
{
    const qsizetype entries = layerValues.size();
    const QList<quint32> ones(entries, 1);
    const QList<quint32> twos(entries, 2);
    // Four words per entry, less one. Two entries give 7 pattern words; zero entries give -1, and
    // the loop writes none.
    const qint64 patternWords = qint64(entries) * 4 - 1;
    const auto emptyBoxColumn = [&](quint64 id) {
        // The emitters capture locals by reference, so these columns must be consumed within this
        // call.
        return emitterColumn(id, [&, patternWords](ByteWriter &w) {
            w.u32(kEmptyHigh);
            w.u32(kArrayMarker);
            writeEmptyBoxWords(w, patternWords);
        });
    };
    QList<BlockColumn> cols;
    cols << emitterColumn(0x104, [](ByteWriter &w) { w.u32(kNoValue); w.u32(kArrayMarker); });
    // Seven runs give the eight members named in runIds. The layer run comes first, followed by
    // constant runs of ones and one run of twos, one value per entry.
    const QList<QByteArray> runs = chainedRunMembers({layerValues, ones, ones, ones, ones, twos, ones}, 1);
    const quint64 runIds[] = {0x300, 0x301, 0x302, 0x303, 0x304, 0x30b, 0x30c, 0x30d};
    for (int k = 0; k < 8; ++k)
        cols << fixedColumn(runIds[k], runs.at(k));
    cols << emitterColumn(0x30f, [&](ByteWriter &w) {
        writeFirstFourBytes(w, entries, false);
        w.u32(kArrayMarker);
        writeEmptyBoxWords(w, patternWords);
    });
    cols << emptyBoxColumn(0x310) << emptyBoxColumn(0x311);
    cols << emitterColumn(0x314, [](ByteWriter &w) { w.u32(kEmptyHigh); w.u32(kArrayMarker); });
    cols << emitterColumn(0x100, [](ByteWriter &w) { w.u32(0); });
    cols << emitterColumn(0x103, [&](ByteWriter &w) {
        writeHeaderAndTemplateTail(w, headerCount, overrideWord, layerTailBlock());
    });
    return writeColumnBlock(quint32(entries), cols, 29, 0, 0, false);
}

namespace {

// Low bytes of up to four lppIndex values from `first`, first figure lowest.
quint32 groupWord(const QList<quint32> &lppIndex, qsizetype first)
{
    // With lppIndex {1, 2, 1, 3, 2}, the word from 0 is 0x03010201 and the word from 4 is 0x02.
    // Indices above 255 keep only their low byte.
    quint32 word = 0;
    for (qsizetype k = 0; k < 4 && first + k < lppIndex.size(); ++k)
        word |= (lppIndex[first + k] & 0xffu) << (8 * k);
    return word;
}

// Returns the start of the last group of four, full or not: 5 figures give 4, 4 give 0, 8 give 4,
// and none give 0.
qsizetype lastGroupStart(qsizetype figures) { return figures > 0 ? (figures - 1) / 4 * 4 : 0; }

} // namespace

void writeLppGroupWords(ByteWriter &w, const QList<quint32> &lppIndex)
{
    // Writes every group but the last, which writeLastGroupWord adds. With four figures or fewer,
    // nothing is written here.
    const qsizetype last = lastGroupStart(lppIndex.size());
    for (qsizetype first = 0; first < last; first += 4)
        w.u32(groupWord(lppIndex, first));
}

void writeLastGroupWord(ByteWriter &w, const QList<quint32> &lppIndex)
{
    // With no figures this still writes one zero word.
    w.u32(groupWord(lppIndex, lastGroupStart(lppIndex.size())));
}

void writeLastGroupAndBoxes(ByteWriter &w, const QList<quint32> &lppIndex, const QList<ObjBox> &boxes)
{
    writeLastGroupWord(w, lppIndex);
    w.u32(kArrayMarker);
    writeBoxWords(w, boxes);
}

void writeShapeCodeColumn(ByteWriter &w, quint32 firstWord, quint32 figures, quint32 n, const QList<quint16> &values)
{
    w.u32(firstWord);
    // Twelve plus the bytes of the figure codes, rounded up to a word: 3 figures give 12 + 8 = 20.
    w.u32(quint32(12 + 4 * ((quint64(figures) + 1) / 2)));
    w.u32(1);
    w.u32(2);
    for (quint32 i = 0; i < n; ++i)
        w.u16(i < figures && qsizetype(i) < values.size() ? values[i] : 0);
    w.padTo(4);
    w.bytes(shapeTailBlock());
}

} // namespace oa
