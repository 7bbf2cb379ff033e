// Pure geometry helpers: box matching, bounded point searches, linear fix-ups and curve outlines.
#include <diZedeLib/shapes/ShapeGeometry.h>

#include <diZedeLib/TableView.h>

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace oa {

namespace {

bool singlePoint(const Box &b) { return b.x1 == b.x2 && b.y1 == b.y2; }

// The area every point of a matching list must lie in.
Box allowedArea(const Box &rowBox, bool tolerant)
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

bool inside(const Point &p, const Box &b) { return p.x >= b.x1 && p.x <= b.x2 && p.y >= b.y1 && p.y <= b.y2; }

} // namespace

bool boxMatches(const QList<Point> &points, const Box &rowBox, bool tolerant)
{
    const Box b = pointsBoundingBox(points);
    if (b == rowBox)
        return true;
    if (!tolerant)
        return false;
    if (singlePoint(b) && !singlePoint(rowBox))
        return false;
    const Box area = allowedArea(rowBox, true);
    return b.x1 >= area.x1 && b.y1 >= area.y1 && b.x2 <= area.x2 && b.y2 <= area.y2;
}

QList<Point> decodeMatching(const ByteView &file, qint64 pos, const PointListDescriptor &d, const Box &rowBox,
                            bool tolerant)
{
    if (d.count < 2 || !file.contains(pos, 1))
        return {};
    // Each point takes at least one byte (two when not orthogonal) after the first's two.
    const qint64 minBytes = 2 + qint64(d.count - 1) * (d.orthogonal ? 1 : 2);
    if (minBytes > file.end() - pos)
        return {};
    const Box area = allowedArea(rowBox, tolerant);
    // The count comes from the file and most probes fail within a few steps: probe on the stack and
    // make a list only of a decode that stays inside the area.
    QVarLengthArray<Point, 16> probe;
    int len = 0;
    qint64 at = pos;
    bool whole = true;
    auto next = [&]() {
        const std::optional<qint32> v = whole ? readPackedInt4(file, at, len) : std::nullopt;
        whole = v.has_value();
        at += len;
        return quint32(v.value_or(0));
    };
    Point p{qint32(next()), 0};
    p.y = qint32(next());
    if (!whole || !inside(p, area))
        return {};
    probe.append(p);
    bool vertical = d.verticalFirst;
    for (qint32 i = 1; i < d.count; ++i) {
        if (d.orthogonal) {
            const quint32 delta = next();
            (vertical ? p.y : p.x) = qint32(quint32(vertical ? p.y : p.x) + delta);
            vertical = !vertical;
        } else {
            const quint32 dx = next();
            const quint32 dy = next();
            p = {qint32(quint32(p.x) + dx), qint32(quint32(p.y) + dy)};
        }
        if (!whole || !inside(p, area))
            return {};
        probe.append(p);
    }
    const QList<Point> points(probe.cbegin(), probe.cend());
    return boxMatches(points, rowBox, tolerant) ? points : QList<Point>();
}

QList<Point> matchPointsAtOffset(const ByteView &file, qint64 pos, qint64 end, qint32 count, const Box &rowBox,
                                 bool tolerant)
{
    if (pos < 0 || pos >= end || count < 2 || count > 16)
        return {};
    for (bool orthogonal : {false, true}) {
        for (bool verticalFirst : {false, true}) {
            QList<Point> pts = decodeMatching(file, pos, {count, orthogonal, verticalFirst}, rowBox, tolerant);
            if (!pts.isEmpty())
                return pts;
        }
    }
    return {};
}

QList<Point> smallestMatchAtOffset(const ByteView &file, qint64 pos, qint64 end, const Box &rowBox, bool tolerant,
                                   qint32 limit)
{
    for (qint32 c = 2; c <= qMin(limit, 16); ++c) {
        QList<Point> pts = matchPointsAtOffset(file, pos, end, c, rowBox, tolerant);
        if (!pts.isEmpty())
            return pts;
    }
    return {};
}

QList<quint32> collectCandidateOffsets(const ByteView &file, qint64 subStart, qint64 subEnd, qint64 h)
{
    QList<quint32> out;
    const qint64 span = subEnd - subStart;
    const auto add = [&](quint32 v) {
        if (v >= 1 && v <= 0xFFFFFFFEu && qint64(v) < span && !out.contains(v))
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
    return out;
}

void fixLinearShape(ShapeRecord &r, bool fromIndex)
{
    const Box &b = r.box;
    if (b.inverted())
        return;
    if (r.kind == 4 && r.points.isEmpty()) {
        if (b.x1 == b.x2 || b.y1 == b.y2)
            r.points = {{b.x1, b.y1}, {b.x2, b.y2}};
        else
            r.points = {{b.x1, b.y2}, {b.x2, b.y1}};
        return;
    }
    if (r.kind == 4 && !fromIndex && r.points.size() == 2 && b.x1 != b.x2 && b.y1 != b.y2
        && r.points[0] == Point{b.x1, b.y1} && r.points[1] == Point{b.x2, b.y2}) {
        r.points = {{b.x1, b.y2}, {b.x2, b.y1}};
        return;
    }
    if (r.kind == 7 && !fromIndex && r.points.size() >= 3 && pointsBoundingBox(r.points) == b) {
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
