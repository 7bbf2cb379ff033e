// Conversions between the host's values and the kit's, and the trace output of the plug-in.
#include "kit/Conversions.h"

#include "PlugInTrace.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cstdarg>

using namespace OpenAccess_4;

namespace oalink {

namespace {
bool traceOn = false;
}

bool verbose() { return traceOn; }

void setVerbose(bool on) { traceOn = on; }

const oaNativeNS &nativeNS()
{
    static const oaNativeNS ns;
    return ns;
}

void trace(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    PlugInTrace::printLine(traceOn, format, args);
    va_end(args);
}

void printLine(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    PlugInTrace::printLine(true, format, args);
    va_end(args);
}

QByteArray printable(const QString &text) { return text.toLatin1(); }

} // namespace oalink

oaString toOaString(const QString &text) { return oaString(text.toLatin1()); }

namespace {

// Latin-1 would put "?" in place of each other character: a value would be stored changed, and two
// names would become one. Throws a text (the plug-in's stop form) naming what is refused.
void requireLatin1(const QString &text, const char *what)
{
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xFF; }))
        throw QStringLiteral("the %1 \"%2\" has characters outside Latin-1, which the kit cannot hold")
            .arg(QLatin1String(what), text);
}

} // namespace

oaString toOaValue(const QString &text)
{
    requireLatin1(text, "text");
    return oaString(text.toLatin1());
}

oaString toOaPath(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // Not Latin-1: it would make "?" of other characters, and the Latin-1 bytes of one name can
    // spell another directory's name in the file system's encoding.
    return oaString(QFile::encodeName(p));
}

QString oaPathText(const oaString &path) { return QFile::decodeName(path.bytes()); }

oaScalarName toOaScalarName(const QString &text)
{
    // Two names made one by Latin-1 would let a save under one overwrite the other's cell.
    requireLatin1(text, "name");
    // The kit keeps a name's bytes as they come, and files and the kit's answers hold names as
    // UTF-8: a name handed over in Latin-1 would be stored in a form no reader decodes.
    return oaScalarName(oalink::nativeNS(), text.toUtf8().constData());
}

oaName toOaName(const QString &text) { return oaName(toOaScalarName(text)); }

QString oaStringText(const oaString &text) { return QString::fromUtf8(text.bytes()); }

QString scalarNameText(const oaScalarName &name)
{
    oaString text;
    name.get(oalink::nativeNS(), text);
    return oaStringText(text);
}

QString oaNameText(const oaName &name)
{
    oaString text;
    name.get(oalink::nativeNS(), text);
    return oaStringText(text);
}

oaPoint toOaPoint(const QPoint &point) { return oaPoint(point.x(), point.y()); }

QPoint toQPoint(const oaPoint &point) { return QPoint(point.x(), point.y()); }

oaPointArray toOaPointArray(const QPolygon &points)
{
    oaPointArray out(oaUInt4(points.size()));
    for (const QPoint &p : points)
        out.append(toOaPoint(p));
    return out;
}

QPolygon toQPolygon(const oaPointArray &points)
{
    QPolygon out;
    out.reserve(int(points.getNumElements()));
    for (oaUInt4 i = 0; i < points.getNumElements(); ++i)
        out.append(toQPoint(points[i]));
    return out;
}

QString vectorToSlashText(int x, int y) { return QStringLiteral("%1/%2").arg(x).arg(y); }

QString vectorToSpacedText(int x, int y) { return QStringLiteral("%1 %2").arg(x).arg(y); }

QPoint parseVectorText(const QString &text)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return QPoint(0, 0);
    return QPoint(text.left(slash).toInt(), text.mid(slash + 1).toInt());
}

namespace {

const char *const kAlignmentNames[] = {"upper-left",    "center-left",   "lower-left",
                                       "upper-center",  "center-center", "lower-center",
                                       "upper-right",   "center-right",  "lower-right"};
// Host code (column + 4 x row) of each kit alignment.
const int kHostAlign[] = {0, 4, 8, 1, 5, 9, 2, 6, 10};
const char *const kOrientationTexts[] = {"", "R270", "R180", "R90", "R180M", "R270M", "M", "R90M"};

bool inTable(int code, int size) { return code >= 0 && code < size; }

} // namespace

QString alignmentName(int kitAlign)
{
    return inTable(kitAlign, 9) ? QString::fromLatin1(kAlignmentNames[kitAlign]) : QString();
}

int oaAlignToHost(int kitAlign) { return inTable(kitAlign, 9) ? kHostAlign[kitAlign] : -1; }

int hostAlignToOa(int hostAlign)
{
    for (int k = 0; k < 9; ++k)
        if (kHostAlign[k] == hostAlign)
            return k;
    return 0;
}

QString orientationText(int kitOrient)
{
    return inTable(kitOrient, 8) ? QString::fromLatin1(kOrientationTexts[kitOrient]) : QString();
}

int parseOrientation(const QString &text, bool *orthogonal)
{
    QString t = text.trimmed();
    bool mirror = false;
    double sum = 0;
    while (!t.isEmpty()) {
        if (t.startsWith(QLatin1Char('M'))) {
            mirror = !mirror;
            t.remove(0, 1);
        } else if (t.startsWith(QLatin1Char('R'))) {
            t.remove(0, 1);
            qsizetype end = 0;
            while (end < t.size() && !t.at(end).isLetter())
                ++end;
            sum += t.left(end).toDouble();
            t.remove(0, end);
        } else {
            t.remove(0, 1);
        }
    }
    if (orthogonal)
        *orthogonal = true;
    int quarter = 0;
    if (sum < 1e-7)
        quarter = 0;
    else if (sum == 90 || sum == 180 || sum == 270)
        quarter = int(sum);
    else {
        if (orthogonal)
            *orthogonal = false;
        oalink::trace("angle %f\n", sum);
        return 0;
    }
    switch (quarter) {
    case 90: return mirror ? 7 : 3;
    case 180: return mirror ? 4 : 2;
    case 270: return mirror ? 5 : 1;
    default: return mirror ? 6 : 0;
    }
}

int hostAngleToOrient(int degrees)
{
    long long a = degrees;
    if (a < 0)
        a += ((-a + 359) / 360) * 360;
    else if (a > 360)
        a -= ((a - 1) / 360) * 360;
    if (a < 45)
        return 0;
    if (a <= 135)
        return 1;
    if (a <= 225)
        return 2;
    if (a <= 315)
        return 3;
    return 0;
}
