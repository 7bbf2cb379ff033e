// Object-table blocks: the block header with its column directory, and the column-array readers.
#include <diZedeLib/OaError.h>
#include <diZedeLib/TableBlock.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace oa {

bool readTableLayout(ByteReader &reader, qint64 blockStart, qint64 blockEnd, TableColumnMap &map)
{
    map = TableColumnMap();
    if (blockStart < 0 || blockStart > reader.size() - 4 || blockStart + 4 > blockEnd)
        return false;
    try {
        reader.pos = blockStart;
        const quint32 headerOffset = reader.readU32();
        const qint64 h = align8(blockStart + qint64(headerOffset));
        if (h + 16 > blockEnd)
            return false;
        reader.pos = h;
        reader.readU64Aligned();
        const quint32 rows = reader.readU32();
        const quint32 count = reader.readU32();
        if (!isValidRowCount(rows, reader.size() - blockStart) || count < 1 || count > rows)
            return false;
        reader.requireArray(count, 24);
        QList<quint64> arrays[3];
        for (QList<quint64> &list : arrays) {
            list.reserve(count);
            for (quint32 j = 0; j < count; ++j)
                list.append(reader.readU64Aligned());
        }
        map.members = arrays[0];
        map.offsets.reserve(count);
        map.sizes.reserve(count);
        for (quint32 j = 0; j < count; ++j) {
            // A column that would start past the end of the image is absent; so no decoder can
            // overflow adding an offset to the block start.
            const quint64 offset = arrays[1][j] + 4;
            if (offset <= quint64(reader.size() - blockStart))
                map.offsets.insert(arrays[0][j], qint64(offset));
            map.sizes.insert(arrays[0][j], arrays[2][j]);
        }
        map.columnCount = count;
        return true;
    } catch (const OaError &) {
        map = TableColumnMap();
        return false;
    }
}

qint64 columnOffset(const TableColumnMap &map, quint64 dataID)
{
    return map.offsets.value(dataID, -1);
}

quint64 columnSize(const TableColumnMap &map, quint64 dataID, quint64 defaultSize)
{
    return map.sizes.value(dataID, defaultSize);
}

qint64 locateColumn(const TableColumnMap &map, quint64 dataID)
{
    qint64 off = columnOffset(map, dataID);
    if (off != -1 || dataID < 256)
        return off;
    if ((dataID & 0xffu) != 0)
        off = columnOffset(map, dataID & 0xffu);
    if (off == -1)
        off = columnOffset(map, (dataID >> 8) & 0xffu);
    return off;
}

quint64 columnExtent(const TableColumnMap &map, quint64 dataID, quint64 defaultSize)
{
    const qint64 off = locateColumn(map, dataID);
    return off == -1 ? defaultSize : extentFromOffset(map, off, defaultSize);
}

quint64 extentFromOffset(const TableColumnMap &map, qint64 offset, quint64 defaultSize)
{
    bool found = false;
    quint64 best = defaultSize;
    for (auto it = map.offsets.cbegin(); it != map.offsets.cend(); ++it) {
        if (quint64(it.value()) > quint64(offset)) {
            const quint64 d = quint64(it.value()) - quint64(offset);
            if (!found || d < best)
                best = d;
            found = true;
        }
    }
    return best;
}

namespace {

// How one reader of the family finds and converts its elements.
struct ColumnReaderRules {
    std::initializer_list<qint64> probes;
    qint64 minSpan;          // entry check: columnStart + minSpan <= end
    bool checkImage;         // entry check also bounds columnStart + minSpan by the image
    int markerProbes;        // the marker is required at the first n probes (-1: at every probe)
    bool minusOne;           // stored v becomes v - 1
    bool zeroStaysZero;      // with minusOne: 0 stays 0 instead of -1
    bool loose16;            // width 2 from the low half of a 4-byte read
    qint32 fill;             // value for widths 3, 5, 6, 7
};

qint32 convert(const ColumnReaderRules &rules, quint32 v)
{
    if (!rules.minusOne)
        return qint32(v);
    if (v == 0)
        return rules.zeroStaysZero ? 0 : -1;
    return qint32(v - 1);
}

bool isFilledWidth(quint32 w) { return w == 3 || (w >= 5 && w <= 7); }

// Bytes taken at each element: widths 1, 4 and 8 a 4-byte word, width 2 a 2-byte one (4 bytes when
// loose); filled widths read nothing but still occupy their step.
qint64 elementReadWidth(const ColumnReaderRules &rules, quint32 w, qint64 step)
{
    if (isFilledWidth(w))
        return step;
    return (w == 2 && !rules.loose16) ? 2 : 4;
}

// Decodes count elements at P + 8; the caller has checked that all of them lie inside the image.
void readElements(const ColumnReaderRules &rules, const QByteArray &image, qint64 p, quint32 w, qint64 step,
                  qint64 count, QList<qint32> &out)
{
    out.resize(count);
    qint32 *dst = out.data();
    if (isFilledWidth(w)) {
        std::fill(dst, dst + count, rules.fill);
        return;
    }
    const char *src = image.constData() + p + 8;
    for (qint64 i = 0; i < count; ++i, src += step) {
        quint32 v;
        if (w == 2 && !rules.loose16) {
            quint16 h;
            std::memcpy(&h, src, 2);
            v = h;
        } else {
            std::memcpy(&v, src, 4);
            if (w == 1)
                v &= 0xffu;
            else if (w == 2)
                v &= 0xffffu;
        }
        dst[i] = convert(rules, v);
    }
}

bool readColumn(const ColumnReaderRules &rules, const QByteArray &image, qint64 columnStart, qint64 end,
                QList<qint32> &out)
{
    out.clear();
    if (columnStart < 0 || end < rules.minSpan || columnStart > end - rules.minSpan)
        return false;
    if (rules.checkImage && columnStart > image.size() - rules.minSpan)
        return false;
    int index = 0;
    for (qint64 probe : rules.probes) {
        const bool needMarker = rules.markerProbes < 0 || index++ < rules.markerProbes;
        const qint64 p = columnStart + probe;
        if (p > end - 8 || p > image.size() - 8)
            continue;
        const quint32 marker = peekU32(image, p);
        const quint32 w = peekU32(image, p + 4);
        if (w < 1 || w > 8 || (needMarker && (marker & 0xC0000000u) != 0xC0000000u))
            continue;
        const qint64 step = w == 3 ? 4 : w;
        const qint64 count = (end - (p + 8)) / step;
        if (count < 1)
            continue;
        // Every element must lie wholly inside the image (an element read past it abandons the
        // probe); filled widths are held to the same bound, so no list outgrows the image.
        if ((count - 1) * step + elementReadWidth(rules, w, step) > image.size() - (p + 8))
            continue;
        QList<qint32> values;
        readElements(rules, image, p, w, step, count, values);
        out = std::move(values);
        return true;
    }
    return false;
}

const ColumnReaderRules kArray{{8, 4, 0, 12, 16, 20, 24, 28, 32}, 16, false, -1, true, false, false, -1};
const ColumnReaderRules kIndexes{{0, 4, 8, 12, 16, 20, 24, 28, 32}, 9, false, -1, true, false, false, -1};
const ColumnReaderRules kValues{{8, 4, 12, 16, 20, 24, 28, 32}, 16, false, -1, false, false, false, 0};
const ColumnReaderRules kWords{{8, 4, 0, 12, 16, 20, 24, 28, 32}, 16, false, -1, false, false, false, 0};
const ColumnReaderRules kLoose{{0, 4, 8, 12}, 12, true, 2, false, false, true, -1};
const ColumnReaderRules kClamped{{8, 4, 12, 16, 20}, 16, false, -1, true, true, false, 0};

} // namespace

bool readColumnArray(const QByteArray &i, qint64 s, qint64 e, QList<qint32> &o) { return readColumn(kArray, i, s, e, o); }
bool readColumnIndexes(const QByteArray &i, qint64 s, qint64 e, QList<qint32> &o) { return readColumn(kIndexes, i, s, e, o); }
bool readColumnValues(const QByteArray &i, qint64 s, qint64 e, QList<qint32> &o) { return readColumn(kValues, i, s, e, o); }
bool readColumnWords(const QByteArray &i, qint64 s, qint64 e, QList<qint32> &o) { return readColumn(kWords, i, s, e, o); }
bool readColumnLoose(const QByteArray &i, qint64 s, qint64 e, QList<qint32> &o) { return readColumn(kLoose, i, s, e, o); }
bool readColumnArrayClamped(const QByteArray &i, qint64 s, qint64 e, QList<qint32> &o) { return readColumn(kClamped, i, s, e, o); }

} // namespace oa
