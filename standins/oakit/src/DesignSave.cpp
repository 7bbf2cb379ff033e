// A design as the database writer's records: figures, instances, connectivity, properties.
//
// A standard via on a via definition made since the technology was read has the technology saved
// first, so that readers of the design find the definition. What the writer has no table for is not
// written: text displays are written as the texts they show; properties of nets and terminals,
// boundaries other than the PR boundary, groups, and instance parameters of the time and application
// types are not written.
#include "DesignState.h"
#include "MasterTerms.h"
#include "RecordProps.h"
#include "TechState.h"

#include <diZedeLib/Vocabulary.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace OpenAccess_4::oakit {

namespace {

// Owner types of property rows. Design properties sit on the top block (row 0), as real files keep them.
constexpr qint32 kInstOwner = qint32(oa::code(oa::DesignCode::Inst));
constexpr qint32 kShapeOwner = qint32(oa::code(oa::DesignCode::Shape));
constexpr qint32 kBlockOwner = qint32(oa::code(oa::DesignCode::Block));

oa::ObjPoint objPoint(const oa::Point &p) { return oa::ObjPoint{p.x, p.y}; }

oa::ObjBox objBox(const oa::Box &b) { return oa::ObjBox{b.x1, b.y1, b.x2, b.y2}; }

quint8 fontCode(const QString &name)
{
    for (int i = 0; i < oaFontTraits::count; ++i)
        if (name == QLatin1String(oaFontTraits::names[i]))
            return quint8(i);
    return 3;
}

void addProps(const oaObject *owner, qint32 ownerType, qint32 ownerIndex, QList<oa::WritePropRecord> &out)
{
    const PropList *list = owner->propListIfAny();
    if (!list)
        return;
    for (const oaProp *p : list->items) {
        oa::WritePropRecord r;
        if (!p->isValid() || !writeRecordOf(p, r))
            continue;
        r.ownerType = ownerType;
        r.owner = ownerIndex;
        out.append(r);
    }
}

// The kind a figure is written as, with what only that kind keeps: a path segment is written as a
// path, a text display as the text it shows.
void writeKindFields(const oaShape *shape, oa::WriteShapeRecord &s)
{
    const oa::ShapeRecord &row = shape->record();
    switch (row.kind) {
    case oa::ShapeKind::Arc: {
        const auto *arc = static_cast<const oaArc *>(shape);
        s.kind = row.kind;
        s.arcStart = arc->startAngle;
        s.arcStop = arc->stopAngle;
        s.points.clear();
        return;
    }
    case oa::ShapeKind::Donut: {
        const auto *donut = static_cast<const oaDonut *>(shape);
        const oaBox box = kitBox(row.box);
        s.kind = row.kind;
        s.donutCenter = oa::ObjPoint{box.getCenter().x(), box.getCenter().y()};
        s.donutRadius = qint32(box.getWidth() / 2);
        s.donutHoleRadius = qint32(donut->holeRadius);
        s.points.clear();
        return;
    }
    case oa::ShapeKind::Dot:
    case oa::ShapeKind::Ellipse:
        s.kind = row.kind;
        s.points.clear();
        return;
    case oa::ShapeKind::Line:
    case oa::ShapeKind::Path:
    case oa::ShapeKind::Polygon:
    case oa::ShapeKind::Rect:
    case oa::ShapeKind::Text:
    case oa::ShapeKind::EvalText: s.kind = row.kind; return;
    case oa::ShapeKind::PathSeg: {
        const auto *seg = static_cast<const oaPathSeg *>(shape);
        s.kind = oa::WriteShapeKind::Path;
        s.width = qint32(seg->style.getWidth());
        s.pathStyle = seg->style.getBeginStyle() == 1 ? 1 : 0;
        return;
    }
    case oa::ShapeKind::PropDisplay:
    case oa::ShapeKind::AttrDisplay:
    case oa::ShapeKind::TextOverride:
    case oa::ShapeKind::InstPropDisplay:
    case oa::ShapeKind::InstAttrDisplay: break;
    }
    s.kind = oa::WriteShapeKind::Text;
}

oa::WriteShapeRecord shapeRecord(const oaShape *shape, const QHash<const oaNet *, qint32> &netIndex,
                                 const QHash<const oaPin *, qint32> &pinIndex)
{
    const oa::ShapeRecord &row = shape->record();
    oa::WriteShapeRecord s;
    s.layer = row.layer;
    // A reserved purpose reads as purpose 0 with its flag set: it is written back as drawing (-1), as
    // getPurposeNum gives it, not as purpose 0.
    s.purpose = row.reservedPurpose ? qint32(-1) : row.purpose;
    s.box = objBox(row.box);
    s.points.reserve(row.points.size());
    for (const oa::Point &p : row.points)
        s.points.append(objPoint(p));
    s.width = row.width;
    s.pathStyle = row.pathStyle;
    s.beginExt = row.beginExt;
    s.endExt = row.endExt;
    s.origin = objPoint(row.origin());
    s.height = row.height();
    s.alignment = row.alignment();
    s.orientation = oa::Orientation(row.orientation());
    s.font = fontCode(row.fontName());
    s.text = row.text();
    if (const auto *display = dynamic_cast<const oaTextDisplay *>(shape)) {
        oaString shown;
        display->getText(shown);
        s.text = shown.text();
    }
    writeKindFields(shape, s);
    // A figure keeps one link in the file: a pin figure its pin (its net is the pin's terminal's).
    if (shape->pin && shape->pin->isValid())
        s.pin = pinIndex.value(shape->pin, -1);
    else if (shape->net && shape->net->isValid())
        s.net = netIndex.value(shape->net, -1);
    return s;
}

// A variant's parameters of the types parameter rows of instance headers keep.
QList<oa::WriteParamRecord> paramRecords(const oaParamArray &params)
{
    QList<oa::WriteParamRecord> out;
    for (oaUInt4 i = 0; i < params.getNumElements(); ++i) {
        const oaParam &p = params[i];
        oa::WriteParamRecord r;
        r.name = p.name().text();
        switch (p.getType()) {
        case oacIntParamType: r.valueType = oa::ParamValueType::Int, r.intValue = p.getIntVal(); break;
        case oacFloatParamType: r.valueType = oa::ParamValueType::Float, r.floatValue = p.getFloatVal(); break;
        case oacStringParamType:
            r.valueType = oa::ParamValueType::String, r.stringValue = p.stringVal().text();
            break;
        case oacDoubleParamType: r.valueType = oa::ParamValueType::Double, r.doubleValue = p.getDoubleVal(); break;
        case oacBooleanParamType: r.valueType = oa::ParamValueType::Boolean, r.boolValue = p.getBooleanVal(); break;
        default: continue;
        }
        out.append(r);
    }
    return out;
}

oa::WriteInstRecord instRecord(const oaInst *inst)
{
    oa::WriteInstRecord r;
    r.name = QString::fromUtf8(inst->name.text());
    r.origin = oa::ObjPoint{inst->origin.x(), inst->origin.y()};
    r.orientation = oa::Orientation(inst->orient.value());
    r.libName = inst->libName.kitText();
    r.cellName = inst->cellName.kitText();
    r.viewName = inst->viewName.kitText();
    if (inst->hasParams && inst->params)
        r.params = paramRecords(*inst->params);
    switch (inst->getType()) {
    case oacArrayInstType: {
        const auto *a = static_cast<const oaArrayInst *>(inst);
        r.kind = oa::InstKind::Array;
        r.dx = a->dx;
        r.dy = a->dy;
        r.rows = qint32(a->rows);
        r.columns = qint32(a->cols);
        break;
    }
    case oacVectorInstType: {
        const auto *v = static_cast<const oaVectorInst *>(inst);
        r.kind = oa::InstKind::Vector;
        r.baseName = QString::fromUtf8(inst->name.text().left(inst->name.text().lastIndexOf('[')));
        r.rangeStart = qint32(v->start);
        r.rangeStop = qint32(v->stop);
        break;
    }
    case oacVectorInstBitType: {
        const auto *b = static_cast<const oaVectorInstBit *>(inst);
        r.kind = oa::InstKind::VectorBit;
        r.baseName = QString::fromUtf8(inst->name.text().left(inst->name.text().lastIndexOf('[')));
        r.bitIndex = qint32(b->bit);
        break;
    }
    default: r.kind = oa::InstKind::Scalar; break;
    }
    return r;
}

// A custom via keeps its master in the design; a standard via its definition's name and a block
// of its values, marking those that differ from the definition's.
oa::WriteViaRecord viaRecord(const oaVia *via, const DesignState &s)
{
    oa::WriteViaRecord r;
    r.viaDefName = via->viaDefName.text();
    r.origin = oa::ObjPoint{via->origin.x(), via->origin.y()};
    r.orientation = oa::Orientation(via->orient.value());
    if (const auto *custom = dynamic_cast<const oaCustomVia *>(via)) {
        r.custom = true;
        r.libName = custom->header.libName.kitText();
        r.cellName = custom->header.cellName.kitText();
        r.viewName = custom->header.viewName.kitText();
        return r;
    }
    const auto *stdVia = static_cast<const oaStdVia *>(via);
    const auto *def = dynamic_cast<const oaStdViaDef *>(via->getViaDef());
    if (!via->rec && !def)
        fail(QStringLiteral("cannot save design %1: its via definition %2 is not a standard via definition")
                 .arg(s.label(), r.viaDefName));
    if (!via->rec && !def->inFile)
        saveTechnologyOfDefinition(*def, s.label());
    oaViaParam values;
    stdVia->getViaParams(values);
    quint32 words[oa::StdViaParams::kWords];
    stdViaBlockOf(values, def ? &def->params : nullptr).toWords(words);
    std::copy(std::begin(words), std::end(words), r.params.begin());
    r.hasParams = true;
    return r;
}

// The design's connectivity rows as they are added, with the row of each object written.
struct ConnectivityRows
{
    oa::WriteConnectivity &out;
    QHash<const oaNet *, qint32> netIndex;
    QHash<const oaTerm *, qint32> termIndex;
    QHash<const oaPin *, qint32> pinIndex;

    // Adds the net's row unless it has one (or is no valid net).
    void addNet(const oaNet *net)
    {
        if (!net || !net->isValid() || netIndex.contains(net))
            return;
        netIndex.insert(net, qint32(out.nets.size()));
        oa::WriteNetRecord r;
        r.name = QString::fromUtf8(net->name.text());
        r.sigType = quint8(net->sigType.value());
        r.global = net->global ? 1 : 0;
        out.nets.append(r);
    }
    // The row of a connected net; -1 for none.
    qint32 netRow(const oaNet *net) const { return net && net->isValid() ? netIndex.value(net, -1) : -1; }
};

// The block's nets, its terminals and their pins.
void addNetsTermsAndPins(const BlockState &b, ConnectivityRows &rows)
{
    for (const oaNet *net : b.nets)
        rows.addNet(net);
    // Bit nets made for a multi-bit net are written when something is on them.
    for (const oaShape *shape : b.shapes)
        if (shape->isValid())
            rows.addNet(shape->net);
    for (const oaTerm *term : b.terms) {
        if (!term->isValid())
            continue;
        rows.addNet(term->net);
        rows.termIndex.insert(term, qint32(rows.out.terms.size()));
        oa::WriteTermRecord r;
        r.name = QString::fromUtf8(term->name.text());
        r.termType = quint8(term->termType.value());
        r.net = rows.netRow(term->net);
        rows.out.terms.append(r);
    }
    for (const oaPin *pin : b.pins) {
        if (!pin->isValid() || !pin->term || !pin->term->isValid())
            continue;
        rows.pinIndex.insert(pin, qint32(rows.out.pins.size()));
        rows.out.pins.append(oa::WritePinRecord{pin->name.text(), rows.termIndex.value(pin->term, -1)});
    }
}

void addShapes(const BlockState &b, const ConnectivityRows &rows, oa::WriteDesign &out)
{
    for (const oaShape *shape : b.shapes) {
        if (!shape->isValid())
            continue;
        addProps(shape, kShapeOwner, qint32(out.shapes.size()), out.connectivity.props);
        out.shapes.append(shapeRecord(shape, rows.netIndex, rows.pinIndex));
    }
}

// The instances with their terminals' connections; a terminal connected by name is stored by its
// position in the master's file.
void addInstances(const BlockState &b, ConnectivityRows &rows, oa::WriteDesign &out)
{
    MasterTermIndex masters;
    for (const oaInst *inst : b.insts) {
        if (!inst->isValid())
            continue;
        const qint32 index = qint32(out.instances.size());
        addProps(inst, kInstOwner, index, out.connectivity.props);
        out.instances.append(instRecord(inst));
        for (const oaInstTerm *it : inst->instTerms) {
            if (!it->isValid())
                continue;
            rows.addNet(it->net);
            const qint32 term =
                it->masterTermPosition >= 0 ? it->masterTermPosition : masters.position(inst, it->termName);
            out.connectivity.instTerms.append(oa::WriteInstTermRecord{index, rows.netRow(it->net), term});
        }
    }
}

void addPrBoundaries(const BlockState &b, oa::WriteConnectivity &out)
{
    for (const oaBoundary *boundary : b.boundaries) {
        if (!boundary->isValid() || boundary->getType() != oacPRBoundaryType)
            continue;
        QList<oa::ObjPoint> points;
        for (oaUInt4 i = 0; i < boundary->points.getNumElements(); ++i)
            points.append(oa::ObjPoint{boundary->points[i].x(), boundary->points[i].y()});
        out.prBoundaries.append(points);
    }
}

} // namespace

oa::WriteDesign designRecords(oaDesign *design)
{
    DesignState &s = design->state();
    oa::WriteDesign out;
    out.cellName = s.cellName;
    addProps(design, kBlockOwner, 0, out.connectivity.props);
    oaBlock *block = s.topBlock.get();
    if (!block && s.fileHasBlock)
        block = makeBlock(design);
    if (!block)
        return out;
    ensureLoaded(block);
    const BlockState &b = block->state();
    for (const oaVia *via : b.vias)
        if (via->isValid())
            out.vias.append(viaRecord(via, s));
    ConnectivityRows rows{out.connectivity, {}, {}, {}};
    addNetsTermsAndPins(b, rows);
    addShapes(b, rows, out);
    addInstances(b, rows, out);
    addPrBoundaries(b, out.connectivity);
    return out;
}

} // namespace OpenAccess_4::oakit
