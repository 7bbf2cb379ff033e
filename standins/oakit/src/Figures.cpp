// Figures: shapes standing on their rows, their making, geometry and net and pin links.
#include "DesignState.h"

#include <cmath>

namespace OpenAccess_4 {

using namespace oakit;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Maps a row's shape kind to the type every plain shape reports; each non-display kind has its own
// case, and the display kinds fall through to the invalid type.
oaTypeEnum typeOfKind(oa::ShapeKind kind)
{
    switch (kind) {
    case oa::ShapeKind::Arc: return oacArcType;
    case oa::ShapeKind::Donut: return oacDonutType;
    case oa::ShapeKind::Dot: return oacDotType;
    case oa::ShapeKind::Ellipse: return oacEllipseType;
    case oa::ShapeKind::Line: return oacLineType;
    case oa::ShapeKind::Path: return oacPathType;
    case oa::ShapeKind::PathSeg: return oacPathSegType;
    case oa::ShapeKind::Polygon: return oacPolygonType;
    case oa::ShapeKind::Rect: return oacRectType;
    case oa::ShapeKind::Text: return oacTextType;
    case oa::ShapeKind::EvalText: return oacEvalTextType;
    // A text display answers its own class's type; its row is not what tells it.
    case oa::ShapeKind::PropDisplay:
    case oa::ShapeKind::AttrDisplay:
    case oa::ShapeKind::TextOverride:
    case oa::ShapeKind::InstPropDisplay:
    case oa::ShapeKind::InstAttrDisplay: break;
    }
    return oacInvalidType;
}

// Saturates a 64-bit value to the 32-bit coordinate range, so sums such as an origin plus a large
// width pin to the edge instead of wrapping.
oaCoord clampCoord(std::int64_t v)
{
    return oaCoord(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Rounds halves away from zero before clamping, so 2.5 becomes 3 and -2.5 becomes -3.
oaCoord roundCoord(double v) { return clampCoord(std::llround(v)); }

// Copies the kit's point array into the row's list form, keeping order and duplicates; an empty
// array gives an empty list.
QList<oa::Point> rowPoints(const oaPointArray &points)
{
    QList<oa::Point> out;
    out.reserve(points.getNumElements());
    for (oaUInt4 i = 0; i < points.getNumElements(); ++i)
        out.append(oa::Point{points[i].x(), points[i].y()});
    return out;
}

// Replaces whatever the output array held with the row's points, in order.
void toArray(const QList<oa::Point> &points, oaPointArray &out)
{
    out = oaPointArray(oaUInt4(points.size()));
    for (const oa::Point &p : points)
        out.append(oaPoint(p.x, p.y));
}

void toArray(const std::vector<oaPoint> &points, oaPointArray &out)
{
    out = oaPointArray(oaUInt4(points.size()));
    for (const oaPoint &p : points)
        out.append(p);
}

// The box around the points grown by grow on every side; for (0,0) and (10,5) with grow 2 it is
// (-2,-2,12,7). An empty list gives a default box.
oa::Box pointsBox(const QList<oa::Point> &points, std::int64_t grow)
{
    if (points.isEmpty())
        return oa::Box{};
    std::int64_t l = points[0].x, b = points[0].y, r = l, t = b;
    for (const oa::Point &p : points) {
        l = std::min<std::int64_t>(l, p.x), r = std::max<std::int64_t>(r, p.x);
        b = std::min<std::int64_t>(b, p.y), t = std::max<std::int64_t>(t, p.y);
    }
    return oa::Box{clampCoord(l - grow), clampCoord(b - grow), clampCoord(r + grow), clampCoord(t + grow)};
}

// The outline of a centre line widened by half the width on each side, its ends extended as given.
std::vector<oaPoint> widenedOutline(const QList<oa::Point> &line, double width, double beginExt, double endExt)
{
    // The outline runs forward along the left side and back along the right, giving one closed
    // ring of 2 × (distinct points) corners.
    std::vector<oaPoint> out;
    if (line.size() < 2)
        return out;
    const double h = width / 2;
    struct V
    {
        double x, y;
    };
    std::vector<V> pts;
    // Consecutive repeated points are dropped so no segment has zero length, which would divide by
    // zero in unit.
    for (const oa::Point &p : line)
        if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y)
            pts.push_back(V{double(p.x), double(p.y)});
    // A line whose points are all the same leaves one point and yields an empty outline.
    if (pts.size() < 2)
        return out;
    const auto unit = [](V a, V b) {
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        return V{dx / len, dy / len};
    };
    // The ends are pushed outward along their first and last segment before widening; for
    // (0,0)-(100,0) with extension 5 the centre line becomes (-5,0)-(105,0).
    V d0 = unit(pts[0], pts[1]);
    pts[0] = V{pts[0].x - d0.x * beginExt, pts[0].y - d0.y * beginExt};
    V dn = unit(pts[pts.size() - 2], pts.back());
    pts.back() = V{pts.back().x + dn.x * endExt, pts.back().y + dn.y * endExt};
    std::vector<V> left, right;
    // At an end point the missing neighbour segment is taken to equal the one present, so the
    // corner is square to that segment.
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const V in = i > 0 ? unit(pts[i - 1], pts[i]) : unit(pts[0], pts[1]);
        const V outd = i + 1 < pts.size() ? unit(pts[i], pts[i + 1]) : in;
        // The miter direction; a sharp turn is capped at twice the half width.
        V n{-(in.y + outd.y), in.x + outd.x};
        // The two directions cancel only on a full reversal, where the plain perpendicular of the
        // incoming segment is used instead.
        double len = std::hypot(n.x, n.y);
        if (len < 1e-9) {
            n = V{-in.y, in.x};
            len = 1;
        }
        n = V{n.x / len, n.y / len};
        // The cosine of half the turn; a straight run gives 1 and miter h, a right-angle turn
        // gives about 0.707 and miter about 1.414·h, and anything below 0.5 is held at 2·h.
        const double cosHalf = n.x * -in.y + n.y * in.x;
        const double miter = std::min(h / std::max(cosHalf, 0.5), 2 * h);
        left.push_back(V{pts[i].x + n.x * miter, pts[i].y + n.y * miter});
        right.push_back(V{pts[i].x - n.x * miter, pts[i].y - n.y * miter});
    }
    for (const V &v : left)
        out.push_back(oaPoint(roundCoord(v.x), roundCoord(v.y)));
    // The right side is appended in reverse so the ring does not cross itself.
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        out.push_back(oaPoint(roundCoord(it->x), roundCoord(it->y)));
    return out;
}

// A rough box of a text: the kit keeps no font metrics.
oa::Box estimatedTextBox(const oaString &text, const oaPoint &origin, oaDist height, int align)
{
    // A zero height is taken as 1 so the estimate never collapses to a point.
    const std::int64_t h = height ? height : 1;
    // Each character counts as six tenths of the height: "ABCD" at height 10 is 24 wide.
    const std::int64_t w = std::max<std::int64_t>(1, std::int64_t(text.text().size()) * h * 6 / 10);
    const int column = align / 3, row = align % 3; // left/centre/right, upper/centre/lower
    // With alignment 4 (column 1, row 1) and that text, the box starts 12 left and 5 below the
    // origin, so the origin sits at its centre.
    const std::int64_t x0 = origin.x() - (column == 1 ? w / 2 : column == 2 ? w : 0);
    const std::int64_t y0 = origin.y() - (row == 0 ? h : row == 1 ? h / 2 : 0);
    return oa::Box{clampCoord(x0), clampCoord(y0), clampCoord(x0 + w), clampCoord(y0 + h)};
}

} // namespace

namespace oakit {

// The two box forms hold the same four coordinates in the order left, bottom, right, top; no
// normalising is done in either direction.
oa::Box boxOf(const oaBox &box) { return oa::Box{box.left(), box.bottom(), box.right(), box.top()}; }

oaBox kitBox(const oa::Box &box) { return oaBox(box.x1, box.y1, box.x2, box.y2); }

// Samples segments+1 points from start to stop on the ellipse inscribed in the box, so the first
// and last points are the two ends of the arc; a segment count below 1 is taken as 1.
std::vector<oaPoint> arcOutline(const oaBox &box, double start, double stop, int segments)
{
    std::vector<oaPoint> out;
    const int n = std::max(1, segments);
    const double cx = (double(box.left()) + box.right()) / 2, cy = (double(box.bottom()) + box.top()) / 2;
    const double rx = (double(box.right()) - box.left()) / 2, ry = (double(box.top()) - box.bottom()) / 2;
    double span = stop - start;
    // The sweep is made positive by adding full turns, so equal angles give a full turn and start
    // π/2, stop 0 gives 3π/2.
    while (span <= 0)
        span += 2 * kPi;
    for (int i = 0; i <= n; ++i) {
        const double a = start + span * i / n;
        out.push_back(oaPoint(roundCoord(cx + rx * std::cos(a)), roundCoord(cy + ry * std::sin(a))));
    }
    return out;
}

std::vector<oaPoint> ellipseOutline(const oaBox &box, int segments)
{
    // The last point is set to the first so the ring closes exactly even though the sine and
    // cosine of a full turn carry floating error.
    std::vector<oaPoint> out = arcOutline(box, 0, 2 * kPi, segments);
    if (!out.empty())
        out.back() = out.front();
    return out;
}

oa::ShapeRecord &newRow(oaBlock *block)
{
    // The rows live in a deque because adding at its end keeps references to earlier rows valid,
    // and each shape keeps a pointer to its own row.
    block->state().rows.emplace_back();
    return block->state().rows.back();
}

void registerShape(oaBlock *block, oaShape *shape)
{
    // The block's owned list takes ownership and sets the shape's block; the shapes list is the
    // lookup order that gives new shapes their row index.
    block->state().adopt(std::unique_ptr<oaShape>(shape), block);
    block->state().shapes.push_back(shape);
}

template <class S>
S *newShape(oaBlock *block, oa::ShapeKind kind, oaLayerNum layer, oaPurposeNum purpose, oa::ShapeRecord row)
{
    // The writable check comes first so a refused change adds nothing, and loading comes before
    // the index is taken so the file's shapes are already counted in shapes.
    kitCall();
    writableDesignOf(block);
    ensureLoaded(block);
    row.kind = kind;
    row.layer = qint32(layer);
    row.purpose = qint32(purpose);
    row.hasLpp = true;
    // The row's index is the shape's position in shapes: with 7 shapes loaded, the new one is row
    // 7 and is pushed as entry 7.
    row.row = qint32(block->state().shapes.size());
    oa::ShapeRecord &stored = newRow(block);
    stored = std::move(row);
    // The shape holds no geometry of its own; every getter reads through rec, the row just stored
    // in the block.
    S *shape = new S;
    shape->rec = &stored;
    registerShape(block, shape);
    return shape;
}

} // namespace oakit

// --- figures and their links --------------------------------------------------------------------

void oaFig::destroy()
{
    kitCall();
    // Destroying twice is an error rather than a no-op.
    if (!isValid())
        fail(QStringLiteral("the %1 was destroyed already").arg(getType().getName().text()));
    writableDesignOf(block);
    // Net links are only cleared on the figure, while pin links are two-way, so the figure is also
    // taken off its pin's figure list to keep that list free of dead figures.
    if (auto *conn = dynamic_cast<oaConnFig *>(this))
        conn->net = nullptr;
    if (auto *pinFig = dynamic_cast<oaPinFig *>(this)) {
        if (pinFig->pin)
            pinFig->pin->figs.erase(std::remove(pinFig->pin->figs.begin(), pinFig->pin->figs.end(), pinFig),
                                    pinFig->pin->figs.end());
        pinFig->pin = nullptr;
    }
    // The object stays in the block's owned list after this; only its validity changes.
    markDead();
}

oaBoolean oaConnFig::hasNet() const
{
    kitCall();
    // A stored net may since have been destroyed, so validity is checked on each read instead of
    // the link being cleared when the net dies.
    return net && net->isValid();
}

oaNet *oaConnFig::getNet() const
{
    kitCall();
    return net && net->isValid() ? net : nullptr;
}

void oaConnFig::addToNet(oaNet *target)
{
    kitCall();
    writableDesignOf(block);
    // The target must be live and in this figure's own block; a valid target replaces any earlier
    // net, with no list to update on the net side.
    if (!target || !target->isValid() || target->block != block)
        fail(QStringLiteral("the net is not in the figure's block"));
    net = target;
}

void oaConnFig::removeFromNet()
{
    kitCall();
    writableDesignOf(block);
    // Succeeds also when the figure has no net.
    net = nullptr;
}

oaBoolean oaPinFig::hasPin() const
{
    kitCall();
    return pin && pin->isValid();
}

oaPin *oaPinFig::getPin() const
{
    kitCall();
    return pin && pin->isValid() ? pin : nullptr;
}

void oaPinFig::addToPin(oaPin *target)
{
    kitCall();
    writableDesignOf(block);
    if (!target || !target->isValid() || target->block != block)
        fail(QStringLiteral("the pin is not in the figure's block"));
    // Adding to the current pin returns early so the figure is never listed twice in the pin's
    // list.
    if (pin == target)
        return;
    // Moving to another pin first takes the figure off the old pin's list, keeping each figure
    // listed only on the pin it points to.
    if (pin)
        pin->figs.erase(std::remove(pin->figs.begin(), pin->figs.end(), this), pin->figs.end());
    pin = target;
    target->figs.push_back(this);
}

void oaPinFig::removeFromPin()
{
    kitCall();
    writableDesignOf(block);
    // Succeeds also when the figure has no pin; the list is only touched when there is one.
    if (pin)
        pin->figs.erase(std::remove(pin->figs.begin(), pin->figs.end(), this), pin->figs.end());
    pin = nullptr;
}

// The type comes from the row's kind; display kinds give the invalid type here.
oaType oaShape::getType() const { return typeOfKind(rec->kind); }

void oaShape::getBBox(oaBox &out) const
{
    kitCall();
    // A text row with an inverted box has no extent, and its box is then reported as the single
    // point at its origin; every other row reports its stored box as is.
    if (rec->box.inverted() && (rec->kind == oa::ShapeKind::Text || rec->kind == oa::ShapeKind::EvalText))
        out = oaBox(rec->origin().x, rec->origin().y, rec->origin().x, rec->origin().y);
    else
        out = kitBox(rec->box);
}

oaLayerNum oaShape::getLayerNum() const
{
    kitCall();
    return oaLayerNum(rec->layer);
}

oaPurposeNum oaShape::getPurposeNum() const
{
    kitCall();
    // The reader keeps no number for the reserved purposes: a file's reserved purpose reads as
    // drawing (-1), as the reader's own report shows it.
    if (rec->reservedPurpose)
        return 0xFFFFFFFFu;
    return oaPurposeNum(rec->purpose);
}

// --- shape kinds ----------------------------------------------------------------------------------

oaRect *oaRect::create(oaBlock *block, oaLayerNum layer, oaPurposeNum purpose, const oaBox &box)
{
    // The box is stored exactly as given, whatever the order of its corners.
    oa::ShapeRecord row;
    row.box = boxOf(box);
    return newShape<oaRect>(block, oa::ShapeKind::Rect, layer, purpose, std::move(row));
}

oaPolygon *oaPolygon::create(oaBlock *block, oaLayerNum layer, oaPurposeNum purpose, const oaPointArray &points)
{
    // Fewer than three points is refused before any row is made; kitCall is made here only on the
    // failing path, since newShape makes it on success.
    if (points.getNumElements() < 3) {
        kitCall();
        fail(QStringLiteral("a polygon needs at least three points"));
    }
    oa::ShapeRecord row;
    row.points = rowPoints(points);
    // The box is the plain extent of the points, with no growth.
    row.box = pointsBox(row.points, 0);
    return newShape<oaPolygon>(block, oa::ShapeKind::Polygon, layer, purpose, std::move(row));
}

void oaPolygon::getPoints(oaPointArray &out) const
{
    kitCall();
    toArray(rec->points, out);
}

oaUInt4 oaPolygon::getNumPoints() const
{
    kitCall();
    return oaUInt4(rec->points.size());
}

oaLine *oaLine::create(oaBlock *block, oaLayerNum layer, oaPurposeNum purpose, const oaPointArray &points)
{
    // A line needs two points, one fewer than a polygon.
    if (points.getNumElements() < 2) {
        kitCall();
        fail(QStringLiteral("a line needs at least two points"));
    }
    oa::ShapeRecord row;
    row.points = rowPoints(points);
    row.box = pointsBox(row.points, 0);
    return newShape<oaLine>(block, oa::ShapeKind::Line, layer, purpose, std::move(row));
}

void oaLine::getPoints(oaPointArray &out) const
{
    kitCall();
    toArray(rec->points, out);
}

oaPath *oaPath::create(oaBlock *block, oaLayerNum layer, oaPurposeNum purpose, oaDist width,
                       const oaPointArray &points, const oaPathStyle &style, oaDist beginExt, oaDist endExt)
{
    if (points.getNumElements() < 2) {
        kitCall();
        fail(QStringLiteral("a path needs at least two points"));
    }
    oa::ShapeRecord row;
    row.points = rowPoints(points);
    // The box is grown by half the width to take in the sides, using integer division, so width 5
    // grows it by 2; the end extensions are not added.
    row.box = pointsBox(row.points, width / 2);
    row.width = qint32(width);
    row.widthSet = true;
    row.pathStyle = quint8(style.value());
    // Each extension is kept in one byte, so values above 255 are stored and read back as 255.
    row.beginExt = quint8(std::min<oaDist>(beginExt, 255));
    row.endExt = quint8(std::min<oaDist>(endExt, 255));
    oaPath *path = newShape<oaPath>(block, oa::ShapeKind::Path, layer, purpose, std::move(row));
    return path;
}

void oaPath::getPoints(oaPointArray &out) const
{
    kitCall();
    toArray(rec->points, out);
}

oaDist oaPath::getWidth() const
{
    kitCall();
    return oaDist(rec->width);
}

oaPathStyle oaPath::getStyle() const
{
    kitCall();
    return oaPathStyle(rec->pathStyle);
}

oaDist oaPath::getBeginExt() const
{
    kitCall();
    return rec->beginExt;
}

oaDist oaPath::getEndExt() const
{
    kitCall();
    return rec->endExt;
}

void oaPath::convertToPolygon(oaPointArray &out) const
{
    kitCall();
    const double half = double(rec->width) / 2;
    double b = 0, e = 0;
    // Styles 1 and 2 extend each end by half the width and style 3 by the stored extensions; any
    // other style leaves the ends flush. Width 10 on (0,0)-(100,0) with extensions 5 gives
    // (-5,5),(105,5),(105,-5),(-5,-5).
    switch (rec->pathStyle) {
    case 1:
    case 2: b = e = half; break; // round ends are approximated by square ones
    case 3: b = rec->beginExt, e = rec->endExt; break;
    default: break;
    }
    toArray(widenedOutline(rec->points, rec->width, b, e), out);
}

oaPathSeg *oaPathSeg::create(oaBlock *block, oaLayerNum layer, oaPurposeNum purpose, const oaPoint &begin,
                             const oaPoint &end, const oaSegStyle &style)
{
    oa::ShapeRecord row;
    row.points = {oa::Point{begin.x(), begin.y()}, oa::Point{end.x(), end.y()}};
    // The segment's width lives in its style; the row keeps a copy of it for the box and the
    // stored width.
    row.box = pointsBox(row.points, style.getWidth() / 2);
    row.width = qint32(style.getWidth());
    row.widthSet = true;
    oaPathSeg *seg = newShape<oaPathSeg>(block, oa::ShapeKind::PathSeg, layer, purpose, std::move(row));
    // The style is kept on the object, not the row, and getBoundary reads its width from here.
    seg->style = style;
    return seg;
}

void oaPathSeg::getPoints(oaPoint &begin, oaPoint &end) const
{
    kitCall();
    // An empty point list gives default points for both ends.
    begin = rec->points.isEmpty() ? oaPoint() : oaPoint(rec->points.first().x, rec->points.first().y);
    end = rec->points.isEmpty() ? oaPoint() : oaPoint(rec->points.last().x, rec->points.last().y);
}

void oaPathSeg::getBoundary(oaPointArray &out) const
{
    kitCall();
    const double half = double(style.getWidth()) / 2;
    // A begin or end style of 1 extends that end by half the width; any other value leaves it
    // flush.
    const double b = style.getBeginStyle() == 1 ? half : 0, e = style.getEndStyle() == 1 ? half : 0;
    toArray(widenedOutline(rec->points, style.getWidth(), b, e), out);
}

oaDot *oaDot::create(oaBlock *block, oaLayerNum layer, oaPurposeNum purpose, const oaPoint &location, oaDist width,
                     oaDist height)
{
    oa::ShapeRecord row;
    const std::int64_t x = location.x(), y = location.y();
    // The right edge is left plus the full width, so an odd width keeps its size: width 5 at x 0
    // gives -2 to 3.
    row.box = oa::Box{clampCoord(x - width / 2), clampCoord(y - height / 2), clampCoord(x - width / 2 + width),
                      clampCoord(y - height / 2 + height)};
    return newShape<oaDot>(block, oa::ShapeKind::Dot, layer, purpose, std::move(row));
}

void oaDot::getLocation(oaPoint &out) const
{
    kitCall();
    // Location, width and height are all derived again from the stored box, so the location is its
    // centre.
    out = kitBox(rec->box).getCenter();
}

oaDist oaDot::getWidth() const
{
    kitCall();
    return kitBox(rec->box).getWidth();
}

oaDist oaDot::getHeight() const
{
    kitCall();
    return kitBox(rec->box).getHeight();
}

oaEllipse *oaEllipse::create(oaBlock *block, oaLayerNum layer, oaPurposeNum purpose, const oaBox &box)
{
    oa::ShapeRecord row;
    row.box = boxOf(box);
    return newShape<oaEllipse>(block, oa::ShapeKind::Ellipse, layer, purpose, std::move(row));
}

void oaEllipse::convertToPolygon(oaPointArray &out, oaUInt4 numSegments) const
{
    kitCall();
    // The segment count is held between 3 and 4096; the ring has one more point than segments, its
    // last equal to its first.
    toArray(ellipseOutline(kitBox(rec->box), int(std::clamp<oaUInt4>(numSegments, 3, 4096))), out);
}

oaArc *oaArc::create(oaBlock *block, oaLayerNum layer, oaPurposeNum purpose, const oaBox &ellipseBox,
                     oaDouble startAngle, oaDouble stopAngle)
{
    oa::ShapeRecord row;
    row.box = boxOf(ellipseBox);
    // The angles are kept on the object rather than the row; the row holds only the ellipse box.
    oaArc *arc = newShape<oaArc>(block, oa::ShapeKind::Arc, layer, purpose, std::move(row));
    arc->startAngle = startAngle;
    arc->stopAngle = stopAngle;
    return arc;
}

void oaArc::getEllipseBBox(oaBox &out) const
{
    kitCall();
    out = kitBox(rec->box);
}

void oaArc::getPoints(oaPointArray &out, oaUInt4 numSegments) const
{
    kitCall();
    // An arc may have a single segment, unlike the closed shapes, and its points are left open.
    toArray(arcOutline(kitBox(rec->box), startAngle, stopAngle, int(std::clamp<oaUInt4>(numSegments, 1, 4096))), out);
}

oaDonut *oaDonut::create(oaBlock *block, oaLayerNum layer, oaPurposeNum purpose, const oaPoint &center,
                         oaDist radius, oaDist holeRadius)
{
    // A hole equal to or larger than the radius is refused before any row is made.
    if (holeRadius >= radius) {
        kitCall();
        fail(QStringLiteral("a donut's hole must be smaller than the donut"));
    }
    oa::ShapeRecord row;
    const std::int64_t x = center.x(), y = center.y(), r = radius;
    // Only the outer circle's box is stored; the radius is read back as half its width, and the
    // hole radius is kept on the object.
    row.box = oa::Box{clampCoord(x - r), clampCoord(y - r), clampCoord(x + r), clampCoord(y + r)};
    oaDonut *donut = newShape<oaDonut>(block, oa::ShapeKind::Donut, layer, purpose, std::move(row));
    donut->holeRadius = holeRadius;
    return donut;
}

void oaDonut::getCenter(oaPoint &out) const
{
    kitCall();
    out = kitBox(rec->box).getCenter();
}

oaDist oaDonut::getRadius() const
{
    kitCall();
    return kitBox(rec->box).getWidth() / 2;
}

void oaDonut::convertToPolygon(oaPointArray &out, oaUInt4 numSegments) const
{
    kitCall();
    const int n = int(std::clamp<oaUInt4>(numSegments, 3, 4096));
    const oaBox box = kitBox(rec->box);
    const oaPoint c = box.getCenter();
    const std::int64_t h = holeRadius;
    std::vector<oaPoint> points = ellipseOutline(box, n);
    // The hole is a circle of holeRadius around the outer box's centre, sampled with the same
    // segment count.
    std::vector<oaPoint> hole = ellipseOutline(
        oaBox(clampCoord(c.x() - h), clampCoord(c.y() - h), clampCoord(c.x() + h), clampCoord(c.y() + h)), n);
    // The hole ring is appended in reverse so it runs against the outer ring, giving one list of
    // 2·n+2 points for n segments.
    points.insert(points.end(), hole.rbegin(), hole.rend());
    toArray(points, out);
}

// --- texts ------------------------------------------------------------------------------------------

namespace {

oa::ShapeRecord textRow(const oaString &text, const oaPoint &origin, const oaTextAlign &align, const oaOrient &orient,
                        const oaFont &font, oaDist height, oaBoolean overbar, oaBoolean visible, oaBoolean drafting)
{
    oa::ShapeRecord row;
    // Every text field is filled here; the alignment is marked as set so it reads back as given
    // rather than as a default.
    oa::TextFields &t = row.editText();
    t.text = text.text();
    t.origin = oa::Point{origin.x(), origin.y()};
    t.height = qint32(height);
    t.alignment = quint8(align.value());
    t.alignmentSet = true;
    t.orientation = quint8(orient.value());
    // A value outside the kit's fonts reads back as the default font, as its name would.
    t.font = quint8(font.value() >= 0 && font.value() < oaFontTraits::count ? font.value() : oaFont().value());
    t.overbar = overbar;
    t.visible = visible;
    t.drafting = drafting;
    // The box is only an estimate from the text length and height, which getBBox then reports.
    row.box = estimatedTextBox(text, origin, height, align.value());
    return row;
}

oaFont fontOfName(const QString &name)
{
    // Fonts are looked up by their stored name; a name that matches no known font gives the
    // default font.
    for (int i = 0; i < oaFontTraits::count; ++i)
        if (name == QLatin1String(oaFontTraits::names[i]))
            return oaFont(i);
    return oaFont();
}

// What a property display shows of its property in that format.
oaString propDisplayText(const oaProp *prop, const oaTextDisplayFormat &format)
{
    oaString name, value;
    prop->getName(name);
    prop->getValue(value);
    // Format 0 shows the name, 1 the value, and any other the two joined as name=value.
    switch (format.value()) {
    case 0: return name;
    case 1: return value;
    default: return oaString(name.bytes() + '=' + value.bytes());
    }
}

// The block a display of this object goes in: the object's own, or the top block of a design.
oaBlock *displayBlock(const oaObject *object, const char *what)
{
    // An object of a block gives its own block; a design gives its top block; anything else, or a
    // destroyed object, fails.
    if (const auto *owned = dynamic_cast<const oaBlockObject *>(object); owned && owned->isValid() && owned->block)
        return owned->block;
    if (const auto *design = dynamic_cast<const oaDesign *>(object); design && design->isValid())
        if (oaBlock *top = design->getTopBlock())
            return top;
    kitCall();
    fail(QStringLiteral("%1 needs an object of a block").arg(QLatin1String(what)));
}

} // namespace

oaText *oaText::create(oaBlock *block, oaLayerNum layer, oaPurposeNum purpose, const oaString &text,
                       const oaPoint &origin, const oaTextAlign &align, const oaOrient &orient, const oaFont &font,
                       oaDist height, oaBoolean overbar, oaBoolean visible, oaBoolean drafting)
{
    // Plain texts keep the text they were given; nothing ties them to another object.
    return newShape<oaText>(block, oa::ShapeKind::Text, layer, purpose,
                            textRow(text, origin, align, orient, font, height, overbar, visible, drafting));
}

void oaText::getText(oaString &out) const
{
    kitCall();
    // The stored text is read back as kept in the row.
    out = toKitString(rec->text());
}

void oaText::getOrigin(oaPoint &out) const
{
    kitCall();
    out = oaPoint(rec->origin().x, rec->origin().y);
}

oaDist oaText::getHeight() const
{
    kitCall();
    return oaDist(rec->height());
}

oaTextAlign oaText::getAlignment() const
{
    kitCall();
    return oaTextAlign(rec->alignment());
}

oaOrient oaText::getOrient() const
{
    kitCall();
    return oaOrient(rec->orientation());
}

oaFont oaText::getFont() const
{
    kitCall();
    // The font is found again from its stored name, so a font outside the known names reads back
    // as the default.
    return fontOfName(rec->fontName());
}

oaBoolean oaText::hasOverbar() const
{
    kitCall();
    return rec->overbar();
}

oaBoolean oaText::isVisible() const
{
    kitCall();
    return rec->visible();
}

oaBoolean oaText::isDrafting() const
{
    kitCall();
    return rec->drafting();
}

oaEvalText *oaEvalText::create(oaBlock *block, oaLayerNum layer, oaPurposeNum purpose, const oaString &text,
                               const oaPoint &origin, const oaTextAlign &align, const oaOrient &orient,
                               const oaFont &font, oaDist height, const oaString &evaluator, oaBoolean overbar,
                               oaBoolean visible, oaBoolean drafting)
{
    oaEvalText *t = newShape<oaEvalText>(block, oa::ShapeKind::EvalText, layer, purpose,
                                         textRow(text, origin, align, orient, font, height, overbar, visible, drafting));
    t->evaluator = evaluator;
    return t;
}

void oaTextDisplay::getText(oaString &out) const
{
    kitCall();
    // An attribute display of a name shows the object's current name.
    if (const auto *attr = dynamic_cast<const oaAttrDisplay *>(this); attr && attr->attribute == 0 && attr->object
        && attr->object->isValid()) {
        oaName name;
        // An object that is none of a term, net or instance leaves the name empty, so the display
        // shows empty text.
        if (const auto *term = dynamic_cast<const oaTerm *>(attr->object))
            name = term->name;
        else if (const auto *net = dynamic_cast<const oaNet *>(attr->object))
            name = net->name;
        else if (const auto *inst = dynamic_cast<const oaInst *>(attr->object))
            name = inst->name;
        out = oaString(name.text());
        return;
    }
    const oaProp *prop = nullptr;
    // Property displays show the property as it is now, so a changed value shows without updating
    // the row.
    if (const auto *shown = dynamic_cast<const oaPropDisplay *>(this))
        prop = shown->prop;
    else if (const auto *shown = dynamic_cast<const oaInstPropDisplay *>(this))
        prop = shown->prop;
    if (prop && prop->isValid()) {
        out = propDisplayText(prop, format);
        return;
    }
    // A display whose property or object is gone shows the text stored when it was made.
    out = toKitString(rec->text());
}

void oaTextDisplay::getOrigin(oaPoint &out) const
{
    kitCall();
    out = oaPoint(rec->origin().x, rec->origin().y);
}

oaDist oaTextDisplay::getHeight() const
{
    kitCall();
    return oaDist(rec->height());
}

oaTextAlign oaTextDisplay::getAlignment() const
{
    kitCall();
    return oaTextAlign(rec->alignment());
}

oaOrient oaTextDisplay::getOrient() const
{
    kitCall();
    return oaOrient(rec->orientation());
}

oaFont oaTextDisplay::getFont() const
{
    kitCall();
    return fontOfName(rec->fontName());
}

oaBoolean oaTextDisplay::isVisible() const
{
    kitCall();
    return rec->visible();
}

oaAttrDisplay *oaAttrDisplay::create(oaObject *object, int attribute, oaLayerNum layer, oaPurposeNum purpose,
                                     const oaPoint &origin, const oaTextAlign &align, const oaOrient &orient,
                                     const oaFont &font, oaDist height, const oaTextDisplayFormat &format,
                                     oaBoolean overbar, oaBoolean visible, oaBoolean drafting)
{
    // The object must be live and in a block, which is also where the display is put.
    const auto *owned = dynamic_cast<const oaBlockObject *>(object);
    if (!owned || !owned->isValid() || !owned->block) {
        kitCall();
        fail(QStringLiteral("an attribute display needs an object of a block"));
    }
    oaName name;
    if (const auto *term = dynamic_cast<const oaTerm *>(object))
        name = term->name;
    else if (const auto *net = dynamic_cast<const oaNet *>(object))
        name = net->name;
    else if (const auto *inst = dynamic_cast<const oaInst *>(object))
        name = inst->name;
    // The display is made as a text row holding the name at the time; getText then shows the
    // current name for attribute 0.
    oaAttrDisplay *display =
        newShape<oaAttrDisplay>(owned->block, oa::ShapeKind::Text, layer, purpose,
                                   textRow(oaString(name.text()), origin, align, orient, font, height, overbar,
                                           visible, drafting));
    display->object = object;
    display->attribute = attribute;
    display->format = format;
    return display;
}

oaPropDisplay *oaPropDisplay::create(oaProp *prop, oaLayerNum layer, oaPurposeNum purpose, const oaPoint &origin,
                                     const oaTextAlign &align, const oaOrient &orient, const oaFont &font,
                                     oaDist height, const oaTextDisplayFormat &format, oaBoolean overbar,
                                     oaBoolean visible, oaBoolean drafting)
{
    // A missing or destroyed property gives no owner, so displayBlock fails before propDisplayText
    // would read it.
    oaBlock *block = displayBlock(prop && prop->isValid() ? prop->owner : nullptr, "a property display");
    auto *display = newShape<oaPropDisplay>(block, oa::ShapeKind::Text, layer, purpose,
                                            textRow(propDisplayText(prop, format), origin, align, orient, font,
                                                    height, overbar, visible, drafting));
    display->prop = prop;
    display->format = format;
    return display;
}

oaTextOverride *oaTextOverride::create(oaInst *inst, oaTextDisplay *masterDisplay, oaLayerNum layer,
                                       oaPurposeNum purpose, const oaPoint &origin, const oaTextAlign &align,
                                       const oaOrient &orient, const oaFont &font, oaDist height, oaBoolean overbar,
                                       oaBoolean visible, oaBoolean drafting)
{
    // The instance's block is checked before the master display, so an instance outside any block
    // is reported first.
    oaBlock *block = displayBlock(inst, "a text override");
    if (!masterDisplay || !masterDisplay->isValid()) {
        kitCall();
        fail(QStringLiteral("a text override needs a text display of the instance's master"));
    }
    oaString text;
    // The override starts with the text the master display shows now, and takes its format from
    // it.
    masterDisplay->getText(text);
    auto *display = newShape<oaTextOverride>(block, oa::ShapeKind::Text, layer, purpose,
                                             textRow(text, origin, align, orient, font, height, overbar, visible,
                                                     drafting));
    display->inst = inst;
    display->masterDisplay = masterDisplay;
    display->format = masterDisplay->format;
    return display;
}

oaInstPropDisplay *oaInstPropDisplay::create(oaInst *inst, oaProp *prop, oaLayerNum layer, oaPurposeNum purpose,
                                             const oaPoint &origin, const oaTextAlign &align, const oaOrient &orient,
                                             const oaFont &font, oaDist height, const oaTextDisplayFormat &format,
                                             oaBoolean overbar, oaBoolean visible, oaBoolean drafting)
{
    // The instance is checked before the property, and the property must be live since its text is
    // read at once.
    oaBlock *block = displayBlock(inst, "an instance property display");
    if (!prop || !prop->isValid()) {
        kitCall();
        fail(QStringLiteral("an instance property display needs a property"));
    }
    auto *display = newShape<oaInstPropDisplay>(block, oa::ShapeKind::Text, layer, purpose,
                                                textRow(propDisplayText(prop, format), origin, align, orient, font,
                                                        height, overbar, visible, drafting));
    display->inst = inst;
    display->prop = prop;
    display->format = format;
    return display;
}

oaInstAttrDisplay *oaInstAttrDisplay::create(oaInst *inst, int attribute, oaLayerNum layer, oaPurposeNum purpose,
                                             const oaPoint &origin, const oaTextAlign &align, const oaOrient &orient,
                                             const oaFont &font, oaDist height, const oaTextDisplayFormat &format,
                                             oaBoolean overbar, oaBoolean visible, oaBoolean drafting)
{
    oaBlock *block = displayBlock(inst, "an instance attribute display");
    // Attribute 0 shows the instance's cell name; any other attribute starts with empty text.
    const oaString shown = attribute == 0 ? oaString(inst->cellName.bytes()) : oaString();
    auto *display = newShape<oaInstAttrDisplay>(block, oa::ShapeKind::Text, layer, purpose,
                                                textRow(shown, origin, align, orient, font, height, overbar, visible,
                                                        drafting));
    display->inst = inst;
    display->attribute = attribute;
    display->format = format;
    return display;
}

} // namespace OpenAccess_4
