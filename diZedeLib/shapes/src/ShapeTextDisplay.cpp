// Text display rows (kinds 11..15): origin, height, drawing and the object and attribute they show.
#include <diZedeLib/shapes/ShapeTableReader.h>

namespace oa {

namespace {

constexpr quint8 kFirstDisplay = 11;
constexpr quint32 kStickFont = 5;

// A stored value that counts from one (0: none) as the value, -1 for none.
qint16 fromOne(std::optional<quint32> v) { return v && *v > 0 && *v <= 0x8000u ? qint16(*v - 1) : -1; }

// The element e of a column, absent past the column's end.
std::optional<quint32> element(const ByteView &file, const DisplayColumn &c, qint64 e)
{
    if (c.data < 0 || e < 0)
        return std::nullopt;
    return file.until(c.end).tryElement(c.data, c.width, e);
}

} // namespace

DisplayColumn ShapeTableReader::displayColumn(const NestedTable &sub, qint64 subEnd, quint64 m, bool sized) const
{
    // Each column opens with a spare word pair and the array marker; a stored size counts from the
    // marker. Sized columns give their element width in the word after the marker.
    DisplayColumn c;
    const qint64 base = sub.base(m);
    if (base < 0)
        return c;
    const qint64 marker = addOffset(base, 8);
    const ByteView bytes = m_file.until(subEnd);
    if (!isArrayMarker(bytes.tryU32(marker).value_or(0)))
        return c;
    const ColumnDirectory &d = sub.table.directory();
    c.end = d.hasSize(m) ? qMin(subEnd, addSize(marker, d.size(m, 0))) : subEnd;
    if (!sized) {
        c.data = marker + 4;
        c.width = m == member::ShapeDisplay::Origins ? 8 : 1;
        return c;
    }
    const quint32 w = bytes.tryU32(marker + 4).value_or(0);
    if (w == 1 || w == 2 || w == 4) {
        c.data = marker + 8;
        c.width = int(w);
    }
    return c;
}

const DisplayCache &ShapeTableReader::displayColumns(const TableView &t, quint8 kind)
{
    DisplayCache &c = m_displayCaches[kind - kFirstDisplay];
    const quint64 m = member::Shape::TextDisplays + (kind - kFirstDisplay);
    const qint64 start = t.storedAt(m);
    qint64 end = -1;
    if (start >= 0)
        end = qMin(m_file.end(), t.directory().hasSize(m) ? addSize(start, t.columnSize(m, 0)) : t.end());
    if (c.start == start && c.end == end)
        return c;
    c = DisplayCache();
    c.start = start;
    c.end = end;
    const std::optional<NestedTable> sub = start < 0 ? std::nullopt : nestedTable(t, m, end);
    if (!sub)
        return c;
    c.valid = true;
    namespace d = member::ShapeDisplay;
    c.origins = displayColumn(*sub, end, d::Origins, false);
    c.alignments = displayColumn(*sub, end, d::Alignments, false);
    c.orientations = displayColumn(*sub, end, d::Orientations, false);
    c.fonts = displayColumn(*sub, end, d::Fonts, false);
    c.formats = displayColumn(*sub, end, d::Formats, false);
    c.heights = displayColumn(*sub, end, d::Heights, true);
    c.objects = displayColumn(*sub, end, d::Objects, true);
    c.objectTypes = displayColumn(*sub, end, d::ObjectTypes, true);
    c.attributes = displayColumn(*sub, end, d::Attributes, true);
    // The flag bytes follow a sized-run head: its size (head included), 1 and a spare word.
    const qint64 flags = sub->base(d::Flags);
    const ByteView bytes = m_file.until(end);
    const std::optional<quint32> size = flags < 0 ? std::nullopt : bytes.tryU32(addOffset(flags, 8));
    if (size && *size >= 12 && bytes.tryU32(addOffset(flags, 12)) == 1u) {
        c.flags.data = addOffset(flags, 20);
        c.flags.end = qMin(end, addSize(addOffset(flags, 8), *size));
        c.flags.width = 1;
    }
    return c;
}

ShapeRecord ShapeTableReader::decodeTextDisplay(const TableView &t, qint64 row, quint8 kind, const Box &rowBox)
{
    ShapeRecord r;
    r.kind = ShapeKind(kind);
    r.box = rowBox;
    TextFields &f = r.editText(m_textFields);
    f.font = kStickFont;
    if (!isTextDisplayKind(kind))
        return r;
    const DisplayCache &c = displayColumns(t, kind);
    const qint32 g = geometryIndex(t, row);
    const qint64 e = g != 0 ? qint64(g) - 1 : row;
    std::optional<quint32> x, y;
    if (c.valid && c.origins.data >= 0) {
        const ByteView bytes = m_file.until(c.origins.end);
        const qint64 at = addOffset(c.origins.data, 8 * e);
        x = bytes.tryU32(at);
        y = bytes.tryU32(addOffset(at, 4));
    }
    if (x && y && validCoordinate(*x) && validCoordinate(*y))
        f.origin = {qint32(*x), qint32(*y)};
    else
        f.origin = {rowBox.x1, rowBox.y2};
    if (!c.valid)
        return r;
    // Byte fields larger than the field holds are not taken.
    const auto byteField = [&](const DisplayColumn &col, quint32 max) -> std::optional<quint8> {
        const std::optional<quint32> v = element(m_file, col, e);
        return v && *v <= max ? std::optional<quint8>(quint8(*v)) : std::nullopt;
    };
    if (const std::optional<quint8> v = byteField(c.alignments, 8)) {
        f.alignment = *v;
        f.alignmentSet = true;
    }
    if (const std::optional<quint8> v = byteField(c.orientations, 7))
        f.orientation = *v;
    if (const std::optional<quint8> v = byteField(c.fonts, 8))
        f.font = *v;
    if (const std::optional<quint8> v = byteField(c.formats, 2))
        f.displayFormat = qint8(*v);
    if (const std::optional<quint8> v = byteField(c.flags, 0xFF))
        f.setStoredFlags(*v);
    // Heights are stored plus one (0 none).
    if (const std::optional<quint32> h = element(m_file, c.heights, e); h && *h > 0 && *h <= 0x7FFFFFFFu)
        f.height = qint32(*h - 1);
    if (const std::optional<quint32> o = element(m_file, c.objects, e); o && *o <= 0x7FFFFFFFu)
        f.shownObject = qint32(*o);
    f.shownObjectType = fromOne(element(m_file, c.objectTypes, e));
    f.shownAttribute = fromOne(element(m_file, c.attributes, e));
    return r;
}

} // namespace oa
