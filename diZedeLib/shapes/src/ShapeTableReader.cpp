// The shape step: finds the three tables, reads the header tables and walks the Shape-table rows.
#include <diZedeLib/shapes/ShapeTableReader.h>

#include <diZedeLib/LargePages.h>
#include <diZedeLib/OaError.h>
#include <diZedeLib/shapes/ShapeGeometry.h>

#include <QHash>

#include <algorithm>
#include <array>
#include <vector>

namespace oa {

namespace {

constexpr qint32 kReservedPurposes = 21; // purpose values 1..20 are reserved, 0 is none

// What the decoder reads of a row beside its box.
enum class RowGeometry : quint8 {
    Box,         // nothing: the box is all of it
    Arc,         // the angles of the arc sub-table
    Donut,       // centre and radii of the donut sub-table
    Ellipse,     // nothing: the ellipse is drawn in the box
    Linear,      // the points of the line, path or polygon sub-table
    Text,        // string, place and look of a text sub-table
    TextDisplay, // what the display shows, where and how
};

// Which boxes a row may have (an inverted one never).
enum class RowBox : quint8 {
    Any,  // even an empty one: a dot or a text stands at a point
    Flat, // no area needed: lines and paths
    Area, // at least one unit each way
};

struct RowForm {
    RowGeometry geometry;
    RowBox box;
};

// How a row of stored kind k is read. A code no kind has is read as a box with an area, as the
// report then shows it.
constexpr RowForm rowForm(quint8 k)
{
    switch (ShapeKind(k)) {
    case ShapeKind::Arc: return {RowGeometry::Arc, RowBox::Area};
    case ShapeKind::Donut: return {RowGeometry::Donut, RowBox::Area};
    case ShapeKind::Dot: return {RowGeometry::Box, RowBox::Any};
    case ShapeKind::Ellipse: return {RowGeometry::Ellipse, RowBox::Area};
    case ShapeKind::Line:
    case ShapeKind::Path:
    case ShapeKind::PathSeg: return {RowGeometry::Linear, RowBox::Flat};
    case ShapeKind::Polygon: return {RowGeometry::Linear, RowBox::Area};
    case ShapeKind::Rect: return {RowGeometry::Box, RowBox::Area};
    case ShapeKind::Text:
    case ShapeKind::EvalText: return {RowGeometry::Text, RowBox::Any};
    case ShapeKind::PropDisplay:
    case ShapeKind::AttrDisplay:
    case ShapeKind::TextOverride:
    case ShapeKind::InstPropDisplay:
    case ShapeKind::InstAttrDisplay: return {RowGeometry::TextDisplay, RowBox::Area};
    }
    return {RowGeometry::Box, RowBox::Area};
}

bool fitsBox(RowBox rule, const Box &b)
{
    const qint32 w = qint32(quint32(b.x2) - quint32(b.x1));
    const qint32 h = qint32(quint32(b.y2) - quint32(b.y1));
    switch (rule) {
    case RowBox::Any: return true;
    case RowBox::Flat: return w >= 0 && h >= 0;
    case RowBox::Area: return w >= 1 && h >= 1;
    }
    return false;
}

// Texts and text displays: kept without a layer, and counted for the text fields' pool.
bool isTextKind(quint8 k)
{
    const RowGeometry g = rowForm(k).geometry;
    return g == RowGeometry::Text || g == RowGeometry::TextDisplay;
}

// Texts repeat in the file: a repeat has the same place, layer-purpose and string as the last text
// kept at that place and layer-purpose. The table holds indexes into the kept shapes (open
// addressing) rather than copies of keys and strings: a layout may hold a million texts. Each slot
// also keeps the upper half of its place's hash, so that a probe past another place compares that
// tag instead of reading a kept shape and its text fields, which lie anywhere in memory: those two
// reads were most of the time a large layout's texts took.
class TextRepeats {
public:
    explicit TextRepeats(qint64 expected)
    {
        qint64 capacity = 16;
        while (capacity * 3 < 4 * expected && capacity < (qint64(1) << 30))
            capacity *= 2;
        m_slots.reserve(size_t(capacity));
        adviseLargePages(m_slots.data(), capacity * qint64(sizeof(Slot))); // probed at random
        m_slots.assign(size_t(capacity), Slot{});
    }

    // Where r's place is hashed to: a batch of texts asks for their slots early (prefetch), then
    // checks them in order.
    static quint64 placeHash(const ShapeRecord &r)
    {
        const Point o = r.origin();
        quint64 h = (quint64(quint32(o.x)) << 32 | quint32(o.y)) * 0x9E3779B97F4A7C15ull;
        h ^= (quint64(quint32(r.layer)) << 33 ^ quint64(quint32(r.purpose)) << 1 ^ quint64(r.reservedPurpose))
            * 0xC2B2AE3D27D4EB4Full;
        return h ^ (h >> 31);
    }
    void prefetch(quint64 hash) const { __builtin_prefetch(&m_slots[size_t(hash) & (m_slots.size() - 1)]); }

    // True when r (whose place hashes to hash) repeats the last text kept at its place; otherwise
    // index (where r will be kept) becomes that last text.
    bool repeats(const ShapeRecord &r, quint64 hash, const QList<ShapeRecord> &kept, qint32 index)
    {
        if ((m_used + 1) * 4 > qint64(m_slots.size()) * 3)
            grow(kept); // before r takes a slot: every slot then names a kept shape
        Slot &slot = m_slots[find(r, hash, kept)];
        if (slot.index < 0)
            ++m_used;
        else if (kept[slot.index].text() == r.text())
            return true;
        slot = {index, tagOf(hash)};
        return false;
    }

private:
    struct Slot {
        qint32 index = -1; // into the kept shapes; -1: free
        quint32 tag = 0;
    };

    static quint32 tagOf(quint64 hash) { return quint32(hash >> 32); }
    static bool samePlace(const ShapeRecord &a, const ShapeRecord &b)
    {
        return a.origin() == b.origin() && a.layer == b.layer && a.purpose == b.purpose
            && a.reservedPurpose == b.reservedPurpose;
    }
    size_t find(const ShapeRecord &r, quint64 hash, const QList<ShapeRecord> &kept) const
    {
        const size_t mask = m_slots.size() - 1;
        const quint32 tag = tagOf(hash);
        size_t at = size_t(hash) & mask;
        while (m_slots[at].index >= 0 && (m_slots[at].tag != tag || !samePlace(kept[m_slots[at].index], r)))
            at = (at + 1) & mask;
        return at;
    }
    void grow(const QList<ShapeRecord> &kept)
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        for (const Slot &s : old) {
            if (s.index < 0)
                continue;
            const ShapeRecord &r = kept[s.index];
            const quint64 hash = placeHash(r);
            m_slots[find(r, hash, kept)] = {s.index, tagOf(hash)};
        }
    }

    std::vector<Slot> m_slots;
    qint64 m_used = 0;
};

// Removes the shapes at the ascending positions at, keeping the others in their order.
void leaveOut(QList<ShapeRecord> &shapes, const std::vector<qint32> &at)
{
    if (at.empty())
        return;
    qsizetype to = at.front();
    size_t next = 0;
    for (qsizetype from = at.front(); from < shapes.size(); ++from) {
        if (next < at.size() && at[next] == from) {
            ++next;
            continue;
        }
        shapes[to++] = std::move(shapes[from]);
    }
    shapes.resize(to);
}

// The first rows elements of readColumnLoose(file, start, end, out), the rest not decoded (a narrow
// column read to its full extent gives several elements per row). The head is tried first: with
// at least two rows and the extent clear of the image end, the shorter read picks the same array
// and gives the first elements of the full one.
bool readLooseColumnHead(const ByteView &file, qint64 start, qint64 end, qint64 rows, QList<qint32> &out)
{
    const qint64 head = addOffset(start, addOffset(20, rows < INT64_MAX / 8 ? 4 * rows : INT64_MAX / 2));
    if (rows >= 2 && head < end && end <= file.end() - 8 && readColumnLoose(file, start, head, rows, out)
        && out.size() >= rows)
        return true;
    return readColumnLoose(file, start, end, rows, out);
}

// The rows a table holds; a count that cannot be believed gives none.
qint64 rowsOf(const TableView &t) { return t.rows().value_or(0); }

// Layer numbers are stored one up as unsigned words (0: none): undone in unsigned arithmetic.
qint32 layerNumber(qint32 stored) { return stored != 0 ? qint32(quint32(stored) - 1) : 0; }

} // namespace

const StringEntry *ShapeTableReader::findString(quint64 offset) const
{
    // The last of equal offsets wins, as a later entry replaces an earlier one.
    return m_strings.last(offset);
}

QString ShapeTableReader::lookupString(quint64 offset) const
{
    if (const StringEntry *e = findString(offset))
        return e->text;
    if (offset != 0) {
        if (const StringEntry *e = findString(offset - 1))
            return e->text;
    }
    return QString();
}

std::optional<TableView> ShapeTableReader::findTable(const TocCodes &codes, const QList<FileTocEntry> &toc,
                                                     DesignCode code, quint64 fallbackId, bool skipOccData) const
{
    const FileTocEntry *found = nullptr;
    for (qsizetype i = 0; i < toc.size(); ++i) {
        const FileTocEntry &e = toc.at(i);
        if (e.empty || (skipOccData && (e.dataID & kOccDataBit)))
            continue;
        if (codes[i] == quint32(code)) {
            found = &e;
            break;
        }
    }
    for (int i = 0; !found && fallbackId != kNotPresent && i < toc.size(); ++i) {
        if (!toc[i].empty && toc[i].dataID == fallbackId)
            found = &toc[i];
    }
    if (!found || found->offset < 0)
        return std::nullopt;
    return probeTable(m_file, found->offset, qMin<qint64>(addSize(found->offset, found->size), m_file.end()));
}

void ShapeTableReader::decodeLayerHeaders(const TableView &t)
{
    const qint64 rows = rowsOf(t);
    const auto readColumn = [&](quint64 member, QList<qint32> &out) {
        const qint64 start = t.storedAt(member);
        if (start >= 0)
            readColumnLoose(m_file, start, addOffset(start, qMax(extentOf(t.columnSize(member, 64)), rows + 12)), out);
    };
    readColumn(member::LayerHeader::Layers, m_layerColumn);
    readColumn(member::LayerHeader::Masks, m_maskColumn);
    const qint32 n = qMax(m_layerColumn.size(), m_maskColumn.size());
    layerHeaderRows.reserve(n);
    for (qint32 i = 0; i < n; ++i)
        layerHeaderRows.append({i, m_layerColumn.value(i, 0), m_maskColumn.value(i, 0)});
}

qint32 ShapeTableReader::resolvedLayerValue(const LppEntry &e) const
{
    qint32 value = e.layerValue;
    if (value == 0 && e.layerHeaderIndex >= 0) {
        value = m_layerColumn.value(e.layerHeaderIndex, 0);
        if (value == 0)
            value = m_maskColumn.value(e.layerHeaderIndex, 0);
    }
    return value;
}

void ShapeTableReader::decodeLppHeaders(const TableView &t)
{
    using namespace member::LppHeader;
    const qint64 rows = rowsOf(t);
    if (t.storedAt(Layers) < 0 || t.storedAt(Purposes) < 0)
        return;
    const qint64 minimum = addOffset(qMin<qint64>(rows, INT64_MAX / 8) * 4, 12);
    // Each column reaches its stored size and a word further, and at least a word per row.
    const auto loose = [&](quint64 m, qint64 ext, QList<qint32> &out) {
        if (const qint64 at = t.storedAt(m); at >= 0)
            readColumnLoose(m_file, at, addOffset(at, ext), out);
    };
    const auto sized = [&](quint64 m, quint64 fallback) {
        return qMax(addOffset(extentOf(t.columnSize(m, fallback)), 4), minimum);
    };
    QList<qint32> layers, purposes, headers;
    loose(Layers, t.directory().hasSize(Layers) ? sized(Layers, 0) : qMax<qint64>(minimum, 68), layers);
    loose(Purposes, sized(Purposes, 64), purposes);
    loose(LayerHeaders, sized(LayerHeaders, 64), headers);
    // The view believes no more rows than the block has bytes.
    m_lppEntries.resize(rows);
    for (qint64 i = 0; i < rows; ++i) {
        LppEntry &e = m_lppEntries[i];
        if (i < layers.size())
            e.layerValue = layers[i];
        if (i < purposes.size()) {
            const qint32 p = purposes[i];
            e.purposeValue = p;
            e.reservedPurpose = p != 0 && p < kReservedPurposes;
            e.purpose = p >= kReservedPurposes ? p - kReservedPurposes : 0;
        }
        if (i < headers.size())
            e.layerHeaderIndex = headers[i];
        e.valid = true;
    }
    lppRows.reserve(m_lppEntries.size());
    for (qint32 i = 0; i < m_lppEntries.size(); ++i) {
        const LppEntry &e = m_lppEntries[i];
        const qint32 value = resolvedLayerValue(e);
        lppRows.append({i + 1, layerNumber(value), e.purpose, e.layerHeaderIndex, e.reservedPurpose});
    }
}

void ShapeTableReader::decodeShapes(const QByteArray &image, bool swapped, const QHash<quint64, quint32> &dataTblMap,
                                    const QList<FileTocEntry> &toc, const StringIndex &stringTable)
{
    shapes.clear();
    lppRows.clear();
    layerHeaderRows.clear();
    m_strings = stringTable;
    attach(image, swapped);

    const TocCodes codes = tocCodes(dataTblMap, toc);
    if (const std::optional<TableView> t = findTable(codes, toc, DesignCode::LayerHeader, kLayerHeaderFallbackId, false))
        decodeLayerHeaders(*t);
    if (const std::optional<TableView> t = findTable(codes, toc, DesignCode::LPPHeader, kLppHeaderFallbackId, false))
        decodeLppHeaders(*t);
    if (const std::optional<TableView> t = findTable(codes, toc, DesignCode::SegStyle, kNotPresent, true))
        decodeSegStyles(*t);
    if (const std::optional<TableView> t = findTable(codes, toc, DesignCode::Shape, kNotPresent, true))
        decodeShapeRows(*t);
}

std::optional<NestedTable> ShapeTableReader::nestedTable(const TableView &table, quint64 member, qint64 end) const
{
    const qint64 origin = table.storedAt(member);
    std::optional<TableView> sub = origin < 0 ? std::nullopt : probeTable(m_file, origin, end);
    return sub ? std::optional<NestedTable>(NestedTable{origin, std::move(*sub)}) : std::nullopt;
}

void ShapeTableReader::attach(const QByteArray &image, bool swapped)
{
    m_lppEntries.clear();
    m_layerColumn.clear();
    m_maskColumn.clear();
    m_geometryIndexCache.clear();
    m_fallbackCache.clear();
    m_rowCaches.clear();
    m_lastRowCache = nullptr;
    m_lastRowCacheStart = -1;
    m_pathCache = PathCache();
    m_curveColumns = CurveColumns();
    for (PathSegCache &c : m_pathSegCaches)
        c = PathSegCache();
    m_segStyles.clear();
    m_textCache = TextCache();
    for (DisplayCache &c : m_displayCaches)
        c = DisplayCache();
    m_image = image;
    m_file = ByteView(m_image, swapped);
}

QList<qint32> ShapeTableReader::readLppRefs(const TableView &t) const
{
    QList<qint32> refs;
    const qint64 start = t.storedAt(member::Shape::LppRefs);
    if (start < 0)
        return refs;
    const qint64 rows = rowsOf(t);
    const qint64 ext = qMax(addOffset(extentOf(t.columnSize(member::Shape::LppRefs, 32)), 4), addOffset(rows * 4, 12));
    QList<qint32> column;
    if (readLooseColumnHead(m_file, start, addOffset(start, ext), rows, column) && column.size() >= qMin<qint64>(rows, 2))
        return column;
    // Small tables keep one byte per row.
    if (m_file.contains(addOffset(start, 12), rows)) {
        refs.resize(rows);
        for (qint64 i = 0; i < rows; ++i)
            refs[i] = m_file.u8At(start + 12 + i);
    }
    return refs;
}

void ShapeTableReader::resolveLayer(qint64 row, const QList<qint32> &lppRef, ShapeRecord &r, bool &resolved) const
{
    const qint32 v = row < lppRef.size() ? lppRef[row] : -1;
    resolved = false;
    r.layer = r.purpose = 0;
    r.reservedPurpose = false;
    r.hasLpp = !(v == -1 || v == 0);
    if (!r.hasLpp || v < 1 || v - 1 >= m_lppEntries.size() || !m_lppEntries[v - 1].valid)
        return;
    const LppEntry &e = m_lppEntries[v - 1];
    const qint32 value = resolvedLayerValue(e);
    r.layer = layerNumber(value);
    r.purpose = e.purpose;
    r.reservedPurpose = e.reservedPurpose;
    resolved = value != 0;
}

ShapeTableReader::SubTableBounds ShapeTableReader::subTableBounds(const TableView &t, quint64 m) const
{
    SubTableBounds sb;
    const qint64 start = t.storedAt(m);
    if (start < 0)
        return sb;
    sb.present = true;
    sb.start = start;
    sb.end = t.directory().hasSize(m) ? addSize(sb.start, t.columnSize(m, 0)) : t.end();
    return sb;
}

ShapeRecord ShapeTableReader::decodeTextShape(const TableView &t, qint64 i, quint8 k, const Box &rowBox)
{
    const SubTableBounds &sub = k == code(ShapeKind::EvalText) ? m_evalTexts : m_plainTexts;
    ShapeRecord r;
    r.box = rowBox;
    if (sub.present)
        r = decodeTextRow(sub.start, sub.end, i, t, rowBox);
    // An evaluated text without its own string shows the plain text of its row.
    if (k == code(ShapeKind::EvalText) && r.text().isEmpty() && m_plainTexts.present) {
        ShapeRecord plain = decodeTextRow(m_plainTexts.start, m_plainTexts.end, i, t, rowBox);
        if (!plain.text().isEmpty())
            r = std::move(plain);
    }
    r.kind = ShapeKind(k);
    return r;
}

ShapeRecord ShapeTableReader::decodeLinearRow(const TableView &t, qint64 i, quint8 k, const Box &rowBox)
{
    const quint64 m = k == code(ShapeKind::Line) ? member::Shape::Lines
                    : k == code(ShapeKind::Polygon) ? member::Shape::Polygons
                                                    : member::Shape::Paths;
    // Path segments come out as paths.
    const quint8 stored = k == code(ShapeKind::PathSeg) ? code(ShapeKind::Path) : k;
    ShapeRecord r;
    r.kind = ShapeKind(stored);
    r.box = rowBox;
    // A path segment keeps no points of its own: they follow from its box and style.
    if (k == code(ShapeKind::PathSeg) && decodePathSeg(r, t, i))
        return r;
    r = decodeLinearShape(m, t, stored, i, rowBox);
    if (stored == code(ShapeKind::Path))
        decodePathAttributes(r, t, i);
    return r;
}

std::optional<ShapeRecord> ShapeTableReader::decodeShapeRow(const TableView &t, qint64 i, quint8 k)
{
    // Bit 15 of the row's flag word marks an unused slot.
    const TableRowCache &c = rowCache(t);
    const qint64 flags = c.flags;
    if (flags >= 0 && c.flagsSize != 0
        && (t.bytes().tryU16(addOffset(flags, 20 + 2 * i)).value_or(0) & 0x8000))
        return std::nullopt;
    const RowForm form = rowForm(k);
    double a0 = 0, a1 = 0;
    if (form.geometry == RowGeometry::Arc && !readArcAngles(t, i, a0, a1))
        return std::nullopt;
    const Box rowBox = readRowBox(t, i);
    if (rowBox.inverted())
        return std::nullopt;
    if (form.geometry == RowGeometry::Linear && geometryIndex(t, i) == 0)
        return std::nullopt;
    if (!fitsBox(form.box, rowBox))
        return std::nullopt;
    ShapeRecord r;
    r.kind = ShapeKind(k);
    r.box = rowBox;
    switch (form.geometry) {
    case RowGeometry::Box: break;
    case RowGeometry::Arc: r.points = arcPoints(rowBox, a0, a1, 16); break;
    case RowGeometry::Donut: decodeDonut(r, t, i); break;
    case RowGeometry::Ellipse: r.points = ellipsePoints(rowBox, 32); break;
    case RowGeometry::Linear: r = decodeLinearRow(t, i, k, rowBox); break;
    case RowGeometry::Text: r = decodeTextShape(t, i, k, rowBox); break;
    case RowGeometry::TextDisplay: r = decodeTextDisplay(t, i, k, rowBox); break;
    }
    if (r.box.x1 == 0 && r.box.y1 == 0 && (r.box.x2 < 0 || r.box.y2 < 0))
        r.box = rowBox;
    return r;
}

std::optional<ShapeRecord> ShapeTableReader::keptShapeRow(const TableView &t, qint64 i, quint8 k,
                                                          const QList<qint32> &lppRef)
{
    std::optional<ShapeRecord> r = k == 0xFF ? std::nullopt : decodeShapeRow(t, i, k);
    if (!r)
        return std::nullopt;
    bool resolved = false;
    resolveLayer(i, lppRef, *r, resolved);
    const auto [assocKind, assocValue] = association(t, i);
    if (assocKind >= 1 && assocKind <= 3) {
        r->assocKind = assocKind;
        r->assocValue = assocValue;
    }
    if (!r->hasLpp)
        return std::nullopt;
    r->row = qint32(i);
    // Layer 0 is a real layer; only a row whose layer could not be resolved at all and that has
    // no purpose either is dropped, unless it is a text.
    if (!resolved && r->layer == 0 && r->purpose == 0 && !isTextKind(k))
        return std::nullopt;
    return r;
}

void ShapeTableReader::decodeShapeRows(const TableView &t)
{
    const qint64 rows = rowsOf(t);
    if (rows < 1)
        return;
    const QList<qint32> lppRef = readLppRefs(t);
    const QList<quint8> kinds = rowCache(t).kinds;
    // Room for every row with a shape kind, at most: the kinds column holds one byte per row.
    shapes.reserve(std::count_if(kinds.cbegin(), kinds.cbegin() + qMin<qint64>(rows, kinds.size()),
                                 [](quint8 k) { return k != 0xFF; }));
    adviseLargePages(shapes.constData(), qint64(shapes.capacity()) * qint64(sizeof(ShapeRecord)));
    const qint64 texts = std::count_if(kinds.cbegin(), kinds.cend(), isTextKind);
    TextRepeats textRepeats(texts);
    m_textFields.reset(texts);
    m_plainTexts = subTableBounds(t, member::Shape::Texts);
    m_evalTexts = subTableBounds(t, member::Shape::EvalTexts);
    // Texts are checked for repeats a batch behind: a text is kept at once and its slot in the repeat
    // table fetched, and only when a batch of them waits are they checked, in row order, those that
    // repeat marked to be left out. A large layout's texts otherwise wait on memory once each.
    struct WaitingText {
        qint32 at; // in shapes
        quint64 placeHash;
    };
    constexpr int kBatch = 32;
    std::array<WaitingText, kBatch> waiting{};
    int waitingCount = 0;
    std::vector<qint32> repeated; // in shapes, ascending
    const auto checkWaiting = [&] {
        for (int w = 0; w < waitingCount; ++w) {
            const WaitingText &text = waiting[size_t(w)];
            if (textRepeats.repeats(shapes[text.at], text.placeHash, shapes, text.at))
                repeated.push_back(text.at);
        }
        waitingCount = 0;
    };
    for (qint64 i = 0; i < rows; ++i) {
        const quint8 k = i < kinds.size() ? kinds[i] : 0xFF;
        std::optional<ShapeRecord> r = keptShapeRow(t, i, k, lppRef);
        if (!r)
            continue;
        shapes.append(std::move(*r));
        // A display's shown text is not known here: only texts are told apart by their strings.
        if (rowForm(k).geometry != RowGeometry::Text)
            continue;
        const quint64 hash = TextRepeats::placeHash(shapes.constLast());
        textRepeats.prefetch(hash);
        waiting[size_t(waitingCount)] = {qint32(shapes.size() - 1), hash};
        if (++waitingCount == kBatch)
            checkWaiting();
    }
    checkWaiting();
    leaveOut(shapes, repeated);
    m_textFields.reset();
}

} // namespace oa
