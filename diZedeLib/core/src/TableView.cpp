// Object-table blocks: directory lookups, the row-count rule, finding a directory, column arrays.
#include <diZedeLib/TableView.h>

#include <diZedeLib/LargePages.h>
#include <diZedeLib/Vocabulary.h>

#include <algorithm>
#include <initializer_list>

namespace oa {

namespace {

// Directories up to this wide are searched entry by entry; wider ones (never seen in real files)
// are indexed, so a lookup at every row of a hostile table stays cheap.
constexpr qsizetype kSearchedDirectory = 64;

// Whether a member may be listed twice: false when no two ids share a bit of a 1024-bit set (real
// directories list each member once, and their ids spread over the set).
bool mayRepeatMembers(const QList<ColumnEntry> &entries)
{
    quint64 seen[16] = {};
    for (const ColumnEntry &e : entries) {
        const quint32 bit = quint32(e.member ^ (e.member >> 10) ^ (e.member >> 20)) & 1023;
        quint64 &word = seen[bit >> 6];
        const quint64 mask = quint64(1) << (bit & 63);
        if (word & mask)
            return true;
        word |= mask;
    }
    return false;
}

} // namespace

ColumnDirectory::ColumnDirectory(QList<ColumnEntry> entries, bool withSizes)
    : m_entries(std::move(entries)), m_withSizes(withSizes)
{
    const qsizetype n = m_entries.size();
    // A member listed again replaces its earlier column: only the last listing with a column keeps
    // its offset, so every lookup and walk sees each member's column once.
    if (n <= kSearchedDirectory) {
        if (!mayRepeatMembers(m_entries))
            return;
        for (qsizetype i = n - 1; i > 0; --i) {
            if (m_entries[i].offset < 0)
                continue;
            for (qsizetype j = 0; j < i; ++j)
                if (m_entries[j].member == m_entries[i].member)
                    m_entries[j].offset = -1;
        }
        return;
    }
    m_index.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const ColumnEntry &e = m_entries[i];
        auto it = m_index.find(e.member);
        if (it == m_index.end())
            it = m_index.insert(e.member, {-1, -1});
        if (e.offset >= 0) {
            if (it->first >= 0)
                m_entries[it->first].offset = -1;
            it->first = i;
        }
        it->second = i;
    }
}

qsizetype ColumnDirectory::find(quint64 member, bool withColumn) const
{
    if (!m_index.isEmpty()) {
        const auto it = m_index.constFind(member);
        return it == m_index.cend() ? -1 : withColumn ? it->first : it->second;
    }
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        const ColumnEntry &e = m_entries[i];
        if (e.member == member && (!withColumn || e.offset >= 0))
            return i;
    }
    return -1;
}

QList<quint64> ColumnDirectory::members() const
{
    QList<quint64> out;
    out.reserve(m_entries.size());
    for (const ColumnEntry &e : m_entries)
        out.append(e.member);
    return out;
}

qint64 ColumnDirectory::locate(quint64 member) const
{
    qint64 off = offset(member);
    if (off != -1 || member < 256)
        return off;
    if ((member & 0xffu) != 0)
        off = offset(member & 0xffu);
    if (off == -1)
        off = offset((member >> 8) & 0xffu);
    return off;
}

quint64 ColumnDirectory::extentFrom(qint64 storedOffset, quint64 fallback) const
{
    bool found = false;
    quint64 best = fallback;
    for (const ColumnEntry &e : m_entries) {
        if (e.offset >= 0 && quint64(e.offset) > quint64(storedOffset)) {
            const quint64 d = quint64(e.offset) - quint64(storedOffset);
            if (!found || d < best)
                best = d;
            found = true;
        }
    }
    return best;
}

qint64 ColumnDirectory::largestOffset() const
{
    qint64 largest = 0;
    for (const ColumnEntry &e : m_entries)
        largest = std::max(largest, e.offset);
    return largest;
}

quint64 TableView::columnExtent(quint64 member, quint64 fallback) const
{
    const qint64 own = m_directory.offset(member);
    return own < 0 ? fallback : m_directory.extentFrom(own, fallback);
}

std::optional<quint32> TableView::word(quint64 member) const
{
    const qint64 c = column(member);
    return c < 0 ? std::nullopt : m_bytes.tryU32(c);
}

std::optional<quint32> TableView::rows() const
{
    const auto believable = [this](quint32 v) -> std::optional<quint32> {
        if (qint64(v) > m_bytes.size())
            return std::nullopt;
        return v;
    };
    // Member 2 holds the rows in use (0: none); without it, the capacity in member 1, else one row
    // per column.
    if (has(member::Any::UsedRows)) {
        const std::optional<quint32> used = word(member::Any::UsedRows);
        return used ? believable(*used) : std::nullopt;
    }
    if (const std::optional<quint32> capacity = word(member::Any::Capacity); capacity && *capacity >= 1)
        return believable(*capacity);
    return believable(m_directory.columnCount());
}

std::optional<TableView> TableView::nested(quint64 member, qint64 end) const
{
    const qint64 c = column(member);
    return c < 0 ? std::nullopt : openTable(m_file, c, end);
}

namespace {

// How much of a directory header to believe.
struct DirectoryRules {
    bool checkRows;   // the row word fits the file from the block on, and the column count not above it
    quint32 minColumns;
    bool withSizes;   // a third array of column sizes follows the offsets
};

// The directory whose header (a spare u64, the row word, the column count, then the arrays of ids,
// offsets and sizes, 8 bytes each) starts at the 8-aligned position at or after header, in the block
// that starts at blockStart.
std::optional<DirectoryInPlace> findDirectoryAt(const ByteView &file, qint64 blockStart, qint64 header,
                                                const DirectoryRules &rules)
{
    const qint64 h = align8(header);
    const std::optional<quint32> rows = file.tryU32(addOffset(h, 8));
    const std::optional<quint32> count = file.tryU32(addOffset(h, 12));
    if (!rows || !count)
        return std::nullopt;
    if (rules.checkRows ? (!isValidRowCount(*rows, file.end() - blockStart) || *count > *rows)
                        : (*rows == 0 || *count > kMaxSearchedColumns))
        return std::nullopt;
    if (*count < std::max<quint32>(rules.minColumns, 1))
        return std::nullopt;
    const int arrayCount = rules.withSizes ? 3 : 2;
    const qint64 first = h + 16;
    if (!file.contains(first, qint64(*count) * 8 * arrayCount))
        return std::nullopt;
    return DirectoryInPlace(file, blockStart, first, *count, rules.withSizes);
}

constexpr DirectoryRules kOwnTable{true, 1, true};
constexpr DirectoryRules kProbedTable{false, 1, true};
constexpr DirectoryRules kSearchedTable{true, 4, false};

std::optional<ColumnDirectory> readDirectoryAt(const ByteView &file, qint64 blockStart, qint64 header,
                                               const DirectoryRules &rules)
{
    const std::optional<DirectoryInPlace> d = findDirectoryAt(file, blockStart, header, rules);
    return d ? std::optional<ColumnDirectory>(d->read()) : std::nullopt;
}

} // namespace

DirectoryInPlace::DirectoryInPlace(const ByteView &file, qint64 blockStart, qint64 arrays, quint32 count, bool withSizes)
    : m_arrays(file.bytesAt(arrays, qint64(count) * 8 * (withSizes ? 3 : 2))), m_swapped(file.swapped()),
      m_at(arrays), m_room(file.end() - blockStart - 4), m_count(count), m_withSizes(withSizes)
{
}

quint64 DirectoryInPlace::word(qint64 i) const
{
    return ByteView::decode<quint64>(m_arrays + 8 * i, m_swapped);
}

qint64 DirectoryInPlace::offsetAt(quint32 j) const
{
    // A column that would start before the block or past the end of the file is absent: so no
    // decoder walks from a column start outside the file towards a limit derived from it.
    const qint64 stored = qint64(word(m_count + qint64(j)));
    return stored >= 0 && stored <= m_room ? stored : -1;
}

ColumnDirectory DirectoryInPlace::read() const
{
    QList<ColumnEntry> entries(m_count);
    for (quint32 j = 0; j < m_count; ++j) {
        ColumnEntry &e = entries[j];
        e.member = memberAt(j);
        e.offset = offsetAt(j);
        e.size = m_withSizes ? word(2 * qint64(m_count) + j) : 0;
    }
    return ColumnDirectory(std::move(entries), m_withSizes);
}

std::optional<DirectoryInPlace> findOwnDirectory(const ByteView &file, qint64 start, qint64 end)
{
    const std::optional<quint32> headerOffset = file.tryU32(start);
    if (!headerOffset || addOffset(start, 4) > end)
        return std::nullopt;
    const qint64 h = align8(addOffset(start, qint64(*headerOffset)));
    if (addOffset(h, 16) > end)
        return std::nullopt;
    return findDirectoryAt(file, start, h, kOwnTable);
}

std::optional<TableView> openTable(const ByteView &file, qint64 start, qint64 end)
{
    const std::optional<DirectoryInPlace> d = findOwnDirectory(file, start, end);
    if (!d)
        return std::nullopt;
    return TableView(file, start, end, d->read());
}

std::optional<TableView> probeTable(const ByteView &file, qint64 start, qint64 end)
{
    const std::optional<quint32> headerOffset = file.tryU32(start);
    if (!headerOffset || addOffset(start, 4) > end)
        return std::nullopt;
    const qint64 distances[] = {qint64(*headerOffset), 4, 8, 12, 16};
    for (qint64 distance : distances) {
        if (distance == 0 || addOffset(start, distance + 16) > end)
            continue;
        const qint64 header = addOffset(start, distance);
        std::optional<ColumnDirectory> d = readDirectoryAt(file, start, header, kProbedTable);
        if (!d)
            continue;
        // A table starts at its lead word: at start, or after a spare word when that is the word
        // that leads to the header found.
        qint64 at = start;
        if (distance != distances[0]) {
            const std::optional<quint32> lead = file.tryU32(addOffset(start, 4));
            if (lead && align8(addOffset(start, 4 + qint64(*lead))) == align8(header))
                at = start + 4;
        }
        return TableView(file, at, end, std::move(*d));
    }
    return std::nullopt;
}

std::optional<TableView> searchTable(const ByteView &file, qint64 start, qint64 end)
{
    if (start < 0 || start > end - 4)
        return std::nullopt;
    const std::optional<quint32> d0 = file.tryU32(start);
    if (!d0)
        return std::nullopt;
    QList<qint64> distances;
    if (*d0 != 0 && addOffset(start, qint64(*d0) + 16) <= end)
        distances.append(*d0);
    distances.append({4, 8, 12, 16});
    for (qint64 d : distances) {
        const qint64 c = start + d;
        if (c > end - 16)
            continue;
        for (qint64 step = 0; step <= 16; step += 4) {
            for (qint64 candidate : {c + step, align8(c + step)}) {
                if (candidate < start || candidate > end - 16)
                    continue;
                if (std::optional<ColumnDirectory> dir = readDirectoryAt(file, start, candidate, kSearchedTable))
                    return TableView(file, start, end, std::move(*dir));
            }
        }
    }
    return std::nullopt;
}

namespace {

// How one reader of the family finds and converts its elements.
struct ColumnReaderRules {
    std::initializer_list<qint64> probes;
    qint64 minSpan;          // entry check: columnStart + minSpan <= end
    bool checkImage;         // entry check also bounds columnStart + minSpan by the file
    int markerProbes;        // the marker is required at the first n probes (-1: at every probe)
    bool minusOne;           // stored v becomes v - 1
    bool zeroStaysZero;      // with minusOne: 0 stays 0 instead of -1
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

// Bytes an element must have in the view: its own width (a file may end with the last element of a
// 1- or 2-byte column), but only the first word of an 8-byte one, whose low half is its value; filled
// widths read nothing but still occupy their step.
qint64 elementReadWidth(quint32 w, qint64 step)
{
    if (isFilledWidth(w))
        return step;
    return w == 8 ? 4 : w;
}

// count elements of type T, step bytes apart from first; every one lies inside the view. Read from
// the bytes in one run: columns of a large cell hold millions of elements.
template <class T>
void readRun(const ColumnReaderRules &rules, const ByteView &file, qint64 first, qint64 step, qint64 count,
             qint32 *dst)
{
    if (count <= 0)
        return;
    const char *bytes = file.bytesAt(first, (count - 1) * step + qint64(sizeof(T)));
    const bool swapped = file.swapped();
    const auto load = [&](qint64 i) {
        return quint32(ByteView::decode<T>(bytes + i * step, swapped));
    };
    if (!rules.minusOne) {
        for (qint64 i = 0; i < count; ++i)
            dst[i] = qint32(load(i));
    } else if (rules.zeroStaysZero) {
        for (qint64 i = 0; i < count; ++i) {
            const quint32 v = load(i);
            dst[i] = v == 0 ? 0 : qint32(v - 1);
        }
    } else {
        for (qint64 i = 0; i < count; ++i)
            dst[i] = qint32(load(i) - 1); // a stored 0 becomes -1
    }
}

// Decodes count elements at first; the caller has checked that all of them lie inside the view.
void readElements(const ColumnReaderRules &rules, const ByteView &file, qint64 first, quint32 w, qint64 step,
                  qint64 count, QList<qint32> &out)
{
    if (count <= 0) {
        out = QList<qint32>();
        return;
    }
    // Every element is written below: the list is allocated without the zero fill resize() does,
    // which cost a third as much as the decode itself on wide tables.
    QArrayDataPointer<qint32> data(QTypedArrayData<qint32>::allocate(count));
    data.size = count;
    out = QList<qint32>(std::move(data));
    qint32 *dst = out.data();
    adviseLargePages(dst, count * qint64(sizeof(qint32)));
    if (isFilledWidth(w)) {
        std::fill(dst, dst + count, rules.fill);
        return;
    }
    // Each element is read at its own width (the bounds were checked for the reads the rules ask
    // for); an 8-byte element gives its low 32 bits, its first word when the last one is cut short.
    // One loop per width: columns of a large cell hold millions of elements.
    if (w == 1) {
        readRun<quint8>(rules, file, first, step, count, dst);
    } else if (w == 2) {
        readRun<quint16>(rules, file, first, step, count, dst);
    } else if (w == 8) {
        const qint64 whole = file.contains(first + (count - 1) * step, 8) ? count : count - 1;
        readRun<quint64>(rules, file, first, step, whole, dst);
        if (whole < count)
            dst[count - 1] = convert(rules, *file.tryU32(first + (count - 1) * step));
    } else {
        readRun<quint32>(rules, file, first, step, count, dst);
    }
}

// Finds the column's array at the first of the reader's probes that works.
std::optional<ColumnRun::Place> locateArray(const ColumnReaderRules &rules, const ByteView &file, qint64 columnStart,
                                    qint64 end)
{
    if (columnStart < 0 || end < rules.minSpan || columnStart > end - rules.minSpan)
        return std::nullopt;
    if (rules.checkImage && !file.contains(columnStart, rules.minSpan))
        return std::nullopt;
    int index = 0;
    for (qint64 probe : rules.probes) {
        const bool needMarker = rules.markerProbes < 0 || index++ < rules.markerProbes;
        const qint64 p = columnStart + probe;
        if (p > end - 8 || !file.contains(p, 8))
            continue;
        const quint32 marker = *file.tryU32(p);
        const quint32 w = *file.tryU32(p + 4);
        if (w < 1 || w > 8 || (needMarker && !isArrayMarker(marker)))
            continue;
        const qint64 step = w == 3 ? 4 : w;
        const qint64 count = (end - (p + 8)) / step;
        if (count < 1)
            continue;
        // Every element must lie wholly inside the view (an element read past it abandons the
        // probe); filled widths are held to the same bound, so no list outgrows the file.
        if (!file.contains(p + 8, (count - 1) * step + elementReadWidth(w, step)))
            continue;
        return ColumnRun::Place{p + 8, step, count, w};
    }
    return std::nullopt;
}

// Finds the column's array and decodes its elements, the first limit of them at most: the probe
// taken and the values do not depend on limit.
bool readColumn(const ColumnReaderRules &rules, const ByteView &file, qint64 columnStart, qint64 end,
                QList<qint32> &out, qint64 limit = kFarOffset)
{
    out.clear();
    const std::optional<ColumnRun::Place> run = locateArray(rules, file, columnStart, end);
    if (!run)
        return false;
    QList<qint32> values;
    readElements(rules, file, run->first, run->width, run->step, std::min(run->count, std::max<qint64>(limit, 0)),
                 values);
    out = std::move(values);
    return true;
}

const ColumnReaderRules kArray{{8, 4, 0, 12, 16, 20, 24, 28, 32}, 16, false, -1, true, false, -1};
const ColumnReaderRules kIndexes{{0, 4, 8, 12, 16, 20, 24, 28, 32}, 9, false, -1, true, false, -1};
const ColumnReaderRules kValues{{8, 4, 12, 16, 20, 24, 28, 32}, 16, false, -1, false, false, 0};
const ColumnReaderRules kWords{{8, 4, 0, 12, 16, 20, 24, 28, 32}, 16, false, -1, false, false, 0};
const ColumnReaderRules kLoose{{0, 4, 8, 12}, 12, true, 2, false, false, -1};
const ColumnReaderRules kClamped{{8, 4, 12, 16, 20}, 16, false, -1, true, true, 0};

// The readers a ColumnRun can come from, by its reader number.
const ColumnReaderRules *const kRunReaders[] = {&kLoose, &kClamped, &kArray};

} // namespace

struct ColumnRunAccess {
    static bool locate(quint8 reader, const ByteView &file, qint64 columnStart, qint64 end, ColumnRun &out)
    {
        out = ColumnRun();
        const std::optional<ColumnRun::Place> place = locateArray(*kRunReaders[reader], file, columnStart, end);
        if (!place)
            return false;
        out.m_place = *place;
        out.m_reader = reader;
        return true;
    }
};

qint32 ColumnRun::at(const ByteView &file, qint64 i) const
{
    const ColumnReaderRules &rules = *kRunReaders[m_reader];
    const quint32 w = m_place.width;
    if (isFilledWidth(w))
        return rules.fill;
    // The same reads as a whole decode, for one element.
    const qint64 step = m_place.step, p = m_place.first + i * step;
    qint32 v = 0;
    if (w == 1)
        readRun<quint8>(rules, file, p, step, 1, &v);
    else if (w == 2)
        readRun<quint16>(rules, file, p, step, 1, &v);
    else if (w != 8)
        readRun<quint32>(rules, file, p, step, 1, &v);
    else if (file.contains(p, 8))
        readRun<quint64>(rules, file, p, step, 1, &v);
    else
        v = convert(rules, file.tryU32(p).value_or(0));
    return v;
}

bool locateColumnLoose(const ByteView &f, qint64 s, qint64 e, ColumnRun &o) { return ColumnRunAccess::locate(0, f, s, e, o); }
bool locateColumnArrayClamped(const ByteView &f, qint64 s, qint64 e, ColumnRun &o) { return ColumnRunAccess::locate(1, f, s, e, o); }
bool locateColumnArray(const ByteView &f, qint64 s, qint64 e, ColumnRun &o) { return ColumnRunAccess::locate(2, f, s, e, o); }

bool readColumnArray(const ByteView &f, qint64 s, qint64 e, QList<qint32> &o) { return readColumn(kArray, f, s, e, o); }
bool readColumnIndexes(const ByteView &f, qint64 s, qint64 e, QList<qint32> &o) { return readColumn(kIndexes, f, s, e, o); }
bool readColumnValues(const ByteView &f, qint64 s, qint64 e, QList<qint32> &o) { return readColumn(kValues, f, s, e, o); }
bool readColumnWords(const ByteView &f, qint64 s, qint64 e, QList<qint32> &o) { return readColumn(kWords, f, s, e, o); }
bool readColumnLoose(const ByteView &f, qint64 s, qint64 e, QList<qint32> &o) { return readColumn(kLoose, f, s, e, o); }
bool readColumnArrayClamped(const ByteView &f, qint64 s, qint64 e, QList<qint32> &o) { return readColumn(kClamped, f, s, e, o); }
bool readColumnIndexes(const ByteView &f, qint64 s, qint64 e, qint64 limit, QList<qint32> &o)
{
    return readColumn(kIndexes, f, s, e, o, limit);
}
bool readColumnWords(const ByteView &f, qint64 s, qint64 e, qint64 limit, QList<qint32> &o)
{
    return readColumn(kWords, f, s, e, o, limit);
}
bool readColumnLoose(const ByteView &f, qint64 s, qint64 e, qint64 limit, QList<qint32> &o)
{
    return readColumn(kLoose, f, s, e, o, limit);
}

} // namespace oa
