// The standard-via parameter block: reading it from a file and the geometry built from it.
#include <diZedeLib/insts/InstanceTableReader.h>

#include <cstring>

namespace oa {

void StdViaParams::toWords(quint32 (&w)[kWords]) const
{
    // Words 0 to 15 hold these eight x/y pairs in this order and words 16 to 21 the cut values and
    // override mask; fromWords reads the same positions, and mergeStdViaParams's field table
    // relies on them.
    const qint32 *pairs[8] = {layer1Enc, layer2Enc, implant1Enc, implant2Enc,
                              layer1Offset, layer2Offset, cutSpacing, originOffset};
    for (int k = 0; k < 8; ++k) {
        w[2 * k] = quint32(pairs[k][0]);
        w[2 * k + 1] = quint32(pairs[k][1]);
    }
    w[16] = quint32(cutWidth);
    w[17] = quint32(cutHeight);
    w[18] = cutLayer;
    w[19] = cutColumns;
    w[20] = cutRows;
    w[21] = overrideMask;
}

void StdViaParams::fromWords(const quint32 (&w)[kWords])
{
    qint32 *pairs[8] = {layer1Enc, layer2Enc, implant1Enc, implant2Enc,
                        layer1Offset, layer2Offset, cutSpacing, originOffset};
    for (int k = 0; k < 8; ++k) {
        pairs[k][0] = qint32(w[2 * k]);
        pairs[k][1] = qint32(w[2 * k + 1]);
    }
    cutWidth = qint32(w[16]);
    cutHeight = qint32(w[17]);
    cutLayer = w[18];
    cutColumns = w[19];
    cutRows = w[20];
    overrideMask = w[21];
}

bool operator==(const StdViaParams &a, const StdViaParams &b)
{
    // Compares every word, the override mask included.
    quint32 wa[StdViaParams::kWords], wb[StdViaParams::kWords];
    a.toWords(wa);
    b.toWords(wb);
    return std::memcmp(wa, wb, sizeof wa) == 0;
}

bool operator==(const ViaBox &a, const ViaBox &b)
{
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

bool readStdViaParams(const ByteView &file, qint64 position, StdViaParams &block)
{
    // Reads kWords words in the view's byte order; when the block does not fit, false is returned
    // and block is left untouched.
    if (!file.contains(position, StdViaParams::kBytes))
        return false;
    quint32 words[StdViaParams::kWords];
    for (int k = 0; k < StdViaParams::kWords; ++k)
        words[k] = file.u32At(position + 4 * k);
    block.fromWords(words);
    return true;
}

bool readStdViaParams(const QByteArray &image, qint64 position, bool swapped, StdViaParams &block)
{
    return readStdViaParams(ByteView(image, swapped), position, block);
}

void mergeStdViaParams(StdViaParams &via, const StdViaParams &def)
{
    // Word ranges of each value and its bit: a clear bit keeps the via's own value.
    struct Field {
        int first, count;
        quint32 bit;
    };
    static const Field kFields[] = {
        {0, 2, kOverrideLayer1Enc},     {2, 2, kOverrideLayer2Enc},     {4, 2, kOverrideImplant1Enc},
        {6, 2, kOverrideImplant2Enc},   {8, 2, kOverrideLayer1Offset},  {10, 2, kOverrideLayer2Offset},
        {12, 2, kOverrideCutSpacing},   {14, 2, kOverrideOriginOffset}, {16, 1, kOverrideCutWidth},
        {17, 1, kOverrideCutHeight},    {18, 1, kOverrideCutLayer},     {19, 1, kOverrideCutColumns},
        {20, 1, kOverrideCutRows},
    };
    // Word 21, the override mask, is in no field, so the via keeps its own mask.
    quint32 mine[StdViaParams::kWords], theirs[StdViaParams::kWords];
    via.toWords(mine);
    def.toWords(theirs);
    for (const Field &f : kFields) {
        if (!(via.overrideMask & f.bit))
            continue;
        for (int k = f.first; k < f.first + f.count; ++k)
            mine[k] = theirs[k];
    }
    via.fromWords(mine);
    // After the merge a count of 0 becomes 1, so a via always has at least one cut per row and
    // column.
    if (via.cutColumns == 0)
        via.cutColumns = 1;
    if (via.cutRows == 0)
        via.cutRows = 1;
}

namespace {

// 32-bit signed arithmetic that wraps instead of overflowing.
qint32 wrapAdd(qint32 a, qint32 b) { return qint32(quint32(a) + quint32(b)); }
qint32 wrapSub(qint32 a, qint32 b) { return qint32(quint32(a) - quint32(b)); }
qint32 wrapMul(qint32 a, qint32 b) { return qint32(quint32(a) * quint32(b)); }

// n cuts of size plus n - 1 gaps, with a count of 0 taken as 1 and negative spacing as 0: 3 cuts
// of 10 spaced 5 span 30 + 10 = 40.
qint32 cutSpan(quint32 count, qint32 size, qint32 spacing)
{
    const qint32 n = qint32(count < 1 ? 1 : count);
    const qint32 span = wrapMul(n, size);
    return n > 1 ? wrapAdd(span, wrapMul(n - 1, spacing > 0 ? spacing : 0)) : span;
}

} // namespace

ViaBox stdViaCutBox(const StdViaParams &p)
{
    const qint32 w = cutSpan(p.cutColumns, p.cutWidth, p.cutSpacing[0]);
    const qint32 h = cutSpan(p.cutRows, p.cutHeight, p.cutSpacing[1]);
    ViaBox box;
    // The box is centred on the origin offset; w / 2 truncates, so w = 41 at origin 0 gives x1 =
    // -20 and x2 = 21.
    box.x1 = wrapSub(p.originOffset[0], w / 2);
    box.y1 = wrapSub(p.originOffset[1], h / 2);
    box.x2 = wrapAdd(box.x1, w);
    box.y2 = wrapAdd(box.y1, h);
    return box;
}

ViaBox growBox(const ViaBox &box, const qint32 (&grow)[2], const qint32 (&shift)[2])
{
    // Each side moves out by grow and the whole box by shift: (0,0,10,10) grown by (2,3) and
    // shifted by (1,0) becomes (-1,-3,13,13).
    return ViaBox{wrapAdd(wrapSub(box.x1, grow[0]), shift[0]), wrapAdd(wrapSub(box.y1, grow[1]), shift[1]),
                  wrapAdd(wrapAdd(box.x2, grow[0]), shift[0]), wrapAdd(wrapAdd(box.y2, grow[1]), shift[1])};
}

} // namespace oa
