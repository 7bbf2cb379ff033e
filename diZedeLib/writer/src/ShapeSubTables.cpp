// Sub-tables nested in the Shape block: point lists, paths, texts, arcs and donuts.
#include <diZedeLib/writer/ShapeSubTables.h>

#include <diZedeLib/writer/ColumnBlock.h>
#include <diZedeLib/writer/ColumnForms.h>
#include <diZedeLib/writer/WriterUtils.h>

#include <cstring>

namespace oa {

namespace {

QByteArray textModeTail()
{
    ByteWriter w;
    // Twelve zero bytes, two words and six u64 values make 68 bytes, padded with zeros to 88.
    w.zeros(12);
    w.u32(8);
    w.u32(3);
    for (quint64 v : {0x300, 0x301, 0x302, 0, 1, 2})
        w.u64(v);
    w.zeros(88 - w.size());
    return w.take();
}

const QByteArray &singleModeBlock()
{
    // Built once as five words plus the 88-byte tail, 108 bytes in all, and returned by reference
    // from then on.
    static const QByteArray b = [] {
        ByteWriter w;
        for (quint32 v : {3u, 16u, 1u, 1u, 6u})
            w.u32(v);
        w.bytes(textModeTail());
        return w.take();
    }();
    return b;
}

quint64 doubleBits(double d)
{
    // memcpy copies the double's bit pattern into an integer without reinterpreting a pointer.
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// A nested sub-table always stands one word after its column start (real files hold a spare word
// there at either phase); the block itself is aligned for where it then begins.
constexpr qsizetype kNestedLead = 4;

void writeNestedBlock(ByteWriter &w, quint32 rows, const QList<BlockColumn> &columns, quint32 memberCapacity,
                      quint32 rowCapacity)
{
    // The spare word is written before the block, so the block itself starts four bytes past the
    // column start.
    w.zeros(kNestedLead);
    writeColumnBlock(w, BlockLayout{rows, memberCapacity, rowCapacity, 0, false}, columns);
}

// A nested block of prepared columns, each appended unchanged.
void writePreparedBlock(ByteWriter &w, quint32 rows, const QList<QPair<quint64, QByteArray>> &columns,
                        quint32 memberCapacity, quint32 rowCapacity)
{
    QList<BlockColumn> cols;
    for (const auto &c : columns)
        cols << fixedColumn(c.first, c.second);
    writeNestedBlock(w, rows, cols, memberCapacity, rowCapacity);
}

// The bytes a sub-table writer puts down when it starts at `phase` (position mod 8).
template <typename Write>
QByteArray standingAt(quint32 phase, Write write)
{
    // The phase zeros make the writer's position mod 8 match where the bytes will finally stand,
    // so anything write() aligns by size comes out as it would there. mid then drops the zeros:
    // phase 5 writes 5 zeros and returns everything after them.
    ByteWriter w;
    w.zeros(phase & 7u);
    write(w);
    return w.take().mid(phase & 7u);
}

template <typename F>
QByteArray emitted(F f)
{
    ByteWriter w;
    f(w);
    return w.take();
}

// Input shorter than four bytes gives an empty array.
QByteArray withoutLastFour(const QByteArray &b) { return b.left(b.size() >= 4 ? b.size() - 4 : 0); }

// The full form of a column that opens with the previous column's last four bytes.
QByteArray array(const QByteArray &lead, const QList<quint32> &values)
{
    return emitted([&](ByteWriter &w) {
        w.bytes(lead);
        packUIntArray(w, values);
    });
}

} // namespace

void writeGeomSubTable(ByteWriter &w, const PointListRefs &pointLists)
{
    QList<BlockColumn> cols;
    cols << emitterColumn(0x300, [&](ByteWriter &c) { writePointListRefsColumn(c, pointLists, 0xFFFFFFFFu); });
    writeNestedBlock(w, quint32(pointLists.size()), cols, 6, 0);
}

// Widths and extensions are stored plus one (0 means none). Each column is written as its full
// form without the last four bytes, which open the next column; the last four of the style column
// are the point-list column's tag, so a single path keeps its style too.
void writePathSubTable(ByteWriter &out, const QList<PathRow> &rows)
{
    const qsizetype u = rows.size();
    QList<quint32> widths, begins, ends;
    QList<quint8> styles;
    QList<QList<ObjPoint>> lists;
    for (const PathRow &r : rows) {
        // A width of 10 is stored as 11.
        widths.append(quint32(r.width) + 1);
        begins.append(quint32(r.beginExt) + 1);
        ends.append(quint32(r.endExt) + 1);
        // Styles 4 and above are stored as 0.
        styles.append(r.pathStyle < 4 ? r.pathStyle : 0);
        lists.append(r.points);
    }
    // Column a opens with a fixed word, and b and c each open with the last four bytes of the
    // column before. Each is later stored without its own last four bytes.
    const QByteArray a = array(QByteArray("\xFF\xFF\xFF\xFF", 4), widths);
    const QByteArray b = array(lastFour(a), begins);
    const QByteArray c = array(lastFour(b), ends);
    const QByteArray d = emitted([&](ByteWriter &w) {
        w.bytes(lastFour(c));
        w.u32(kArrayMarker);
        for (quint8 style : styles)
            w.u8(style);
        w.padTo(4);
    });
    // The point-list column comes last and is stored whole. The last word of d is handed to it
    // instead of being kept at the end of d.
    const QByteArray e = emitted([&](ByteWriter &w) { writePointListColumn(w, lists, lastFourWord(d)); });
    // Up to four paths reserve 8 rows; more paths use roundCapacity.
    const quint32 rowCapacity = u <= 4 ? 8 : roundCapacity(quint32(u));
    writePreparedBlock(out, quint32(u),
                       {{0x300, withoutLastFour(a)},
                        {0x301, withoutLastFour(b)},
                        {0x302, withoutLastFour(c)},
                        {0x303, withoutLastFour(d)},
                        {0x304, e}},
                       10, rowCapacity);
}

void writeTextSubTable(ByteWriter &out, const QList<TextRow> &rows, const QList<quint64> &textOffsets)
{
    const qsizetype n = rows.size();
    QList<quint32> strRefs, heights;
    QList<ObjPoint> origins;
    QList<quint8> aligns, orients, fonts, modes;
    for (qsizetype i = 0; i < n; ++i) {
        const TextRow &r = rows[i];
        strRefs.append(quint32((i < textOffsets.size() ? textOffsets[i] : 0) + 1));
        // Heights are stored plus one. Any negative height is stored as 1, the same as a height of
        // 0.
        heights.append(r.height < 0 ? 1u : quint32(r.height) + 1);
        origins.append(r.origin);
        aligns.append(r.alignment);
        orients.append(code(r.orientation));
        fonts.append(r.font);
        // Mode 2 is stored as 6; every other mode is stored as given.
        modes.append(r.mode == 2 ? 6 : r.mode);
    }
    QList<QPair<quint64, QByteArray>> cols;
    quint32 rowCapacity = 0;
    // A single text packs its values as bare words, with each column ending in words that the next
    // column continues from. For example, 0x303 ends with the width word for the height, and 0x304
    // opens with the height itself. 0x300 holds the font followed by singleModeBlock without its
    // first word.
    if (n == 1) {
        const auto words = [](std::initializer_list<quint32> ws) {
            return emitted([&](ByteWriter &w) {
                for (quint32 v : ws)
                    w.u32(v);
            });
        };
        cols = {{0x302, words({0xFFFFFFFFu, kArrayMarker, 1})},
                {0x303, words({strRefs[0], kArrayMarker, elementWidthFor(heights[0])})},
                {0x304, words({heights[0], kArrayMarker, quint32(origins[0].x)})},
                {0x305, words({quint32(origins[0].y), kArrayMarker})},
                {0x306, words({aligns[0], kArrayMarker})},
                {0x307, words({orients[0], kArrayMarker})},
                {0x300, words({fonts[0]}) + singleModeBlock().mid(4)}};
    } else if (n <= 4) {
        // Two to four texts, and also no texts at all, store each column in its full form.
        cols = {{0x302, emitted([&](ByteWriter &w) { packFlaggedUIntArray(w, strRefs); })},
                {0x303, emitted([&](ByteWriter &w) { packHeadedUIntArray(w, heights); })},
                // Real files hold the pairs right after the marker, as for more than four texts.
                {0x304, emitted([&](ByteWriter &w) {
                     w.u32(0);
                     w.u32(kArrayMarker);
                     for (const ObjPoint &p : origins) {
                         w.i32(p.x);
                         w.i32(p.y);
                     }
                 })},
                {0x305, emitted([&](ByteWriter &w) { packByteArray(w, aligns); })},
                {0x306, emitted([&](ByteWriter &w) { packByteArray(w, orients); })},
                {0x307, emitted([&](ByteWriter &w) { packByteArray(w, fonts); })},
                {0x300, emitted([&](ByteWriter &w) { writeTextModeColumn(w, modes); })}};
    } else {
        // Each column ends where the next begins: the full form's last 4 bytes open the next column.
        const QByteArray refsFull = emitted([&](ByteWriter &w) { packFlaggedUIntArray(w, strRefs); });
        // q1, q2 and q3 are the last four bytes of the full refs, heights and origin-pair forms.
        // The clipped packers and origins4 put each of them at the head of a later column.
        const QByteArray q1 = lastFour(refsFull);
        const QByteArray q2 = lastFour(emitted([&](ByteWriter &w) { packHeadedUIntArray(w, heights); }));
        const QByteArray q3 = lastFour(emitted([&](ByteWriter &w) { packPointPairs(w, origins); }));
        const auto bytesLast = [](const QList<quint8> &v) {
            return lastFour(emitted([&](ByteWriter &w) { packByteArray(w, v); }));
        };
        const QByteArray origins4 = emitted([&](ByteWriter &w) {
            w.bytes(q2);
            w.u32(kArrayMarker);
            for (const ObjPoint &p : origins) {
                w.i32(p.x);
                w.i32(p.y);
            }
        });
        // Columns are appended in this order, so 0x302 to 0x307 stand before 0x300 in the block.
        cols = {{0x302, withoutLastFour(refsFull)},
                {0x303, emitted([&](ByteWriter &w) { packClippedUIntArray(w, heights, q1); })},
                {0x304, withoutLastFour(origins4)},
                {0x305, emitted([&](ByteWriter &w) { packClippedByteArray(w, aligns, q3); })},
                {0x306, emitted([&](ByteWriter &w) { packClippedByteArray(w, orients, bytesLast(aligns)); })},
                {0x307, emitted([&](ByteWriter &w) { packClippedByteArray(w, fonts, bytesLast(orients)); })},
                {0x300, bytesLast(fonts) + emitted([&](ByteWriter &w) { writeTextModeColumn(w, modes); })}};
        // Only more than four texts set a row capacity; the other layouts pass 0.
        rowCapacity = roundCapacity(quint32(n));
    }
    writePreparedBlock(out, quint32(n), cols, 12, rowCapacity);
}

void writeArcSubTable(ByteWriter &w, const QList<double> &starts, const QList<double> &stops)
{
    QList<quint64> startBits, stopBits;
    startBits.reserve(starts.size());
    stopBits.reserve(stops.size());
    for (double d : starts)
        startBits.append(doubleBits(d));
    for (double d : stops)
        stopBits.append(doubleBits(d));
    QList<BlockColumn> cols;
    cols << emitterColumn(0x301, [&](ByteWriter &c) { writeU64List(c, startBits); });
    cols << emitterColumn(0x302, [&](ByteWriter &c) { writeU64List(c, stopBits); });
    // Unlike the other sub-tables, this block has no leading spare word. The row count comes from
    // starts, so stops is expected to be just as long.
    writeColumnBlock(w, BlockLayout{quint32(starts.size()), 0, 0, 0, false}, cols);
}

// Laid out like the path columns: centres behind a marker, then the radii stored plus one (a hole
// of 0 stays 0), each column without the last four bytes that open the next.
void writeDonutSubTable(ByteWriter &w, const QList<ObjPoint> &centres, const QList<quint32> &holes,
                        const QList<quint32> &radii)
{
    // When zeroStays is set, 0 stays 0: holes {0, 5} become {0, 6}, while radii {0, 5} become {1,
    // 6}.
    const auto plusOne = [](const QList<quint32> &values, bool zeroStays) {
        QList<quint32> out;
        out.reserve(values.size());
        for (quint32 v : values)
            out.append(zeroStays && v == 0 ? 0 : v + 1);
        return out;
    };
    const QByteArray c = emitted([&](ByteWriter &col) {
        col.u32(0);
        col.u32(kArrayMarker);
        for (const ObjPoint &p : centres) {
            col.i32(p.x);
            col.i32(p.y);
        }
    });
    const QByteArray h = array(lastFour(c), plusOne(holes, true));
    const QByteArray r = array(lastFour(h), plusOne(radii, false));
    // Centres and holes lose their last four bytes, which open the next column. The radii column
    // comes last and is stored whole.
    const QList<QPair<quint64, QByteArray>> cols = {{0x300, withoutLastFour(c)}, {0x301, withoutLastFour(h)}, {0x302, r}};
    writePreparedBlock(w, quint32(centres.size()), cols, 0, 0);
}

QByteArray buildGeomSubTable(const QList<QList<ObjPoint>> &pointLists, quint32 phase)
{
    // rows holds pointers into pointLists, so it must not outlive this call.
    PointListRefs rows;
    for (const QList<ObjPoint> &points : pointLists)
        rows.append(&points);
    return standingAt(phase, [&](ByteWriter &w) { writeGeomSubTable(w, rows); });
}

QByteArray buildPathSubTable(const QList<PathRow> &rows, quint32 phase)
{
    return standingAt(phase, [&](ByteWriter &w) { writePathSubTable(w, rows); });
}

QByteArray buildTextSubTable(const QList<TextRow> &rows, const QList<quint64> &textOffsets, quint32 phase)
{
    return standingAt(phase, [&](ByteWriter &w) { writeTextSubTable(w, rows, textOffsets); });
}

QByteArray buildArcSubTable(const QList<double> &starts, const QList<double> &stops, quint32 phase)
{
    return standingAt(phase, [&](ByteWriter &w) { writeArcSubTable(w, starts, stops); });
}

QByteArray buildDonutSubTable(const QList<ObjPoint> &centres, const QList<quint32> &holes,
                              const QList<quint32> &radii, quint32 phase)
{
    return standingAt(phase, [&](ByteWriter &w) { writeDonutSubTable(w, centres, holes, radii); });
}

void writeTextModeColumn(ByteWriter &w, const QList<quint8> &modes)
{
    // A lone mode 6 uses the prepared 108-byte block instead of the general form.
    if (modes.size() == 1 && modes.front() == 6) {
        w.bytes(singleModeBlock());
        return;
    }
    const qsizetype start = w.size();
    w.u32(0);
    w.u32(1);
    w.u32(1);
    for (quint8 m : modes)
        w.u8(m);
    w.padTo(4);
    // The column is at least 24 bytes: five modes want max(8 + 12, 24) = 24, and nine modes want
    // 12 + 12 = 24.
    const qsizetype wanted = std::max<qsizetype>((modes.size() + 3) / 4 * 4 + 12, 24);
    w.zeros(wanted - (w.size() - start));
    // The first word is then set to the bytes written since start, which leaves out the tail that
    // follows.
    w.patchU32(start, quint32(w.size() - start));
    w.bytes(textModeTail());
}

} // namespace oa
