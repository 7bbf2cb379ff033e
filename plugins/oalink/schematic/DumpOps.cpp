// The readable report of a cell view as the kit sees it.
#include "oaPlugInMain.h"

#include "kit/KitFailures.h"
#include "release/ReleaseForms.h"
#include "schematic/SchematicRead.h"

#include <QtCore/QObject>

using namespace OpenAccess_4;
using namespace oalink;

namespace {

QString num(qint64 v) { return QString::number(v); }

// E.g. a box with left 0, bottom 0, right 10 and top 5 gives "((0,0) (10,5))".
QString boxText(const oaBox &b)
{
    return QStringLiteral("((%1,%2) (%3,%4))").arg(b.left()).arg(b.bottom()).arg(b.right()).arg(b.top());
}

// E.g. two points give ", pointArray( (0,0) (10,0) )"; an empty array still gives ", pointArray(
// )".
QString pointListText(const oaPointArray &points)
{
    QString text = QStringLiteral(", pointArray( ");
    for (oaUInt4 i = 0; i < points.getNumElements(); ++i)
        text += QStringLiteral("(%1,%2) ").arg(points[i].x()).arg(points[i].y());
    return text + QLatin1Char(')');
}

QString kitName(const oaString &name) { return oaStringText(name); }

// Each handled type is read with its own getter, floats and doubles to six significant digits; any
// other type gives an empty value.
QString paramValueText(const oaParam &p)
{
    switch (int(p.getType())) {
    case 0: return num(p.getIntVal());
    case 1: return QString::number(double(p.getFloatVal()), 'g', 6);
    case 4: return QString::number(p.getDoubleVal(), 'g', 6);
    case 2: {
        oaString s;
        p.getStringVal(s);
        return oaStringText(s);
    }
    case 5: return p.getBooleanVal() ? QStringLiteral("true") : QStringLiteral("false");
    default: return QString();
    }
}

// An empty array gives nothing at all, not even the heading; otherwise one "name(type): value"
// line per parameter and a closing blank line.
QString paramListText(const oaParamArray &params)
{
    if (params.getNumElements() == 0)
        return QString();
    QString text = QStringLiteral("parameter:\n");
    for (oaUInt4 i = 0; i < params.getNumElements(); ++i) {
        const oaParam &p = params[i];
        text += oaStringText(p.name()) + QLatin1Char('(') + kitName(p.getType().getName()) + QStringLiteral("): ")
                + paramValueText(p) + QLatin1Char('\n');
    }
    return text + QLatin1Char('\n');
}

// A HierProp is written as braces around its sub-properties, each after " - "; a nested HierProp
// recurses the same way, and only the first line of its text gets the prefix.
QString propertyText(const oaProp *prop)
{
    const QString type = kitName(prop->getType().getName());
    if (type != QLatin1String("HierProp"))
        return propName(prop) + QLatin1Char('(') + type + QStringLiteral("): ") + propValueText(prop)
               + QLatin1Char('\n');
    QString text = propName(prop) + QStringLiteral("(HierProp): {\n");
    oaIter<oaProp> subs(prop->getProps());
    while (oaProp *sub = subs.getNext())
        text += QStringLiteral(" - ") + propertyText(sub);
    return text + QStringLiteral("}\n");
}

QString propertiesText(const oaObject *object)
{
    QString text;
    oaIter<oaProp> props(object->getProps());
    while (oaProp *prop = props.getNext())
        text += propertyText(prop);
    return text;
}

// A section is written only when it has something to say.
QString section(const char *heading, const QString &lines)
{
    // Text shorter than two characters counts as nothing to say, so an empty list or a lone
    // newline gives no heading either.
    return lines.size() >= 2 ? QString::fromLatin1(heading) + lines + QLatin1Char('\n') : QString();
}

template <class T>
QString nameOf(const T *object)
{
    oaName name;
    object->getName(name);
    return oaNameText(name);
}

// The orientation is added only when orientationText gives some text; font and the overbar,
// visible and drafting flags only when asked, which shapePart does for plain text and not for
// evaluated text.
QString textPart(const oaText *text, bool withFontAndFlags)
{
    oaString value;
    oaPoint at;
    text->getText(value);
    text->getOrigin(at);
    QString part = QStringLiteral(", value: \"%1\", height %2, position (%3,%4), alignment %5")
                       .arg(oaStringText(value))
                       .arg(text->getHeight())
                       .arg(at.x())
                       .arg(at.y())
                       .arg(alignmentName(int(text->getAlignment())));
    const QString orientation = orientationText(int(text->getOrient()));
    if (!orientation.isEmpty())
        part += QStringLiteral(", orientation ") + orientation;
    if (!withFontAndFlags)
        return part;
    part += QStringLiteral(" font '") + kitName(text->getFont().getName()) + QLatin1Char('\'');
    if (text->hasOverbar())
        part += QStringLiteral(" overbar");
    if (text->isVisible())
        part += QStringLiteral(" visible");
    if (text->isDrafting())
        part += QStringLiteral(" drafting");
    return part;
}

QString displayPart(const oaTextDisplay *display)
{
    oaString value;
    oaPoint at;
    display->getText(value);
    display->getOrigin(at);
    return QStringLiteral(", value: \"%1\", position (%2,%3), height %4, alignment %5")
        .arg(oaStringText(value))
        .arg(at.x())
        .arg(at.y())
        .arg(display->getHeight())
        .arg(alignmentName(int(display->getAlignment())));
}

// The geometry part of a shape's line: arcs by their ellipse's box, donuts and ellipses by the
// polygon the kit converts them to, lines, paths and polygons by their points, dots by location,
// texts and displays by their text parts. Any other type, rectangles included, adds nothing past
// the box the caller already wrote.
QString shapePart(oaShape *shape)
{
    oaBox box;
    oaPointArray points;
    switch (int(shape->getType())) {
    case oacArcType:
        static_cast<oaArc *>(shape)->getEllipseBBox(box);
        return boxText(box);
    case oacDonutType:
        static_cast<oaDonut *>(shape)->convertToPolygon(points, 20);
        return pointListText(points);
    case oacDotType: {
        oaPoint at;
        static_cast<oaDot *>(shape)->getLocation(at);
        return QStringLiteral("point(%1,%2)").arg(at.x()).arg(at.y());
    }
    case oacEllipseType:
        static_cast<oaEllipse *>(shape)->convertToPolygon(points, 32);
        return pointListText(points);
    case oacLineType:
        static_cast<oaLine *>(shape)->getPoints(points);
        return pointListText(points);
    case oacPathType:
        static_cast<oaPath *>(shape)->getPoints(points);
        return pointListText(points);
    case oacPolygonType:
        static_cast<oaPolygon *>(shape)->getPoints(points);
        return pointListText(points);
    case oacTextType:
        return textPart(static_cast<oaText *>(shape), true);
    case oacEvalTextType:
        return textPart(static_cast<oaText *>(shape), false);
    case oacPropDisplayType:
        return displayPart(static_cast<oaTextDisplay *>(shape));
    case oacAttrDisplayType: {
        auto *display = static_cast<oaAttrDisplay *>(shape);
        QString part = displayPart(display);
        const QString orientation = orientationText(int(display->getOrient()));
        if (!orientation.isEmpty())
            part += QStringLiteral(", orientation ") + orientation;
        // A display of attribute 0 is marked as the terminal name; the object it belongs to is
        // named by its type only.
        if (display->getAttribute() == 0)
            part += QStringLiteral(", terminal name");
        if (display->getObject())
            part += QStringLiteral(", to object ") + kitName(display->getObject()->getType().getName());
        return part;
    }
    default:
        return QString();
    }
}

} // namespace

// The report's builder: it holds the design it opened and its top block while the report is made.
class diZede : public QObject
{
public:
    QString report(oaPlugInMain *plugin, const QString &lib, const QString &cell, const QString &view);

private:
    static QString librarySections(oaLib *library, const oaScalarName &cellName, const oaScalarName &viewName);
    bool designSections(DesignOpens &designs, const oaScalarName &libName, const oaScalarName &cellName,
                        const oaScalarName &viewName, const QString &sections, QString &saved);
    QString blockSections();
    QString instanceLines();
    QString viaLines();
    QString shapeLines();
    QString netLines();

    // Set by designSections and read by blockSections and the line builders, which all need a top
    // block; report clears both on every way out.
    oaDesign *design = nullptr;
    oaBlock *block = nullptr;
};

// One line per instance with its name, origin, orientation and master lib/cell/view in native
// names, then its parameters and properties, then one line per instance terminal saying which net,
// if any, it connects to.
QString diZede::instanceLines()
{
    QString text;
    oaIter<oaInst> insts(block->getInsts(2));
    while (oaInst *inst = insts.getNext()) {
        oaString name, lib, cell, view;
        inst->getName(nativeNS(), name);
        inst->getLibName(nativeNS(), lib);
        inst->getCellName(nativeNS(), cell);
        inst->getViewName(nativeNS(), view);
        oaPoint at;
        inst->getOrigin(at);
        text += QStringLiteral("inst %1 at %2,%3 (%4) to %5/%6/%7\n")
                    .arg(oaStringText(name))
                    .arg(at.x())
                    .arg(at.y())
                    .arg(orientationText(int(inst->getOrient())), oaStringText(lib), oaStringText(cell),
                         oaStringText(view));
        oaParamArray params;
        inst->getParams(params);
        text += paramListText(params) + propertiesText(inst);
        oaIter<oaInstTerm> terms(inst->getInstTerms(2));
        while (oaInstTerm *term = terms.getNext()) {
            oaString termName;
            term->getTermName(nativeNS(), termName);
            if (oaNet *net = term->getNet(false))
                text += QStringLiteral(" connects term %1 with %2\n").arg(oaStringText(termName), nameOf(net));
            else
                text += QStringLiteral(" term %1 is not connected\n").arg(oaStringText(termName));
        }
    }
    return text;
}

// Standard vias are written by definition name and placement; custom vias also name the master
// their header refers to; any other via type is left out.
QString diZede::viaLines()
{
    QString text;
    oaIter<oaVia> vias(block->getVias());
    while (oaVia *via = vias.getNext()) {
        oaString defName;
        via->getViaDefName(defName);
        oaPoint at;
        via->getOrigin(at);
        const QString placed = QStringLiteral("%1 at %2,%3 (%4) ")
                                   .arg(oaStringText(defName))
                                   .arg(at.x())
                                   .arg(at.y())
                                   .arg(orientationText(int(via->getOrient())));
        if (int(via->getType()) == oacStdViaType) {
            text += QStringLiteral("std via ") + placed + QLatin1Char('\n');
        } else if (int(via->getType()) == oacCustomViaType) {
            const oaCustomViaHeader *header = static_cast<oaCustomVia *>(via)->getHeader();
            oaScalarName lib, cell, view;
            header->getLibName(lib);
            header->getCellName(cell);
            header->getViewName(view);
            text += QStringLiteral("custom via ") + placed
                    + QStringLiteral("to %1/%2/%3\n").arg(scalarNameText(lib), scalarNameText(cell), scalarNameText(view));
        }
    }
    return text;
}

// Each shape gets its type, box, layer and purpose numbers, then its pin's name when it has a pin
// or else its net's name, then its geometry; its properties follow, one indented line each.
QString diZede::shapeLines()
{
    QString text;
    oaIter<oaShape> shapes(block->getShapes());
    while (oaShape *shape = shapes.getNext()) {
        oaBox box;
        shape->getBBox(box);
        text += QStringLiteral("shape %1 %2 on %3/%4")
                    .arg(kitName(shape->getType().getName()), boxText(box))
                    .arg(qint32(shape->getLayerNum()))
                    .arg(qint32(shape->getPurposeNum()));
        if (shape->hasPin()) {
            oaString pin;
            shape->getPin()->getName(pin);
            text += QStringLiteral(", connected to pin ") + oaStringText(pin);
        } else if (shape->hasNet()) {
            text += QStringLiteral(", on net ") + nameOf(shape->getNet());
        }
        text += shapePart(shape) + QLatin1Char('\n');
        oaIter<oaProp> props(shape->getProps());
        while (oaProp *prop = props.getNext())
            text += QLatin1Char(' ') + propertyText(prop);
    }
    return text;
}

// Signal types up to 9 are written by name, larger ones as "unknown". The terminals follow the net
// on one line, e.g. two give "net n(type) , term t1(type), t2(type)", each adding " with pins "
// and a name for every pin it has.
QString diZede::netLines()
{
    QString text;
    oaIter<oaNet> nets(block->getNets(33));
    while (oaNet *net = nets.getNext()) {
        const int sig = int(net->getSigType());
        text += QStringLiteral("net %1(%2)").arg(nameOf(net), sig <= 9 ? kitName(net->getSigType().getName())
                                                                        : QStringLiteral("unknown"));
        bool first = true;
        oaIter<oaTerm> terms(net->getTerms(16));
        while (oaTerm *term = terms.getNext()) {
            text += first ? QStringLiteral(" , term ") : QStringLiteral(", ");
            first = false;
            text += nameOf(term) + QLatin1Char('(') + kitName(term->getTermType().getName()) + QLatin1Char(')');
            oaIter<oaPin> pins(term->getPins());
            while (oaPin *pin = pins.getNext()) {
                oaString name;
                pin->getName(name);
                text += QStringLiteral(" with pins ") + oaStringText(name);
            }
        }
        text += QLatin1Char('\n');
    }
    return text;
}

// Groups come from the design, boundaries from the block; each section appears only when it has
// lines, and the PR boundary, when the block has one, comes last as its points and a blank line.
QString diZede::blockSections()
{
    QString groups;
    oaIter<oaGroup> groupIter(design->getGroups(1));
    while (oaGroup *group = groupIter.getNext()) {
        oaString name, def;
        group->getName(name);
        group->getGroupDefName(def);
        groups += QStringLiteral("group %1(%2)\n").arg(oaStringText(name), oaStringText(def));
    }
    QString boundaries;
    oaIter<oaBoundary> boundaryIter(block->getBoundaries());
    while (oaBoundary *boundary = boundaryIter.getNext())
        boundaries += QStringLiteral("boundary ") + kitName(boundary->getType().getName()) + QLatin1Char('\n');
    QString text = section("insts:\n", instanceLines()) + section("vias:\n", viaLines())
                   + section("shapes:\n", shapeLines()) + section("nets:\n", netLines())
                   + section("groups:\n", groups) + section("boundaries:\n", boundaries);
    if (oaPRBoundary *pr = oaPRBoundary::find(block)) {
        oaPointArray points;
        pr->getPoints(points);
        text += QStringLiteral("pr-boundary:\n");
        for (oaUInt4 i = 0; i < points.getNumElements(); ++i)
            text += QStringLiteral("( %1,%2) ").arg(points[i].x()).arg(points[i].y());
        text += QStringLiteral("\n\n");
    }
    return text;
}

// The managed files and the view's, cell's and library's data properties.
QString diZede::librarySections(oaLib *library, const oaScalarName &cellName, const oaScalarName &viewName)
{
    // DataClose closes the file when the lambda returns, after propertiesText has made its string.
    auto dataProps = [](oaDMData *opened) {
        DataClose data;
        data.data = opened;
        return propertiesText(opened);
    };
    const QString libProps = oaLibDMData::exists(library) ? dataProps(oaLibDMData::open(library, 'r')) : QString();
    const QString cellProps =
        oaCellDMData::exists(library, cellName) ? dataProps(oaCellDMData::open(library, cellName, 'r')) : QString();
    const QString viewProps = oaCellViewDMData::exists(library, cellName, viewName)
                                  ? dataProps(oaCellViewDMData::open(library, cellName, viewName, 'r'))
                                  : QString();
    QString files;
    if (oaCellView *cellView = oaCellView::find(library, cellName, viewName)) {
        oaIter<oaDMFile> fileIter(cellView->getDMFiles());
        while (oaDMFile *file = fileIter.getNext()) {
            oaString name, path;
            file->getName(name);
            file->getPath(path);
            files += QStringLiteral("%1 (%2)\n").arg(oaStringText(name), oaStringText(path));
        }
    }
    return section("managed files:\n", files) + section("view properties:\n", viewProps)
           + section("cell properties:\n", cellProps) + section("library properties:\n", libProps);
}

// The design's own lines before the library sections; saved holds the report as it stands at each
// checkpoint. False when a parametric cell cannot be evaluated.
bool diZede::designSections(DesignOpens &designs, const oaScalarName &libName, const oaScalarName &cellName,
                            const oaScalarName &viewName, const QString &sections, QString &saved)
{
    QString body;
    design = designs.openOrThrow(libName, cellName, viewName);
    body += QStringLiteral("cell type: ") + kitName(design->getCellType().getName()) + QLatin1Char('\n');
    oaString viewType;
    design->getViewType()->getName(viewType);
    body += QStringLiteral("view type: ") + oaStringText(viewType) + QLatin1Char('\n');
    if (design->isSuperMaster()) {
        oaString evaluator;
        design->getPcellEvaluatorName(evaluator);
        body += QStringLiteral("parametric cell with plugin '") + oaStringText(evaluator) + QStringLiteral("'\n");
        // Set before the defaults are read: a throw in getParams leaves the report ending with
        // this marker.
        saved = body + QStringLiteral("PLUGIN NOT FOUND!\n\n\n") + sections;
        oaParamArray defaults;
        design->getParams(defaults, true);
        const QString list = paramListText(defaults);
        if (!list.isEmpty())
            body += QStringLiteral("default ") + list;
        // Set before the master is closed and the sub-master opened, so a throw there reports the
        // defaults without the marker.
        saved = body + sections;
        designs.close(design);
        design = designs.openSubMaster(libName, cellName, viewName, defaults);
        // The kit evaluates no cell whose evaluator it does not have.
        if (!design) {
            saved = body + QStringLiteral("PLUGIN NOT FOUND!\n\n\n") + sections;
            return false;
        }
    }
    // For a parametric cell this is the evaluated sub-master's block; a design without a top block
    // gets no bounding box or block sections.
    block = design->getTopBlock();
    if (block) {
        oaBox box;
        block->getBBox(box);
        body += QStringLiteral("bounding box: ") + boxText(box) + QLatin1Char('\n') + blockSections();
    }
    saved = body + sections;
    designs.close(design);
    return true;
}

// The text returned is whatever saved holds when the lambda returns or throws; a failure only adds
// a printed ERROR line, not text in the report. A library that cannot be found gives "unknow
// library" alone.
QString diZede::report(oaPlugInMain *plugin, const QString &lib, const QString &cell, const QString &view)
{
    QString saved; // the report as it stands at the last checkpoint
    DesignOpens designs;
    AccessRelease release;
    Failure failure;
    const bool done = runCaught(
        [&] {
            plugin->initOpenAccess();
            const oaScalarName libName = toOaScalarName(lib), cellName = toOaScalarName(cell),
                               viewName = toOaScalarName(view);
            oaLib *library = plugin->findOrOpenLibrary(libName, oaString());
            if (!library) {
                saved = QStringLiteral("unknow library\n");
                return;
            }
            // Read access is held for the library sections and the design, and given back after
            // the design is done.
            takeReadAccess(library, release);
            // The library's technology is opened for reading and closed at once, before any data
            // file or design is read.
            if (oaTech::exists(library, false))
                oaTech::open(library, 'r')->close();
            const QString sections = librarySections(library, cellName, viewName);
            saved = sections;
            // Without the design the report holds only the library sections.
            if (!oaDesign::exists(libName, cellName, viewName)) {
                giveBackAccess(library, release);
                return;
            }
            // Made before the design is opened, as the guard requires, and kept until the lambda
            // ends.
            PcellObserverGuard guard;
            // When the evaluator is missing, saved already holds the marker text that is returned.
            if (!designSections(designs, libName, cellName, viewName, sections, saved))
                return;
            giveBackAccess(library, release);
            trace("end dump \n");
        },
        &failure);
    // Cleared on every way out, failure included, so the builder keeps no pointer to a design that
    // has been closed.
    design = nullptr;
    block = nullptr;
    if (!done)
        printLine("ERROR: %s \n", printable(failure.message).constData());
    return saved;
}

// An empty view name means the layout view; the heading naming lib/cell/view always comes before
// the report.
QString oaPlugInMain::dumpView(QString lib, QString cell, QString view)
{
    if (view.isEmpty())
        view = QStringLiteral("layout");
    diZede dump;
    return QStringLiteral("OpenAccess dump of %1/%2/%3\n").arg(lib, cell, view) + dump.report(this, lib, cell, view);
}
