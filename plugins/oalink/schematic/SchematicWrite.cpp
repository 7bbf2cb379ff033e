// Names, types, alignments and texts of the schematic and symbol saves.
#include "schematic/SchematicWrite.h"

#include "kit/Conversions.h"

#include <cmath>

using namespace OpenAccess_4;

namespace oalink {

namespace {

// A decimal integer; a text that is not one counts 0.
int decimal(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// The text is handed to the kit as UTF-8 in the native namespace.
oaScalarName utf8Name(const QString &text) { return oaScalarName(nativeNS(), text.toUtf8().constData()); }

oaName bundleMember(const QString &part)
{
    const qsizetype lt = part.indexOf(QLatin1Char('<'));
    const qsizetype colon = lt >= 0 ? part.indexOf(QLatin1Char(':'), lt) : -1;
    const qsizetype gt = colon >= 0 ? part.indexOf(QLatin1Char('>'), colon) : -1;
    // "<start:stop>" or "<start:stop:step>" gives a vector name. Its base is the text before "<"
    // joined with the text after ">". The step is taken as its absolute value, and 0 becomes 1, so
    // "D<7:0:2>" names D from 7 to 0 in steps of 2.
    if (lt >= 0 && colon > lt && gt > colon) {
        const qsizetype second = part.indexOf(QLatin1Char(':'), colon + 1);
        const bool hasStep = second > colon && second < gt;
        const QString base = part.left(lt) + part.mid(gt + 1);
        const int start = decimal(part.mid(lt + 1, colon - lt - 1));
        const int stop = decimal(part.mid(colon + 1, (hasStep ? second : gt) - colon - 1));
        const int step = hasStep ? std::abs(decimal(part.mid(second + 1, gt - second - 1))) : 0;
        return oaName(oaVectorName(nativeNS(), utf8Name(base), oaUInt4(start), oaUInt4(stop),
                                   oaUInt4(step == 0 ? 1 : step)));
    }
    const qsizetype close = lt > 0 ? part.indexOf(QLatin1Char('>'), lt) : -1;
    // A single "<n>" after at least one character names bit n, so "A<3>" gives bit 3 of A.
    // Anything else, "<3>" included, stays one scalar name.
    if (lt > 0 && close > lt)
        return oaName(oaVectorBitName(nativeNS(), utf8Name(part.left(lt)), oaUInt4(decimal(part.mid(lt + 1, close - lt - 1)))));
    return oaName(utf8Name(part));
}

// A case-sensitive match anywhere in the symbol name.
bool hasSide(const QString &symbolName, const char *side) { return symbolName.contains(QLatin1String(side)); }

} // namespace

oaBundleName parseBundleName(const QString &text)
{
    oaBundleName bundle;
    // Each comma-separated part is trimmed, and empty parts are dropped. "2*D<1:0>,CLK" appends
    // D<1:0> twice, then CLK once.
    for (const QString &raw : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        oaUInt4 repeat = 1;
        const qsizetype star = part.indexOf(QLatin1Char('*'));
        if (star >= 1) {
            const int count = decimal(part.left(star));
            // A count below 1, or one that is not a number, leaves the part whole, "*" included.
            if (count >= 1) {
                repeat = oaUInt4(count);
                part = part.mid(star + 1);
            }
        }
        bundle.append(bundleMember(part), repeat);
    }
    return bundle;
}

PinTypes pinTypesOf(const QString &type)
{
    // An unknown type gives the default-constructed PinTypes.
    if (const std::optional<oaSchematic::PortType> port = oaSchematic::portTypeOf(type))
        return PinTypes{port->sigType, port->termType};
    return PinTypes{};
}

bool busBitOf(const QString &name, QString *base, int *bit)
{
    const qsizetype lt = name.indexOf(QLatin1Char('<'));
    const qsizetype gt = lt >= 0 ? name.indexOf(QLatin1Char('>'), lt + 1) : -1;
    if (gt < 0)
        return false;
    // Only one bit: "D<5:0>" or "D<>" is no bit of D (taken as bit 0, it was saved as D[0]).
    bool ok = false;
    // "Q<3>" gives base "Q" and bit 3. "D<5:0>", an empty index and a negative index all fail.
    const int index = name.mid(lt + 1, gt - lt - 1).trimmed().toInt(&ok);
    if (!ok || index < 0)
        return false;
    *base = name.left(lt) + name.mid(gt + 1);
    *bit = index;
    return true;
}

int wireLabelAlignment(const QString &label, QPoint offset, int height)
{
    // w is the right-column width that reading uses (0.7 per character times the height), so this
    // inverts plainTextOffset. "OUT" at height 10 gives w = 21, and offset (-10, 0) falls in the
    // centre column, below, giving 5, which reads back as (-10, 0).
    const int w = int(double(label.size()) * 0.7 * double(height));
    const int hy = -(height / 2);
    const bool below = offset.y() > hy;
    if (offset.x() > -(w / 4))
        return below ? 2 : 0;
    if (offset.x() > (-3 * w) / 4)
        return below ? 5 : 3;
    return below ? 8 : 6;
}

BasicPin basicPinFor(const QString &type, const QString &symbolName)
{
    BasicPin pin;
    // Sides are tested in this order, so a name containing both "Top" and "Right" takes R270. No
    // side match leaves the orientation empty.
    pin.orientation = hasSide(symbolName, "Top")      ? QStringLiteral("R270")
                      : hasSide(symbolName, "Right")  ? QStringLiteral("R180")
                      : hasSide(symbolName, "Bottom") ? QStringLiteral("R90")
                                                      : QString();
    const bool supply = type == QLatin1String("ground") || type == QLatin1String("power");
    const bool in = supply || type.contains(QLatin1String("In"));
    const bool out = supply || type.contains(QLatin1String("Out"));
    // Ground and power count as both in and out, so they become "iopin" just as "analog" does.
    // "In" and "Out" match case-sensitively anywhere in the type.
    if (type == QLatin1String("analog") || (in && out))
        pin.cell = QStringLiteral("iopin");
    else if (in)
        pin.cell = QStringLiteral("ipin");
    else if (out)
        pin.cell = QStringLiteral("opin");
    else
        pin.cell = QStringLiteral("pin");
    // An output pin points the other way.
    if (pin.cell == QLatin1String("opin"))
        pin.orientation = hasSide(symbolName, "Top")      ? QStringLiteral("R270")
                          : hasSide(symbolName, "Left")   ? QStringLiteral("R180")
                          : hasSide(symbolName, "Bottom") ? QStringLiteral("R90")
                                                          : QString();
    return pin;
}

int pinLabelAlignment(const QString &symbolName)
{
    // The first side found wins, in the order Top, Bottom, Right, Left. No side match gives 0.
    if (hasSide(symbolName, "Top"))
        return 4;
    if (hasSide(symbolName, "Bottom"))
        return 3;
    if (hasSide(symbolName, "Right"))
        return 1;
    if (hasSide(symbolName, "Left"))
        return 7;
    return 0;
}

QString termLabelText(const QString &name)
{
    // Name "A" gives cdsTerm("A").
    return QStringLiteral("cdsTerm(\"") + name + QStringLiteral("\")");
}

EvalTextLine readEvalTextLine(const QString &raw, const QString &cellName, const QStringList &paramNames, int saveMode)
{
    const QString line = raw.trimmed();
    EvalTextLine out;
    // A line not starting with "@(" keeps its text, with every "$devicename" replaced. A line
    // equal to the cell name becomes "[@cellName]".
    if (!line.startsWith(QLatin1String("@("))) {
        out.text = line;
        out.text.replace(QLatin1String("$devicename"), QLatin1String("[@instanceName]"));
        if (line == cellName)
            out.text = QStringLiteral("[@cellName]");
        return out;
    }
    out.directive = true;
    const qsizetype close = line.indexOf(QLatin1Char(')'));
    // Without ")", everything after "@(" is taken as fields and the label is empty. Fields that
    // are missing keep EvalTextLine's defaults.
    const QStringList fields = line.mid(2, close < 0 ? -1 : close - 2).split(QLatin1Char(';'));
    const QString label = close < 0 ? QString() : line.mid(close + 1);
    out.pos = QPoint(decimal(fields.value(0)), decimal(fields.value(1)));
    if (fields.size() > 2)
        out.height = decimal(fields[2]);
    if (fields.size() > 3) {
        // The reading side writes an orientation text here (such as R90).
        bool orthogonal = true;
        out.orient = parseOrientation(fields[3], &orthogonal);
        // An orientation that parseOrientation does not report as orthogonal falls back to 0.
        if (!orthogonal)
            out.orient = 0;
    }
    if (fields.size() > 4)
        out.hostAlign = decimal(fields[4]);
    if (fields.size() > 5) {
        out.hasColour = true;
        out.colour = fields[5];
    }
    if (label == QLatin1String("$devicename")) {
        out.text = QStringLiteral("[@instanceName]");
        out.layer = kInstanceLayer;
        out.purpose = kLabelPurpose;
    } else if (label == cellName) {
        out.text = QStringLiteral("[@cellName]");
        out.layer = kDrawingLayer;
        out.purpose = kLabelPurpose;
    } else {
        out.text = label;
        const qsizetype eq = label.indexOf(QLatin1String("=$"));
        // A "name=$name" label with a non-empty name becomes a parameter reference. With
        // parameters {"l","w"} and save mode 1, "w=$w" gives "cdsParam(2)". In any other mode, or
        // for an unlisted name, it gives "[@w]".
        if (eq >= 1 && label.left(eq) == label.mid(eq + 2)) {
            const QString name = label.left(eq);
            const qsizetype k = paramNames.indexOf(name);
            out.text = saveMode == 1 && k >= 0 ? QStringLiteral("cdsParam(%1)").arg(k + 1)
                                               : QStringLiteral("[@") + name + QStringLiteral("]");
        }
    }
    return out;
}

} // namespace oalink
