// Schematic and symbol views for the host's sheets: placements with their connections, drawing,
// wires, ports, labels and net types.
#include "oaPlugInMain.h"

#include "CellSignals.h"
#include "kit/KitFailures.h"
#include "release/ReleaseForms.h"
#include "schematic/SchematicRead.h"

using namespace OpenAccess_4;
using namespace oalink;

namespace {

// Placements whose master view has this name go to the host by their own cell and library. Any
// other view goes through componentNameFor, with ".oa" appended to the library.
const QString kComponentView = QStringLiteral("PlandrelComponent");

// What a figure's own properties say of how it is drawn.
struct ShapeStyle
{
    // Used when the figure has no "color" property. A "color" value is passed on as it stands.
    QString colour = QStringLiteral("deviceColor");
    QString type, symbol;
    // Set by the mere presence of a "bus" property, whatever its value.
    bool bus = false;
    QPoint labelOffset;
    // Tells an explicit "labelOffset" from none at all. A present but unreadable value parses to
    // (0,0) and still counts as explicit, so plainText computes an offset only when the property
    // is absent.
    bool hasLabelOffset = false;

    // Every property of the figure is read in iteration order. A later property of the same name
    // overwrites an earlier one, and names not listed here are only traced.
    explicit ShapeStyle(const oaShape *fig)
    {
        oaIter<oaProp> props(fig->getProps());
        while (oaProp *prop = props.getNext()) {
            const QString name = propName(prop), value = propValueText(prop);
            trace("shape prop (%s): %s\n", printable(name).constData(), printable(value).constData());
            if (name == QLatin1String("color"))
                colour = value;
            else if (name == QLatin1String("type"))
                type = value;
            else if (name == QLatin1String("symbol"))
                symbol = value;
            else if (name == QLatin1String("bus"))
                bus = true;
            else if (name == QLatin1String("labelOffset"))
                labelOffset = parseLabelOffset(value), hasLabelOffset = true;
        }
    }
};

// Both name helpers go through an oaName and oaNameText, rather than reading a namespace string as
// placement does.
QString netNameText(const oaNet *net)
{
    oaName name;
    net->getName(name);
    return oaNameText(name);
}

QString termNameText(const oaTerm *term)
{
    oaName name;
    term->getName(name);
    return oaNameText(name);
}

// The coordinates are summed in 64 bits so two large values cannot overflow before halving.
// Division truncates toward zero, so left -3 and right 0 give -1.
QPoint boxCentre(const oaBox &box)
{
    return QPoint(int((qint64(box.left()) + box.right()) / 2), int((qint64(box.bottom()) + box.top()) / 2));
}

// Table A: plain texts, by character count.
QPoint plainTextOffset(int kitAlign, int chars, int height)
{
    // The centre column shifts by -0.35 and the right column by -0.7 per character, times the
    // height. For example, 10 characters of height 20, right-aligned and on the bottom row, give
    // (-140, 0).
    return alignmentOffset(kitAlign, height, chars * -0.35, chars * -0.7);
}

// Carries what the four passes share: the plugin whose signals receive everything, the top block,
// and the layer limit. Each setData signal is emitted directly after the add signal of the item it
// describes, so the order of emits inside each method matters.
struct SchematicLoad
{
    oaPlugInMain *plugin;
    oaBlock *top;
    // Any figure layer that is negative, or not below this limit, counts as layer 0 via
    // effectiveLayer.
    int layerLimit;

    int layerOf(const oaShape *fig) const { return effectiveLayer(int(fig->getLayerNum()), layerLimit); }

    void instancePass()
    {
        oaIter<oaInst> insts(top->getInsts(2));
        while (oaInst *inst = insts.getNext())
            placement(inst);
    }

    // Adds one placement at the instance origin with its orientation text. Each instance property
    // is then sent as a data string, except labelOffset, which becomes data point 1. After that
    // comes "devicename", and last the term connections.
    void placement(oaInst *inst)
    {
        oaString nameText, libText, cellText, viewText;
        inst->getName(nativeNS(), nameText);
        inst->getLibName(nativeNS(), libText);
        inst->getCellName(nativeNS(), cellText);
        inst->getViewName(nativeNS(), viewText);
        const QString name = oaStringText(nameText), lib = oaStringText(libText), cell = oaStringText(cellText),
                      view = oaStringText(viewText);
        oaPoint origin;
        inst->getOrigin(origin);
        trace("need symbol %s %s %s\n", printable(lib).constData(), printable(cell).constData(),
              printable(view).constData());
        if (view == kComponentView)
            emit plugin->addPlacement(cell, lib, toQPoint(origin), orientationText(int(inst->getOrient())));
        else
            emit plugin->addPlacement(componentNameFor(cell, view), lib + QStringLiteral(".oa"), toQPoint(origin),
                                      orientationText(int(inst->getOrient())));
        trace("set parameter...\n");
        oaIter<oaProp> props(inst->getProps());
        while (oaProp *prop = props.getNext()) {
            const QString key = propName(prop), value = propValueText(prop);
            if (key == QLatin1String("labelOffset"))
                emit plugin->setDataPoint(1, parseLabelOffset(value));
            else
                emit plugin->setDataString(key, value);
            trace("inst prop (%s): %s\n", printable(key).constData(), printable(value).constData());
        }
        // Cut before the first "[", so "I1[0:3]" gives "I1". A name that starts with "[" stays
        // whole.
        const QString device = vectorBaseName(name);
        emit plugin->setDataString(QStringLiteral("devicename"), device);
        // An instance of one bit sends only its terms of more than one bit. An instance of several
        // bits is first upgraded with its vector's start and stop, then sends all its terms. When
        // vectorInstOf finds nothing, there is neither an upgrade nor any connection.
        if (inst->getNumBits() < 2) {
            oaIter<oaInstTerm> terms(inst->getInstTerms(2));
            while (oaInstTerm *term = terms.getNext())
                if (term->getNumBits() > 1)
                    connection(term);
        } else if (oaVectorInst *vector = vectorInstOf(inst, top, device)) {
            emit plugin->upgradeToVectorPlacement(int(vector->getStart()), int(vector->getStop()));
            oaIter<oaInstTerm> terms(inst->getInstTerms(2));
            while (oaInstTerm *term = terms.getNext())
                connection(term);
        }
        trace("set instance name...\n");
        trace("end instance %s\n", printable(name).constData());
    }

    void connection(oaInstTerm *term)
    {
        // A term with no net is not reported at all.
        oaNet *net = term->getNet(false);
        if (!net)
            return;
        oaString termName;
        term->getTermName(nativeNS(), termName);
        // Both names are converted to the host notation, so term "D[0:3]" on net "b[4:7]" is sent
        // as "D<0:3>" and "b<4:7>".
        emit plugin->setVectorPlacementConnection(busBitText(oaStringText(termName)), busBitText(netNameText(net)));
    }

    void figurePass1()
    {
        oaIter<oaShape> shapes(top->getShapes());
        while (oaShape *fig = shapes.getNext())
            drawing(fig, ShapeStyle(fig));
    }

    void drawing(oaShape *fig, const ShapeStyle &style)
    {
        // Computed once per shape, although only dots, ellipses, lines and rectangles use it.
        const int layer = layerOf(fig);
        switch (int(fig->getType())) {
        case oacArcType: arc(static_cast<oaArc *>(fig), style.colour); break;
        case oacDonutType: donut(static_cast<oaDonut *>(fig), style.colour); break;
        case oacDotType: dot(static_cast<oaDot *>(fig), layer, style.colour); break;
        case oacEllipseType: ellipse(fig, layer, style.colour); break;
        case oacLineType: lineShape(static_cast<oaLine *>(fig), layer, style); break;
        case oacPathType: path(static_cast<oaPath *>(fig), style.colour); break;
        case oacPathSegType: pathSeg(static_cast<oaPathSeg *>(fig), style.colour); break;
        case oacPolygonType: polygon(static_cast<oaPolygon *>(fig), style.colour); break;
        case oacRectType: rect(fig, layer, style); break;
        // Plain texts come in the second pass, once the drawing is there.
        case oacTextType: break;
        case oacEvalTextType: evaluatedText(static_cast<oaText *>(fig), style.colour); break;
        case oacAttrDisplayType: attributeDisplay(static_cast<oaAttrDisplay *>(fig)); break;
        case oacPropDisplayType:
        case oacTextOverrideType:
        case oacInstPropDisplayType:
        case oacInstAttrDisplayType: trace("text other\n"); break;
        // Each shape of an unlisted type emits its own error report.
        default: unsupported(); break;
        }
    }

    void arc(oaArc *fig, const QString &colour)
    {
        oaBox box;
        fig->getEllipseBBox(box);
        oaPointArray points;
        fig->getPoints(points, 3);
        // The arc goes to the host as its ellipse's centre followed by the first and last points
        // it returns. With no points, only the centre is sent.
        QPolygon corners{boxCentre(box)};
        if (points.getNumElements() > 0)
            corners << toQPoint(points[0]) << toQPoint(points[points.getNumElements() - 1]);
        emit plugin->addArc(corners, colour);
        trace("arc\n");
    }

    void donut(oaDonut *fig, const QString &colour)
    {
        oaPointArray points;
        fig->convertToPolygon(points, 20);
        emit plugin->addPolygon(toQPolygon(points), colour);
        trace("donut\n");
    }

    void dot(oaDot *fig, int layer, const QString &colour)
    {
        oaPoint at;
        fig->getLocation(at);
        const int w = fig->getWidth() / 2, h = fig->getHeight() / 2;
        // The pin-layer test comes first, so a pin-layer dot that has a net still becomes a ground
        // symbol.
        if (layer == kPinLayer)
            emit plugin->addGround(toQPoint(at));
        else if (fig->hasNet() || layer == kWireLayer)
            emit plugin->addWireDot(toQPoint(at));
        else
            emit plugin->addRect(QPoint(at.x() - w, at.y() + h), QPoint(at.x() + w, at.y() - h), colour);
        trace("dot\n");
    }

    void ellipse(oaShape *fig, int layer, const QString &colour)
    {
        oaBox box;
        fig->getBBox(box);
        // A dot-like ellipse on the wire layer or on a net marks a wire junction at its box
        // centre. Otherwise it is a circle given by its box corners.
        if (layer == kWireLayer || fig->hasNet())
            emit plugin->addWireDot(boxCentre(box));
        else
            emit plugin->addCircle(QPoint(box.left(), box.bottom()), QPoint(box.right(), box.top()), colour);
        trace("ellipse\n");
    }

    void lineShape(oaLine *fig, int layer, const ShapeStyle &style)
    {
        oaPointArray points;
        fig->getPoints(points);
        line(fig, toQPolygon(points), layer, style);
        trace("line\n");
    }

    void path(oaPath *fig, const QString &colour)
    {
        oaPointArray points;
        // On a net, the centre line goes out as a wire or bus. Without one, the path's outline is
        // drawn as a filled polygon.
        if (oaNet *net = fig->getNet()) {
            fig->getPoints(points);
            wireOrBus(toQPolygon(points), net);
        } else {
            fig->convertToPolygon(points);
            emit plugin->addPolygon(toQPolygon(points), colour);
        }
        trace("path\n");
    }

    void pathSeg(oaPathSeg *fig, const QString &colour)
    {
        oaPoint begin, end;
        fig->getPoints(begin, end);
        const QPolygon segment{toQPoint(begin), toQPoint(end)};
        if (oaNet *net = fig->getNet())
            wireOrBus(segment, net);
        else
            emit plugin->addPolyline(segment, colour);
        trace("pathseg\n");
    }

    void polygon(oaPolygon *fig, const QString &colour)
    {
        oaPointArray points;
        fig->getPoints(points);
        emit plugin->addPolygon(closedOutline(points), colour);
        trace("polygon\n");
    }

    void rect(oaShape *fig, int layer, const ShapeStyle &style)
    {
        oaBox box;
        fig->getBBox(box);
        // Pin-layer rectangles become ports at their centre. All others become rectangles given as
        // left-bottom and right-top corners.
        if (layer == kPinLayer)
            pinRect(fig, boxCentre(box), style);
        else
            emit plugin->addRect(QPoint(box.left(), box.bottom()), QPoint(box.right(), box.top()), style.colour);
        trace("box\n");
    }

    void evaluatedText(oaText *text, const QString &colour)
    {
        oaString value;
        oaPoint origin;
        text->getText(value);
        text->getOrigin(origin);
        // Sent at angle 0 from the bare origin: unlike plain text, no alignment offset is applied.
        emit plugin->addText(toQPoint(origin), colour, oaStringText(value), 0, text->getHeight());
        trace("text %s\n", printable(oaStringText(value)).constData());
        trace("text\n");
    }

    void attributeDisplay(oaAttrDisplay *display)
    {
        // Attribute displays are seen again in figurePass2 by attributeLabel. There, attribute 0
        // is sent once more, according to its object's type.
        const auto [text, origin] = displayed(display);
        if (display->getAttribute() == 0)
            emit plugin->setDataPointString(1, origin, text);
        trace("attribute display (%d,%d) %s\n", origin.x(), origin.y(), printable(text).constData());
    }

    void unsupported()
    {
        emit plugin->reportError(oaPlugInMain::tr("unsupported shape(s)"), 1, QString());
        trace("unsupported shape\n");
    }

    static std::pair<QString, QPoint> displayed(const oaTextDisplay *display)
    {
        oaString text;
        oaPoint origin;
        display->getText(text);
        display->getOrigin(origin);
        return {oaStringText(text), toQPoint(origin)};
    }

    void line(oaShape *fig, const QPolygon &points, int layer, const ShapeStyle &style)
    {
        // A net of several bits, or a "bus" style, gives a bus. Otherwise the line is a wire named
        // after its net, and a netted wire off the wire layer is only traced. Without a net, the
        // wire layer gives a bus or an unnamed wire, and any other layer a plain polyline.
        if (oaNet *net = fig->getNet()) {
            const QString name = netNameText(net);
            if (net->getNumBits() > 1 || style.bus) {
                emit plugin->addBus(points);
            } else {
                emit plugin->addWire(points, name);
                if (layer != kWireLayer)
                    trace("wire on net %s\n", printable(name).constData());
            }
        } else if (layer == kWireLayer) {
            if (style.bus)
                emit plugin->addBus(points);
            else
                emit plugin->addWire(points, QString());
        } else {
            emit plugin->addPolyline(points, style.colour);
        }
    }

    void wireOrBus(const QPolygon &points, oaNet *net)
    {
        // Unlike line, this ignores the style's "bus" flag and goes by the net's bit count alone.
        if (net->getNumBits() < 2)
            emit plugin->addWire(points, netNameText(net));
        else
            emit plugin->addBus(points);
    }

    void pinRect(oaShape *fig, QPoint centre, const ShapeStyle &style)
    {
        // The name comes from the pin's terminal, in bus-bit notation. Failing that, it comes from
        // a global net, which also marks the port global. A rectangle with neither adds no port at
        // all.
        oaPin *pin = fig->getPin();
        oaNet *net = fig->getNet();
        bool global = false;
        QString name;
        if (pin && pin->getTerm()) {
            name = busBitText(termNameText(pin->getTerm()));
        } else if (net && net->isGlobal()) {
            name = netNameText(net);
            global = true;
        } else {
            return;
        }
        emit plugin->addPort(centre, name);
        // Empty type and symbol properties send nothing, leaving the port's data as the host sets
        // it.
        if (!style.type.isEmpty())
            emit plugin->setDataString(QStringLiteral("type"), style.type);
        if (!style.symbol.isEmpty())
            emit plugin->setDataString(QStringLiteral("symbol"), style.symbol);
        if (global)
            emit plugin->setGlobal(true);
    }

    void figurePass2()
    {
        oaIter<oaShape> shapes(top->getShapes());
        while (oaShape *fig = shapes.getNext()) {
            const int type = int(fig->getType());
            // Only plain texts and attribute displays are handled here. Each of them reads its
            // style again.
            if (type != oacTextType && type != oacAttrDisplayType)
                continue;
            const ShapeStyle style(fig);
            if (type == oacTextType)
                plainText(static_cast<oaText *>(fig), style);
            else
                attributeLabel(static_cast<oaAttrDisplay *>(fig));
        }
    }

    void plainText(oaText *text, const ShapeStyle &style)
    {
        oaString value;
        oaPoint origin;
        text->getText(value);
        text->getOrigin(origin);
        const QString t = oaStringText(value);
        const int h = text->getHeight();
        const QPoint o = toQPoint(origin);
        if (layerOf(text) == kWireLayer) {
            // Wire-layer texts containing ":" or "," are not turned into wire labels.
            if (t.contains(QLatin1Char(':')) || t.contains(QLatin1Char(',')))
                return;
            const QPoint offset =
                style.hasLabelOffset ? style.labelOffset : plainTextOffset(int(text->getAlignment()), int(t.size()), h);
            emit plugin->addWireLabel(o, t, offset);
            emit plugin->setDataString(QStringLiteral("height"), QString::number(h));
            trace("wire label %s (%d)\n", printable(t).constData(), h);
        } else {
            QString orientation = orientationText(int(text->getOrient()));
            // orientationAngle strips every "R" and "M", so "R90" gives an angle of -90 and an
            // emptied "M" gives 0. A -90 turn maps offset (x, y) to (y, -x).
            const int align = unmirrorAlignment(int(text->getAlignment()), &orientation);
            // The angle goes through its text form, as the host is given it.
            const double angle = QString::number(-orientationAngle(orientation, QStringLiteral("RM"))).toDouble();
            const QPoint offset = rotateOffset(plainTextOffset(align, int(t.size()), h), angle);
            emit plugin->addText(o + offset, style.colour, t, int(angle), h);
        }
        trace("text %s\n", printable(t).constData());
        trace("text-\n");
    }

    void attributeLabel(oaAttrDisplay *display)
    {
        const auto [text, origin] = displayed(display);
        // Only attribute 0 displays with an object are sent. Scalar terms go out as kind 1, bus
        // terms as kind 3 in host notation, and scalar nets as kind 2. Any other object is
        // ignored.
        if (display->getAttribute() == 0 && display->getObject()) {
            switch (int(display->getObject()->getType())) {
            case oacScalarTermType:
                emit plugin->setDataPointString(1, origin, text);
                break;
            case oacBusTermType:
                emit plugin->setDataPointString(3, origin, busBitText(text));
                break;
            case oacScalarNetType: {
                emit plugin->setDataPointString(2, origin, text);
                const int h = display->getHeight();
                const int align = int(display->getAlignment());
                // Net names anchored in the left column keep their origin.
                const QPoint offset = align < 3 ? QPoint(0, 0) : plainTextOffset(align, int(text.size()), h);
                emit plugin->setDataString(QStringLiteral("height"), QString::number(h));
                emit plugin->setDataString(QStringLiteral("offsetX"), QString::number(offset.x()));
                emit plugin->setDataString(QStringLiteral("offsetY"), QString::number(offset.y()));
                break;
            }
            default:
                break;
            }
        }
        trace("attribute display (%d,%d) %s\n", origin.x(), origin.y(), printable(text).constData());
    }

    void netTypePass()
    {
        oaIter<oaNet> nets(top->getNets(33));
        while (oaNet *net = nets.getNext()) {
            // Only the last terminal the iteration yields decides the type. Nets with no terminal
            // are skipped.
            oaTerm *last = nullptr;
            oaIter<oaTerm> terms(net->getTerms(16));
            while (oaTerm *term = terms.getNext())
                last = term;
            if (!last)
                continue;
            const QString type = netTypeName(int(net->getSigType()), int(last->getTermType()));
            // Nets whose type name comes back empty emit nothing.
            if (!type.isEmpty())
                emit plugin->netType(netNameText(net), type);
        }
    }

    // A net's type is named only for the signal types that have port types of their own.
    static QString netTypeName(int sigType, int termType)
    {
        return oaSchematic::hasPortTypes(sigType) ? oaSchematic::portTypeName(sigType, termType) : QString();
    }
};

} // namespace

void oaPlugInMain::openSchematic(QString lib, QString cell, QString view, QString libPath)
{
    Failure failure;
    DesignOpens designs;
    // The lambda throws a translated text for each failure. When runCaught reports the work not
    // done, the failure it filled is printed under the operation's name.
    const bool done = runCaught(
        [&] {
            initOpenAccess();
            const oaString path = toOaPath(libPath);
            const oaScalarName libName = toOaScalarName(lib), cellName = toOaScalarName(cell),
                               viewName = toOaScalarName(view);
            // A library the definitions name is opened on first use, as a kit opens the libraries
            // of its definition lists.
            findOrOpenLibrary(libName, path);
            // Lives until the lambda ends, around every open and all four passes.
            PcellObserverGuard guard;
            oaDesign *design = designs.openOrThrow(libName, cellName, viewName);
            if (!design)
                throw tr("can not open");
            // A super-master is replaced by its evaluation with default parameters, after a
            // level-2 report. A null result ends the load.
            if (design->isSuperMaster()) {
                trace("parametric symbol, use defaults\n");
                emit reportError(tr("Parametric symbol, open with default parameter"), 2, QString());
                design = openWithDefaults(designs, design, libName, cellName, viewName);
                if (!design)
                    throw tr("can not create parametric cell");
            }
            announceCellIdentity(this, design);
            // This only warns at level 2; the load carries on.
            if (design->getViewType() == oaViewType::get(oaReservedViewType(2)))
                emit reportError(QStringLiteral("Symbol opened as schematic, use the component-edit feature to "
                                                "modify the symbol inside the OpenAccess database"),
                                 2, QString());
            oaBlock *block = design->getTopBlock();
            if (!block)
                throw tr("no data");
            // The passes run in this order: placements first, then drawing, then plain texts and
            // attribute labels, and net types last.
            SchematicLoad load{this, block, layerLimit};
            load.instancePass();
            load.figurePass1();
            load.figurePass2();
            load.netTypePass();
            trace("end load schematic\n");
        },
        &failure);
    if (!done)
        printOperationFailure("openSchematic", failure);
}
