// Pure geometry and text rules of schematic symbols: text anchors, label expressions, path
// outlines and port types. No signals, so they can be checked on their own.
#include "SymbolGeometry.h"

#include <QtCore/QtMath>

#include <cmath>
#include <limits>

namespace {

// A point with double coordinates, so offsets and intersections keep their fractions until the
// final clampRound.
struct PointF
{
    double x, y;
};

// Rounds half away from zero and saturates at the int limits. A NaN fails both comparisons and so
// gives the int maximum.
int clampRound(double v)
{
    const double r = std::round(v);
    if (!(r < 2147483647.0))
        return std::numeric_limits<int>::max();
    if (!(r > -2147483648.0))
        return std::numeric_limits<int>::min();
    return int(r);
}

// Width factors per character, in text heights: 0.3 for these, 0.95 for the wide set, and 0.7 for
// any other character.
const QString kNarrowCharacters = QStringLiteral("iIl[],.:;'|");
const QString kWideCharacters = QStringLiteral("MWmw@");

// Cuts toward zero (-7.75 gives -7) with the same saturation as clampRound.
int truncated(double v)
{
    return clampRound(std::trunc(v));
}

} // namespace

// An alignment code is column * 3 + row. "R180M" exchanges columns 0 and 2 and keeps the row (0
// and 6, 1 and 7). "M" exchanges 0 and 8, 2 and 6, and 3 and 5. Any other orientation leaves the
// code as it is.
int mirrorTextAlignment(int alignment, QString &orientation)
{
    if (orientation == QLatin1String("R180M")) {
        orientation.clear();
        switch (alignment) {
        case 0: return 6;
        case 1: return 7;
        case 2: return 8;
        case 6: return 0;
        case 7: return 1;
        case 8: return 2;
        default: return alignment;
        }
    }
    if (orientation == QLatin1String("M")) {
        orientation.clear();
        switch (alignment) {
        case 0: return 8;
        case 8: return 0;
        case 2: return 6;
        case 6: return 2;
        case 3: return 5;
        case 5: return 3;
        default: return alignment;
        }
    }
    return alignment;
}

QPoint textAnchorOffset(const QString &text, int h, int alignment, QString &orientation)
{
    double factor = 0.0;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        factor += kNarrowCharacters.contains(c) ? 0.3 : kWideCharacters.contains(c) ? 0.95 : 0.7;
    }
    // Mirroring comes first, so a mirrored orientation is already empty when the angle is worked
    // out below.
    alignment = mirrorTextAlignment(alignment, orientation);
    const qint64 half = qint64(h) / 2;
    const int column = alignment >= 0 && alignment <= 8 ? alignment / 3 : -1;
    const int row = alignment >= 0 && alignment <= 8 ? alignment % 3 : -1;
    double dx = 0, dy = 0;
    // For "Mil" the factor is 0.95 + 0.3 + 0.3 = 1.55. With h = 10, a centre column gives dx =
    // trunc(-7.75) = -7 and a right column gives trunc(-15.5) = -15.
    if (column == 1)
        dx = truncated((factor * -0.5) * h);
    else if (column == 2)
        dx = truncated(-factor * h);
    // Row 0 gives dy = -h and row 1 gives -h / 2 in integers (h = 9 gives -4). Row 2 and codes
    // outside 0..8 give 0.
    if (row == 0)
        dy = -double(h);
    else if (row == 1)
        dy = -double(half);

    QString angleText;
    // An orientation that still holds M keeps its digits unchanged. A rotation such as "R90"
    // becomes the negated angle "-90".
    if (orientation.contains(QLatin1Char('M'))) {
        angleText = orientation;
        angleText.remove(QLatin1Char('R'));
        angleText.remove(QLatin1Char('M'));
    } else {
        QString digits = orientation;
        digits.remove(QLatin1Char('R'));
        angleText = QString::number(-digits.toDouble(), 'g', 6);
    }
    orientation = angleText;
    const double a = qDegreesToRadians(angleText.toDouble());
    if (a == 0.0)
        return QPoint(clampRound(dx), clampRound(dy));
    // Rotates (dx, dy) by that angle. For example, (-7, -10) with "R90" uses -90 degrees and gives
    // (-10, 7).
    return QPoint(clampRound(dx * std::cos(a) - dy * std::sin(a)), clampRound(dx * std::sin(a) + dy * std::cos(a)));
}

int hostTextAlignment(int code)
{
    // Code column * 3 + row maps to row * 4 + column. For example, code 5 (column 1, row 2) gives
    // 9. Codes outside 0..8 give 0.
    static const int kHost[9] = {0, 4, 8, 1, 5, 9, 2, 6, 10};
    return code >= 0 && code <= 8 ? kHost[code] : 0;
}

QString convertLabelExpression(const QString &input, const QString &cell)
{
    QString text = input;
    // A label of several lines only has its instance and cell placeholders swapped; its bracket
    // groups stay as they are.
    if (text.contains(QLatin1Char('\n'))) {
        text.replace(QStringLiteral("[@instanceName]"), QStringLiteral("$devicename"));
        text.replace(QStringLiteral("[@cellName]"), cell);
        return text;
    }
    if (text.startsWith(QLatin1String("cds")))
        return text;
    qsizetype pos = -1;
    for (;;) {
        pos = text.indexOf(QLatin1Char('['), pos + 1);
        if (pos < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char(']'), pos + 1);
        // An unclosed bracket is skipped, and the search goes on from the next character.
        if (close < 0)
            continue;
        // The colon counts only when it comes before the closing bracket; a later colon belongs to
        // another group.
        const qsizetype colon = text.indexOf(QLatin1Char(':'), pos + 1);
        QString piece;
        if (colon >= 0 && colon < close) {
            // The name starts two past the bracket, skipping the character after it. For example,
            // "[@w:w=%]" gives name "w" and piece "w=$w", while "[@w]" without a colon gives "$w".
            const QString name = text.mid(pos + 2, qMax<qsizetype>(0, colon - pos - 2));
            piece = text.mid(colon + 1, close - colon - 1);
            piece.replace(QLatin1Char('%'), QLatin1Char('$') + name);
        } else {
            piece = text.mid(pos + 1, close - pos - 1);
            piece.replace(QLatin1Char('@'), QLatin1Char('$'));
        }
        text = text.left(pos) + piece + text.mid(close + 1);
        // Go on after what was put in: each "%" becomes "$" and the name, so a piece may be longer
        // than its brackets, and scanning it again grew a short label without end.
        pos += piece.size() - 1;
    }
    text.replace(QStringLiteral("$cellName"), cell);
    text.replace(QStringLiteral("$Cell"), cell);
    text.replace(QStringLiteral("$instanceName"), QStringLiteral("$devicename"));
    return text;
}

namespace {

// Shifts the centre line by s times the normals. Each end uses the normal of its own segment. Each
// inner point is where the two shifted neighbouring segment lines cross, found through the cross
// product c. Nearly parallel segments just take the shifted point. Needs at least two points, with
// d and n one shorter than p.
QList<PointF> offsetPolyline(const QList<PointF> &p, const QList<PointF> &d, const QList<PointF> &n, double s)
{
    const qsizetype count = p.size();
    QList<PointF> out;
    out.reserve(count);
    out << PointF{p[0].x + s * n[0].x, p[0].y + s * n[0].y};
    for (qsizetype i = 1; i + 1 < count; ++i) {
        const PointF qPrev{p[i - 1].x + s * n[i - 1].x, p[i - 1].y + s * n[i - 1].y};
        const PointF qCur{p[i].x + s * n[i].x, p[i].y + s * n[i].y};
        const double c = d[i - 1].x * d[i].y - d[i - 1].y * d[i].x;
        if (std::fabs(c) < 1e-9) {
            out << qCur;
            continue;
        }
        // t solves qPrev + t * d[i-1] = qCur + u * d[i] after both sides are crossed with d[i].
        const double t = ((qCur.x - qPrev.x) * d[i].y - (qCur.y - qPrev.y) * d[i].x) / c;
        out << PointF{qPrev.x + t * d[i - 1].x, qPrev.y + t * d[i - 1].y};
    }
    out << PointF{p[count - 1].x + s * n[count - 2].x, p[count - 1].y + s * n[count - 2].y};
    return out;
}

} // namespace

QPolygon pathOutline(const QPolygon &points, int width)
{
    QList<PointF> p;
    for (const QPoint &q : points)
        if (p.isEmpty() || p.last().x != q.x() || p.last().y != q.y())
            p << PointF{double(q.x()), double(q.y())};
    if (p.size() < 2 || width <= 0)
        return QPolygon();
    QList<PointF> d, n;
    const double half = width / 2.0;
    for (qsizetype i = 0; i + 1 < p.size(); ++i) {
        const double dx = p[i + 1].x - p[i].x, dy = p[i + 1].y - p[i].y;
        const double len = std::sqrt(dx * dx + dy * dy);
        if (len < 1e-9) {
            d << PointF{1, 0};
            n << PointF{0, -half};
        } else {
            d << PointF{dx / len, dy / len};
            // The normal is the direction turned a quarter and scaled to half the width. For
            // example, points (0, 0) and (100, 0) with width 10 give n = (0, -5).
            n << PointF{half * dy / len, -half * dx / len};
        }
    }
    const QList<PointF> left = offsetPolyline(p, d, n, 1);
    const QList<PointF> right = offsetPolyline(p, d, n, -1);
    QPolygon outline;
    // The left side runs forward and the right side backward, closing the ring. In that example
    // the outline is (0, -5), (100, -5), (100, 5), (0, 5).
    for (const PointF &q : left)
        outline << QPoint(clampRound(q.x), clampRound(q.y));
    for (qsizetype i = right.size() - 1; i >= 0; --i)
        outline << QPoint(clampRound(right[i].x), clampRound(right[i].y));
    return outline;
}

QPoint parseLabelOffset(const QString &value)
{
    // The reader hands string values over in double quotes; the offset is the text inside them.
    const bool quoted = value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'));
    const QString text = quoted ? value.mid(1, value.size() - 2) : value;
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    // This covers both no blank (-1) and a leading blank (0). Everything after the first blank
    // must be one number, so "1 2 3" gives (1, 0).
    if (blank < 1)
        return QPoint(0, 0);
    // toInt gives 0 for a part that is not a number.
    return QPoint(text.left(blank).toInt(nullptr, 10), text.mid(blank + 1).toInt(nullptr, 10));
}

