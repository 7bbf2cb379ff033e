// Pure geometry helpers: box matching, bounded point searches, linear fix-ups and curve outlines.
#include <diZedeLib/shapes/ShapeGeometry.h>

#include <diZedeLib/TableView.h>

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace oa {

Box searchArea(const Box &rowBox, bool tolerant)
{
    if (!tolerant)
        return rowBox;
    const auto grow = [](qint32 v, qint64 d) {
        return qint32(qBound(qint64(std::numeric_limits<qint32>::min()), qint64(v) + d,
                            qint64(std::numeric_limits<qint32>::max())));
    };
    return {grow(rowBox.x1, -kTolerantSlack), grow(rowBox.y1, -kTolerantSlack), grow(rowBox.x2, kTolerantSlack),
            grow(rowBox.y2, kTolerantSlack)};
}

namespace {

bool singlePoint(const Box &b) { return b.x1 == b.x2 && b.y1 == b.y2; }

bool boxMatchesBox(const Box &b, const Box &rowBox, bool tolerant)
{
    if (b == rowBox)
        return true;
    if (!tolerant)
        return false;
    if (singlePoint(b) && !singlePoint(rowBox))
        return false;
    const Box area = searchArea(rowBox, true);
    return b.x1 >= area.x1 && b.y1 >= area.y1 && b.x2 <= area.x2 && b.y2 <= area.y2;
}

Box grown(Box b, const Point &p) { return {qMin(b.x1, p.x), qMin(b.y1, p.y), qMax(b.x2, p.x), qMax(b.y2, p.y)}; }

using PointProbe = QVarLengthArray<Point, 16>;

// Reads packed integers from at to end. While eight bytes are left a value is read without checks;
// the last bytes go through the checked read, which fails on a value that runs past end.
class PackedIntCursor {
public:
    PackedIntCursor(const quint8 *at, const quint8 *end) : m_at(at), m_end(end) {}
    // Whether n more values can be read without checks.
    bool roomFor(int n) const { return m_end - m_at >= n * kPackedIntReadAhead; }
    quint32 unchecked()
    {
        int length;
        const qint32 v = packedInt4Unchecked(m_at, length);
        m_at += length;
        return quint32(v);
    }
    bool checked(quint32 &v)
    {
        int length = 0;
        const std::optional<qint32> r = packedInt4At(m_at, m_end, length);
        if (!r)
            return false;
        m_at += length;
        v = quint32(*r);
        return true;
    }

private:
    const quint8 *m_at;
    const quint8 *const m_end;
};

// The first point of a list at pos: two values read whole before the view's end.
bool readFirstPoint(const ByteView &file, qint64 pos, quint32 &x, quint32 &y)
{
    if (!file.contains(pos, 1))
        return false;
    const auto *begin = reinterpret_cast<const quint8 *>(file.bytesAt(pos, 1));
    PackedIntCursor in(begin, begin + (file.end() - pos));
    return in.checked(x) && in.checked(y);
}

// Whether v lies in [low, high] (low <= high), in one comparison.
bool within(qint32 v, qint32 low, qint32 high) { return quint32(v) - quint32(low) <= quint32(high) - quint32(low); }

// The points of one form decoded at pos while they read whole and stay inside area, at most
// maxCount, written to out (room for maxCount); returns how many, and box gets their bounding box.
// A list of n points of that form matches only when its first n points are these, so one decode
// serves every count.
qint32 decodeInside(const ByteView &file, qint64 pos, bool orthogonal, bool verticalFirst, const Box &area,
                    qint32 maxCount, Point *out, Box &box)
{
    if (maxCount < 1 || !file.contains(pos, 1) || area.inverted())
        return 0;
    // Read straight from the bytes between pos and the view's end: every value is bounded by end.
    const auto *begin = reinterpret_cast<const quint8 *>(file.bytesAt(pos, 1));
    PackedIntCursor in(begin, begin + (file.end() - pos));
    quint32 x, y;
    if (!in.checked(x) || !in.checked(y) || !within(qint32(x), area.x1, area.x2) || !within(qint32(y), area.y1, area.y2))
        return 0;
    out[0] = {qint32(x), qint32(y)};
    // The box in locals: the stores into out could otherwise alias it.
    qint32 x1 = qint32(x), y1 = qint32(y), x2 = qint32(x), y2 = qint32(y);
    qint32 n = 1;
    if (orthogonal) {
        // One value per point, the axes taking turns: the other coordinate is unchanged.
        bool vertical = verticalFirst;
        while (n < maxCount) {
            quint32 d;
            if (in.roomFor(1))
                d = in.unchecked();
            else if (!in.checked(d))
                break;
            if (vertical) {
                y += d;
                if (!within(qint32(y), area.y1, area.y2))
                    break;
                y1 = qMin(y1, qint32(y));
                y2 = qMax(y2, qint32(y));
            } else {
                x += d;
                if (!within(qint32(x), area.x1, area.x2))
                    break;
                x1 = qMin(x1, qint32(x));
                x2 = qMax(x2, qint32(x));
            }
            out[n++] = {qint32(x), qint32(y)};
            vertical = !vertical;
        }
    } else {
        while (n < maxCount) {
            quint32 dx, dy;
            if (in.roomFor(2)) {
                dx = in.unchecked();
                dy = in.unchecked();
            } else if (!in.checked(dx) || !in.checked(dy)) {
                break;
            }
            x += dx;
            y += dy;
            if (!within(qint32(x), area.x1, area.x2) || !within(qint32(y), area.y1, area.y2))
                break;
            x1 = qMin(x1, qint32(x));
            y1 = qMin(y1, qint32(y));
            x2 = qMax(x2, qint32(x));
            y2 = qMax(y2, qint32(y));
            out[n++] = {qint32(x), qint32(y)};
        }
    }
    box = {x1, y1, x2, y2};
    return n;
}

// Whether a list of count points of this form can fit the bytes from pos to the end: each point takes
// at least one byte (two when not orthogonal) after the first's two.
bool fitsFile(const ByteView &file, qint64 pos, qint32 count, bool orthogonal)
{
    return 2 + qint64(count - 1) * (orthogonal ? 1 : 2) <= file.end() - pos;
}

// The first match at pos of count minCount..maxCount (2..16) points, smallest count first and, for
// each, the forms not orthogonal, orthogonal horizontal first, orthogonal vertical first.
QList<Point> firstMatchAtOffset(const ByteView &file, qint64 pos, qint64 end, qint32 minCount, qint32 maxCount,
                                const Box &rowBox, bool tolerant)
{
    minCount = qMax(minCount, 2);
    maxCount = qMin(maxCount, 16);
    if (pos < 0 || pos >= end || minCount > maxCount || !file.contains(pos, 1))
        return {};
    const Box area = searchArea(rowBox, tolerant);
    // Every form starts with the same point: one read rules out most offsets of a search.
    if (!listStartAt(file, pos).liesIn(area))
        return {};
    struct Form {
        bool orthogonal;
        bool verticalFirst;
        PointProbe points;
        Box box;
    };
    // (Not orthogonal, the first step's direction does not matter.)
    Form forms[] = {{false, false, {}, {}}, {true, false, {}, {}}, {true, true, {}, {}}};
    for (Form &f : forms) {
        Box whole;
        f.points.resize(maxCount);
        f.points.resize(decodeInside(file, pos, f.orthogonal, f.verticalFirst, area, maxCount, f.points.data(), whole));
        for (qsizetype i = 0; i < qMin<qsizetype>(f.points.size(), minCount - 1); ++i)
            f.box = i == 0 ? Box{f.points[0].x, f.points[0].y, f.points[0].x, f.points[0].y} : grown(f.box, f.points[i]);
    }
    for (qint32 count = minCount; count <= maxCount; ++count) {
        for (Form &f : forms) {
            if (f.points.size() < count)
                continue;
            f.box = grown(f.box, f.points[count - 1]);
            if (fitsFile(file, pos, count, f.orthogonal) && boxMatchesBox(f.box, rowBox, tolerant))
                return QList<Point>(f.points.cbegin(), f.points.cbegin() + count);
        }
    }
    return {};
}

} // namespace

bool boxMatches(const QList<Point> &points, const Box &rowBox, bool tolerant)
{
    return boxMatchesBox(pointsBoundingBox(points), rowBox, tolerant);
}

namespace {

// The d.count points at pos decoded within area into out, and box their bounding box; false (out
// empty, with its room) when the list cannot fit the bytes left or leaves area before its last point.
// The count is bounded by the bytes left: the list gets its room once, and the points go straight
// where they stay.
bool decodeWhole(const ByteView &file, qint64 pos, const PointListDescriptor &d, const Box &area, PointList &out,
                 Box &box)
{
    out.resize(0);
    if (d.count < 2 || !file.contains(pos, 1) || !fitsFile(file, pos, d.count, d.orthogonal))
        return false;
    if (decodeInside(file, pos, d.orthogonal, d.verticalFirst, area, d.count, out.resizeForOverwrite(d.count), box)
        == d.count)
        return true;
    out.resize(0);
    return false;
}

} // namespace

bool decodeMatching(const ByteView &file, qint64 pos, const PointListDescriptor &d, const Box &rowBox, bool tolerant,
                    PointList &out)
{
    Box box;
    if (decodeWhole(file, pos, d, searchArea(rowBox, tolerant), out, box) && boxMatchesBox(box, rowBox, tolerant))
        return true;
    out.resize(0);
    return false;
}

PointsFit decodeFit(const ByteView &file, qint64 pos, const PointListDescriptor &d, const Box &rowBox, PointList &out)
{
    // Decoded within the tolerant area: a list that leaves it leaves the box as well, and a whole
    // list whose box is the row box lies inside it.
    Box box;
    if (!decodeWhole(file, pos, d, searchArea(rowBox, true), out, box))
        return PointsFit::None;
    if (box == rowBox)
        return PointsFit::Exact;
    if (boxMatchesBox(box, rowBox, true))
        return PointsFit::Tolerant;
    out.resize(0);
    return PointsFit::None;
}

ListStart listStartAt(const ByteView &file, qint64 pos)
{
    quint32 x, y;
    return readFirstPoint(file, pos, x, y) ? ListStart{qint32(x), qint32(y), true} : ListStart{};
}

void ListStarts::cover(const ByteView &file, qint64 from, qint64 to)
{
    if (m_from < 0)
        m_from = from;
    for (qint64 p = m_from + qint64(m_starts.size()); p < to; ++p) {
        m_starts.push_back(listStartAt(file, p));
    }
}

QList<Point> smallestMatchAtOffset(const ByteView &file, qint64 pos, qint64 end, const Box &rowBox, bool tolerant,
                                   qint32 limit)
{
    return firstMatchAtOffset(file, pos, end, 2, limit, rowBox, tolerant);
}

QList<quint32> collectCandidateOffsets(const ByteView &file, qint64 subStart, qint64 subEnd, qint64 h)
{
    QList<quint32> out;
    const qint64 span = subEnd - subStart;
    // Kept in any order and made distinct once at the end: a column can hold thousands of values.
    const auto add = [&](quint32 v) {
        if (v >= 1 && v <= 0xFFFFFFFEu && qint64(v) < span)
            out.append(v);
    };
    for (qint64 at : {subStart + h, subStart + 4, subStart + 16, subStart + 12}) {
        QList<qint32> column;
        if (at >= subStart && addOffset(at, 16) <= subEnd && readColumnLoose(file, at, subEnd, column))
            for (qint32 v : column)
                add(quint32(v));
    }
    if (h > 0) {
        for (qint64 at = subStart + h + 16; at <= subStart + h + 64 && at + 4 <= subEnd && file.contains(at, 4); at += 4)
            add(file.u32At(at));
    }
    if (subStart + 20 < subEnd) {
        for (qint64 q = subStart + 4; q < subStart + 512 && q + 17 < subEnd && file.contains(q, 8); ++q) {
            if (file.u32At(q) != 0xC0000000u)
                continue;
            const quint32 w = file.u32At(q + 4);
            if (w != 1 && w != 2 && w != 4)
                continue;
            const qint64 n = qMin<qint64>(32, (subEnd - (q + 8)) / w);
            for (qint64 i = 0; i < n; ++i) {
                const std::optional<quint32> v = file.tryElement(q + 8, w, i);
                if (!v)
                    break;
                if (*v != 0)
                    add(*v);
            }
        }
    }
    std::sort(out.begin(), out.end(), std::greater<quint32>());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void fixLinearShape(ShapeRecord &r, bool fromIndex)
{
    const Box &b = r.box;
    if (b.inverted())
        return;
    if (r.kind == ShapeKind::Line && r.points.isEmpty()) {
        if (b.x1 == b.x2 || b.y1 == b.y2)
            r.points = {{b.x1, b.y1}, {b.x2, b.y2}};
        else
            r.points = {{b.x1, b.y2}, {b.x2, b.y1}};
        return;
    }
    if (r.kind == ShapeKind::Line && !fromIndex && r.points.size() == 2 && b.x1 != b.x2 && b.y1 != b.y2
        && r.points[0] == Point{b.x1, b.y1} && r.points[1] == Point{b.x2, b.y2}) {
        r.points = {{b.x1, b.y2}, {b.x2, b.y1}};
        return;
    }
    if (r.kind == ShapeKind::Polygon && !fromIndex && r.points.size() >= 3 && pointsBoundingBox(r.points) == b) {
        const Point &first = r.points.first();
        const Point &last = r.points.last();
        if (last.x < first.x || (last.x == first.x && last.y < first.y))
            std::reverse(r.points.begin(), r.points.end());
    }
}

qint32 roundCoordinate(double v)
{
    const double r = v >= 0 ? v + 0.5 : v - 0.5;
    if (!(r > -2147483649.0 && r < 2147483648.0))
        return std::numeric_limits<qint32>::min();
    return qint32(r);
}

QList<Point> ellipsePoints(const Box &box, int n)
{
    QList<Point> out;
    if (n < 1)
        return out;
    const double rx = double(qint32(quint32(box.x2) - quint32(box.x1))) * 0.5;
    const double ry = double(qint32(quint32(box.y2) - quint32(box.y1))) * 0.5;
    const double cx = double(qint32(quint32(box.x1) + quint32(box.x2))) * 0.5;
    const double cy = double(qint32(quint32(box.y1) + quint32(box.y2))) * 0.5;
    out.reserve(n + 1);
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * M_PI / n;
        out.append({roundCoordinate(rx * std::cos(a) + cx), roundCoordinate(ry * std::sin(a) + cy)});
    }
    out.append(out.first()); // close exactly; sin(2 pi) is not 0 in floating point
    return out;
}

QList<Point> arcPoints(const Box &box, double start, double end, int n)
{
    QList<Point> out;
    if (n < 1)
        return out;
    double sweep = end - start;
    if (sweep < 0)
        sweep += 2 * M_PI;
    const qint32 rx = qint32(quint32(box.x2) - quint32(box.x1)) / 2;
    const qint32 ry = qint32(quint32(box.y2) - quint32(box.y1)) / 2;
    const qint32 cx = qint32(quint32(box.x1) + quint32(box.x2)) / 2;
    const qint32 cy = qint32(quint32(box.y1) + quint32(box.y2)) / 2;
    const auto at = [&](double c, double s) {
        return Point{qint32(quint32(cx) + quint32(roundCoordinate(rx * c))),
                     qint32(quint32(cy) + quint32(roundCoordinate(ry * s)))};
    };
    double c = std::cos(start), s = std::sin(start);
    const double step = sweep / n, cs = std::cos(step), ss = std::sin(step);
    out.reserve(n + 1);
    out.append(at(c, s));
    for (int i = 1; i < n; ++i) {
        const double c2 = c * cs - s * ss;
        s = c * ss + s * cs;
        c = c2;
        out.append(at(c, s));
    }
    out.append(at(std::cos(end), std::sin(end)));
    return out;
}

QList<Point> donutPoints(Point centre, quint32 outer, quint32 hole, int n)
{
    QList<Point> out;
    if (n <= 2 || outer == 0)
        return out;
    const double step = 2 * M_PI / n, cs = std::cos(step), ss = std::sin(step);
    const auto circle = [&](double radius, bool forward) {
        QList<Point> ring;
        double c = 1, s = 0;
        for (int k = 0; k < n; ++k) {
            ring.append({roundCoordinate(centre.x + radius * c), roundCoordinate(centre.y + radius * s)});
            const double c2 = c * cs - s * ss;
            s = c * ss + s * cs;
            c = c2;
        }
        if (!forward)
            std::reverse(ring.begin() + 1, ring.end());
        ring.append(ring.first());
        return ring;
    };
    out = circle(double(outer), true);
    out += circle(double(hole), false);
    return out;
}

} // namespace oa
