// Lines, paths and polygons: the index arrays of a geometry sub-table, their calibration, and the
// bounded search used when a sub-table has no usable index.
#include <diZedeLib/shapes/ShapeGeometry.h>
#include <diZedeLib/shapes/ShapeTableReader.h>

#include <algorithm>

namespace oa {

namespace {

constexpr int kMaxSamples = 32;
constexpr qint64 kCalibrationScan = 65536;
constexpr qint64 kRowScan = 8192;

quint8 kindOfMember(quint64 m)
{
    return code(m == member::Shape::Lines ? ShapeKind::Line : m == member::Shape::Polygons ? ShapeKind::Polygon : ShapeKind::Path);
}

PointListDescriptor descriptorOf(quint32 packed)
{
    return {qint32(packed >> 2), bool(packed & 1), bool(packed & 2)};
}

qint64 roundUp4(qint64 bytes, quint32 w) { return w == 4 ? bytes : (bytes + 3) & ~qint64(3); }

struct Sample {
    qint64 row;
    qint64 g;
    quint32 offset;
    PointListDescriptor desc;
    Box box;
};

// rows elements of width 1, 2 or 4 from base on, as unsigned words (0 where one does not lie in view).
template <class T> void readElementsOf(const ByteView &view, qint64 base, qint64 rows, QList<quint32> &out)
{
    out.resize(rows);
    quint32 *o = out.data();
    for (qint64 r = 0; r < rows; ++r)
        o[r] = view.tryRead<T>(base + r * qint64(sizeof(T))).value_or(0);
}

void readElements(const ByteView &view, qint64 base, quint32 width, qint64 rows, QList<quint32> &out)
{
    if (width == 1)
        readElementsOf<quint8>(view, base, rows, out);
    else if (width == 2)
        readElementsOf<quint16>(view, base, rows, out);
    else
        readElementsOf<quint32>(view, base, rows, out);
}

bool inRegion(const GeometrySubTableIndex &ix, qint64 pos) { return pos >= ix.arraysEnd && pos < ix.regionEnd; }

// First byte of the point heap that follows the index arrays (capacity, used, page words), or -1.
qint64 pointHeapStart(const ByteView &file, const GeometrySubTableIndex &ix)
{
    if (ix.regionEnd < ix.arraysEnd + 12 || !file.contains(ix.arraysEnd, 8))
        return -1;
    const quint32 capacity = file.u32At(ix.arraysEnd);
    const quint32 used = file.u32At(ix.arraysEnd + 4);
    if (capacity == 0 || used == 0 || used > capacity)
        return -1;
    const qint64 d = (ix.arraysEnd + 20 + 5 * qint64(capacity / 131072)) & ~qint64(3);
    return d + used <= qMin<qint64>(ix.regionEnd, file.end()) ? d : -1;
}

// How many samples fit at a base, exactly and tolerantly.
struct Agreement {
    qsizetype exact = 0;
    qsizetype tolerant = 0;
    qsizetype of(bool tolerantMatch) const { return tolerantMatch ? tolerant : exact; }
};

// The samples' point lists decoded at one base after another: one decode of each sample tells both
// kinds of agreement. The lists of the last base tried are kept, one room per sample, so the rows
// of the samples take them rather than decode them again when that base is chosen.
class BaseTrials
{
public:
    BaseTrials(const ByteView &file, const GeometrySubTableIndex &ix, QList<Sample> samples)
        : m_file(file), m_ix(ix), m_samples(std::move(samples)), m_lists(size_t(m_samples.size())),
          m_fits(size_t(m_samples.size()), PointsFit::None)
    {
    }

    const QList<Sample> &samples() const { return m_samples; }
    // A base is taken when at least half the samples agree on it.
    qsizetype need() const { return qMax<qsizetype>(1, m_samples.size() / 2); }

    Agreement agreeing(qint64 base)
    {
        Agreement a;
        for (qsizetype i = 0; i < m_samples.size(); ++i) {
            const Sample &s = m_samples[i];
            const qint64 p = m_ix.regionStart + s.offset + base;
            m_fits[i] = inRegion(m_ix, p) ? decodeFit(m_file, p, s.desc, s.box, m_lists[i]) : PointsFit::None;
            a.exact += m_fits[i] == PointsFit::Exact;
            a.tolerant += m_fits[i] != PointsFit::None;
        }
        return a;
    }

    void settle(GeometrySubTableIndex &ix, qint64 base, bool lastTried)
    {
        ix.dataBase = base;
        ix.dataBaseKnown = true;
        for (qsizetype i = 0; lastTried && i < m_samples.size(); ++i) {
            if (m_fits[i] != PointsFit::None)
                ix.calibrated.push_back({m_samples[i].row, m_samples[i].g, m_samples[i].box,
                                         m_fits[i] == PointsFit::Exact, std::move(m_lists[i])});
        }
    }

private:
    const ByteView &m_file;
    const GeometrySubTableIndex &m_ix;
    QList<Sample> m_samples;
    std::vector<PointList> m_lists;
    std::vector<PointsFit> m_fits;
};

// The bases worth trying first: none, and the point heap's start as the format lays it out.
QList<qint64> likelyBases(const ByteView &file, const GeometrySubTableIndex &ix)
{
    QList<qint64> bases{0};
    // Offsets count from 1 (0 is "no data"), so the heap's first byte is offset 1: D - 1 is the
    // base. D itself is one byte late, where a list can still fit its box.
    const qint64 d = pointHeapStart(file, ix);
    if (d >= 0)
        bases << d - ix.regionStart - 1 << d - ix.regionStart;
    return bases;
}

// The base most samples agree on, exact matches before tolerant ones (a shifted base may fit a few
// boxes by chance; ties do not replace), or -1 when none reaches the need.
qsizetype mostAgreedBase(const QList<Agreement> &agreements, qsizetype need)
{
    for (bool tolerant : {false, true}) {
        qsizetype best = 0, chosen = -1;
        for (qsizetype b = 0; b < agreements.size(); ++b) {
            const qsizetype n = agreements[b].of(tolerant);
            if (n >= need && n > best) {
                best = n;
                chosen = b;
            }
        }
        if (chosen >= 0)
            return chosen;
    }
    return -1;
}

// The bounded scan after the index arrays for a place where the first sample's list decodes, each
// such place tried as a base; the budget is shared with the rest of the table's searches.
void scanForBase(const ByteView &file, GeometrySubTableIndex &ix, BaseTrials &trials, qint64 &budget)
{
    const Sample &first = trials.samples().first();
    const qint64 scanEnd = qMin(ix.regionEnd, ix.arraysEnd + kCalibrationScan);
    PointList probe; // one room for every try
    ix.scanStarts.cover(file, ix.arraysEnd, scanEnd);
    for (bool tolerant : {false, true}) {
        const Box area = searchArea(first.box, tolerant);
        for (qint64 k = ix.arraysEnd; k + 2 <= scanEnd && budget-- > 0; ++k) {
            if (!ix.scanStarts.mayLieIn(k, area) || !decodeMatching(file, k, first.desc, first.box, tolerant, probe))
                continue;
            const qint64 base = k - first.offset - ix.regionStart;
            if (trials.agreeing(base).of(tolerant) >= trials.need()) {
                trials.settle(ix, base, true);
                return;
            }
        }
    }
}

} // namespace

bool ShapeTableReader::readGeometryIndexArrays(qint64 start, qint64 end, qint64 rows, GeometrySubTableIndex &ix) const
{
    end = qMin<qint64>(end, m_file.end());
    if (start < 0 || !isValidRowCount(rows, end - start) || addOffset(start, 8) > end)
        return false;
    // Whatever is read lies before end, which lies inside the file.
    const ByteView region = m_file.until(end);
    for (qint64 a = start; a < start + 64 && a + 9 <= end; ++a) {
        if (!isArrayMarker(region.tryU32(a).value_or(0)))
            continue;
        const quint32 w1 = region.tryU32(a + 4).value_or(0);
        if (w1 != 1 && w1 != 2 && w1 != 4)
            continue;
        const qint64 s1 = roundUp4(rows * w1, w1);
        if (a + 12 + s1 > end)
            continue;
        const quint32 w2 = region.tryU32(a + 8 + s1).value_or(0);
        if (w2 != 1 && w2 != 2 && w2 != 4)
            continue;
        const qint64 s2 = roundUp4(rows * w2, w2);
        if (a + 12 + s1 + s2 > end)
            continue;
        QList<quint32> offsets, counts;
        readElements(region, a + 12 + s1, w2, rows, counts);
        bool nonEmpty = false, plausible = true;
        quint32 *count = counts.data();
        for (qint64 r = 0; r < rows && plausible; ++r) {
            const quint32 v = count[r];
            count[r] = v > 1 ? v - 1 : 0;
            if (v > 1) {
                nonEmpty = true;
                const quint32 n = (v - 1) >> 2;
                plausible = n >= 2 && n <= 200000;
            }
        }
        if (!nonEmpty || !plausible)
            continue;
        readElements(region, a + 8, w1, rows, offsets);
        ix.present = true;
        ix.dataOffsets = std::move(offsets);
        ix.packedCounts = std::move(counts);
        ix.arraysEnd = a + 12 + s1 + s2;
        ix.dataBase = 0;
        ix.dataBaseKnown = false;
        return true;
    }
    return false;
}

GeometrySubTableIndex &ShapeTableReader::geometryIndexFor(const TableView &table, quint64 member)
{
    const auto key = std::make_pair(table.start(), member);
    auto it = m_geometryIndexCache.find(key);
    if (it != m_geometryIndexCache.end())
        return it->second;
    GeometrySubTableIndex ix;
    const qint64 subStart = table.storedAt(member);
    const qint64 regionSize = extentOf(table.columnSize(member, 64));
    const qint64 regionEnd = addOffset(subStart, regionSize);
    const std::optional<NestedTable> sub = subStart < 0 ? std::nullopt : nestedTable(table, member, regionEnd);
    const qint64 rows = sub ? sub->table.rows().value_or(0) : 0;
    if (rows > 0) {
        // Point lists stand in 0x300, except in the path sub-table, where they follow the
        // width, extension and style columns in 0x304: the style word that opens 0x304 can
        // pass for an element width and make 0x303 look like index arrays.
        const quint64 pointsMember =
            member == member::Shape::Paths ? member::ShapePath::Points : member::ShapeGeometry::Points;
        QList<quint64> members;
        if (sub->table.has(pointsMember))
            members.append(pointsMember);
        for (quint64 m : sub->table.directory().members())
            if (!members.contains(m))
                members.append(m);
        for (quint64 m : members) {
            const qint64 h = sub->table.directory().offset(m);
            if (h < 0)
                continue; // stored nowhere in the file (and regionSize - h could overflow)
            const qint64 colStart = sub->base(m);
            const qint64 colEnd = qMax(addOffset(colStart, extentOf(sub->table.columnSize(m, quint64(qMax<qint64>(0, regionSize - h))))),
                                       regionEnd);
            // In the path sub-table the word before the point-list column is the style
            // column's marker, and the style word after it can pass for an element width.
            const bool pathPoints = m == member::ShapePath::Points && member == member::Shape::Paths;
            if (readGeometryIndexArrays(pathPoints ? addOffset(colStart, 4) : colStart, colEnd, rows, ix)) {
                ix.regionStart = colStart;
                ix.regionEnd = qMin<qint64>(colEnd, m_file.end());
                calibrateGeometryBase(ix, kindOfMember(member), table);
                break;
            }
        }
    }
    return m_geometryIndexCache.emplace(key, std::move(ix)).first->second;
}

void ShapeTableReader::calibrateGeometryBase(GeometrySubTableIndex &ix, quint8 kind, const TableView &table)
{
    const TableRowCache &rc = rowCache(table);
    QList<Sample> samples;
    for (qint64 i = 0; i < rc.rows && i < rc.kinds.size() && samples.size() < kMaxSamples; ++i) {
        const quint8 k = rc.kinds[i] == code(ShapeKind::PathSeg) ? code(ShapeKind::Path) : rc.kinds[i];
        if (k != kind)
            continue;
        const qint32 gi = geometryIndex(table, i);
        const qint64 g = qint64(gi) - 1;
        if (gi == 0 || g < 0 || g >= ix.dataOffsets.size() || ix.dataOffsets[g] == 0 || ix.packedCounts[g] <= 7)
            continue;
        const Box box = readRowBox(table, i);
        if (!box.inverted())
            samples.append({i, g, ix.dataOffsets[g], descriptorOf(ix.packedCounts[g]), box});
    }
    if (samples.isEmpty())
        return;

    BaseTrials trials(m_file, ix, std::move(samples));
    const QList<qint64> bases = likelyBases(m_file, ix);
    QList<Agreement> agreements;
    for (qint64 base : bases) {
        agreements.append(trials.agreeing(base));
        // A base that every sample fits exactly wins at once: a later one could only tie.
        if (agreements.last().exact == trials.samples().size()) {
            trials.settle(ix, base, true);
            return;
        }
    }
    const qsizetype chosen = mostAgreedBase(agreements, trials.need());
    if (chosen >= 0)
        trials.settle(ix, bases[chosen], chosen == bases.size() - 1);
    else
        scanForBase(m_file, ix, trials, m_searchBudget);
}

bool ShapeTableReader::geometryPoints(GeometrySubTableIndex &ix, qint64 row, qint64 g, const Box &rowBox,
                                      bool tolerant, PointList &out) const
{
    out.clear();
    // The calibration's lists, in row order, for the rows that come in order; a list not taken
    // when its row has passed is freed.
    std::vector<CalibratedPoints> &kept = ix.calibrated;
    while (ix.nextCalibrated < kept.size() && kept[ix.nextCalibrated].row < row)
        kept[ix.nextCalibrated++].points.clear();
    if (ix.nextCalibrated < kept.size() && kept[ix.nextCalibrated].row == row) {
        CalibratedPoints &c = kept[ix.nextCalibrated++];
        if (c.g == g && c.box == rowBox && (c.exact || tolerant)) {
            out = std::move(c.points);
            return true;
        }
        c.points.clear();
    }
    if (g < 0 || g >= ix.dataOffsets.size() || ix.dataOffsets[g] == 0 || ix.packedCounts[g] <= 7)
        return false;
    const qint64 offset = ix.dataOffsets[g];
    const PointListDescriptor d = descriptorOf(ix.packedCounts[g]);
    const auto settle = [&](qint64 pos) {
        if (!ix.dataBaseKnown) {
            ix.dataBase = pos - ix.regionStart - offset;
            ix.dataBaseKnown = true;
        }
    };
    if (ix.dataBaseKnown) {
        const qint64 p = ix.regionStart + ix.dataBase + offset;
        if (inRegion(ix, p) && decodeMatching(m_file, p, d, rowBox, tolerant, out))
            return true;
    }
    QList<qint64> tries;
    if (ix.dataBaseKnown)
        tries << ix.regionStart + ix.dataBase + offset;
    // Without rows of the sub-table's own kind to calibrate on (a boundary's points), the heap
    // start is the base to try first: a tolerant match elsewhere can fit the box by chance.
    const qint64 heap = ix.dataBaseKnown ? -1 : pointHeapStart(m_file, ix);
    if (heap >= 0)
        tries << heap - 1 + offset;
    tries << ix.regionStart + offset << ix.arraysEnd + offset;
    for (qint64 p : tries) {
        if (inRegion(ix, p) && decodeMatching(m_file, p, d, rowBox, tolerant, out)) {
            settle(p);
            return true;
        }
    }
    const qint64 scanEnd = qMin(ix.regionEnd, ix.arraysEnd + kRowScan);
    qint64 firstHit = -1;
    bool secondHit = false;
    PointList probe;
    ix.scanStarts.cover(m_file, ix.arraysEnd, scanEnd);
    const Box area = searchArea(rowBox, tolerant);
    for (qint64 p = ix.arraysEnd; p + 2 <= scanEnd && m_searchBudget-- > 0; ++p) {
        if (!ix.scanStarts.mayLieIn(p, area) || !decodeMatching(m_file, p, d, rowBox, tolerant, probe))
            continue;
        if (firstHit >= 0) {
            secondHit = true;
            break;
        }
        firstHit = p;
        std::swap(out, probe); // out keeps the first hit; the probe goes on in out's room
    }
    if (firstHit >= 0 && !secondHit)
        settle(firstHit);
    if (firstHit < 0)
        out.clear();
    return firstHit >= 0;
}

const ShapeTableReader::FallbackSubTable &ShapeTableReader::fallbackSubTable(quint64 member,
                                                                             const TableView &table) const
{
    const auto key = std::make_pair(table.start(), member);
    if (const auto found = m_fallbackCache.find(key); found != m_fallbackCache.end())
        return found->second;
    FallbackSubTable f;
    const qint64 subStart = table.storedAt(member);
    const qint64 subEnd = qMin<qint64>(addSize(subStart, table.columnSize(member, 64)), m_file.end());
    if (subStart >= 0 && subStart < subEnd) {
        const ByteView sub = m_file.until(subEnd);
        // The point data's origin: the first word after the sub-table start that can be an offset in it.
        qint64 h = 0;
        for (qint64 at : {12, 8, 16, 20}) {
            const quint32 v = subStart + at + 4 <= subEnd ? sub.tryU32(subStart + at).value_or(0) : 0;
            if (v != 0 && qint64(v) < subEnd - subStart) {
                h = v;
                break;
            }
        }
        f.subStart = subStart;
        f.subEnd = subEnd;
        f.origin = subStart + h;
        f.candidates = collectCandidateOffsets(m_file, subStart, subEnd, h);
        f.candidateStarts.reserve(size_t(f.candidates.size()));
        for (quint32 v : f.candidates)
            f.candidateStarts.push_back(listStartAt(m_file, f.origin + v));
        for (qint64 p = f.origin; p < f.originScanEnd(); p += 4)
            f.originStarts.push_back(listStartAt(m_file, p));
    }
    return m_fallbackCache.emplace(key, std::move(f)).first->second;
}

QList<Point> ShapeTableReader::linearFallback(quint64 member, const TableView &table, quint8 kind,
                                              const Box &rowBox) const
{
    const FallbackSubTable &f = fallbackSubTable(member, table);
    if (f.subStart < 0)
        return {};
    const bool tolerant = kind == code(ShapeKind::Path);
    const Box area = searchArea(rowBox, tolerant);
    // Every probe counts against the decode's search budget: in a damaged table every row searches.
    for (qsizetype i = 0; i < f.candidates.size(); ++i) {
        const quint32 v = f.candidates[i];
        const qint64 p = f.origin + v;
        if (v == 0 || p <= f.subStart + 12 || p >= f.subEnd)
            continue;
        if (m_searchBudget-- <= 0)
            return {};
        if (!f.candidateStarts[size_t(i)].liesIn(area))
            continue;
        // Every count from 2 to 16 is tried here, the row's stored count among them.
        QList<Point> pts = smallestMatchAtOffset(m_file, p, f.subEnd, rowBox, tolerant, 16);
        if (!pts.isEmpty())
            return pts;
    }
    for (qint64 p = f.origin; p < f.originScanEnd() && m_searchBudget-- > 0; p += 4) {
        if (!f.originStarts[size_t((p - f.origin) / 4)].liesIn(area))
            continue;
        QList<Point> pts = smallestMatchAtOffset(m_file, p, f.subEnd, rowBox, tolerant, 8);
        if (!pts.isEmpty())
            return pts;
    }
    return {};
}

ShapeRecord ShapeTableReader::decodeLinearShape(quint64 member, const TableView &table, quint8 kind, qint64 row,
                                                const Box &rowBox)
{
    ShapeRecord r;
    r.kind = ShapeKind(kind);
    r.box = rowBox;
    if (!table.has(member))
        return r;
    GeometrySubTableIndex &ix = geometryIndexFor(table, member);
    const qint32 gi = geometryIndex(table, row);
    if (ix.present && gi != 0 && geometryPoints(ix, row, qint64(gi) - 1, rowBox, kind == code(ShapeKind::Path), r.points)) {
        fixLinearShape(r, true);
        return r;
    }
    r.points = linearFallback(member, table, kind, rowBox);
    fixLinearShape(r, false);
    return r;
}

QList<Point> ShapeTableReader::decodeBoundaryPoints(const QByteArray &image, bool swapped, const TableView &table,
                                                    quint64 memberCode, qint32 row, const Box &box)
{
    if (box.inverted())
        return {};
    if (m_image.constData() != image.constData() || m_file.swapped() != swapped)
        attach(image, swapped);
    return decodeLinearShape(memberCode, table, code(ShapeKind::Path), row, box).points;
}

} // namespace oa
