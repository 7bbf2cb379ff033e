// Column encodings: the array marker, element widths, packed array forms, packedInt4 and point lists.
#include <diZedeLib/writer/ColumnForms.h>

#include <algorithm>

namespace oa {

// Picks the smallest byte width that holds the value: 255 gives 1, 256 gives 2, 65536 gives 4.
quint32 elementWidthFor(quint32 largest)
{
    if (largest < 256)
        return 1;
    if (largest < 65536)
        return 2;
    return 4;
}

quint32 largestOf(const QList<quint32> &values)
{
    // Starting from 0 means an empty list yields 0, so its element width comes out as 1.
    quint32 m = 0;
    for (quint32 v : values)
        m = std::max(m, v);
    return m;
}

quint32 elementWidthOf(const QList<quint32> &values) { return elementWidthFor(largestOf(values)); }

// Appends zero bytes until the size is a multiple of n. A non-positive n or an already aligned
// size leaves the bytes unchanged. For example, size 5 with n 4 appends 3 zeros.
void padToMultiple(QByteArray &bytes, int n)
{
    if (n > 0 && bytes.size() % n)
        bytes.append(n - bytes.size() % n, '\0');
}

namespace {

// Callers take the width from elementWidthOf on the same list, so every value fits the width it is
// written at.
void writeValues(ByteWriter &w, const QList<quint32> &values, int width)
{
    w.uints(values.constData(), values.size(), width);
}

} // namespace

// Full form: the marker, a width word, each value at that width, then zero padding to a 4-byte
// boundary. For example, {1, 2, 3} has width 1 and takes 4 + 4 + 3 bytes, padded to 12. {3, 300}
// has width 2 and takes exactly 12.
void packUIntArray(ByteWriter &w, const QList<quint32> &values)
{
    const int width = int(elementWidthOf(values));
    w.u32(kArrayMarker);
    w.u32(quint32(width));
    writeValues(w, values, width);
    w.padTo(4);
}

// Packs up to four bytes of values into the word before the marker, then writes the caller's word.
// It returns false, having written nothing, for an empty list or one needing more than 4 bytes.
// {300, 400} at width 2 fills the slot exactly, while {300, 400, 500} needs 6 bytes and is
// refused.
bool packUIntArrayInline(ByteWriter &w, const QList<quint32> &values, quint32 word)
{
    const int width = int(elementWidthOf(values));
    if (values.isEmpty() || values.size() > 4 || values.size() * width > 4)
        return false;
    writeValues(w, values, width);
    // Zero-fills the rest of the 4-byte slot so the marker always starts on the next word. For {1,
    // 2} at width 1, two zeros follow.
    w.zeros(4 - values.size() * width);
    w.u32(kArrayMarker);
    w.u32(word);
    return true;
}

// Writes an all-ones word and the marker before the data. An empty list takes the array path and
// writes width 1 with no value bytes.
void packFlaggedUIntArray(ByteWriter &w, const QList<quint32> &values)
{
    w.u32(0xFFFFFFFFu);
    w.u32(kArrayMarker);
    // A single value is stored as a plain 32-bit word whatever its width, with no width word.
    if (values.size() == 1) {
        w.u32(values.front());
        return;
    }
    const int width = int(elementWidthOf(values));
    w.u32(quint32(width));
    writeValues(w, values, width);
    w.padTo(4);
}

// An empty list writes nothing. A single value is written before the marker, followed by the word
// 2.
void packHeadedUIntArray(ByteWriter &w, const QList<quint32> &values)
{
    if (values.isEmpty())
        return;
    if (values.size() == 1) {
        w.u32(values.front());
        w.u32(kArrayMarker);
        w.u32(2);
        return;
    }
    const int width = int(elementWidthOf(values));
    // The head word is the first value when everything fits a byte, else the largest value. For
    // example, {5, 9} gives head 5, and {5, 900} gives head 900.
    w.u32(width == 1 ? values.front() : largestOf(values));
    w.u32(kArrayMarker);
    w.u32(quint32(width));
    writeValues(w, values, width);
    w.padTo(4);
}

// Writes the caller's prefix first. An empty list leaves only the prefix, and a single value
// follows the marker as a whole word.
void packClippedUIntArray(ByteWriter &w, const QList<quint32> &values, const QByteArray &prefix)
{
    w.bytes(prefix);
    if (values.isEmpty())
        return;
    w.u32(kArrayMarker);
    if (values.size() == 1) {
        w.u32(values.front());
        return;
    }
    // The padded array without its last 4 bytes: those stand in the next column's prefix (the
    // "last four" of the full form), so every value is stored exactly once.
    const int width = int(elementWidthOf(values));
    w.u32(quint32(width));
    ByteWriter run;
    writeValues(run, values, width);
    run.padTo(4);
    // With two or more values the padded run is at least 4 bytes, so the length is never negative.
    // For {1, 2} at width 1 the run pads to 4 and nothing of it is written here.
    w.bytes(run.data().constData(), run.size() - 4);
}

// A single byte is widened into the word before the marker. Otherwise a zero word, the marker, one
// byte per value and padding are written. An empty list writes just the zero word and the marker.
void packByteArray(ByteWriter &w, const QList<quint8> &values)
{
    if (values.size() == 1) {
        w.u32(values.front());
        w.u32(kArrayMarker);
        return;
    }
    w.u32(0);
    w.u32(kArrayMarker);
    for (quint8 b : values)
        w.u8(b);
    w.padTo(4);
}

void packClippedByteArray(ByteWriter &w, const QList<quint8> &values, const QByteArray &prefix)
{
    w.bytes(prefix);
    // Unlike the unsigned form, the marker is written even when the list is empty.
    w.u32(kArrayMarker);
    // As for the unsigned form: the padded bytes without the last 4, which the next prefix holds.
    ByteWriter run;
    for (quint8 v : values)
        run.u8(v);
    run.padTo(4);
    // A run of 4 or fewer padded bytes is left entirely to the next prefix. For example, 5 bytes
    // pad to 8, of which the first 4 are written here.
    if (run.size() > 4)
        w.bytes(run.data().constData(), run.size() - 4);
}

// A single point is split around the marker, with x before it and y after. Otherwise the form is
// zero, marker, zero, then each point as x, y with no count. An empty list gives only the three
// words.
void packPointPairs(ByteWriter &w, const QList<ObjPoint> &points)
{
    if (points.size() == 1) {
        w.i32(points.front().x);
        w.u32(kArrayMarker);
        w.i32(points.front().y);
        return;
    }
    w.u32(0);
    w.u32(kArrayMarker);
    w.u32(0);
    for (const ObjPoint &p : points) {
        w.i32(p.x);
        w.i32(p.y);
    }
}

// Same as the full array form but without trailing padding. lead adds a zero word before the
// marker.
void packUIntRun(ByteWriter &w, const QList<quint32> &values, bool lead)
{
    const int width = int(elementWidthOf(values));
    if (lead)
        w.u32(0);
    w.u32(kArrayMarker);
    w.u32(quint32(width));
    writeValues(w, values, width);
}

// Twelve zero bytes, then each value as 8 bytes. The reserve covers exactly that growth.
void writeU64List(ByteWriter &w, const QList<quint64> &values)
{
    w.reserve(w.size() + 12 + 8 * values.size());
    w.zeros(12);
    for (quint64 v : values)
        w.u64(v);
}

void writeU32List(ByteWriter &w, const QList<quint32> &values)
{
    w.reserve(w.size() + 12 + 4 * values.size());
    w.zeros(12);
    for (quint32 v : values)
        w.u32(v);
}

// Three fixed words, then each value in 2 bytes, padded to 4. For example, three values take 12 +
// 6 bytes, padded to 20.
void packInt16Array(ByteWriter &w, const QList<quint16> &values)
{
    w.u32(0);
    w.u32(1);
    w.u32(2);
    for (quint16 v : values)
        w.u16(v);
    w.padTo(4);
}

void writeHeaderAndTemplateTail(ByteWriter &w, quint32 count, quint32 overrideWord, const QByteArray &tmpl,
                                qsizetype start, qsizetype length)
{
    // half rounds (count+2)/2 for small counts and (count+1)/2 otherwise, and s = 12 + 4·half.
    // Count 3 gives half 2, s 20 and a zero run of 4·3+8 = 20. Count 7 gives half 4 and a zero run
    // of s = 28.
    const quint64 half = count <= 4 ? (quint64(count) + 2) / 2 : (quint64(count) + 1) / 2;
    const quint64 s = 12 + 4 * half;
    // A zero overrideWord means count + 3 is written in its place.
    w.u32(overrideWord ? overrideWord : count + 3);
    w.u32(quint32(s));
    w.u32(1);
    w.u32(2);
    w.zeros(count <= 4 ? qsizetype(4) * count + 8 : qsizetype(s));
    // Clamping keeps the copied slice inside tmpl. An out-of-range start moves to the nearest end,
    // and length is cut to what remains, so a bad range copies fewer bytes or none.
    start = std::clamp<qsizetype>(start, 0, tmpl.size());
    length = std::clamp<qsizetype>(length, 0, tmpl.size() - start);
    w.bytes(tmpl.constData() + start, length);
}

// Writes the marker, then count four-word entries with the same fixed contents. A count of 0
// writes only the marker.
void writeEmptyBoxRun(ByteWriter &w, quint32 count)
{
    w.u32(kArrayMarker);
    for (quint32 i = 0; i < count; ++i) {
        w.u32(0x7FFFFFFFu);
        w.u32(0x7FFFFFFFu);
        w.u32(0x80000000u);
        w.u32(0x80000000u);
    }
}

// Variable-length signed encoding that returns its byte count, from 1 to 5. A magnitude divisible
// by 100 is stored divided by 100 with bit 0 set. The first byte holds that flag, length−1 in bits
// 1–3, the sign in bit 4 and the stored value's low 3 bits in bits 5–7. Later bytes carry the
// remaining bits little-endian. For example, −300 gives h 3, length 1, byte 0x71. Zero counts as a
// multiple of 100 and becomes 0x01.
int encodePackedInt4(ByteWriter &w, qint32 value)
{
    // Magnitude in unsigned arithmetic so that -2^31 has one.
    const quint32 m = value < 0 ? quint32(0) - quint32(value) : quint32(value);
    const bool hundreds = m % 100 == 0;
    const quint32 h = hundreds ? m / 100 : m;
    // Three bits fit in the first byte and 8 more per extra byte. For example, 1234 is under 2^11,
    // so it takes 2 bytes, the second being 1234 >> 3 = 154.
    const int length = h < 8 ? 1 : h < (1u << 11) ? 2 : h < (1u << 19) ? 3 : h < (1u << 27) ? 4 : 5;
    char b[5];
    b[0] = char((hundreds ? 1 : 0) | ((length - 1) << 1) | (value < 0 ? 0x10 : 0) | ((h & 7u) << 5));
    const quint32 rest = h >> 3;
    for (int i = 1; i < length; ++i)
        b[i] = char((rest >> (8 * (i - 1))) & 0xffu);
    for (int i = 0; i < length; ++i)
        w.u8(quint8(b[i]));
    return length;
}

// Writes the first point absolute, then for each later point either dx and dy or, in alternating
// form, only the component along the current axis, switching axis each step. Returns the bytes
// written, or 0 for an empty list. For example, (0,0), (0,5), (3,5) alternating with a vertical
// start writes 0, 0, 5, 3.
qsizetype encodePointList(ByteWriter &w, const QList<ObjPoint> &points, bool alternating, bool firstVertical)
{
    if (points.isEmpty())
        return 0;
    const qsizetype start = w.size();
    encodePackedInt4(w, points.front().x);
    encodePackedInt4(w, points.front().y);
    bool vertical = firstVertical;
    for (qsizetype i = 1; i < points.size(); ++i) {
        // Moves wrap in 32 bits, as the reader's sums do.
        const qint32 dx = qint32(quint32(points[i].x) - quint32(points[i - 1].x));
        const qint32 dy = qint32(quint32(points[i].y) - quint32(points[i - 1].y));
        if (alternating) {
            encodePackedInt4(w, vertical ? dy : dx);
            vertical = !vertical;
        } else {
            encodePackedInt4(w, dx);
            encodePackedInt4(w, dy);
        }
    }
    return w.size() - start;
}

PointListForm pointListForm(const QList<ObjPoint> &points)
{
    // Fewer than two points, or one point repeated, count as alternating with no vertical start.
    if (points.size() < 2)
        return {true, false};
    bool allEqual = true;
    bool anyRepeat = false;
    for (qsizetype i = 1; i < points.size(); ++i) {
        if (points[i] != points.front())
            allEqual = false;
        if (points[i] == points[i - 1])
            anyRepeat = true;
    }
    if (allEqual)
        return {true, false};
    // The first step is vertical only when x stays and y moves. A horizontal or diagonal first
    // step leaves it false.
    const bool firstVertical = points[1].x == points[0].x && points[1].y != points[0].y;
    // A repeated point would not switch the axis in a reader, so such lists use dx, dy pairs.
    if (anyRepeat)
        return {false, firstVertical};
    // Each step must lie along the expected axis, which flips every step. Any other step falls
    // back to pairs. For example, (0,0), (0,4), (2,4), (2,9) passes as vertical, horizontal,
    // vertical.
    bool vertical = firstVertical;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const bool isVertical = points[i].x == points[i - 1].x;
        const bool isHorizontal = points[i].y == points[i - 1].y;
        if (vertical ? !isVertical : !isHorizontal)
            return {false, firstVertical};
        vertical = !vertical;
    }
    return {true, firstVertical};
}

// Writes the marker, then starts and words each as a width word with padded values, then a heap
// header and the heap bytes. Capacity doubles from 64 until it covers the heap and is written
// capped at 32 bits. For example, a 100-byte heap gets capacity 128 and one page: 4 + 1 zero
// bytes, padded to 8.
void writeHeapColumn(ByteWriter &w, const QList<quint32> &starts, const QList<quint32> &words, const QByteArray &heap)
{
    w.u32(kArrayMarker);
    for (const QList<quint32> *values : {&starts, &words}) {
        const int width = int(elementWidthOf(*values));
        w.u32(quint32(width));
        writeValues(w, *values, width);
        w.padTo(4);
    }
    quint64 capacity = 64;
    while (capacity < quint64(heap.size()))
        capacity *= 2;
    w.u32(quint32(std::min<quint64>(capacity, 0xFFFFFFFFull)));
    w.u32(quint32(heap.size()));
    w.u32(0);
    const qsizetype pages = qsizetype(capacity / 131072 + 1);
    w.zeros(pages * 4);
    w.zeros(pages);
    w.padTo(4);
    w.bytes(heap);
}

void writePointListColumn(ByteWriter &w, const QList<QList<ObjPoint>> &lists, quint32 tag)
{
    // The list holds addresses into lists, which must stay alive and unchanged until the call
    // below returns.
    PointListRefs rows;
    rows.reserve(lists.size());
    for (const QList<ObjPoint> &points : lists)
        rows.append(&points);
    writePointListRefsColumn(w, rows, tag);
}

// Encodes every non-empty list into one shared heap and records, per row, a start in it and a
// count word, then writes the tag and the heap column.
void writePointListRefsColumn(ByteWriter &w, const PointListRefs &lists, quint32 tag)
{
    ByteWriter heap;
    QList<quint32> starts;
    QList<quint32> words;
    starts.reserve(lists.size());
    words.reserve(lists.size());
    for (const QList<ObjPoint> *row : lists) {
        const QList<ObjPoint> &points = *row;
        // An empty list is "no data" (offset 0, count word 1): a row claiming fewer than two
        // points makes readers reject the whole index.
        if (points.isEmpty()) {
            starts.append(0);
            words.append(1);
            continue;
        }
        const PointListForm form = pointListForm(points);
        // Starts are 1-based so that 0 can mean no data.
        starts.append(quint32(heap.size() + 1));
        // The count word is count·4, plus 2 for a vertical first step, plus 1 for alternating,
        // plus 1. For example, 3 points as pairs with a vertical first step give 12 + 2 + 0 + 1 =
        // 15. Results past 32 bits are capped.
        const quint64 word = quint64(points.size()) * 4 + (form.firstVertical ? 2 : 0) + (form.alternating ? 1 : 0) + 1;
        words.append(word > 0xFFFFFFFFull ? 0xFFFFFFFFu : quint32(word));
        encodePointList(heap, points, form.alternating, form.firstVertical);
    }
    w.u32(tag);
    writeHeapColumn(w, starts, words, heap.data());
}

} // namespace oa
