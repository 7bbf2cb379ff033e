// The shape step: finds the three tables, reads the header tables and walks the Shape-table rows.
#include <diZedeLib/shapes/ShapeTableReader.h>

#include "ShapeBounds.h"

#include <diZedeLib/OaError.h>

#include <QHash>

#include <algorithm>
#include <array>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace oa {

using namespace shapes;

namespace {

constexpr qint32 kReservedPurposes = 21; // purpose values 1..20 are reserved, 0 is none
constexpr qint64 kMaxDirectoryColumns = 100000;

bool isTextKind(quint8 k) { return k >= 9 && k <= 15; }

// Texts repeat in the file: a repeat has the same place, layer-purpose and string as the last text
// kept at that place and layer-purpose. The table holds indexes into the kept shapes (open
// addressing) rather than copies of keys and strings: a layout may hold a million texts.
class TextRepeats {
public:
    explicit TextRepeats(qint64 expected)
    {
        qint64 capacity = 16;
        while (capacity < 2 * expected && capacity < (qint64(1) << 30))
            capacity *= 2;
        m_slots.assign(size_t(capacity), -1);
    }

    // True when r repeats the last text kept at its place; otherwise index (where r will be kept)
    // becomes that last text.
    bool repeats(const ShapeRecord &r, const QList<ShapeRecord> &kept, qint32 index)
    {
        if ((m_used + 1) * 2 > qint64(m_slots.size()))
            grow(kept); // before r takes a slot: every slot then names a kept shape
        qint32 &slot = m_slots[find(r, kept)];
        if (slot < 0)
            ++m_used;
        else if (kept[slot].text == r.text)
            return true;
        slot = index;
        return false;
    }

private:
    static quint64 placeHash(const ShapeRecord &r)
    {
        quint64 h = (quint64(quint32(r.origin.x)) << 32 | quint32(r.origin.y)) * 0x9E3779B97F4A7C15ull;
        h ^= (quint64(quint32(r.layer)) << 33 ^ quint64(quint32(r.purpose)) << 1 ^ quint64(r.reservedPurpose))
            * 0xC2B2AE3D27D4EB4Full;
        return h ^ (h >> 31);
    }
    static bool samePlace(const ShapeRecord &a, const ShapeRecord &b)
    {
        return a.origin == b.origin && a.layer == b.layer && a.purpose == b.purpose
            && a.reservedPurpose == b.reservedPurpose;
    }
    size_t find(const ShapeRecord &r, const QList<ShapeRecord> &kept) const
    {
        const size_t mask = m_slots.size() - 1;
        size_t at = size_t(placeHash(r)) & mask;
        while (m_slots[at] >= 0 && !samePlace(kept[m_slots[at]], r))
            at = (at + 1) & mask;
        return at;
    }
    void grow(const QList<ShapeRecord> &kept)
    {
        std::vector<qint32> old(m_slots.size() * 2, -1);
        old.swap(m_slots);
        for (qint32 index : old)
            if (index >= 0)
                m_slots[find(kept[index], kept)] = index;
    }

    std::vector<qint32> m_slots;
    qint64 m_used = 0;
};

// A big output list is written once from start to end; with small pages that is one page fault
// per 4 KiB, which dominates the fill on some machines. Large pages are a hint the kernel may ignore.
void adviseLargePages(const void *data, qint64 bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr qint64 kWorthIt = 8 << 20;
    if (bytes < kWorthIt)
        return;
    const qint64 page = sysconf(_SC_PAGESIZE);
    if (page <= 0)
        return;
    const quintptr begin = (quintptr(data) + page - 1) & ~quintptr(page - 1);
    const quintptr end = (quintptr(data) + quintptr(bytes)) & ~quintptr(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

// readColumnLoose(image, start, end, out) where only the first rows elements are wanted. A narrow
// column read to its full extent gives several elements per row, so the head is read first: with
// at least two rows and the extent clear of the image end, the shorter read picks the same array
// and gives the first elements of the full one.
bool readLooseColumnHead(const QByteArray &image, qint64 start, qint64 end, qint64 rows, QList<qint32> &out)
{
    const qint64 head = sadd(start, sadd(20, rows < INT64_MAX / 8 ? 4 * rows : INT64_MAX / 2));
    if (rows >= 2 && head < end && end <= qint64(image.size()) - 8 && readColumnLoose(image, start, head, out)
        && out.size() >= rows)
        return true;
    return readColumnLoose(image, start, end, out);
}

} // namespace

const StringEntry *ShapeTableReader::findString(quint64 offset) const
{
    // Texts mostly name strings in table order: the entry after the previous hit comes first.
    const qsizetype n = m_strings.size();
    const StringEntry *data = m_strings.constData();
    const qsizetype hint = m_stringHint;
    if (hint < n && data[hint].offset == offset && (hint + 1 == n || data[hint + 1].offset != offset)) {
        m_stringHint = hint + 1;
        return data + hint;
    }
    // The last of equal offsets wins, as a later entry replaces an earlier one.
    const StringEntry *it = std::upper_bound(data, data + n, offset,
                                             [](quint64 o, const StringEntry &e) { return o < e.offset; });
    if (it == data || (it - 1)->offset != offset)
        return nullptr;
    m_stringHint = it - data;
    return it - 1;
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

bool ShapeTableReader::readTableLayoutAt(qint64 blockStart, qint64 c, qint64 blockEnd, TableColumnMap &layout)
{
    layout = TableColumnMap();
    if (!fits(m_image, blockStart, 4) || sadd(sadd(blockStart, c), 16) > blockEnd)
        return false;
    try {
        m_cursor.pos = align8(blockStart + c);
        m_cursor.readU64Aligned();
        const quint32 first = m_cursor.readU32();
        const quint32 count = first != 0 ? m_cursor.readU32() : 0;
        if (count > kMaxDirectoryColumns)
            return false;
        m_cursor.requireArray(quint64(count) * 3, 8);
        QList<quint64> ids(count), offs(count), sizes(count);
        for (auto *list : {&ids, &offs, &sizes})
            for (quint32 j = 0; j < count; ++j)
                (*list)[j] = m_cursor.readU64Aligned();
        layout.members = ids;
        for (quint32 j = 0; j < count; ++j) {
            layout.offsets[ids[j]] = qint64(offs[j]);
            layout.sizes[ids[j]] = sizes[j];
        }
        layout.columnCount = count;
        return true;
    } catch (const OaError &) {
        layout = TableColumnMap();
        return false;
    }
}

bool ShapeTableReader::probeTableLayout(qint64 blockStart, qint64 blockEnd, TableColumnMap &layout)
{
    layout = TableColumnMap();
    if (blockStart < 0 || sadd(blockStart, 4) > blockEnd || !fits(m_image, blockStart, 4))
        return false;
    const std::array<qint64, 5> tries{qint64(peekU32(m_image, blockStart)), 4, 8, 12, 16};
    for (qint64 c : tries) {
        if (c == 0 || sadd(blockStart, c + 16) > blockEnd)
            continue;
        if (readTableLayoutAt(blockStart, c, blockEnd, layout) && layout.columnCount >= 1)
            return true;
    }
    layout = TableColumnMap();
    return false;
}

qint64 ShapeTableReader::rowCount(qint64 blockStart, const TableColumnMap &layout)
{
    const qint64 room = m_image.size() - blockStart;
    const qint64 o3 = columnOffset(layout, 3);
    if (o3 >= 0 && fits(m_image, sadd(blockStart, o3), 4)) {
        const quint32 v = peekU32(m_image, blockStart + o3);
        if (v >= 1)
            return rowsTheBlockCanHold(v, room);
    }
    const qint64 o2 = columnOffset(layout, 2);
    if (o2 >= 0 && fits(m_image, sadd(blockStart, o2), 4)) {
        m_cursor.pos = blockStart + o2;
        const quint32 v = m_cursor.readU32();
        if (v >= 1)
            return rowsTheBlockCanHold(v, room);
    }
    return layout.columnCount;
}

bool ShapeTableReader::findBlock(const QHash<quint64, quint32> &map, const QList<FileTocEntry> &toc,
                                 quint32 typeCode, quint64 fallbackId, bool skipOccData, Block &block)
{
    const FileTocEntry *found = nullptr;
    for (const FileTocEntry &e : toc) {
        if (e.empty || (skipOccData && (e.dataID & kOccDataBit)))
            continue;
        auto it = map.constFind(e.dataID);
        if (it != map.constEnd() && *it == typeCode) {
            found = &e;
            break;
        }
    }
    for (int i = 0; !found && fallbackId != kNotPresent && i < toc.size(); ++i) {
        if (!toc[i].empty && toc[i].dataID == fallbackId)
            found = &toc[i];
    }
    if (!found || found->offset < 0)
        return false;
    block.start = found->offset;
    block.end = qMin<qint64>(sadd(found->offset, extent(found->size)), m_image.size());
    if (!probeTableLayout(block.start, block.end, block.layout))
        return false;
    // A row count is believed only up to one row per byte of the block (real rows take ten bytes
    // and more): else a few bytes could claim a million shape records.
    block.rows = qMin<qint64>(rowCount(block.start, block.layout), qMax<qint64>(block.end - block.start, 0));
    return true;
}

void ShapeTableReader::decodeLayerHeaders(const Block &b)
{
    const auto readColumn = [&](quint64 member, QList<qint32> &out) {
        const qint64 o = columnOffset(b.layout, member);
        if (o < 0)
            return;
        const qint64 start = sadd(b.start, o);
        readColumnLoose(m_image, start, sadd(start, qMax(extent(columnSize(b.layout, member, 64)), b.rows + 12)), out);
    };
    readColumn(0x300, m_layerColumn);
    readColumn(0x314, m_maskColumn);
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

void ShapeTableReader::decodeLppHeaders(const Block &b)
{
    const qint64 o300 = columnOffset(b.layout, 0x300);
    const qint64 o301 = columnOffset(b.layout, 0x301);
    if (o300 < 0 || o301 < 0)
        return;
    const qint64 minimum = sadd(qMin<qint64>(b.rows, INT64_MAX / 8) * 4, 12);
    const bool hasSize300 = b.layout.sizes.contains(0x300);
    const qint64 extent300 = hasSize300 ? qMax(sadd(extent(columnSize(b.layout, 0x300, 0)), 4), minimum)
                                        : qMax<qint64>(minimum, 68);
    const auto loose = [&](qint64 o, qint64 ext, QList<qint32> &out) {
        readColumnLoose(m_image, sadd(b.start, o), sadd(sadd(b.start, o), ext), out);
    };
    QList<qint32> layers, purposes, headers;
    loose(o300, extent300, layers);
    loose(o301, qMax(sadd(extent(columnSize(b.layout, 0x301, 64)), 4), minimum), purposes);
    const qint64 o308 = columnOffset(b.layout, 0x308);
    if (o308 >= 0)
        loose(o308, qMax(sadd(extent(columnSize(b.layout, 0x308, 64)), 4), minimum), headers);
    if (!isValidRowCount(b.rows, b.end - b.start))
        return;
    m_lppEntries.resize(b.rows);
    for (qint64 i = 0; i < b.rows; ++i) {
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
        lppRows.append({i + 1, value != 0 ? value - 1 : 0, e.purpose, e.layerHeaderIndex, e.reservedPurpose});
    }
}

void ShapeTableReader::decodeShapes(const QByteArray &image, bool swapped, const QHash<quint64, quint32> &dataTblMap,
                                    const QList<FileTocEntry> &toc, const QList<StringEntry> &stringTable)
{
    shapes.clear();
    lppRows.clear();
    layerHeaderRows.clear();
    const auto byOffset = [](const StringEntry &a, const StringEntry &b) { return a.offset < b.offset; };
    m_strings = stringTable; // shared, not copied, when already in offset order
    if (!std::is_sorted(m_strings.cbegin(), m_strings.cend(), byOffset))
        std::stable_sort(m_strings.begin(), m_strings.end(), byOffset);
    m_stringHint = 0;
    m_lppEntries.clear();
    m_layerColumn.clear();
    m_maskColumn.clear();
    m_geometryIndexCache.clear();
    m_rowCaches.clear();
    m_lastRowCache = nullptr;
    m_lastRowCacheStart = -1;
    m_pathCache = PathCache();
    for (PathSegCache &c : m_pathSegCaches)
        c = PathSegCache();
    m_segStyles.clear();
    m_textCache = TextCache();
    m_image = image;
    m_cursor = ByteReader(m_image, swapped);

    Block layerHeader, lppHeader, shape;
    if (findBlock(dataTblMap, toc, kLayerHeaderTypeCode, kLayerHeaderFallbackId, false, layerHeader))
        decodeLayerHeaders(layerHeader);
    if (findBlock(dataTblMap, toc, kLppHeaderTypeCode, kLppHeaderFallbackId, false, lppHeader))
        decodeLppHeaders(lppHeader);
    Block segStyle;
    if (findBlock(dataTblMap, toc, kSegStyleTypeCode, kNotPresent, true, segStyle))
        decodeSegStyles(segStyle);
    if (findBlock(dataTblMap, toc, 26, kNotPresent, true, shape))
        decodeShapeRows(shape);
}

QList<qint32> ShapeTableReader::readLppRefs(const Block &b) const
{
    QList<qint32> refs;
    const qint64 o = columnOffset(b.layout, 0x302);
    if (o < 0)
        return refs;
    const qint64 start = sadd(b.start, o);
    const qint64 ext = qMax(sadd(extent(columnSize(b.layout, 0x302, 32)), 4), sadd(b.rows * 4, 12));
    QList<qint32> column;
    if (readLooseColumnHead(m_image, start, sadd(start, ext), b.rows, column) && column.size() >= qMin<qint64>(b.rows, 2)) {
        if (column.size() > b.rows)
            column.resize(b.rows);
        return column;
    }
    // Small tables keep one byte per row.
    if (fits(m_image, sadd(start, 12), b.rows)) {
        refs.resize(b.rows);
        for (qint64 i = 0; i < b.rows; ++i)
            refs[i] = byteAt(m_image, start + 12 + i);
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
    r.layer = value != 0 ? value - 1 : 0;
    r.purpose = e.purpose;
    r.reservedPurpose = e.reservedPurpose;
    resolved = value != 0;
}

void ShapeTableReader::decodeShapeRows(const Block &b)
{
    if (!isValidRowCount(b.rows, m_image.size() - b.start))
        return;
    const QList<qint32> lppRef = readLppRefs(b);
    const QList<quint8> kinds = rowCache(b.start, b.layout).kinds;
    // Room for every row with a shape kind, at most: the kinds column holds one byte per row.
    shapes.reserve(std::count_if(kinds.cbegin(), kinds.cbegin() + qMin<qint64>(b.rows, kinds.size()),
                                 [](quint8 k) { return k != 0xFF; }));
    adviseLargePages(shapes.constData(), qint64(shapes.capacity()) * qint64(sizeof(ShapeRecord)));
    TextRepeats textRepeats(std::count_if(kinds.cbegin(), kinds.cend(), isTextKind));
    std::array<qint32, 16> kindCounter{};
    const qint64 o100 = columnOffset(b.layout, 0x100);
    const bool hasFlags = o100 >= 0 && columnSize(b.layout, 0x100, 0) != 0;
    // Where the two text sub-tables lie, looked up once rather than per text row.
    struct SubBounds {
        bool present = false;
        qint64 start = 0, end = 0;
    };
    const auto subBounds = [&](quint64 m) {
        SubBounds sb;
        const qint64 o = columnOffset(b.layout, m);
        if (o < 0)
            return sb;
        sb.present = true;
        sb.start = sadd(b.start, o);
        sb.end = b.layout.sizes.contains(m) ? sadd(sb.start, extent(columnSize(b.layout, m, 0))) : b.end;
        return sb;
    };
    const SubBounds plainTexts = subBounds(0x30e), evalTexts = subBounds(0x30f);

    for (qint64 i = 0; i < b.rows; ++i) {
        const quint8 k = i < kinds.size() ? kinds[i] : 0xFF;
        if (k == 0xFF)
            continue;
        if (hasFlags) {
            const qint64 pos = sadd(b.start, o100 + 20 + 2 * i);
            if (sadd(pos, 2) <= b.end && fits(m_image, pos, 2) && (peekU16(m_image, pos) & 0x8000))
                continue; // unused slot
        }
        double a0 = 0, a1 = 0;
        if (k == 0 && !readArcAngles(b.layout, b.start, b.end, i, a0, a1))
            continue;
        const Box rowBox = readRowBox(b.start, b.layout, i);
        if (rowBox.inverted())
            continue;
        if (k >= 4 && k <= 7 && geometryIndex(b.layout, b.start, i) == 0)
            continue;
        const qint32 w = qint32(quint32(rowBox.x2) - quint32(rowBox.x1));
        const qint32 h = qint32(quint32(rowBox.y2) - quint32(rowBox.y1));
        if (k == 2 || k == 9 || k == 10) {
        } else if (k >= 4 && k <= 6) {
            if (w < 0 || h < 0)
                continue;
        } else if (w < 1 || h < 1) {
            continue;
        }

        ShapeRecord r;
        if (isTextKind(k)) {
            const SubBounds &sub = k == 10 ? evalTexts : plainTexts;
            r.box = rowBox;
            if (sub.present)
                r = decodeTextRow(sub.start, sub.end, i, b.start, b.layout, rowBox);
            if (k == 10 && r.text.isEmpty() && plainTexts.present) {
                ShapeRecord plain = decodeTextRow(plainTexts.start, plainTexts.end, i, b.start, b.layout, rowBox);
                if (!plain.text.isEmpty())
                    r = std::move(plain);
            }
            r.kind = k;
        } else if (k <= 3 || k == 8) {
            r.kind = k;
            r.box = rowBox;
            if (k == 0 || k == 1 || k == 3)
                decodeCurvedShape(r, b.layout, b.start, b.end, i);
        } else {
            const quint64 member = k == 4 ? 0x30a : k == 7 ? 0x30c : 0x30b;
            const quint8 stored = k == 6 ? 5 : k;
            const qint32 ordinal = kindCounter[stored]++;
            // A path segment keeps no points of its own: they follow from its box and style.
            r.kind = stored;
            r.box = rowBox;
            if (k != 6 || !decodePathSeg(r, b.start, b.layout, i)) {
                r = decodeLinearShape(member, b.start, b.layout, stored, i, ordinal, rowBox);
                if (k == 5 || k == 6)
                    decodePathAttributes(r, b.start, b.layout, i);
            }
        }
        if (r.box.x1 == 0 && r.box.y1 == 0 && (r.box.x2 < 0 || r.box.y2 < 0))
            r.box = rowBox;
        bool resolved = false;
        resolveLayer(i, lppRef, r, resolved);
        const auto [assocKind, assocValue] = association(b.layout, b.start, b.end, i);
        if (assocKind >= 1 && assocKind <= 3) {
            r.assocKind = assocKind;
            (assocKind == 1 ? r.assocValue1 : assocKind == 2 ? r.assocValue2 : r.assocValue3) = assocValue;
        }
        if (!r.hasLpp)
            continue;
        r.row = qint32(i);
        // Layer 0 is a real layer; only a row whose layer could not be resolved at all and that has
        // no purpose either is dropped, unless it is a text.
        if (!resolved && r.layer == 0 && r.purpose == 0 && !isTextKind(k))
            continue;
        if (isTextKind(k) && textRepeats.repeats(r, shapes, qint32(shapes.size())))
            continue;
        shapes.append(std::move(r));
    }
}

} // namespace oa
