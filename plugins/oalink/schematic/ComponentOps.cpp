// Components: a cell's description data and its symbol drawing.
#include "oaPlugInMain.h"

#include "kit/KitFailures.h"
#include "pcell/PcellParams.h"
#include "release/ReleaseForms.h"
#include "schematic/SchematicRead.h"

#include <oaLibraries/NameMapping.h>

#include <QtCore5Compat/QRegExp>

#include <algorithm>

using namespace OpenAccess_4;
using namespace oalink;
using OaLibFs::componentCellName;
using OaLibFs::componentViewName;

namespace {

// The wait passed to getAccess when a referenced technology library holds no access and has to be
// opened for reading.
constexpr oaUInt4 kTechAccessWait = 20;

// The kit name of any object with a getName(oaName &), turned into host text through oaNameText.
template <class T>
QString objectName(const T *object)
{
    oaName name;
    object->getName(name);
    return oaNameText(name);
}

// Closes an opened technology when the load ends.
struct TechClose
{
    oaTech *tech = nullptr;
    // Only a technology that was actually opened is closed: a null tech (none existed, or the open
    // was never reached) leaves nothing to do, and the close runs through runSilently like the
    // other closes on the way out.
    ~TechClose()
    {
        if (tech)
            runSilently([&] { tech->close(); });
    }
};

// Walks the properties of a data side file, giving each name and value to take.
template <class Take>
void walkData(oaDMData *data, const char *what, Take &&take)
{
    // Each property goes to take before it is traced, and the trace gives its name and value, then
    // the name of the property's type.
    oaIter<oaProp> props(data->getProps());
    while (oaProp *prop = props.getNext()) {
        const QString name = propName(prop), value = propValueText(prop);
        take(name, value);
        trace("%s DM prop (%s): %s\n", what, printable(name).constData(), printable(value).constData());
        trace("%s DM proname (%s)\n", what, printable(oaStringText(prop->getType().getName())).constData());
    }
}

// The centre is summed in double, so two large int coordinates cannot overflow before the halving;
// std::round rounds halves away from zero, e.g. left 0, right 5 gives 2.5 and so 3, and left -5,
// right 0 gives -3.
QPoint roundedCentre(const oaBox &box)
{
    return QPoint(int(std::round((double(box.left()) + box.right()) / 2.0)),
                  int(std::round((double(box.bottom()) + box.top()) / 2.0)));
}

// The state of one loadComponent call: the plug-in whose signals receive the data, the library and
// cell asked for, the opened library, and what the layout and symbol steps collect for the extra
// ports at the end.
struct ComponentLoad
{
    oaPlugInMain *plugin = nullptr;
    QString lib;
    QString cell;
    oaLib *library = nullptr;
    // Filled by layoutView with the layout's global nets; extraPorts adds a port for each one the
    // symbol did not already draw.
    QStringList globalNetList;
    // Every port name sent so far, from pin shapes and from extraPorts, so that no name becomes a
    // port twice.
    QStringList portNameList;
    // The largest right and top edges over the symbol's rectangles; both start at 0, so a symbol
    // lying wholly below or left of the origin still places its offset and extra ports from 0.
    int right = 0, topEdge = 0;

    // Opens the technology of the library named by techLibName for reading and closes it again at
    // once. A library that cannot be found is passed over without a line; the line is printed only
    // when runSilently gives false.
    void openReferencedTechLibrary(const QString &name)
    {
        if (!runSilently([&] {
                oaLib *referenced = plugin->findOrOpenLibrary(toOaScalarName(name), oaString());
                if (!referenced)
                    return;
                // release.lib is set only while this code holds access it took itself, so a
                // library that already had access is never given back here; it is cleared after
                // the explicit releaseAccess so the guard has nothing left to give back.
                AccessRelease release;
                if (referenced->getAccessLevel() == oacNoneLibAccessLevel) {
                    release.lib = referenced;
                    referenced->getAccess(oaLibAccess(oacReadLibAccess), kTechAccessWait);
                }
                // The technology is only opened, never read: TechClose closes it as soon as the
                // lambda ends.
                TechClose tech;
                tech.tech = oaTech::open(referenced, 'r');
                if (release.lib) {
                    referenced->releaseAccess();
                    release.lib = nullptr;
                }
            }))
            printLine("can not open tech lib %s", printable(name).constData());
    }

    // Without a layout view the host gets an ignore entry and nothing more from this step.
    // Otherwise it is sent the layout's parameters, an entry naming lib, cell and layout, the
    // layout's global nets and its instNamePrefix, and the design is closed again.
    void layoutView(DesignOpens &designs, const oaScalarName &libName, const oaScalarName &cellName)
    {
        const oaScalarName layout = toOaScalarName(QStringLiteral("layout"));
        if (!oaDesign::exists(libName, cellName, layout)) {
            emit plugin->compData(QStringLiteral("[ignore]\n*\n"), 2);
            return;
        }
        oaDesign *design = designs.openOrThrow(libName, cellName, layout);
        emit plugin->compData(paramListText(design), 8);
        emit plugin->compData(QStringLiteral("[oa]\n#condition\tlib\tcell\tview\n*\t") + lib + QLatin1Char('\t') + cell
                                  + QStringLiteral("\tlayout\n"),
                              2);
        if (oaBlock *top = design->getTopBlock()) {
            // The pattern must match the whole name. A net is global when the kit flags it so, or
            // when its name matches and its terminal collection is not empty, e.g. with pattern
            // "vdd.*" a net "vdd1" counts only if it has a terminal.
            const QRegExp pattern(plugin->globalNetPattern, Qt::CaseSensitive, QRegExp::RegExp);
            oaIter<oaNet> nets(top->getNets(33));
            while (oaNet *net = nets.getNext()) {
                const QString name = objectName(net);
                trace("net: %s\n", printable(name).constData());
                if (net->isGlobal() || (pattern.exactMatch(name) && !net->getTerms(16).isEmpty())) {
                    trace("global: %s\n", printable(name).constData());
                    globalNetList << name;
                }
            }
        }
        // Only instNamePrefix is sent to the host; every property is traced.
        oaIter<oaProp> props(design->getProps());
        while (oaProp *prop = props.getNext()) {
            const QString name = propName(prop), value = propValueText(prop);
            if (name == QLatin1String("instNamePrefix"))
                emit plugin->compData(value, 7);
            trace("prop layout design(%s): %s\n", printable(name).constData(), printable(value).constData());
        }
        designs.close(design);
    }

    // Lists, under read access to the library, the files of the cell's dataSheet cell view as
    // "file:" entries, leaving out paths ending in ".oa" or "snapshot.png"; without that cell view
    // nothing is sent.
    void dataSheets()
    {
        AccessRelease release;
        takeReadAccess(library, release);
        if (oaCellView *sheets =
                oaCellView::find(library, toOaScalarName(cell), toOaScalarName(QStringLiteral("dataSheet")))) {
            oaIter<oaDMFile> files(sheets->getDMFiles());
            while (oaDMFile *file = files.getNext()) {
                oaString path;
                file->getPath(path);
                const QString text = oaStringText(path);
                if (!text.endsWith(QLatin1String(".oa")) && !text.endsWith(QLatin1String("snapshot.png")))
                    emit plugin->compData(QStringLiteral("file:") + text, 11);
            }
        }
        giveBackAccess(library, release);
    }

    // Reads the symbol view the component names: its properties, then every shape of its top block
    // through figure, then the offset and the extra ports placed from the rectangle edges the
    // shapes gave.
    void symbol(DesignOpens &designs, const oaScalarName &libName, const oaScalarName &cellName, const QString &view)
    {
        const oaScalarName viewName = toOaScalarName(view);
        // A view the kit does not have is no symbol: that step is left out.
        if (!oaDesign::exists(libName, cellName, viewName))
            return;
        oaDesign *design = designs.openOrThrow(libName, cellName, viewName);
        if (!design)
            return;
        QString modelName, portOrder;
        oaIter<oaProp> props(design->getProps());
        while (oaProp *prop = props.getNext()) {
            const QString name = propName(prop), value = propValueText(prop);
            if (name == QLatin1String("instNamePrefix"))
                emit plugin->compData(value, 3);
            else if (name == QLatin1String("modelName"))
                modelName = value;
            else if (name == QLatin1String("portOrder"))
                portOrder = value;
            trace("prop symbol design(%s): %s\n", printable(name).constData(), printable(value).constData());
        }
        // modelName and portOrder go out together only when both are set, e.g. "nmos" and "d g s"
        // give "nmos-space#text-d g s".
        if (!modelName.isEmpty() && !portOrder.isEmpty())
            emit plugin->compData(modelName + QStringLiteral("-space#text-") + portOrder, 6);
        if (oaBlock *top = design->getTopBlock()) {
            oaIter<oaShape> shapes(top->getShapes());
            while (oaShape *fig = shapes.getNext())
                figure(fig);
            // The offset is sent only after every shape, so right and topEdge already hold the
            // largest rectangle edges; the extra ports go further out, at right + 10 against the
            // offset's right + 4.
            emit plugin->compOffset(QPoint(right + 4, topEdge));
            extraPorts(top);
        }
        designs.close(design);
    }

    // The colour is worked out for every shape before dispatching on its kit type. Text and
    // evaluated text share textShape, displays other than attribute displays are only traced, and
    // any other kind is traced as unsupported.
    void figure(oaShape *fig)
    {
        bool ownColour = false;
        const QString colour = figureColour(fig, &ownColour);
        switch (int(fig->getType())) {
        case oacArcType: arc(static_cast<oaArc *>(fig), colour); break;
        case oacDonutType: donut(static_cast<oaDonut *>(fig), colour); break;
        case oacDotType: dot(static_cast<oaDot *>(fig), colour); break;
        case oacEllipseType: ellipse(fig, colour); break;
        case oacLineType: line(static_cast<oaLine *>(fig), colour); break;
        case oacPathType: path(static_cast<oaPath *>(fig), colour); break;
        case oacPathSegType: pathSeg(static_cast<oaPathSeg *>(fig), colour); break;
        case oacPolygonType: polygon(static_cast<oaPolygon *>(fig), colour); break;
        case oacRectType: rect(fig, colour); break;
        case oacTextType:
        case oacEvalTextType: textShape(static_cast<oaText *>(fig), colour, ownColour); break;
        case oacAttrDisplayType: attributeDisplay(static_cast<oaAttrDisplay *>(fig)); break;
        case oacPropDisplayType:
        case oacTextOverrideType:
        case oacInstPropDisplayType:
        case oacInstAttrDisplayType: otherDisplay(static_cast<oaTextDisplay *>(fig)); break;
        default: trace("unsupported shape\n"); break;
        }
    }

    // The figure's colour: its layer's, or its own colour property (ownColour then says so).
    static QString figureColour(const oaShape *fig, bool *ownColour)
    {
        // Starts from the default colour of the figure's layer number; each "color" property
        // overrides it, so the last one wins, and only then is ownColour set.
        QString colour = oaSchematic::layerDefaultColour(int(fig->getLayerNum()));
        oaIter<oaProp> props(fig->getProps());
        while (oaProp *prop = props.getNext()) {
            const QString name = propName(prop), value = propValueText(prop);
            trace("shape prop (%s): %s\n", printable(name).constData(), printable(value).constData());
            if (name == QLatin1String("color"))
                colour = value, *ownColour = true;
        }
        return colour;
    }

    void arc(oaArc *fig, const QString &colour)
    {
        oaPointArray points;
        // The arc goes out as a polyline through the points the kit gives for it.
        fig->getPoints(points, 16);
        emit plugin->compPolyline(toQPolygon(points), colour);
        trace("arc\n");
    }

    void donut(oaDonut *fig, const QString &colour)
    {
        oaPointArray points;
        // The donut goes out as the outline of the polygon the kit converts it to.
        fig->convertToPolygon(points, 20);
        emit plugin->compPolyline(toQPolygon(points), colour);
        trace("donut\n");
    }

    void dot(oaDot *fig, const QString &colour)
    {
        oaPoint at;
        fig->getLocation(at);
        // The dot's location is its centre, so the rectangle reaches half the width and height
        // each way: at (10,10) with width 4 and height 2 it runs from (8,9) to (12,11). Integer
        // division drops the odd half, so with width 5 it runs from 8 to 13.
        const QPoint corner(at.x() - fig->getWidth() / 2, at.y() - fig->getHeight() / 2);
        emit plugin->compRect(corner, corner + QPoint(fig->getWidth(), fig->getHeight()), colour);
        trace("dot\n");
    }

    void ellipse(oaShape *fig, const QString &colour)
    {
        oaBox box;
        fig->getBBox(box);
        // The ellipse goes out as the lower-left and upper-right corners of its bounding box.
        emit plugin->compCircle(QPoint(box.left(), box.bottom()), QPoint(box.right(), box.top()), colour);
        trace("ellipse\n");
    }

    void line(oaLine *fig, const QString &colour)
    {
        oaPointArray points;
        fig->getPoints(points);
        emit plugin->compPolyline(toQPolygon(points), colour);
        trace("line\n");
    }

    // The centre line is always sent; a path with a width is sent a second time as its outline,
    // reusing the same point array.
    void path(oaPath *fig, const QString &colour)
    {
        oaPointArray points;
        fig->getPoints(points);
        emit plugin->compPolyline(toQPolygon(points), colour);
        if (fig->getWidth() > 0) {
            fig->convertToPolygon(points);
            emit plugin->compPolyline(toQPolygon(points), colour);
        }
        trace("path\n");
    }

    void pathSeg(oaPathSeg *fig, const QString &colour)
    {
        oaPoint begin, end;
        fig->getPoints(begin, end);
        emit plugin->compPolyline(QPolygon{toQPoint(begin), toQPoint(end)}, colour);
        trace("pathseg\n");
    }

    void polygon(oaPolygon *fig, const QString &colour)
    {
        oaPointArray points;
        fig->getPoints(points);
        // After it is drawn, a polygon that is a pin's shape also becomes a port through pinPort.
        emit plugin->compPolygon(closedOutline(points), colour);
        pinPort(fig);
        trace("polygon\n");
    }

    // Every rectangle widens right and topEdge, pin or not. A plain rectangle is drawn as one; a
    // pin's rectangle with a terminal is drawn as a closed five-point polygon and becomes a port;
    // a pin without a terminal is not drawn.
    void rect(oaShape *fig, const QString &colour)
    {
        oaBox box;
        fig->getBBox(box);
        right = std::max(right, int(box.right()));
        topEdge = std::max(topEdge, int(box.top()));
        trace("box (%d %d %d %d)\n", box.left(), box.bottom(), box.right(), box.top());
        const QPoint lb(box.left(), box.bottom()), rt(box.right(), box.top());
        oaPin *pin = fig->getPin();
        if (!pin) {
            emit plugin->compRect(lb, rt, colour);
        } else if (pin->getTerm()) {
            emit plugin->compPolygon(QPolygon{lb, QPoint(lb.x(), rt.y()), rt, QPoint(rt.x(), lb.y()), lb}, colour);
            pinPort(fig);
        }
    }

    // Invisible text is left out entirely, evaluated text included.
    void textShape(oaText *fig, const QString &colour, bool ownColour)
    {
        if (!fig->isVisible())
            return;
        if (int(fig->getType()) == oacEvalTextType) {
            evaluatedText(fig, colour, ownColour);
            return;
        }
        oaString value;
        fig->getText(value);
        const QString t = oaStringText(value);
        placedText(t, fig, colour);
        trace("text (%s)\n", printable(t).constData());
    }

    // Only a display of attribute 0 is drawn (the dump reports that attribute as the terminal
    // name), in the host colour "wireColor" rather than the figure's colour.
    void attributeDisplay(oaAttrDisplay *display)
    {
        if (display->getAttribute() != 0)
            return;
        oaString value;
        display->getText(value);
        const QString t = oaStringText(value);
        placedText(t, display, QStringLiteral("wireColor"));
        trace("attribut display (%s)\n", printable(t).constData());
    }

    // Other displays send nothing; their text is only traced.
    void otherDisplay(oaTextDisplay *display)
    {
        oaString value;
        display->getText(value);
        trace("text other (%s)\n", printable(oaStringText(value)).constData());
    }

    // The text is placed at its origin moved by the offset componentTextOffset works out, and the
    // rotation then goes out as a data string; align and orientation are rewritten in place on the
    // way.
    template <class TextFig>
    void placedText(const QString &t, const TextFig *text, const QString &colour)
    {
        oaPoint origin;
        text->getOrigin(origin);
        const int h = text->getHeight();
        QString orientation = orientationText(int(text->getOrient()));
        int align = int(text->getAlignment());
        const QPoint offset = componentTextOffset(t, h, &align, &orientation);
        emit plugin->compText(toQPoint(origin) + offset, colour, t, h);
        emit plugin->setDataString(QStringLiteral("rotation"), orientation);
    }

    // The width is estimated per character: 0.3 for a narrow one, 0.95 for a wide one, 0.7
    // otherwise, so two characters of neither kind give 1.4. The alignment is unmirrored first;
    // the orientation is then replaced by its angle as a number, against "RM" when mirrored and
    // negated against "R" otherwise. The alignment offset, with -width/2 and -width as its shifts,
    // is rotated by that angle.
    static QPoint componentTextOffset(const QString &text, int height, int *align, QString *orientation)
    {
        double width = 0;
        for (QChar ch : text)
            width += narrowTextChars.contains(ch) ? 0.3 : wideTextChars.contains(ch) ? 0.95 : 0.7;
        *align = unmirrorAlignment(*align, orientation);
        const bool mirrored = orientation->contains(QLatin1Char('M'));
        const double angle = mirrored ? orientationAngle(*orientation, QStringLiteral("RM"))
                                      : -orientationAngle(*orientation, QStringLiteral("R"));
        *orientation = QString::number(angle);
        return rotateOffset(alignmentOffset(*align, height, width * -0.5, -width), orientation->toDouble());
    }

    // A shape becomes a port only as a pin with a terminal that is on a net. The port sits at the
    // rounded centre of the shape's box, is named by busBitText of the terminal name and typed
    // from the net's signal type and the terminal's type; the raw name goes to portNameList for
    // extraPorts.
    void pinPort(oaShape *fig)
    {
        oaPin *pin = fig->getPin();
        oaTerm *term = pin ? pin->getTerm() : nullptr;
        oaNet *net = term ? term->getNet(false) : nullptr;
        if (!net)
            return;
        oaBox box;
        fig->getBBox(box);
        const QString name = objectName(term);
        emit plugin->compPort(roundedCentre(box), busBitText(name),
                              oaSchematic::portTypeName(int(net->getSigType()), int(term->getTermType())));
        portNameList << name;
    }

    // The prefix carries the text's placement as "@(x;y;height;orientation;alignment", with
    // ";colour" only when the figure had its own colour property, e.g. an origin (0,10) and height
    // 8 start "@(0;10;8;". Multi-line text is sent without the prefix and moves the offset to its
    // origin; other texts starting "cds" and not handled below are dropped.
    void evaluatedText(oaText *text, const QString &colour, bool ownColour)
    {
        oaString value;
        oaPoint o;
        text->getText(value);
        text->getOrigin(o);
        QString e = oaStringText(value);
        trace("eval text (%s)\n", printable(e).constData());
        QString prefix = QStringLiteral("@(%1;%2;%3;%4;%5").arg(o.x()).arg(o.y()).arg(text->getHeight())
                             .arg(orientationText(int(text->getOrient())))
                             .arg(oaAlignToHost(int(text->getAlignment())));
        if (ownColour)
            prefix += QLatin1Char(';') + colour;
        prefix += QLatin1Char(')');
        if (e.contains(QLatin1Char('\n'))) {
            e.replace(QStringLiteral("[@instanceName]"), QStringLiteral("$devicename"));
            e.replace(QStringLiteral("[@cellName]"), cell);
            emit plugin->compData(e + QLatin1Char('\n'), 4);
            emit plugin->compOffset(toQPoint(o));
        } else if (!e.startsWith(QLatin1String("cds"))) {
            emit plugin->compData(prefix + rewriteBrackets(e) + QLatin1Char('\n'), 4);
        } else if (e.startsWith(QLatin1String("cdsName"))) {
            emit plugin->compData(prefix + QStringLiteral("$devicename\n"), 4);
        } else if (e.startsWith(QLatin1String("cdsParam")) || e.startsWith(QLatin1String("cdsTerm"))) {
            const qsizetype i = e.indexOf(QLatin1Char('('));
            // A search from -1 starts at the last character.
            const qsizetype j = i < 0 ? (e.endsWith(QLatin1Char(')')) ? e.size() - 1 : -1) : e.indexOf(QLatin1Char(')'), i);
            // Sent when a '(' has a ')' after it, or, with no '(' at all, when the text ends in
            // ')': "cdsParam(1)" gives i 8 and j 10 and is sent, "cdsTerm" gives -1 and -1 and is
            // dropped.
            if (i < j)
                emit plugin->compData(prefix + e, e.startsWith(QLatin1String("cdsParam")) ? 5 : 12);
        }
    }

    // Rewrites each bracket in turn, scanning on from just after its '['; a '[' without a later
    // ']' is passed over. With a colon inside, the part after it with '%' turned to '$' is
    // followed by the text from the second character after '[' up to the colon, so "[@w:w=%]"
    // gives "w=$w"; without one, '@' turns to '$', so "[@w]" gives "$w".
    QString rewriteBrackets(QString e) const
    {
        qsizetype from = 0;
        for (;;) {
            const qsizetype open = e.indexOf(QLatin1Char('['), from);
            if (open < 0)
                break;
            from = open + 1;
            const qsizetype colon = e.indexOf(QLatin1Char(':'), open);
            const qsizetype close = e.indexOf(QLatin1Char(']'), open);
            if (close < 0)
                continue;
            QString replacement;
            if (colon >= 0 && colon < close) {
                replacement = e.mid(colon + 1, close - colon - 1);
                replacement.replace(QLatin1Char('%'), QLatin1Char('$'));
                // "[:" has no name before its colon (a negative length would take the rest of the
                // text, and the text would grow with every replacement without end).
                replacement += e.mid(open + 2, std::max<qsizetype>(colon - open - 2, 0));
            } else {
                replacement = e.mid(open + 1, close - open - 1);
                replacement.replace(QLatin1Char('@'), QLatin1Char('$'));
            }
            e.replace(open, close - open + 1, replacement);
        }
        e.replace(QStringLiteral("$cellName"), cell);
        e.replace(QStringLiteral("$Cell"), cell);
        e.replace(QStringLiteral("$instanceName"), QStringLiteral("$devicename"));
        return e;
    }

    // Adds as global ports, stacked 20 apart from (right + 10, topEdge), every terminal, then
    // every kit-global net, then every layout global net that is not yet a port; each added name
    // joins portNameList, so a name found by several walks is added once. With right 40 and
    // topEdge 30 the first port sits at (50,30), the second at (50,50).
    void extraPorts(oaBlock *top)
    {
        QPoint position(right + 10, topEdge);
        auto add = [&](const QString &name) {
            emit plugin->compPort(position, name, QString());
            emit plugin->compSetGlobal(true);
            portNameList << name;
            position.ry() += 20;
        };
        oaIter<oaTerm> terms(top->getTerms(17));
        while (oaTerm *term = terms.getNext()) {
            const QString name = objectName(term);
            trace("term: %s\n", printable(name).constData());
            if (!portNameList.contains(name))
                add(name);
        }
        oaIter<oaNet> nets(top->getNets(33));
        while (oaNet *net = nets.getNext()) {
            const QString name = objectName(net);
            trace("net: %s\n", printable(name).constData());
            if (!portNameList.contains(name) && net->isGlobal())
                add(name);
        }
        for (const QString &name : std::as_const(globalNetList)) {
            trace("check global net: %s\n", printable(name).constData());
            if (!portNameList.contains(name))
                add(name);
        }
    }
};

} // namespace

// Any failure, a missing library included, ends the load and is only printed under
// "loadComponent". The observer guard and the library's technology both stay in force for the
// whole load and end with the lambda.
void oaPlugInMain::loadComponent(QString component, QString lib)
{
    Failure failure;
    DesignOpens designs;
    const bool done = runCaught(
        [&] {
            initOpenAccess();
            trace("load component %s from %s \n", component.toUtf8().constData(), lib.toUtf8().constData());
            // Made before any design of the load is opened, as the guard requires.
            PcellObserverGuard guard;
            ComponentLoad load;
            load.plugin = this;
            load.lib = lib;
            load.cell = componentCellName(component);
            const oaScalarName libName = toOaScalarName(lib), cellName = toOaScalarName(load.cell);
            load.library = findOrOpenLibrary(libName, oaString());
            if (!load.library)
                throw kMissingLibrary;
            TechClose tech;
            // The library's own technology stays open for reading until TechClose closes it when
            // the lambda ends.
            if (oaTech::exists(load.library, false))
                tech.tech = oaTech::open(load.library, 'r');
            if (oaLibDMData::exists(load.library)) {
                DataClose data;
                data.data = oaLibDMData::open(load.library, 'r');
                walkData(data.data, "lib", [&](const QString &name, const QString &value) {
                    if (name != QLatin1String("techLibName"))
                        return;
                    trace("open refered tech lib %s\n", printable(value).constData());
                    // A library whose data names a technology library also has that library's
                    // technology opened and closed for reading.
                    load.openReferencedTechLibrary(value);
                });
            }
            QString cdfData, layoutData;
            if (oaCellDMData::exists(load.library, cellName)) {
                DataClose data;
                data.data = oaCellDMData::open(load.library, cellName, 'r');
                walkData(data.data, "cell", [&](const QString &name, const QString &value) {
                    if (name == QLatin1String("cdfData"))
                        cdfData = value;
                    else if (name == QLatin1String("PlandrelData"))
                        layoutData = value;
                });
            }
            // Layout data stored with the cell replaces everything else: it is sent alone and the
            // load ends before any design is opened.
            if (!layoutData.isEmpty()) {
                emit compData(layoutData, 0);
                return;
            }
            if (!cdfData.isEmpty())
                emit compData(cdfData, 1);
            load.layoutView(designs, libName, cellName);
            load.dataSheets();
            const bool schematic = oaDesign::exists(libName, cellName, toOaScalarName(QStringLiteral("schematic")));
            // The entry with 9 always goes out: "lib|cell|schematic" when a schematic view exists,
            // an empty string when not.
            emit compData(schematic ? lib + QLatin1Char('|') + load.cell + QStringLiteral("|schematic") : QString(), 9);
            load.symbol(designs, libName, cellName, componentViewName(component));
            trace("end load component %s\n", component.toUtf8().constData());
        },
        &failure);
    if (!done)
        printOperationFailure("loadComponent", failure);
}
