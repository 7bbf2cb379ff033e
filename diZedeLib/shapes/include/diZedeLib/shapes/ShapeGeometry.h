// Pure helpers of the shape geometry: box matching, point searches, linear fix-ups, curve outlines.
#pragma once

#include <diZedeLib/shapes/PackedInt.h>
#include <diZedeLib/shapes/ShapeRecord.h>

#include <QByteArray>
#include <QList>

#include <vector>

namespace oa {

// A value that may be a coordinate (not the absent marker 0xC8000000, within +-1,999,999,999).
inline bool validCoordinate(quint32 v)
{
    const qint32 s = qint32(v);
    return v != 0xC8000000u && s >= -1999999999 && s <= 1999999999;
}

// How far a tolerant match may stray outside the row box (a path's centre line lies inside its box).
constexpr qint32 kTolerantSlack = 128;

// Whether the points' bounding box equals rowBox (exact), or lies within rowBox grown by the slack
// and is not a lone point unless rowBox is one (tolerant).
bool boxMatches(const QList<Point> &points, const Box &rowBox, bool tolerant);

// Decodes a point list at pos into out and keeps it only when it has d.count points matching
// rowBox; false leaves out empty (with its room, for the next try). Gives up as soon as a point
// leaves the allowed area. Never throws.
bool decodeMatching(const ByteView &file, qint64 pos, const PointListDescriptor &d, const Box &rowBox, bool tolerant,
                    PointList &out);

// How a decoded point list fits a row box: not at all, only as a tolerant match, or exactly (which a
// tolerant match accepts too).
enum class PointsFit { None, Tolerant, Exact };

// decodeMatching for both tolerances from one decode: out keeps the points unless the fit is None.
PointsFit decodeFit(const ByteView &file, qint64 pos, const PointListDescriptor &d, const Box &rowBox, PointList &out);

// The points at pos of the smallest count 2..min(limit, 16) that match rowBox, trying for each count
// the forms not orthogonal, orthogonal horizontal first, orthogonal vertical first; empty when none.
QList<Point> smallestMatchAtOffset(const ByteView &file, qint64 pos, qint64 end, const Box &rowBox, bool tolerant,
                                   qint32 limit);
// The area every point of a list matching rowBox lies in: the box itself, grown by the slack when
// tolerant.
Box searchArea(const Box &rowBox, bool tolerant);

// The first point of the list that would start at a position. The searches try the same positions
// for every row; a list matches only when its first point lies in the row's area, so with the first
// points read once most positions are ruled out without decoding.
struct ListStart {
    qint32 x = 0, y = 0;
    bool readable = false; // false: no list can start there
    bool liesIn(const Box &area) const { return readable && x >= area.x1 && x <= area.x2 && y >= area.y1 && y <= area.y2; }
};
ListStart listStartAt(const ByteView &file, qint64 pos);

// The list starts of a run of positions.
class ListStarts {
public:
    // Reads the positions from `from` up to `to` (exclusive) not read yet; from is fixed by the first call.
    void cover(const ByteView &file, qint64 from, qint64 to);
    // False only when no list at pos can lie in area (a position not covered may).
    bool mayLieIn(qint64 pos, const Box &area) const
    {
        return pos < m_from || pos - m_from >= qint64(m_starts.size()) || m_starts[size_t(pos - m_from)].liesIn(area);
    }

private:
    qint64 m_from = -1;
    std::vector<ListStart> m_starts;
};

// Distinct 32-bit values in a sub-table that may be offsets of point data (bounded scans only), largest
// first.
QList<quint32> collectCandidateOffsets(const ByteView &file, qint64 subStart, qint64 subEnd, qint64 headerSize);

// Completes a line or polygon record: a line without points gets the box diagonal, a polygon found
// by searching is put into a canonical order.
void fixLinearShape(ShapeRecord &record, bool fromIndex);

// Rounds half away from zero; values outside 32 bits become INT32_MIN.
qint32 roundCoordinate(double v);
// A closed outline of n + 1 points (the last equals the first) of the ellipse inscribed in box.
QList<Point> ellipsePoints(const Box &box, int n = 32);
// n + 1 points from angle start to angle end (radians, counter-clockwise) on the ellipse in box.
QList<Point> arcPoints(const Box &box, double start, double end, int n = 16);
// 2n + 2 points: the outer circle, then the hole circle the other way round.
QList<Point> donutPoints(Point centre, quint32 outer, quint32 hole, int n = 20);

} // namespace oa
