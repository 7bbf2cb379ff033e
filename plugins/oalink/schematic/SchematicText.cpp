// Texts and positions of schematic reading.
#include "schematic/SchematicText.h"

#include <cmath>

namespace oalink {

QString busBitText(QString name)
{
    name.replace(QLatin1Char('['), QLatin1Char('<'));
    name.replace(QLatin1Char(']'), QLatin1Char('>'));
    return name;
}

QString vectorBaseName(const QString &name)
{
    const qsizetype bracket = name.indexOf(QLatin1Char('['));
    // A "[" at position 0 does not count, so "[0]" is returned whole.
    return bracket > 0 ? name.left(bracket) : name;
}

int effectiveLayer(int layer, int layerLimit)
{
    // With a limit of 10, layer 9 stays 9, while 10 and -1 both become 0.
    return layer < 0 || layer >= layerLimit ? 0 : layer;
}

QString componentNameFor(const QString &cell, const QString &view)
{
    // View "schematic" of cell "inv" gives "schematic@inv".
    return view == QLatin1String("symbol") ? cell : view + QLatin1Char('@') + cell;
}

QPoint parseLabelOffset(const QString &text)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    // With no blank, or a leading blank, the result is (0,0). "3 -4" gives (3,-4), and a part that
    // is not a number counts as 0.
    if (blank <= 0)
        return QPoint(0, 0);
    return QPoint(text.left(blank).toInt(), text.mid(blank + 1).trimmed().toInt());
}

int unmirrorAlignment(int kitAlign, QString *orientation)
{
    static const int kR180M[9] = {6, 7, 8, 3, 4, 5, 0, 1, 2};
    static const int kM[9] = {2, 1, 0, 5, 4, 3, 8, 7, 6};
    const int *table = *orientation == QLatin1String("R180M") ? kR180M
                       : *orientation == QLatin1String("M")   ? kM
                                                              : nullptr;
    if (!table)
        return kitAlign;
    orientation->clear();
    // An alignment outside 0–8 is returned unchanged, yet the orientation is still cleared.
    return kitAlign >= 0 && kitAlign < 9 ? table[kitAlign] : kitAlign;
}

QPoint alignmentOffset(int kitAlign, int height, double centreFactor, double rightFactor)
{
    // An alignment outside 0–8 counts as column 0, row 2, which gives (0,0).
    const int column = kitAlign >= 0 && kitAlign < 9 ? kitAlign / 3 : 0;
    const int row = kitAlign >= 0 && kitAlign < 9 ? kitAlign % 3 : 2;
    const double factor = column == 1 ? centreFactor : column == 2 ? rightFactor : 0.0;
    const int x = int(factor * height);
    const int y = row == 0 ? -height : row == 1 ? -(height / 2) : 0;
    return QPoint(x, y);
}

QPoint rotateOffset(QPoint offset, double degrees)
{
    const double turns = degrees / 90.0;
    if (turns == std::floor(turns)) {
        // Negative turns are brought into 0–3, so -90 degrees gives 3 and (x, y) becomes (y, -x).
        switch (((long long)turns % 4 + 4) % 4) {
        case 1: return QPoint(-offset.y(), offset.x());
        case 2: return QPoint(-offset.x(), -offset.y());
        case 3: return QPoint(offset.y(), -offset.x());
        default: return offset;
        }
    }
    const double rad = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    return QPoint(int(std::round(offset.x() * c - offset.y() * s)), int(std::round(offset.x() * s + offset.y() * c)));
}

double orientationAngle(QString orientation, const QString &strip)
{
    for (QChar ch : strip)
        orientation.remove(ch);
    // A remainder that is not a number converts to 0.
    return orientation.isEmpty() ? 0.0 : orientation.toDouble();
}

} // namespace oalink
