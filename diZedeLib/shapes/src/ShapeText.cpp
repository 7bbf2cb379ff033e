// Text and evaluated-text rows: string, position, height, alignment, orientation, font and flags.
#include <diZedeLib/shapes/ShapeTableReader.h>

#include "ShapeBounds.h"

namespace oa {

using namespace shapes;

namespace {

const char *const kFonts[] = {"euroStyle", "gothic", "math", "roman", "script", "stick", "fixed", "swedish", "milSpec"};
constexpr quint32 kStickFont = 5;
constexpr quint32 kAbsent = 0xC8000000u;

// Reads one int32 column; minusOne tells whether the values came back as stored minus one.
bool readEither(const QByteArray &image, qint64 cs, qint64 ce, QList<qint32> &out, bool &minusOne)
{
    if (readColumnArrayClamped(image, cs, ce, out)) {
        minusOne = true;
        return true;
    }
    minusOne = false;
    return readColumnLoose(image, cs, ce, out);
}

} // namespace

QString textFontName(quint32 code)
{
    return QString::fromLatin1(code < std::size(kFonts) ? kFonts[code] : "unknown");
}

bool ShapeTableReader::readIntColumn(quint64 member, QList<qint32> &out) const
{
    out.clear();
    const TextCache &tc = m_textCache;
    const qint64 off = columnOffset(tc.layout, member);
    if (off < 0)
        return false;
    qint64 largest = 0;
    for (auto it = tc.layout.offsets.cbegin(); it != tc.layout.offsets.cend(); ++it)
        largest = qMax(largest, it.value());
    const qint64 cs = sadd(tc.start, off);
    const qint64 ce1 = tc.layout.sizes.contains(member) ? sadd(cs, extent(columnSize(tc.layout, member, 0)))
                                                       : qMax(sadd(cs, 64), tc.end);
    const qint64 size64 = extent(columnSize(tc.layout, member, 64));
    const qint64 ce2 = off < largest ? sadd(cs, qMax(size64, largest - off)) : sadd(cs, size64);
    QList<qint32> a, b;
    bool aMinus = false, bMinus = false;
    const bool haveA = readEither(m_image, cs, ce1, a, aMinus);
    const bool haveB = ce1 < ce2 && readEither(m_image, cs, ce2, b, bMinus);
    if (haveB && (!haveA || a.size() < b.size())) {
        out = std::move(b);
        return bMinus;
    }
    if (haveA)
        out = std::move(a);
    return aMinus;
}

void ShapeTableReader::loadTextSubTable(qint64 subStart, qint64 subEnd)
{
    TextCache &tc = m_textCache;
    if (tc.valid && tc.start == subStart)
        return;
    tc = TextCache();
    tc.start = subStart;
    tc.end = subEnd;
    if (!probeTableLayout(subStart, subEnd, tc.layout))
        return;
    tc.valid = true;
    readIntColumn(0x302, tc.textRefs);
    tc.heightsMinusOne = readIntColumn(0x303, tc.heights);
    const qint64 flagsOff = columnOffset(tc.layout, 0x300);
    if (flagsOff >= 0) {
        const qint64 base = sadd(subStart, flagsOff);
        tc.flagsBase = sadd(base, 20);
        for (qint64 p : {4, 0}) {
            const qint64 at = sadd(base, p);
            if (sadd(at, 12) > subEnd || !fits(m_image, at, 12))
                continue;
            const quint32 h = peekU32(m_image, at);
            if (peekU32(m_image, at + 4) == 1 && h >= 12 && qint64(h) <= subEnd - base) {
                tc.flagsBase = at + 12;
                break;
            }
        }
    }
    const auto baseOf = [&](quint64 m) {
        const qint64 o = columnOffset(tc.layout, m);
        return o >= 0 ? sadd(subStart, o) : -1;
    };
    tc.positionBase = baseOf(0x304);
    tc.alignmentBase = baseOf(0x305);
    tc.orientationBase = baseOf(0x306);
    tc.fontBase = baseOf(0x307);
}

ShapeRecord ShapeTableReader::decodeTextRow(qint64 subStart, qint64 subEnd, qint64 row, qint64 tableStart,
                                            const TableColumnMap &tableLayout, const Box &rowBox)
{
    ShapeRecord r;
    r.kind = 9;
    r.box = rowBox;
    qint64 e = qMax<qint64>(row, 0);
    const qint32 g = geometryIndex(tableLayout, tableStart, e);
    if (g != 0)
        e = qint64(g) - 1;
    subEnd = qMin<qint64>(subEnd, m_image.size());
    loadTextSubTable(subStart, subEnd);
    const TextCache &tc = m_textCache;
    // Only bytes inside the sub-table and the image are read.
    const auto byteOk = [&](qint64 pos) { return pos >= 0 && pos < subEnd && pos < m_image.size(); };
    bool positionFound = false;
    if (tc.valid && e >= 0) {
        if (e < tc.textRefs.size()) {
            const QString s = lookupString(quint32(tc.textRefs[e]));
            if (!s.isEmpty())
                r.text = s;
        }
        if (tc.flagsBase >= 0 && byteOk(sadd(tc.flagsBase, e))) {
            const quint8 f = byteAt(m_image, tc.flagsBase + e);
            r.overbar = f & 1;
            r.visible = f & 2;
            r.drafting = f & 4;
        }
        if (e < tc.heights.size())
            r.height = tc.heights[e];
        const auto byteField = [&](qint64 base, quint8 max, auto apply) {
            if (base >= 0 && byteOk(sadd(base, 12 + e))) {
                const quint8 v = byteAt(m_image, base + 12 + e);
                if (v <= max)
                    apply(v);
            }
        };
        byteField(tc.alignmentBase, 8, [&](quint8 v) { r.alignment = v; r.alignmentSet = true; });
        byteField(tc.orientationBase, 7, [&](quint8 v) { r.orientation = v; });
        byteField(tc.fontBase, 8, [&](quint8 v) { r.fontName = textFontName(v); });

        const qint64 p = tc.positionBase;
        const auto take = [&](qint64 xAt, qint64 yAt) {
            if (!fits(m_image, xAt, 4) || !fits(m_image, yAt, 4) || sadd(xAt, 4) > subEnd || sadd(yAt, 4) > subEnd)
                return false;
            const quint32 x = peekU32(m_image, xAt), y = peekU32(m_image, yAt);
            if (!validCoordinate(x) || !validCoordinate(y))
                return false;
            r.origin = {qint32(x), qint32(y)};
            return true;
        };
        if (p >= 0) {
            if (sadd(p, 16) <= subEnd && fits(m_image, p, 16) && peekU32(m_image, p + 4) == kAbsent) {
                const bool shortForm = peekU32(m_image, p) != 0;
                positionFound = take(sadd(p, (shortForm ? 8 : 12) + 8 * e), sadd(p, (shortForm ? 12 : 16) + 8 * e));
            } else {
                positionFound = take(sadd(p, 12 + 8 * e), sadd(p, 16 + 8 * e));
            }
        }
    }
    // Heights are stored plus one; a reader that already took the one off must not take it again.
    if (r.height > 0 && !tc.heightsMinusOne)
        r.height -= 1;
    if (!positionFound && r.origin == Point())
        r.origin = {rowBox.x1, rowBox.y2};
    if (r.fontName.isEmpty())
        r.fontName = textFontName(kStickFont);

    const qint32 h = r.height;
    if (!r.text.isEmpty() && h > 0) {
        const qint32 dy = qint32(quint32(r.box.y2) - quint32(r.box.y1));
        const qint32 dx = qint32(quint32(r.box.x2) - quint32(r.box.x1));
        const qint64 limit = qint64(h) + h / 5;
        const bool fitsY = dy > 0 && dy <= limit, fitsX = dx > 0 && dx <= limit;
        const bool vertical = r.orientation == 1 || r.orientation == 3;
        if (fitsY || fitsX) {
            const Box est = textBoxEstimate(r);
            if (vertical && fitsX) {
                r.box.x1 = est.x1;
                r.box.x2 = est.x2;
            } else if (!vertical && fitsY) {
                r.box.y1 = est.y1;
                r.box.y2 = est.y2;
            }
        }
    }
    return r;
}

Box textBoxEstimate(const ShapeRecord &r)
{
    const QString t = r.text.trimmed();
    const qint64 n = t.size();
    const qint64 h = r.height;
    if (n <= 0 || h <= 0 || r.alignment > 8)
        return r.box;
    const bool vertical = r.orientation == 1 || r.orientation == 3;
    qint64 w, v;
    if (!vertical) {
        v = h * 1526 / 1000;
        w = n == 1 ? h * 908 / 1000 : n * h * 894 / 1000;
    } else {
        w = h * 1526 / 1000;
        v = n * h * 894 / 1000;
    }
    const qint64 x = r.origin.x, y = r.origin.y;
    qint64 x1, x2, y1, y2;
    switch (r.alignment / 3) {
    case 0: x1 = x; x2 = x + w; break;
    case 1: x1 = x - w / 2; x2 = x + w / 2; break;
    default: x1 = x - w; x2 = x; break;
    }
    switch (r.alignment % 3) {
    case 0: y1 = y - v; y2 = y; break;
    case 1: y1 = y - v / 2; y2 = y + v / 2; break;
    default: y1 = y; y2 = y + v; break;
    }
    const qint64 d = h * 26 / 100;
    if (vertical) {
        x1 += d;
        x2 += d;
    } else {
        y1 -= d;
        y2 -= d;
    }
    const auto c = [](qint64 v) { return qint32(qBound(qint64(INT32_MIN), v, qint64(INT32_MAX))); };
    return {c(x1), c(y1), c(x2), c(y2)};
}

} // namespace oa
