// Builder of small database images with the three tables of the shape step.
#include "ShapeImageBuilder.h"

#include <QtEndian>

#include <algorithm>

namespace oa::testing {

QByteArray u32le(quint32 v)
{
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray u16le(quint16 v)
{
    QByteArray b(2, 0);
    qToLittleEndian(v, b.data());
    return b;
}

static QByteArray u64le(quint64 v)
{
    QByteArray b(8, 0);
    qToLittleEndian(v, b.data());
    return b;
}

static void pad8(QByteArray &b)
{
    while (b.size() % 8)
        b.append('\0');
}

// Lays out a column as a zero word, the array marker 0xC0000000, the element width, one element
// per value and a closing zero word; width 1 or 2 keeps only the low byte(s) of each value, and
// any other width writes four. For example, {5} at width 1 takes 12 + 1 + 4 = 17 bytes.
QByteArray columnArray(const QList<qint32> &values, int width)
{
    QByteArray b = u32le(0) + u32le(0xC0000000u) + u32le(quint32(width));
    for (qint32 v : values)
        b += width == 1 ? QByteArray(1, char(v)) : width == 2 ? u16le(quint16(v)) : u32le(quint32(v));
    return b + u32le(0);
}

// Builds a block with a 24-byte head ending in the column count, then n 8-byte ids, n offsets and
// n sizes, then each column's bytes padded to 8. Offsets count from the block start, and sizes
// keep the unpadded length. With two columns the bodies start at 24 + 48 = 72; a 17-byte first
// column pads to 24, so the second starts at 96.
QByteArray tableBlock(const QList<std::pair<quint64, QByteArray>> &columns)
{
    const int n = columns.size();
    QByteArray head = u32le(8) + u32le(0) + u64le(0) + u32le(1) + u32le(quint32(n));
    // Rounds up to a multiple of 8 so the body, and each padded column after it, starts aligned;
    // 72 stays 72.
    qint64 pos = head.size() + 24 * n;
    pos = (pos + 7) & ~7;
    QByteArray ids, offsets, sizes, body;
    for (const auto &[id, bytes] : columns) {
        ids += u64le(id);
        offsets += u64le(quint64(pos + body.size()));
        sizes += u64le(quint64(bytes.size()));
        body += bytes;
        pad8(body);
    }
    QByteArray block = head + ids + offsets + sizes;
    // Brings the block up to the offset computed above, so the stored offsets point at the bodies.
    pad8(block);
    return block + body;
}

// The first byte holds the low three magnitude bits in bits 5 to 7, the sign in 0x10 and the
// length minus one in bits 1 to 3. Each further byte holds the next eight bits. For -10, m is 10
// and m >> 3 is 1, so len is 2 and the bytes are 0x52 0x01. The magnitude is taken in 64 bits so
// INT32_MIN does not overflow; its 2^31 needs the full five bytes.
QByteArray packedInt(qint32 v)
{
    const quint64 m = v < 0 ? quint64(-qint64(v)) : quint64(v);
    const quint8 sign = v < 0 ? 0x10 : 0;
    int len = 1;
    while (len < 5 && (m >> (3 + 8 * (len - 1))) != 0)
        ++len;
    QByteArray b;
    b.append(char(quint8(((m & 7) << 5) | sign | ((len - 1) << 1))));
    for (int i = 1; i < len; ++i)
        b.append(char(quint8(m >> (3 + 8 * (i - 1)))));
    return b;
}

// The first point is written whole and each later one as its difference from the previous point:
// {10,20},{13,18} becomes 10, 20, 3, -2.
QByteArray packedPoints(const QList<Point> &points)
{
    QByteArray b;
    Point prev;
    for (int i = 0; i < points.size(); ++i) {
        const Point p = points[i];
        b += i == 0 ? packedInt(p.x) + packedInt(p.y) : packedInt(p.x - prev.x) + packedInt(p.y - prev.y);
        prev = p;
    }
    return b;
}

// Heap offsets count from the column start, past the marker, two counted word arrays and two zero
// words, so the heap begins at 20 + 8n. Each row's word is its point count shifted left by two
// plus one, so three points give 13. An empty row writes 0 for both its offset and its word, and
// adds nothing to the heap.
QByteArray geometryColumn(const QList<QList<Point>> &rows)
{
    const int n = rows.size();
    const qint64 arraysEnd = 12 + 8 * n;
    QByteArray heap;
    QList<qint32> offsets, packed;
    const qint64 heapStart = arraysEnd + 8;
    for (const QList<Point> &pts : rows) {
        if (pts.isEmpty()) {
            offsets << 0;
            packed << 0;
            continue;
        }
        offsets << qint32(heapStart + heap.size());
        packed << qint32((pts.size() << 2) + 1);
        heap += packedPoints(pts);
    }
    QByteArray b = u32le(0xC0000000u) + u32le(4);
    for (qint32 o : offsets)
        b += u32le(quint32(o));
    b += u32le(4);
    for (qint32 p : packed)
        b += u32le(quint32(p));
    return b + u32le(0) + u32le(0) + heap;
}

// Twelve zero head bytes, then one byte per value, truncated to its low byte.
static QByteArray byteColumn(const QList<qint32> &values)
{
    QByteArray b(12, 0);
    for (qint32 v : values)
        b.append(char(v));
    return b;
}

// A text display sub-table as real files keep it: every column opens with two spare words and the
// array marker; byte columns then hold a byte per row, sized columns their element width and words.
static QByteArray displaySubTable(const QList<RowSpec> &rows, quint8 kind)
{
    const QByteArray lead = u32le(0) + u32le(0) + u32le(0xC8000000u);
    QByteArray origins = lead, aligns = lead, orients = lead, fonts = lead, formats = lead;
    QByteArray heights = lead + u32le(4), objects = heights, types = heights, attributes = heights;
    QByteArray flagBytes;
    // Stores a value plus one, and 0 for a negative value, which marks an absent field: height 5
    // is stored as 6, and -1 as 0.
    const auto plusOne = [](qint32 v) { return u32le(quint32(v < 0 ? 0 : v + 1)); };
    for (const RowSpec &r : rows) {
        // Rows of another kind still take a slot filled with zeros or absent values, so slot i
        // always matches shape row i.
        const bool mine = r.kind == kind;
        origins += u32le(quint32(mine ? r.displayOrigin.x : 0)) + u32le(quint32(mine ? r.displayOrigin.y : 0));
        aligns.append(char(mine ? r.alignment : 0));
        orients.append(char(mine ? r.orientation : 0));
        fonts.append(char(mine ? r.font : 0));
        formats.append(char(mine ? r.displayFormat : 0));
        flagBytes.append(char(mine ? 0x6 : 0));
        // A height of zero or less is written as absent.
        heights += plusOne(mine && r.displayHeight > 0 ? r.displayHeight : -1);
        objects += u32le(quint32(mine ? r.shownObject : 0));
        types += plusOne(mine ? r.shownObjectType : -1);
        attributes += plusOne(mine ? r.shownAttribute : -1);
    }
    // The flags: a sized run (size with its head, 1, a spare word) and a byte per row.
    const QByteArray flags =
        u32le(0) + u32le(0) + u32le(quint32(12 + flagBytes.size())) + u32le(1) + u32le(0) + flagBytes;
    return tableBlock({{0x300, flags}, {0x302, origins}, {0x303, aligns}, {0x304, orients}, {0x305, fonts},
                       {0x306, formats}, {0x307, heights}, {0x400, objects}, {0x401, types}, {0x402, attributes}});
}

ShapeImage buildShapeImage(const QList<LppSpec> &lpps, const QList<RowSpec> &rows)
{
    ShapeImage out;
    const int n = rows.size();
    // Strings: offset 0 is left empty so that no text refers to it.
    QByteArray stringData(1, '\0');
    QList<qint32> textRefs, heights, aligns, orients, fonts, flags;
    QByteArray positions = u32le(0) + u32le(0xC8000000u) + u32le(0);
    QList<QList<Point>> polys, paths, lines;
    // The kind column opens with 20 zero bytes, then one 16-bit word per row, with bit 15 set for
    // unused rows.
    QByteArray boxes = u32le(0xC0000000u), kindWords(20, 0);
    QList<qint32> lppRefs;
    for (const RowSpec &r : rows) {
        kindWords += u16le(quint16(r.kind | (r.unused ? 0x8000 : 0)));
        boxes += u32le(quint32(r.box.x1)) + u32le(quint32(r.box.y1)) + u32le(quint32(r.box.x2)) + u32le(quint32(r.box.y2));
        lppRefs << r.lpp;
        qint32 ref = 0;
        if (!r.text.isEmpty()) {
            out.strings.append({quint64(stringData.size()), r.text});
            ref = qint32(stringData.size()) + 1;
            stringData += r.text.toUtf8() + '\0';
        }
        textRefs << ref;
        // Heights are stored plus one, so 300 becomes 301; zero or less is stored as 0.
        heights << (r.height > 0 ? r.height + 1 : 0);
        aligns << r.alignment;
        orients << r.orientation;
        fonts << r.font;
        flags << 0x6;
        positions += u32le(quint32(r.origin.x)) + u32le(quint32(r.origin.y));
        // Each geometry sub-table gets the points only of rows of its own kind (7, 5 or 6, and 4);
        // every other row gets an empty entry there.
        polys << (r.kind == 7 ? r.points : QList<Point>());
        paths << (r.kind == 5 || r.kind == 6 ? r.points : QList<Point>());
        lines << (r.kind == 4 ? r.points : QList<Point>());
    }
    // Member 2 holds the rows in use; like every column here it opens with a spare word.
    const auto usedRows = [](qsizetype rows) { return u32le(0) + u32le(quint32(rows)); };
    const QByteArray rowCount = usedRows(n);
    const auto geometrySub = [&](const QList<QList<Point>> &g) {
        return tableBlock({{2, rowCount}, {0x300, geometryColumn(g)}});
    };
    // mid(12) drops byteColumn's zero head, leaving only the per-row flag bytes after the
    // sized-run words.
    const QByteArray textSub = tableBlock({{0x300, u32le(0) + u32le(12) + u32le(1) + u32le(0) + byteColumn(flags).mid(12)},
                                           {0x302, columnArray(textRefs)},
                                           {0x303, columnArray(heights)},
                                           {0x304, positions},
                                           {0x305, byteColumn(aligns)},
                                           {0x306, byteColumn(orients)},
                                           {0x307, byteColumn(fonts)}});
    QList<std::pair<quint64, QByteArray>> shapeCols{{2, rowCount},         {0x100, kindWords},
                                                   {0x302, columnArray(lppRefs)}, {0x304, boxes},
                                                   {0x30a, geometrySub(lines)}, {0x30b, geometrySub(paths)},
                                                   {0x30c, geometrySub(polys)}, {0x30e, textSub}};
    // A display sub-table is added only for kinds 11 to 15 that occur, at id 0x310 plus kind minus
    // 11; kind 13 goes to 0x312.
    for (quint8 kind = 11; kind <= 15; ++kind) {
        if (std::any_of(rows.cbegin(), rows.cend(), [kind](const RowSpec &r) { return r.kind == kind; }))
            shapeCols.append({0x310 + (kind - 11), displaySubTable(rows, kind)});
    }
    QList<qint32> layerValues, purposeValues, headerValues;
    for (const LppSpec &l : lpps) {
        // Layers are stored plus one; a negative purpose is stored as 1, and any other as purpose
        // plus 21, so purpose 0 becomes 21.
        layerValues << l.layer + 1;
        purposeValues << (l.purpose < 0 ? 1 : l.purpose + 21);
    }
    const QByteArray lppBlock = tableBlock({{2, usedRows(lpps.size())},
                                            {0x300, columnArray(layerValues)},
                                            {0x301, columnArray(purposeValues)}});
    const QByteArray layerBlock = tableBlock({{2, usedRows(lpps.size())}, {0x300, columnArray(layerValues)}});
    const QByteArray shapeBlock = tableBlock(shapeCols);

    // The image opens with 16 zero bytes before the first block.
    out.image = QByteArray(16, '\0');
    // Pads the image to 8 so every block starts aligned, records its offset and unpadded size in
    // the table of contents, maps its id to the type code, and returns the offset.
    const auto add = [&](quint64 id, quint32 type, const QByteArray &block) {
        pad8(out.image);
        FileTocEntry e;
        e.dataID = id;
        e.offset = out.image.size();
        e.size = quint64(block.size());
        out.toc.append(e);
        out.map.insert(id, type);
        out.image += block;
        return e.offset;
    };
    // The layer, layer-purpose and shape blocks go in that order; the shape block's offset is kept
    // in shapeBlockStart.
    add(0x200, 25, layerBlock);
    add(0x201, 24, lppBlock);
    out.shapeBlockStart = add(0x202, 26, shapeBlock);
    // Leaves the whole image a multiple of 8 bytes long.
    pad8(out.image);
    return out;
}

} // namespace oa::testing
