// Alignment texts: "name;x;y;x;y;...".
#include "AlignmentMap.h"

#include <cmath>

namespace semview {

namespace {

constexpr QChar Separator = QLatin1Char(';');
// Nine parts are the name plus eight numbers, that is two design/stage pairs, so a text holding
// only one pair is dropped by decodeAlignment.
constexpr int MinimumParts = 9; // a name and four points

// Only the two characters that would break the text are escaped: every other name is stored as it is,
// so texts written before keep reading the same.
QString escapeName(QString name)
{
    // '%' is replaced first, so a name already holding "%3B" is written "%253B" and reads back as
    // "%3B" rather than as ';'.
    return name.replace(QLatin1String("%"), QLatin1String("%25")).replace(QLatin1String(";"), QLatin1String("%3B"));
}

QString unescapeName(const QString &stored)
{
    QString name;
    name.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        // Looks at up to three characters from i, and on a match i skips the two characters after
        // the '%'. "%3B" matches in either case, "%25" only as written.
        const QStringView rest = QStringView(stored).mid(i, 3);
        if (rest.compare(QLatin1String("%3B"), Qt::CaseInsensitive) == 0) {
            name += Separator;
            i += 2;
        } else if (rest == QLatin1String("%25")) {
            name += QLatin1Char('%');
            i += 2;
        } else {
            name += stored.at(i);
        }
    }
    return name;
}

double finiteNumber(const QString &text)
{
    const double value = text.toDouble();
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

QString encodeAlignment(const QString &name, const QList<QPointF> &points)
{
    QStringList parts{escapeName(name)};
    for (const QPointF &point : points) {
        parts << QString::number(point.x(), 'g', 10);
        parts << QString::number(point.y(), 'g', 10);
    }
    return parts.join(Separator);
}

void decodeAlignment(const QString &text, AlignmentMap &map)
{
    const QStringList parts = text.split(Separator, Qt::KeepEmptyParts);
    if (parts.size() < MinimumParts)
        return;
    QList<QPointF> points;
    // Takes the numbers two at a time from part 1: ten parts give four points, and the tenth part,
    // which has no partner, is dropped.
    for (qsizetype i = 1; i + 1 < parts.size(); i += 2)
        points.append(QPointF(finiteNumber(parts[i]), finiteNumber(parts[i + 1])));
    map.insert(unescapeName(parts[0]), points);
}

QStringList encodeAlignmentMap(const AlignmentMap &map)
{
    QStringList texts;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        texts << encodeAlignment(it.key(), it.value());
    return texts;
}

AlignmentMap decodeAlignmentMap(const QStringList &texts)
{
    AlignmentMap map;
    for (const QString &text : texts)
        decodeAlignment(text, map);
    return map;
}

} // namespace semview
