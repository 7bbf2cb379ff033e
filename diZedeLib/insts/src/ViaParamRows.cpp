// The design-via parameter table: one standard-via parameter block per row, found in a column of
// 88-byte blocks behind an optional row map.
#include <diZedeLib/insts/InstanceTableReader.h>

#include <QHash>

#include <algorithm>

namespace oa {

namespace {

// More cuts per side than any real via has: a block claiming them is not a block.
constexpr quint32 kMaxViaCuts = 65536;

// Finds a parameter row in a column of 88-byte blocks. The positions of the row-map arrays do not
// depend on the row, so they are found once per column rather than once per row.
class ViaParamRowReader {
public:
    ViaParamRowReader(const ByteView &file, qint64 columnStart, qint64 end)
        : m_file(file), m_start(columnStart), m_end(end)
    {
    }

    bool read(quint32 e, StdViaParams &block);

private:
    quint32 mappedRow(quint32 e);
    qint64 firstMapArray(qint64 g, qint64 limit);
    void findBlockArray();
    bool fitsColumn(qint64 data) const;
    bool plausibleBlock(qint64 data) const;
    bool realMask(qint64 data) const;
    bool marked(qint64 at) const { return isArrayMarker(m_file.tryU32(at).value_or(0)); }

    const ByteView &m_file;
    qint64 m_start, m_end;
    QHash<qint64, qint64> m_mapArrays; // probe start -> first map array at or after it (-1 none)
    bool m_arraySearched = false;
    qint64 m_arrayFirst = -1; // first block of the column's block array (-1 none found)
    qint64 m_arrayCount = 0;
};

// Column offsets point 4 bytes before the content, so a column's end may fall 4 bytes short of
// its last block: either remainder means the blocks fill the column.
bool ViaParamRowReader::fitsColumn(qint64 data) const
{
    const qint64 room = m_end - data;
    return room >= qint64(StdViaParams::kBytes) - 4
           && (room % StdViaParams::kBytes == 0 || room % StdViaParams::kBytes == StdViaParams::kBytes - 4);
}

// Cut counts of a real block are small; words of a row map or of another column rarely are.
bool ViaParamRowReader::plausibleBlock(qint64 data) const
{
    StdViaParams b;
    return readStdViaParams(m_file, data, b) && b.cutColumns <= kMaxViaCuts && b.cutRows <= kMaxViaCuts;
}

// Written masks keep every bit above the thirteen value bits set.
bool ViaParamRowReader::realMask(qint64 data) const
{
    StdViaParams b;
    return readStdViaParams(m_file, data, b) && (b.overrideMask & 0xFFFFC000u) == 0xFFFFC000u;
}

// The block array: a marker word, then either a width word of 88 and the blocks, or the blocks
// right away (both forms are written). The form whose blocks fill the column wins; without a
// usable column end only the width word marks an array.
void ViaParamRowReader::findBlockArray()
{
    m_arraySearched = true;
    const qint64 width = StdViaParams::kBytes;
    const qint64 scanEnd = m_start + std::min<qint64>(m_end - m_start, 256);
    for (qint64 q = m_start; q <= scanEnd - 12; q += 4) {
        const std::optional<quint32> marker = m_file.tryU32(q);
        if (!marker)
            return; // the column runs out of the file
        if (!isArrayMarker(*marker))
            continue;
        const quint32 next = m_file.tryU32(q + 4).value_or(0);
        // All ones is the "none" of a neighbouring word, not a marker; a width of 4 starts a row map.
        const bool blocksNext = *marker != 0xFFFFFFFFu && next != 4 && fitsColumn(q + 4) && plausibleBlock(q + 4);
        qint64 data = -1;
        if (next == quint32(width) && fitsColumn(q + 8))
            data = q + 8;
        else if (blocksNext)
            data = q + 4;
        else if (next == quint32(width))
            data = q + 8;
        else if (*marker != 0xFFFFFFFFu && next != 4 && plausibleBlock(q + 4) && realMask(q + 4))
            data = q + 4; // a column cut short: the first block's mask still shows the blocks
        else
            continue;
        m_arrayFirst = data;
        m_arrayCount = std::max<qint64>(0, (std::min<qint64>(m_end, m_file.end()) + 4 - data) / width);
        return;
    }
}

qint64 ViaParamRowReader::firstMapArray(qint64 g, qint64 limit)
{
    auto it = m_mapArrays.constFind(g);
    if (it != m_mapArrays.cend())
        return it.value();
    qint64 found = -1;
    for (qint64 q = g; q <= limit - 12; q += 4) {
        if (marked(q) && m_file.tryU32(q + 4) == 4u) {
            found = q;
            break;
        }
    }
    m_mapArrays.insert(g, found);
    return found;
}

// The block row a row map gives row e (e itself without a map).
quint32 ViaParamRowReader::mappedRow(quint32 e)
{
    quint32 mapped = e;
    for (qint64 probe : {4, 0, 8}) {
        const qint64 g = m_start + probe;
        if (g > m_end - 12 || !marked(g))
            continue;
        if (m_file.tryU32(g + 4) == 4u && g + 12 + 4 * qint64(e) <= m_end) {
            if (const std::optional<quint32> v = m_file.tryU32(g + 8 + 4 * qint64(e)))
                mapped = *v;
            break;
        }
        const qint64 limit = std::min(m_end, g + 4096);
        const qint64 q = firstMapArray(g, limit);
        // The room left shrinks as q grows, so only the first map array can hold row e.
        if (q != -1 && qint64(e) < (limit - q - 8) / 4) {
            if (const std::optional<quint32> v = m_file.tryU32(q + 8 + 4 * qint64(e)))
                mapped = *v;
        }
    }
    return mapped;
}

bool ViaParamRowReader::read(quint32 e, StdViaParams &block)
{
    if (m_start < 0 || m_start > m_end - 16 || e == 0xFFFFFFFFu)
        return false;
    const quint32 mapped = mappedRow(e);
    if (!m_arraySearched)
        findBlockArray();
    if (m_arrayFirst != -1) {
        // Rows past the array are not in the file: they keep the default block.
        return qint64(mapped) < m_arrayCount
               && readStdViaParams(m_file, m_arrayFirst + qint64(StdViaParams::kBytes) * mapped, block);
    }
    for (qint64 h : {12, 8, 16, 20, 24}) {
        if (readStdViaParams(m_file, m_start + qint64(StdViaParams::kBytes) * e + h, block))
            return true;
        if (mapped != e && readStdViaParams(m_file, m_start + qint64(StdViaParams::kBytes) * mapped + h, block))
            return true;
    }
    return false;
}

} // namespace

bool readViaParamRow(const ByteView &file, qint64 columnStart, qint64 end, quint32 row, StdViaParams &block)
{
    return ViaParamRowReader(file, columnStart, end).read(row, block);
}

void decodeViaParams(InstanceTableReader &reader, const FileTocEntry &entry)
{
    const std::optional<TableView> t = reader.table(entry);
    if (!t)
        return;
    const std::optional<quint32> count = t->rows();
    const qint64 col = storedColumn(*t, {member::DesignViaParam::Blocks, 3});
    // The view believes a count up to one row per byte of the block (a row takes 88 bytes).
    if (!count || *count < 1 || col == -1)
        return;
    const qint64 colEnd = std::min(t->end(), addSize(col, t->directory().extentFrom(col - t->start(), 8192)));
    QList<StdViaParams> params(*count);
    ViaParamRowReader rows(reader.file(), col, colEnd);
    for (quint32 r = 0; r < *count; ++r) {
        StdViaParams block;
        if (rows.read(r, block))
            params[r] = block;
    }
    reader.viaParams = std::move(params);
}

} // namespace oa
