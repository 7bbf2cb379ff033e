// Text and evaluated-text rows: string, position, height, alignment, orientation, font and flags.
#include <diZedeLib/shapes/ShapeGeometry.h>
#include <diZedeLib/shapes/ShapeTableReader.h>

namespace oa {

namespace {

const char *const kFonts[] = {"euroStyle", "gothic", "math", "roman", "script", "stick", "fixed", "swedish", "milSpec"};
constexpr quint32 kStickFont = 5;
constexpr quint32 kAbsent = 0xC8000000u;

// Finds one int32 column; minusOne tells whether its values come back as stored minus one.
bool locateEither(const ByteView &file, qint64 cs, qint64 ce, ColumnRun &out, bool &minusOne)
{
    if (locateColumnArrayClamped(file, cs, ce, out)) {
        minusOne = true;
        return true;
    }
    minusOne = false;
    return locateColumnLoose(file, cs, ce, out);
}

// A text's box from its height: a box about as tall (or wide, when turned) as the text takes the
// estimate's extent across the writing direction.
void fitTextBox(ShapeRecord &r)
{
    const TextFields &t = r.textFields();
    const qint32 h = t.height;
    if (t.text.isEmpty() || h <= 0)
        return;
    const qint32 dy = qint32(quint32(r.box.y2) - quint32(r.box.y1));
    const qint32 dx = qint32(quint32(r.box.x2) - quint32(r.box.x1));
    const qint64 limit = qint64(h) + h / 5;
    const bool fitsY = dy > 0 && dy <= limit, fitsX = dx > 0 && dx <= limit;
    const bool vertical = t.orientation == 1 || t.orientation == 3;
    if (!fitsY && !fitsX)
        return;
    const Box est = textBoxEstimate(r);
    if (vertical && fitsX) {
        r.box.x1 = est.x1;
        r.box.x2 = est.x2;
    } else if (!vertical && fitsY) {
        r.box.y1 = est.y1;
        r.box.y2 = est.y2;
    }
}

} // namespace

QString textFontName(quint32 code)
{
    // Built once and shared: a cell's million texts hold no copy of their font's name.
    static const QList<QString> names = [] {
        QList<QString> all;
        for (const char *f : kFonts)
            all.append(QString::fromLatin1(f));
        all.append(QStringLiteral("unknown"));
        return all;
    }();
    return names[qMin<qsizetype>(code, names.size() - 1)];
}

const TextFields &TextFields::none()
{
    static const TextFields fields;
    return fields;
}

bool ShapeTableReader::locateIntColumn(quint64 member, ColumnRun &out) const
{
    out = ColumnRun();
    const TextCache &tc = m_textCache;
    const qint64 cs = tc.sub->base(member);
    if (cs < 0)
        return false;
    const ColumnDirectory &d = tc.sub->table.directory();
    const qint64 off = d.offset(member);
    const qint64 largest = d.largestOffset();
    // The column up to its stored size, and up to the last column's start or 64 bytes on.
    const qint64 ce1 = d.hasSize(member) ? addSize(cs, d.size(member, 0)) : qMax(addOffset(cs, 64), tc.end);
    const qint64 size64 = extentOf(d.size(member, 64));
    const qint64 ce2 = off < largest ? addOffset(cs, qMax(size64, largest - off)) : addOffset(cs, size64);
    ColumnRun a, b;
    bool aMinus = false, bMinus = false;
    const bool haveA = locateEither(m_file, cs, ce1, a, aMinus);
    const bool haveB = ce1 < ce2 && locateEither(m_file, cs, ce2, b, bMinus);
    if (haveB && (!haveA || a.size() < b.size())) {
        out = b;
        return bMinus;
    }
    if (haveA)
        out = a;
    return aMinus;
}

void ShapeTableReader::loadTextSubTable(qint64 subStart, qint64 subEnd)
{
    TextCache &tc = m_textCache;
    if (tc.start == subStart && tc.end == subEnd)
        return;
    tc = TextCache();
    tc.start = subStart;
    tc.end = subEnd;
    if (std::optional<TableView> sub = probeTable(m_file, subStart, subEnd))
        tc.sub = NestedTable{subStart, std::move(*sub)};
    else
        return;
    tc.valid = true;
    locateIntColumn(member::ShapeText::Strings, tc.textRefs);
    tc.heightsMinusOne = locateIntColumn(member::ShapeText::Heights, tc.heights);
    const qint64 base = tc.sub->base(member::ShapeText::Flags);
    if (base >= 0) {
        // The flag bytes follow a sized-run head (size, 1, spare) where one lies within the sub-table.
        tc.flagsBase = addOffset(base, 20);
        for (qint64 p : {4, 0}) {
            const qint64 at = addOffset(base, p);
            if (addOffset(at, 12) > subEnd || !m_file.contains(at, 12))
                continue;
            const quint32 h = m_file.u32At(at);
            if (m_file.u32At(at + 4) == 1 && h >= 12 && qint64(h) <= subEnd - base) {
                tc.flagsBase = at + 12;
                break;
            }
        }
    }
    tc.positionBase = tc.sub->base(member::ShapeText::Positions);
    tc.alignmentBase = tc.sub->base(member::ShapeText::Alignments);
    tc.orientationBase = tc.sub->base(member::ShapeText::Orientations);
    tc.fontBase = tc.sub->base(member::ShapeText::Fonts);
}

// The string, flags, height, alignment, orientation, font and origin of text row e.
void ShapeTableReader::readTextColumns(TextFields &r, qint64 e, qint64 subEnd, bool &positionFound) const
{
    const TextCache &tc = m_textCache;
    // Only bytes inside the sub-table and the image are read.
    const ByteView sub = m_file.until(subEnd);
    if (e < tc.textRefs.size()) {
        const QString s = lookupString(quint32(tc.textRefs.at(m_file, e)));
        if (!s.isEmpty())
            r.text = s;
    }
    if (const std::optional<quint8> f = tc.flagsBase >= 0 ? sub.tryU8(addOffset(tc.flagsBase, e)) : std::nullopt) {
        r.setStoredFlags(*f);
    }
    if (e < tc.heights.size())
        r.height = tc.heights.at(m_file, e);
    // One byte per row, 12 bytes into each column; larger values than a field has are not taken.
    const auto byteField = [&](qint64 base, quint8 max) -> std::optional<quint8> {
        const std::optional<quint8> v = base >= 0 ? sub.tryU8(addOffset(base, 12 + e)) : std::nullopt;
        return v && *v <= max ? v : std::nullopt;
    };
    if (const std::optional<quint8> v = byteField(tc.alignmentBase, 8)) {
        r.alignment = *v;
        r.alignmentSet = true;
    }
    if (const std::optional<quint8> v = byteField(tc.orientationBase, 7))
        r.orientation = *v;
    if (const std::optional<quint8> v = byteField(tc.fontBase, 8))
        r.font = *v;
    const qint64 p = tc.positionBase;
    const auto take = [&](qint64 xAt, qint64 yAt) {
        const std::optional<quint32> x = sub.tryU32(xAt), y = sub.tryU32(yAt);
        if (!x || !y || !validCoordinate(*x) || !validCoordinate(*y))
            return false;
        r.origin = {qint32(*x), qint32(*y)};
        return true;
    };
    if (p < 0)
        return;
    // The positions follow a head of three words (short form: two) when the second word is absent.
    if (sub.contains(p, 16) && sub.u32At(p + 4) == kAbsent) {
        const bool shortForm = sub.u32At(p) != 0;
        positionFound = take(addOffset(p, (shortForm ? 8 : 12) + 8 * e), addOffset(p, (shortForm ? 12 : 16) + 8 * e));
    } else {
        positionFound = take(addOffset(p, 12 + 8 * e), addOffset(p, 16 + 8 * e));
    }
}

ShapeRecord ShapeTableReader::decodeTextRow(qint64 subStart, qint64 subEnd, qint64 row, const TableView &table,
                                            const Box &rowBox)
{
    ShapeRecord r;
    r.kind = ShapeKind::Text;
    r.box = rowBox;
    qint64 e = qMax<qint64>(row, 0);
    const qint32 g = geometryIndex(table, e);
    if (g != 0)
        e = qint64(g) - 1;
    subEnd = qMin<qint64>(subEnd, m_file.end());
    loadTextSubTable(subStart, subEnd);
    bool positionFound = false;
    TextFields &t = r.editText(m_textFields);
    if (m_textCache.valid && e >= 0)
        readTextColumns(t, e, subEnd, positionFound);
    // Heights are stored plus one; a reader that already took the one off must not take it again.
    if (t.height > 0 && !m_textCache.heightsMinusOne)
        t.height -= 1;
    if (!positionFound && t.origin == Point())
        t.origin = {rowBox.x1, rowBox.y2};
    if (t.font == TextFields::kNoFont)
        t.font = kStickFont;
    fitTextBox(r);
    return r;
}

Box textBoxEstimate(const ShapeRecord &record)
{
    const TextFields &r = record.textFields();
    const QString t = r.text.trimmed();
    const qint64 n = t.size();
    const qint64 h = r.height;
    if (n <= 0 || h <= 0 || r.alignment > 8)
        return record.box;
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
