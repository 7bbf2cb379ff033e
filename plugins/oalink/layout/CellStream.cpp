// The signal stream of one layout cell: identity, shapes with their properties, terminal labels,
// instances (their masters first), vias and the PR boundary.
#include "layout/LayoutRead.h"

#include "CellSignals.h"
#include "kit/KitFailures.h"
#include "release/ReleaseForms.h"

#include <QtCore/QSet>

#include <algorithm>

using namespace OpenAccess_4;
using namespace oalink;

namespace {

// Hierarchies deeper than this are not followed: the depth comes from the files.
constexpr int kMaxHierarchyDepth = 256;

struct LayerPurpose
{
    int layer;
    int datatype;
};

LayerPurpose hostLayerPurpose(const oaPlugInMain *plugin, const oaShape *shape)
{
    // The number is read as a signed 32-bit value, so a value too large for that range becomes
    // negative here and is then mapped to 0 by the same test as any other out-of-range number.
    int l = qint32(shape->getLayerNum());
    // A layer outside [0, layerLimit) goes to the host as layer 0. For example, with a layerLimit
    // of 256, a shape on layer 300 is sent on layer 0; the purpose number is treated the same way
    // against datatypeLimit.
    if (l < 0 || l >= plugin->layerLimit)
        l = 0;
    int d = qint32(shape->getPurposeNum());
    if (d < 0 || d >= plugin->datatypeLimit)
        d = 0;
    return {l, d};
}

QString textOf(const oaString &text) { return oaStringText(text); }

// Emits addPin only when the shape belongs to a pin that has a terminal, using the terminal's
// native name. The geometry functions call it right after their own geometry signal, so it follows
// that shape's addBox, addPath or addPolygon.
void emitPinName(oaPlugInMain *plugin, const oaShape *shape)
{
    if (!shape->hasPin())
        return;
    const oaTerm *term = shape->getPin()->getTerm();
    if (!term)
        return;
    oaString name;
    term->getName(nativeNS(), name);
    emit plugin->addPin(textOf(name));
}

// Each property with a non-empty name becomes one addProperty(name, value) pair. Unnamed
// properties are skipped, and the value is sent as whatever text getValue gives for it.
void emitProperties(oaPlugInMain *plugin, const oaObject *object)
{
    if (!object->hasProp())
        return;
    oaIter<oaProp> props(object->getProps());
    while (oaProp *prop = props.getNext()) {
        oaString name, value;
        prop->getName(name);
        if (name.isEmpty())
            continue;
        prop->getValue(value);
        emit plugin->addProperty(textOf(name), textOf(value));
    }
}

// One text-like shape: text, origin, height, alignment and orientation as the host takes them.
template <class Text>
void emitText(oaPlugInMain *plugin, const Text *text, const QString &shown, LayerPurpose lp)
{
    oaPoint origin;
    text->getOrigin(origin);
    // Height is truncated to int. Alignment and orientation are translated to the host's forms,
    // through oaAlignToHost and orientationText.
    emit plugin->addText(shown, toQPoint(origin), int(text->getHeight()), lp.layer, lp.datatype,
                         oaAlignToHost(int(text->getAlignment())), orientationText(int(text->getOrient())));
}

// True only when the shape lies on a net whose native name equals the text exactly. Such texts go
// into the label set, which later stops emitTerminalLabels from adding a second label for a
// terminal of that name.
bool isNetLabel(const oaShape *shape, const oaString &text)
{
    if (!shape->hasNet())
        return false;
    oaString net;
    shape->getNet()->getName(nativeNS(), net);
    return net == text;
}

void emitArc(oaPlugInMain *plugin, oaArc *arc, LayerPurpose lp)
{
    trace("arc, ");
    oaPointArray points;
    arc->getPoints(points, 16);
    // The arc's point list is sent as a path of width 0, with cap code 0 and no extensions.
    emit plugin->addPath(toQPolygon(points), lp.layer, lp.datatype, 0, 0, 0, 0);
}

void emitDonut(oaPlugInMain *plugin, oaDonut *donut, LayerPurpose lp)
{
    trace("donut, ");
    oaPointArray points;
    // A donut is sent as one filled polygon built from the outline that convertToPolygon gives.
    donut->convertToPolygon(points, 20);
    emit plugin->addPolygon(toQPolygon(points), lp.layer, lp.datatype);
}

// A dot becomes a box centred on its location. For example, location (100, 50) with width 10 and
// height 4 gives addBox(95, 48, 10, 4).
void emitDot(oaPlugInMain *plugin, const oaDot *dot, LayerPurpose lp)
{
    trace("dot, ");
    oaPoint at;
    dot->getLocation(at);
    const int w = int(dot->getWidth()), h = int(dot->getHeight());
    // The half sizes use integer division, and the subtraction is done in 64 bits before
    // narrowing. An odd width of 5 at x = 100 starts the box at 98, so it reaches 2 units left of
    // the centre and 3 to the right.
    emit plugin->addBox(int(qint64(at.x()) - w / 2), int(qint64(at.y()) - h / 2), w, h, lp.layer, lp.datatype);
}

void emitEllipse(oaPlugInMain *plugin, oaEllipse *ellipse, LayerPurpose lp)
{
    trace("ellipse, ");
    oaPointArray points;
    ellipse->convertToPolygon(points, 32);
    emit plugin->addPolygon(toQPolygon(points), lp.layer, lp.datatype);
}

void emitLine(oaPlugInMain *plugin, oaLine *line, LayerPurpose lp)
{
    trace("line, ");
    oaPointArray points;
    line->getPoints(points);
    // A line is sent as a zero-width path with no caps or extensions, like an arc, and is then
    // followed by its pin name.
    emit plugin->addPath(toQPolygon(points), lp.layer, lp.datatype, 0, 0, 0, 0);
    emitPinName(plugin, line);
}

// Caps and extensions of a kit path style: round 2, extend 1, variable with its extensions.
void emitPath(oaPlugInMain *plugin, const oaPath *path, LayerPurpose lp)
{
    trace("path, ");
    oaPointArray points;
    path->getPoints(points);
    const int style = int(path->getStyle());
    // For example, style 1 gives cap code 2 and style 2 gives cap code 1. Style 0, or any other
    // style, gives 0, and only style 3 reads the begin and end extensions; for every other style
    // both stay 0.
    const int caps = style == 1 ? 2 : style == 2 ? 1 : 0;
    const int beginExt = style == 3 ? int(path->getBeginExt()) : 0;
    const int endExt = style == 3 ? int(path->getEndExt()) : 0;
    emit plugin->addPath(toQPolygon(points), lp.layer, lp.datatype, int(path->getWidth()), caps, beginExt, endExt);
    emitPinName(plugin, path);
}

void emitPathSeg(oaPlugInMain *plugin, const oaPathSeg *seg, LayerPurpose lp)
{
    trace("path seg, ");
    oaPoint begin, end;
    seg->getPoints(begin, end);
    oaSegStyle style;
    seg->getStyle(style);
    const int b = int(style.getBeginStyle()), e = int(style.getEndStyle());
    // A segment whose two ends share style 0 or 1 is sent as a two-point path, with style 1
    // becoming cap code 2 as in emitPath. Any other combination, such as begin 0 with end 1, is
    // sent as the polygon outline that getBoundary gives.
    if (b == e && (b == 0 || b == 1)) {
        QPolygon points;
        points << toQPoint(begin) << toQPoint(end);
        emit plugin->addPath(points, lp.layer, lp.datatype, int(style.getWidth()), b == 1 ? 2 : 0, 0, 0);
        return;
    }
    oaPointArray boundary;
    seg->getBoundary(boundary);
    emit plugin->addPolygon(toQPolygon(boundary), lp.layer, lp.datatype);
}

void emitPolygon(oaPlugInMain *plugin, oaPolygon *polygon, LayerPurpose lp)
{
    trace("polygon, ");
    oaPointArray points;
    polygon->getPoints(points);
    // The polygon's points go out unchanged, followed by its pin name when it has one.
    emit plugin->addPolygon(toQPolygon(points), lp.layer, lp.datatype);
    emitPinName(plugin, polygon);
}

void emitRect(oaPlugInMain *plugin, oaShape *shape, LayerPurpose lp)
{
    oaBox box;
    shape->getBBox(box);
    // The box is sent as its lower-left corner plus its size. For example, a box from (0, 0) to
    // (20, 10) gives addBox(0, 0, 20, 10).
    emit plugin->addBox(box.left(), box.bottom(), int(box.getWidth()), int(box.getHeight()), lp.layer, lp.datatype);
    trace("box %d %d, ", lp.layer, lp.datatype);
    emitPinName(plugin, shape);
}

// A text or an evaluated text; the evaluated instance name is not shown.
void emitTextShape(oaPlugInMain *plugin, oaShape *shape, LayerPurpose lp, QSet<QString> &labels)
{
    // Plain texts and evaluated texts are both read through oaText.
    const auto *text = static_cast<oaText *>(shape);
    oaString value;
    text->getText(value);
    const QString shown = textOf(value);
    const bool evaluated = shape->getType() == oacEvalTextType;
    trace(evaluated ? "eval text  \"%s\", " : "text  \"%s\", ", printable(shown).constData());
    // An evaluated text whose text is exactly "[@instanceName]" is not drawn. It can still enter
    // the label set below when it matches its own net.
    if (!evaluated || shown != QLatin1String("[@instanceName]"))
        emitText(plugin, text, shown, lp);
    // The comparison uses the raw oaString rather than the converted text, and the converted text
    // is what gets stored.
    if (isNetLabel(shape, value))
        labels.insert(shown);
}

// A text display of any kind; an attribute display of a name labels its object.
void emitTextDisplay(oaPlugInMain *plugin, oaShape *shape, LayerPurpose lp, QSet<QString> &labels)
{
    // Every display kind in emitShape's list is drawn as a text.
    const auto *display = static_cast<oaTextDisplay *>(shape);
    oaString value;
    display->getText(value);
    const QString shown = textOf(value);
    trace("text  \"%s\", ", printable(shown).constData());
    emitText(plugin, display, shown, lp);
    // Only an attribute display whose attribute is 0 adds its text to the label set; the other
    // display kinds never do.
    if (shape->getType() == oacAttrDisplayType && static_cast<oaAttrDisplay *>(shape)->getAttribute() == 0)
        labels.insert(shown);
}

void emitUnsupported(oaPlugInMain *plugin)
{
    // One error with severity 1 and no object name is reported for each unsupported shape.
    // emitShape still sends that shape's properties afterwards.
    emit plugin->reportError(oaPlugInMain::tr("unsupported shape(s)"), 1, QString());
    trace("unsupported shape\n");
}

// The shape's signals; labels collects the texts that name their own net or an attribute's object.
void emitShape(oaPlugInMain *plugin, oaShape *shape, QSet<QString> &labels)
{
    // The layer and datatype are clamped once here and passed to every kind of shape. After the
    // switch, the properties are emitted for every shape, supported or not.
    const LayerPurpose lp = hostLayerPurpose(plugin, shape);
    switch (int(shape->getType())) {
    case oacArcType: emitArc(plugin, static_cast<oaArc *>(shape), lp); break;
    case oacDonutType: emitDonut(plugin, static_cast<oaDonut *>(shape), lp); break;
    case oacDotType: emitDot(plugin, static_cast<oaDot *>(shape), lp); break;
    case oacEllipseType: emitEllipse(plugin, static_cast<oaEllipse *>(shape), lp); break;
    case oacLineType: emitLine(plugin, static_cast<oaLine *>(shape), lp); break;
    case oacPathType: emitPath(plugin, static_cast<oaPath *>(shape), lp); break;
    case oacPathSegType: emitPathSeg(plugin, static_cast<oaPathSeg *>(shape), lp); break;
    case oacPolygonType: emitPolygon(plugin, static_cast<oaPolygon *>(shape), lp); break;
    case oacRectType: emitRect(plugin, shape, lp); break;
    case oacTextType:
    case oacEvalTextType: emitTextShape(plugin, shape, lp, labels); break;
    case oacPropDisplayType:
    case oacTextOverrideType:
    case oacInstPropDisplayType:
    case oacInstAttrDisplayType:
    case oacAttrDisplayType: emitTextDisplay(plugin, shape, lp, labels); break;
    default: emitUnsupported(plugin); break;
    }
    emitProperties(plugin, shape);
}

// The point a terminal's label stands at: the centre of its first dot, ellipse or rectangle, or
// the first point of its first path or polygon.
bool labelPoint(const oaPinFig *fig, QPoint *point)
{
    switch (int(fig->getType())) {
    case oacDotType:
    case oacEllipseType:
    case oacRectType: {
        oaBox box;
        fig->getBBox(box);
        *point = QPoint(int((qint64(box.left()) + box.right()) / 2), int((qint64(box.bottom()) + box.top()) / 2));
        return true;
    }
    case oacPathType:
    case oacPolygonType: {
        oaPointArray points;
        if (fig->getType() == oacPathType)
            static_cast<const oaPath *>(fig)->getPoints(points);
        else
            static_cast<const oaPolygon *>(fig)->getPoints(points);
        // A path or polygon with no points gives no label point, so the caller moves on to the
        // next figure.
        if (points.getNumElements() == 0)
            return false;
        *point = toQPoint(points[0]);
        return true;
    }
    default: return false;
    }
}

// Each terminal whose name is not yet in the label set gets one text. The text has height 0,
// alignment 0 and an empty orientation, and stands at the label point of the first usable figure
// of its first pin that has one, on that figure's layer and datatype. A terminal with no such
// figure gets no label.
void emitTerminalLabels(oaPlugInMain *plugin, oaBlock *block, QSet<QString> &labels)
{
    oaIter<oaTerm> terms(block->getTerms(17));
    while (oaTerm *term = terms.getNext()) {
        oaString name;
        term->getName(nativeNS(), name);
        const QString text = textOf(name);
        trace("term:  \"%s\", ", printable(text).constData());
        if (labels.contains(text))
            continue;
        bool labelled = false;
        oaIter<oaPin> pins(term->getPins());
        // The flag ends the pin loop once a label has been placed. The break below only leaves the
        // figure loop.
        while (!labelled) {
            oaPin *pin = pins.getNext();
            if (!pin)
                break;
            oaIter<oaPinFig> figs(pin->getFigs());
            while (oaPinFig *fig = figs.getNext()) {
                QPoint at;
                if (!labelPoint(fig, &at))
                    continue;
                const LayerPurpose lp = hostLayerPurpose(plugin, static_cast<oaShape *>(fig));
                emit plugin->addText(text, at, 0, lp.layer, lp.datatype, 0, QString());
                // Adding the name here means a later terminal with the same name is skipped by the
                // check above.
                labels.insert(text);
                labelled = true;
                break;
            }
        }
    }
}

// The design is null when nothing could be opened. missing means the host must evaluate the
// variant itself, evaluator holds the name of the evaluator the kit lacks, and params are the
// parameters the variant is announced with.
struct MasterChoice
{
    oaDesign *design = nullptr;
    bool missing = false;
    QString evaluator;
    oaParamArray params;
};

// The design an instance places: its sub-master, the cell itself, or a super-master the host must
// evaluate (missing).
MasterChoice resolveMaster(LayoutLoad &load, const oaScalarName &lib, const oaScalarName &cell,
                           const oaScalarName &view, const oaParamArray &instParams)
{
    MasterChoice choice;
    // The instance's own parameters are kept unless the no-parameter path below replaces them with
    // the super-master's defaults.
    choice.params = instParams;
    DesignOpens &opens = load.designs;
    if (instParams.getNumElements() > 0) {
        oaDesign *design = opens.open(lib, cell, view);
        if (design && evaluatorMissing(design, &choice.evaluator)) {
            choice.design = design;
            choice.missing = true;
            return choice;
        }
        // Parameters choose a variant of a parameterised cell only: an ordinary cell placed with
        // parameters (an extracted view keeps its devices' values so) is placed as the cell it is.
        if (design && !design->isSuperMaster()) {
            choice.design = design;
            return choice;
        }
        // The plain open is given back before the sub-master is built. A null sub-master reaches
        // placeInstance, which reports the cell as not found.
        if (design)
            opens.close(design);
        choice.design = opens.openSubMaster(lib, cell, view, instParams);
        return choice;
    }
    oaDesign *design = opens.open(lib, cell, view);
    if (!design)
        return choice;
    if (!design->isSuperMaster()) {
        choice.design = design;
        return choice;
    }
    if (evaluatorMissing(design, &choice.evaluator)) {
        choice.design = design;
        choice.missing = true;
        return choice;
    }
    oaParamArray defaults;
    // A super-master placed without parameters whose evaluator is present is evaluated with its
    // default parameters.
    design->getParams(defaults, true);
    opens.close(design);
    choice.params = defaults;
    if (defaults.getNumElements() > 0) {
        // The design is opened again because the first open was just given back. The sub-master is
        // built only if the evaluator is still present on this reopen.
        oaDesign *again = opens.open(lib, cell, view);
        if (again && !evaluatorMissing(again)) {
            opens.close(again);
            if (oaDesign *sub = opens.openSubMaster(lib, cell, view, defaults)) {
                choice.design = sub;
                return choice;
            }
        } else if (again) {
            opens.close(again);
        }
    }
    // This is reached when there are no defaults, when the evaluator went missing, or when no
    // sub-master could be built. The plain design is then announced as missing with params set to
    // the defaults, and evaluator stays empty unless this open finds the evaluator missing.
    choice.design = opens.open(lib, cell, view);
    QString evaluator;
    if (choice.design && evaluatorMissing(choice.design, &evaluator))
        choice.evaluator = evaluator;
    choice.missing = true;
    return choice;
}

// Any failed check returns after at most one error and places nothing. Otherwise the master's
// stream, or its missing-variant announcement, is emitted before the reference to it.
void placeInstance(LayoutLoad &load, oaInst *inst)
{
    oaPlugInMain *plugin = load.plugin;
    oaString instName;
    inst->getName(nativeNS(), instName);
    const QString name = textOf(instName);
    oaPoint origin;
    inst->getOrigin(origin);
    oaParamArray params;
    inst->getParams(params);
    oaScalarName lib, cell, view;
    inst->getLibName(lib);
    inst->getCellName(cell);
    inst->getViewName(view);
    const QString libText = scalarNameText(lib), cellText = scalarNameText(cell), viewText = scalarNameText(view);
    trace("need cell %s %s %s %d\n", printable(libText).constData(), printable(cellText).constData(),
          printable(viewText).constData(), int(params.getNumElements()));
    // A master in this view is refused with an error that names the cell, and nothing is placed.
    if (viewText == QLatin1String("PlandrelComponent")) {
        trace("PlandrelComponent cannot loaded into Plandrel window\n");
        emit plugin->reportError(QStringLiteral("schematic devices cannot be loaded into layout window"), 1, cellText);
        return;
    }
    // The library must be known to the kit by name; otherwise the error carries the library name.
    if (!oaLib::find(lib)) {
        emit plugin->reportError(oaPlugInMain::tr("library not found"), 1, libText);
        return;
    }
    MasterChoice master = resolveMaster(load, lib, cell, view, params);
    if (!master.design) {
        emit plugin->reportError(oaPlugInMain::tr("cell not found"), 1, name);
        trace("error inst not found: %s\n", printable(name).constData());
        return;
    }
    QString masterName;
    if (master.missing) {
        // The announcement takes its entries from the parameters the choice carries. When those
        // are empty, it takes them from the design's own parameters.
        const ParamEntryList entries = master.params.getNumElements() > 0
                                           ? paramArrayEntries(lib, cell, view, master.params)
                                           : designParamEntries(master.design, QStringList());
        masterName = announceMissingPcell(load, master.design, entries, lib, cell, view, master.evaluator, QString());
    } else {
        masterName = placeMasterStream(load, master.design, QStringList());
        // An empty name means the depth limit stopped the master, so this instance gets no
        // reference.
        if (masterName.isEmpty())
            return;
    }
    const QString trans = orientationText(int(inst->getOrient()));
    // An array instance becomes one addCellRefArray with its pitch, columns and rows. Both this
    // and a single reference carry the orientation text and the instance name.
    if (inst->getType() == oacArrayInstType) {
        const auto *array = static_cast<oaArrayInst *>(inst);
        emit plugin->addCellRefArray(masterName, toQPoint(origin), int(array->getDX()), int(array->getDY()),
                                     int(array->getNumCols()), int(array->getNumRows()), trans, name);
    } else {
        emit plugin->addCellRef(masterName, toQPoint(origin), trans, name);
    }
}

} // namespace

DesignOpens::~DesignOpens()
{
    // The opened list is closed first and then the parked list, each from its last entry to its
    // first. Each close runs silently, so one failure does not stop the rest, and the isOpen test
    // skips a design already closed through an earlier entry.
    for (std::vector<oaDesign *> *list : {&opened, &parked})
        for (auto it = list->rbegin(); it != list->rend(); ++it)
            runSilently([&] {
                if ((*it)->isOpen())
                    (*it)->close();
            });
}

oaDesign *DesignOpens::keep(oaDesign *design)
{
    // A null result is not recorded, so callers can pass the raw result of an open straight in.
    if (design)
        opened.push_back(design);
    return design;
}

oaDesign *DesignOpens::openOrThrow(const oaScalarName &lib, const oaScalarName &cell, const oaScalarName &view)
{
    // Unlike open, nothing here catches the kit's failure, so a throwing open reaches the caller.
    return keep(oaDesign::open(lib, cell, view, 'r'));
}

oaDesign *DesignOpens::open(const oaScalarName &lib, const oaScalarName &cell, const oaScalarName &view)
{
    oaDesign *design = nullptr;
    // Any failure during the open leaves the result null.
    runSilently([&] { design = openOrThrow(lib, cell, view); });
    return design;
}

oaDesign *DesignOpens::openSubMaster(const oaScalarName &lib, const oaScalarName &cell, const oaScalarName &view,
                                     const oaParamArray &params)
{
    oaDesign *design = nullptr;
    // The sub-master is recorded like any other open, so the destructor closes it if it is never
    // given back.
    runSilently([&] { design = keep(oaDesign::open(lib, cell, view, params)); });
    return design;
}

oaDesign *DesignOpens::openStdVia(const oaStdViaDef *def, const oaViaParam &params)
{
    oaDesign *design = nullptr;
    // A standard via's design is recorded in the same way, so it is closed when the load ends.
    runSilently([&] { design = keep(oaDesign::open(def, params)); });
    return design;
}

void DesignOpens::close(oaDesign *design)
{
    // The most recent record is searched for, from the end of the list. A design this object never
    // recorded is closed at once.
    const auto it = std::find(opened.rbegin(), opened.rend(), design);
    if (it == opened.rend()) {
        design->close();
        return;
    }
    // std::next(it).base() turns the reverse iterator into the forward iterator for the same
    // element.
    opened.erase(std::next(it).base());
    // The load's last open of a design stays until the load ends: the next placement of the same
    // master finds it open instead of reading its file again.
    if (std::find(opened.begin(), opened.end(), design) == opened.end())
        parked.push_back(design);
    else
        design->close();
}

bool evaluatorMissing(oaDesign *design, QString *evaluator)
{
    // Returns false for an ordinary design, and also for a super-master whose evaluator
    // oaPcellLink::find knows. The name is written to evaluator only when the result is true.
    if (!design->isSuperMaster())
        return false;
    oaString name;
    design->getPcellEvaluatorName(name);
    if (oaPcellLink::find(name))
        return false;
    if (evaluator)
        *evaluator = textOf(name);
    return true;
}

QString claimHostName(LayoutLoad &load, const ParamEntryList &entries)
{
    QString lib, cell, view, variant;
    // Text-keyed entries build the variant text as "name=value" lines in entry order; for example,
    // w=2 then l=1 give "w=2\nl=1\n". The entries keyed 1, 3 and 4 supply the library, cell and
    // view.
    for (const ParamEntry &entry : entries) {
        if (entry.keyKind() == ParamEntry::TextKey)
            variant += entry.keyText() + QLatin1Char('=') + entry.valueText() + QLatin1Char('\n');
        else if (entry.keyCode() == 1)
            lib = entry.valueText();
        else if (entry.keyCode() == 3)
            cell = entry.valueText();
        else if (entry.keyCode() == 4)
            view = entry.valueText();
    }
    return load.plugin->hostNames.claim(hostCellName(entries, load.plugin->currentLibraryName),
                                        HostCellNames::identity(lib, cell, view, variant));
}

QString placeMasterStream(LayoutLoad &load, oaDesign *master, const QStringList &pairs)
{
    oaPlugInMain *plugin = load.plugin;
    const QString name = claimHostName(load, designParamEntries(master, pairs));
    // cellExistsAnswer is read right after the emit, so it reflects whatever the connected handler
    // set during the emit. When the host already holds the cell, only its name is returned.
    emit plugin->existCell(name);
    if (plugin->cellExistsAnswer)
        return name;
    // The check is made before loadCellIntoHost raises the depth, so a master found at depth 256
    // or more is neither streamed nor named.
    if (load.depth >= kMaxHierarchyDepth) {
        // Not loaded and not referenced: the host never holds a reference to a cell it lacks.
        emit plugin->reportError(oaPlugInMain::tr("hierarchy deeper than %1 levels not loaded").arg(kMaxHierarchyDepth),
                                 1, name);
        return QString();
    }
    return loadCellIntoHost(load, master, pairs);
}

QString loadCellIntoHost(LayoutLoad &load, oaDesign *design, const QStringList &pairs)
{
    oaPlugInMain *plugin = load.plugin;
    const QString name = claimHostName(load, designParamEntries(design, pairs));
    emit plugin->addCell(name);
    trace("load cell %s\n", printable(name).constData());
    announceCellIdentity(plugin, design);
    // Pairs are read two at a time: ["a", "1", "b"] gives one addCellData("a", "1") and the
    // unpaired last entry is ignored.
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        emit plugin->addCellData(pairs[i], pairs[i + 1]);
    oaBlock *block = design->getTopBlock();
    if (!block) {
        emit plugin->reportError(oaPlugInMain::tr("no layout data or parametic cell can not be created"), 1, name);
        // The host's cell is ended all the same: left open, the rest of the load would go into it.
        emit plugin->endCell();
        return name;
    }
    // The depth covers this cell's instances, so each nested master's stream, from addCell to
    // endCell, is emitted inside this one before its reference.
    ++load.depth;
    QSet<QString> labels;
    int shapes = 0;
    oaIter<oaShape> shapeIter(block->getShapes());
    while (oaShape *shape = shapeIter.getNext()) {
        // A newline is traced before the 1001st, 2001st and every further thousandth shape.
        if (++shapes % 1000 == 1 && shapes > 1)
            trace("\n");
        emitShape(plugin, shape, labels);
    }
    // Terminal labels come after all shapes, so texts that already name a net or an object have
    // filled the label set by then.
    emitTerminalLabels(plugin, block, labels);
    oaIter<oaInst> insts(block->getInsts(2));
    while (oaInst *inst = insts.getNext()) {
        // One master that cannot be read costs its placements, not the load.
        Failure failure;
        if (!runCaught([&] { placeInstance(load, inst); }, &failure)) {
            oaString instName;
            inst->getName(nativeNS(), instName);
            emit plugin->reportError(failure.message, 1, textOf(instName));
        }
    }
    // In verbose mode, pin and net names are traced only; nothing is emitted for them.
    if (verbose()) {
        oaIter<oaPin> pins(block->getPins());
        while (oaPin *pin = pins.getNext()) {
            oaString pinName;
            pin->getName(pinName);
            trace("pin:  \"%s\", ", printable(textOf(pinName)).constData());
        }
        oaIter<oaNet> nets(block->getNets(33));
        while (oaNet *net = nets.getNext()) {
            oaString netName;
            net->getName(nativeNS(), netName);
            trace("net: \"%s\", ", printable(textOf(netName)).constData());
        }
    }
    loadVias(load, design, block);
    if (oaPRBoundary *boundary = oaPRBoundary::find(block)) {
        oaPointArray points;
        boundary->getPoints(points);
        emit plugin->prBoundary(toQPolygon(points));
    }
    // The depth is lowered before endCell.
    --load.depth;
    emit plugin->endCell();
    return name;
}

QString announceMissingPcell(LayoutLoad &load, oaDesign *design, const ParamEntryList &entries,
                             const oaScalarName &libName, const oaScalarName &cellName, const oaScalarName &viewName,
                             const QString &evaluator, QString libPath)
{
    oaPlugInMain *plugin = load.plugin;
    // The name is claimed before the repeat check, so a repeated placement gets the same host name
    // back without a second pcellPluginMissing.
    const QString name = claimHostName(load, entries);
    // Each variant is asked for once per load, however often it is placed.
    if (load.announcedVariants.contains(name)) {
        if (design)
            load.designs.close(design);
        return name;
    }
    load.announcedVariants.insert(name);
    QStringList names, values, types;
    for (const ParamEntry &entry : entries) {
        // Only text-keyed entries are sent. The names, values and types lists stay parallel, one
        // element per entry.
        if (entry.keyKind() != ParamEntry::TextKey)
            continue;
        names << entry.keyText();
        if (entry.valueKind() == ParamEntry::IntegerValue) {
            types << QStringLiteral("int");
            values << QString::number(entry.intValue());
        } else if (entry.valueKind() == ParamEntry::FloatValue) {
            types << QStringLiteral("float");
            // Floats are written with up to 10 significant digits, so 0.1 becomes "0.1" and 1.5e-7
            // becomes "1.5e-07". Any value kind other than integer or float is sent as a string.
            values << QString::number(entry.floatValue(), 'g', 10);
        } else {
            types << QStringLiteral("string");
            values << entry.valueText();
        }
    }
    // A caller's path wins. Otherwise the path comes from the design's library or from the library
    // found by name, and it stays empty if neither exists.
    if (libPath.isEmpty()) {
        oaLib *lib = design ? design->getLib() : nullptr;
        if (!lib)
            lib = oaLib::find(libName);
        if (lib) {
            oaString path;
            lib->getPath(path);
            libPath = oaPathText(path);
        }
    }
    emit plugin->pcellPluginMissing(name, scalarNameText(cellName), evaluator, scalarNameText(libName),
                                    scalarNameText(viewName), libPath, names, values, types);
    // existCell follows the announcement, but its answer is not read here. The design is given
    // back last.
    emit plugin->existCell(name);
    if (design)
        load.designs.close(design);
    return name;
}
