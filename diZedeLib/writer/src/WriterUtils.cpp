// Small pure helpers shared by the table builders: capacities, little-endian appends, boxes, alignment.
#include <diZedeLib/writer/WriterUtils.h>

#include <algorithm>

namespace oa {

// Counts the UTF-8 bytes of the library, cell and view names plus one byte more for each name:
// "lib", "leaf" and "layout" give 3 + 4 + 6 + 3 = 16.
qint64 masterKeyLength(const WriteInstRecord &inst)
{
    return qint64(inst.libName.toUtf8().size() + inst.cellName.toUtf8().size() + inst.viewName.toUtf8().size()) + 3;
}

// A count v fits when 2v + 2 is at most 255, so up to 126; d is checked only when withD is set.
bool fitsByteCounts(quint32 a, quint32 b, quint32 c, quint32 d, bool withD)
{
    // Computed wide: a huge count must not wrap round to a small one.
    const auto fits = [](quint32 v) { return 2 * quint64(v) + 2 <= 255; };
    return fits(a) && fits(b) && fits(c) && (!withD || fits(d));
}

// Up to 512, the smallest power of two at least n and never below 8 (0 and 8 give 8, 9 gives 16).
// Above 512, n rounds up to a multiple of 1024 (1000 gives 1024, 1025 gives 2048), capped at
// 0xFFFFFC00, the largest such multiple in 32 bits.
quint32 roundCapacity(quint32 n)
{
    if (n > 512) {
        const quint64 r = (quint64(n) + 1023) / 1024 * 1024;
        return r > 0xFFFFFFFFull ? 0xFFFFFC00u : quint32(r);
    }
    quint32 c = 8;
    while (c < n)
        c <<= 1;
    return c;
}

void appendU16(QByteArray &buffer, quint16 value)
{
    buffer.append(char(value & 0xff));
    buffer.append(char(value >> 8));
}

// Little-endian: the low half goes first, each half low byte first.
void appendU32(QByteArray &buffer, quint32 value)
{
    appendU16(buffer, quint16(value));
    appendU16(buffer, quint16(value >> 16));
}

// An empty list gives a default ObjBox. Uniting the first box with itself leaves it unchanged.
ObjBox unionBox(const QList<ObjBox> &boxes)
{
    if (boxes.isEmpty())
        return {};
    ObjBox u = boxes.front();
    for (const ObjBox &b : boxes)
        u = uniteBoxes(u, b);
    return u;
}

ObjBox uniteBoxes(const ObjBox &a, const ObjBox &b)
{
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

// Prepends zeros so the data starts on a multiple of 8, never fewer than 4 when any are added.
// Position 13 gives 3 zeros, position 6 gives 2 + 8 = 10, and an aligned position adds none.
QByteArray alignedPrefix(quint32 position, const QByteArray &data)
{
    const quint32 phase = position % 8;
    if (phase == 0)
        return data;
    quint32 k = 8 - phase;
    if (k < 4)
        k += 8;
    return QByteArray(qsizetype(k), '\0') + data;
}

// Overwrites 16 bytes at offset with x1, y1, x2, y2 as little-endian 32-bit words. The buffer must
// already reach offset + 16.
void putBox(QByteArray &buffer, qsizetype offset, const ObjBox &box)
{
    const qint32 words[4] = {box.x1, box.y1, box.x2, box.y2};
    for (int w = 0; w < 4; ++w)
        for (int i = 0; i < 4; ++i)
            buffer[offset + 4 * w + i] = char((quint32(words[w]) >> (8 * i)) & 0xFF);
}

} // namespace oa
