// Blocks: their objects made from the design file's decoded rows on first use, and their lists.
#include "DesignState.h"
#include "MasterTerms.h"
#include "RecordProps.h"

#include <diZedeLib/TextDisplay.h>
#include <diZedeLib/Vocabulary.h>
#include <diZedeLib/insts/InstRecords.h>
#include <diZedeLib/tables/TableRecords.h>

#include <cmath>

namespace OpenAccess_4 {

using namespace oakit;

namespace {

// The net class follows the name's form: vector bit gives a bus net bit, vector a bus net, bundle
// a bundle net. Scalar and empty names, and any other type, give a scalar net.
oaNet *newNetOfName(const oaName &name)
{
    switch (name.getType()) {
    case oacVectorBitNameType: return new oaBusNetBit;
    case oacVectorNameType: return new oaBusNet;
    case oacBundleNameType: return new oaBundleNet;
    case oacEmptyNameType:
    case oacScalarNameType: break;
    }
    return new oaScalarNet;
}

// The same mapping as for nets, applied to terminals.
oaTerm *newTermOfName(const oaName &name)
{
    switch (name.getType()) {
    case oacVectorBitNameType: return new oaBusTermBit;
    case oacVectorNameType: return new oaBusTerm;
    case oacBundleNameType: return new oaBundleTerm;
    case oacEmptyNameType:
    case oacScalarNameType: break;
    }
    return new oaScalarTerm;
}

// A read arc keeps only its outline: its angles come back from the first and last point.
oaArc *newArcOfRow(const oa::ShapeRecord &row)
{
    // With fewer than two points there is nothing to measure, and the arc keeps its default
    // angles.
    auto *arc = new oaArc;
    if (row.points.size() < 2)
        return arc;
    // The centre and half-extents come from the bounding box, with radii of at least 1 so a
    // zero-width box cannot divide by zero. Each angle is taken on the ellipse scaled to a unit
    // circle: the box's right-middle point gives 0, its top-middle point gives pi/2.
    const double cx = (double(row.box.x1) + row.box.x2) / 2, cy = (double(row.box.y1) + row.box.y2) / 2;
    const double rx = std::max(1.0, (double(row.box.x2) - row.box.x1) / 2);
    const double ry = std::max(1.0, (double(row.box.y2) - row.box.y1) / 2);
    const auto angle = [&](const oa::Point &p) { return std::atan2((p.y - cy) / ry, (p.x - cx) / rx); };
    arc->startAngle = angle(row.points.first());
    arc->stopAngle = angle(row.points.last());
    return arc;
}

// A read donut's outline is the outer circle, then the hole: the hole's radius is where it begins.
oaDonut *newDonutOfRow(const oa::ShapeRecord &row)
{
    // The outline must have an even count of at least 4 (outer half, then hole half); otherwise
    // the hole radius keeps its default.
    auto *donut = new oaDonut;
    const qsizetype n = row.points.size();
    if (n < 4 || n % 2)
        return donut;
    // Index n/2 is the first point of the hole half: with 8 points, point 4. Its distance from the
    // box centre, rounded, is the hole radius.
    const oa::Point &p = row.points.at(n / 2);
    const double cx = (double(row.box.x1) + row.box.x2) / 2, cy = (double(row.box.y1) + row.box.y2) / 2;
    donut->holeRadius = oaDist(std::llround(std::hypot(p.x - cx, p.y - cy)));
    return donut;
}

// The figure a read row is, with what only its kind keeps; null for a text display (newDisplayOfRow
// makes those) and for a code no kind has.
oaShape *newShapeOfRow(const oa::ShapeRecord &row)
{
    // The display kinds fall through to null, as does any code not listed.
    switch (row.kind) {
    case oa::ShapeKind::Arc: return newArcOfRow(row);
    case oa::ShapeKind::Donut: return newDonutOfRow(row);
    case oa::ShapeKind::Dot: return new oaDot;
    case oa::ShapeKind::Ellipse: return new oaEllipse;
    case oa::ShapeKind::Line: return new oaLine;
    case oa::ShapeKind::Path: // stored path segments are read as two-point paths
    case oa::ShapeKind::PathSeg: return new oaPath;
    case oa::ShapeKind::Polygon: return new oaPolygon;
    case oa::ShapeKind::Rect: return new oaRect;
    case oa::ShapeKind::Text: return new oaText;
    case oa::ShapeKind::EvalText: return new oaEvalText;
    case oa::ShapeKind::PropDisplay:
    case oa::ShapeKind::AttrDisplay:
    case oa::ShapeKind::TextOverride:
    case oa::ShapeKind::InstPropDisplay:
    case oa::ShapeKind::InstAttrDisplay: break;
    }
    return nullptr;
}

// Only a vector name with bits yields a range; anything else gives {0, 0}. The text after the last
// '[', minus its last character, is split at ':', so "A[7:0]" gives {7, 0}. Missing or unparsable
// fields read as 0.
std::pair<oaUInt4, oaUInt4> vectorRange(const oaName &name)
{
    const oaUInt4 bits = name.getNumBits();
    if (name.getType() != oacVectorNameType || bits == 0)
        return {0, 0};
    oaString text;
    name.get(oaNativeNS(), text);
    const QList<QByteArray> fields = text.bytes().mid(text.bytes().lastIndexOf('[') + 1).chopped(1).split(':');
    return {oaUInt4(fields.value(0).toUInt()), oaUInt4(fields.value(1).toUInt())};
}

oaParam paramOfInstanceRow(const oa::ParamRecord &row)
{
    QString v = row.value;
    // One pair of enclosing double quotes is stripped, so a quoted x becomes x; a lone quote
    // character is kept, because the size must be at least 2.
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        v = v.mid(1, v.size() - 2);
    oaParam p;
    p.setName(toKitString(row.name));
    // Unparsable numbers come out as 0. A boolean is true for "true" or any text containing '1',
    // such as "10". String, App, Time and any unlisted code are stored as a string.
    switch (oa::ParamValueType(row.valueType)) {
    case oa::ParamValueType::Int: p.setIntVal(v.toInt()); return p;
    case oa::ParamValueType::Float: p.setFloatVal(v.toFloat()); return p;
    case oa::ParamValueType::Double: p.setDoubleVal(v.toDouble()); return p;
    case oa::ParamValueType::Boolean:
        p.setBooleanVal(v == QLatin1String("true") || v.contains(QLatin1Char('1')));
        return p;
    case oa::ParamValueType::String:
    case oa::ParamValueType::App:
    case oa::ParamValueType::Time: break;
    }
    p.setStringVal(toKitString(v));
    return p;
}

// The block state takes ownership of the object, and the same pointer comes back typed as T for
// further set-up.
template <class T>
T *track(BlockState &b, oaBlock *block, T *object)
{
    return b.adopt(std::unique_ptr<T>(object), block);
}

// The attribute display a text display row is, showing its terminal's or net's name; null for a
// display whose text the reader cannot tell (no text is better than a wrong one).
oaAttrDisplay *newDisplayOfRow(const oa::ShapeRecord &row, const oa::TextDisplayNames &names,
                               const QHash<qint32, oaTerm *> &termById, const QHash<qint32, oaNet *> &netById)
{
    // Only attribute displays whose text the display names can show are made; every other display
    // row gives null.
    if (row.kind != oa::ShapeKind::AttrDisplay || !names.shown(row))
        return nullptr;
    const oa::TextFields &f = row.textFields();
    // The shown object is looked up by record id among terminals when its type code is Term, and
    // among nets otherwise. An id that was not loaded gives null, and then no display is made.
    oaObject *object = f.shownObjectType == qint16(oa::code(oa::DesignCode::Term))
                           ? static_cast<oaObject *>(termById.value(f.shownObject, nullptr))
                           : netById.value(f.shownObject, nullptr);
    if (!object)
        return nullptr;
    auto *display = new oaAttrDisplay;
    display->object = object;
    display->attribute = f.shownAttribute;
    display->format = oaTextDisplayFormat(f.displayFormat);
    return display;
}

// The objects made so far, by the numbers other rows name them by.
struct RowObjects
{
    // Keyed by the net's record id.
    QHash<qint32, oaNet *> netById;
    // Keyed by the terminal's record id; other rows name a terminal by that id minus one.
    QHash<qint32, oaTerm *> termById;
    // Keyed by the pin's record id.
    QHash<qint32, oaPin *> pinById;
    // Rows are numbered densely from 0: a vector finds a shape by its row for its properties.
    std::vector<oaShape *> shapeByRow;
    // Keyed by the instance's row number, as instance terminal rows and property rows name it.
    QHash<qint32, oaInst *> instByRow;
};

// Nets found only in the module are skipped; the rest go into the list, the name lookup and the id
// lookup. With duplicate names, every net stays in the list, but the name lookup keeps the last
// one.
void loadNets(oaBlock *block, const QList<oa::NetRecord> &netRows, RowObjects &objects)
{
    BlockState &b = block->state();
    for (const oa::NetRecord &row : netRows) {
        if (!row.inBlock && row.inModule)
            continue; // a net of the module only
        const oaName name(oaNativeNS(), row.name.toUtf8().constData());
        oaNet *net = track(b, block, newNetOfName(name));
        net->name = name;
        net->sigType = row.sigType;
        net->global = row.isGlobal;
        net->recordId = qint32(row.id);
        b.nets.push_back(net);
        b.netsByName.insert(nameKey(name), net);
        objects.netById.insert(qint32(row.id), net);
    }
}

void loadTerms(oaBlock *block, const QList<oa::TermRecord> &termRows, const QList<oa::NetRecord> &netRows,
               RowObjects &objects)
{
    BlockState &b = block->state();
    for (const oa::TermRecord &row : termRows) {
        // Inactive or unnamed terminals get no id entry, so every row that names one finds null.
        if (!row.active || row.name.isEmpty())
            continue;
        const oaName name(oaNativeNS(), row.name.toUtf8().constData());
        oaTerm *term = track(b, block, newTermOfName(name));
        term->name = name;
        term->termType = row.termType;
        b.terms.push_back(term);
        b.termsByName.insert(nameKey(name), term);
        objects.termById.insert(qint32(row.id), term);
    }
    // A net names its first terminal by row; a terminal of the same name as a net is on it too.
    for (const oa::NetRecord &row : netRows) {
        oaNet *net = objects.netById.value(qint32(row.id), nullptr);
        // firstTerm counts from 0 while terminal ids are looked up one higher, so firstTerm 0
        // finds the terminal with id 1. A negative firstTerm means no terminal.
        oaTerm *term = net && row.firstTerm >= 0 ? objects.termById.value(row.firstTerm + 1, nullptr) : nullptr;
        // When several nets name the same terminal first, only the first of them is kept.
        if (term && !term->net)
            term->net = net;
    }
    // Matching by name is only a fall-back. Each terminal then joins its net's terminal list
    // exactly once.
    for (oaTerm *term : b.terms) {
        if (!term->net)
            term->net = b.netsByName.value(nameKey(term->name), nullptr);
        if (term->net)
            term->net->terms.push_back(term);
    }
}

void loadPins(oaBlock *block, const QList<oa::PinRecord> &pinRows, RowObjects &objects)
{
    BlockState &b = block->state();
    for (const oa::PinRecord &row : pinRows) {
        // The pin names its terminal the same way, with an id one lower than the lookup key. A pin
        // whose terminal was not loaded is dropped with no pinById entry, so shapes naming it get
        // no pin.
        oaTerm *term = objects.termById.value(row.term + 1, nullptr);
        if (!term)
            continue;
        oaPin *pin = track(b, block, new oaPin);
        pin->name = toKitString(row.name);
        pin->term = term;
        term->pins.push_back(pin);
        b.pins.push_back(pin);
        objects.pinById.insert(qint32(row.id), pin);
    }
}

void loadShapes(oaBlock *block, oa::OaDbReader &reader, RowObjects &objects)
{
    BlockState &b = block->state();
    const QList<oa::ShapeRecord> &shapeRows = reader.shapes();
    const oa::TextDisplayNames displayNames = oa::textDisplayNames(reader);
    for (const oa::ShapeRecord &row : shapeRows) {
        // A row for which either maker gives null is skipped. It gets no shapeByRow entry, so
        // properties naming it find no owner.
        oaShape *shape = oa::isTextDisplayKind(row.kind)
                             ? newDisplayOfRow(row, displayNames, objects.termById, objects.netById)
                             : newShapeOfRow(row);
        if (!shape)
            continue;
        track(b, block, shape);
        // rec points into the reader's shape list instead of holding a copy of the row.
        shape->rec = &row;
        // assocKind 1 ties the shape to a net through value1; 3 ties it to a pin through value3,
        // and the pin's terminal's net then replaces any net.
        if (row.assocKind == 1)
            shape->net = objects.netById.value(row.assocValue1(), nullptr);
        if (row.assocKind == 3) {
            shape->pin = objects.pinById.value(row.assocValue3(), nullptr);
            if (shape->pin) {
                shape->pin->figs.push_back(shape);
                shape->net = shape->pin->term->net; // a pin figure is on its terminal's net
            }
        }
        b.shapes.push_back(shape);
        std::vector<oaShape *> &byRow = objects.shapeByRow;
        // Row numbers outside 0 to twice the row count plus 16 are not indexed, which bounds how
        // far the vector can grow: 100 rows accept rows up to 215. Rows never filled stay null.
        if (row.row >= 0 && row.row < qint32(shapeRows.size() * 2 + 16)) {
            if (std::size_t(row.row) >= byRow.size())
                byRow.resize(std::size_t(row.row) + 1, nullptr);
            byRow[std::size_t(row.row)] = shape;
        }
    }
}

// A placed variant of a parameterised master keeps its values on its instance header; instances
// of one header share one set of them.
class HeaderParams
{
public:
    // Only named rows owned by an instance header with an index of at least 0 are grouped, keeping
    // their file order.
    explicit HeaderParams(const QList<oa::ParamRecord> &paramRows)
    {
        for (const oa::ParamRecord &row : paramRows)
            if (row.ownerType == qint32(oa::code(oa::DesignCode::InstHeader)) && row.ownerIndex >= 0
                && !row.name.isEmpty())
                rowsOfHeader[row.ownerIndex].append(&row);
    }

    // The set of a header (numbered from 0), null when it has none.
    std::shared_ptr<const oaParamArray> of(qint32 header)
    {
        // Each header is built at most once. A header with no rows caches null, so later lookups
        // skip the search, and instances of one header share one array.
        const auto found = sets.constFind(header);
        if (found != sets.constEnd())
            return found.value();
        std::shared_ptr<const oaParamArray> set;
        if (const auto rows = rowsOfHeader.constFind(header); rows != rowsOfHeader.constEnd()) {
            auto array = std::make_shared<oaParamArray>();
            for (const oa::ParamRecord *p : rows.value())
                array->append(paramOfInstanceRow(*p));
            set = array;
        }
        sets.insert(header, set);
        return set;
    }

private:
    QHash<qint32, QList<const oa::ParamRecord *>> rowsOfHeader;
    QHash<qint32, std::shared_ptr<const oaParamArray>> sets;
};

// The kit object of an instance row's kind: array, vector, vector bit or scalar instance.
oaInst *newInstOfRow(const oa::InstRecord &row, const oaName &name)
{
    switch (row.kind) {
    case oa::InstKind::Array: {
        auto *array = new oaArrayInst;
        array->dx = row.spacingX;
        array->dy = row.spacingY;
        // Counts of 0 or less read as 1.
        array->rows = oaUInt4(std::max(1, row.rows));
        array->cols = oaUInt4(std::max(1, row.columns));
        return array;
    }
    case oa::InstKind::Vector: {
        auto *vector = new oaVectorInst;
        std::tie(vector->start, vector->stop) = vectorRange(name);
        return vector;
    }
    case oa::InstKind::VectorBit: {
        auto *bit = new oaVectorInstBit;
        // The bit is the number between the last '[' and the final character: "X[3]" gives 3. Any
        // other name leaves the bit at its default.
        if (name.getType() == oacVectorBitNameType) {
            const QByteArray t = name.text();
            bit->bit = oaUInt4(t.mid(t.lastIndexOf('[') + 1).chopped(1).toUInt());
        }
        return bit;
    }
    case oa::InstKind::Scalar: break;
    }
    return new oaScalarInst;
}

void loadInsts(oaBlock *block, const QList<oa::InstRecord> &instRows, const QList<oa::ParamRecord> &paramRows,
               RowObjects &objects)
{
    BlockState &b = block->state();
    // Parameters and master names are shared by the instances that have them in common.
    HeaderParams headers(paramRows);
    QHash<QString, oaScalarName> names;
    // Instances with the same library, cell or view text reuse one converted name. The returned
    // reference into the hash is copied at once, before the next insert could move it.
    const auto kitName = [&](const QString &text) -> const oaScalarName & {
        auto found = names.find(text);
        if (found == names.end())
            found = names.insert(text, oaScalarName::fromKitText(text));
        return found.value();
    };
    QHash<QByteArray, oaVectorInstDef *> vectorDefs;
    for (const oa::InstRecord &row : instRows) {
        const oaName name(oaNativeNS(), row.name.toUtf8().constData());
        oaInst *inst = track(b, block, newInstOfRow(row, name));
        inst->rec = &row;
        inst->name = name;
        inst->origin = oaPoint(row.x, row.y);
        inst->orient = oa::code(row.orientation);
        inst->libName = kitName(row.libName);
        inst->cellName = kitName(row.cellName);
        inst->viewName = kitName(row.viewName);
        // The header set is numbered from 1; parameter rows name their header from 0.
        inst->params = headers.of(row.headerIndex - 1);
        // False both for null parameters and for an empty array.
        inst->hasParams = inst->params && inst->params->getNumElements() > 0;
        b.insts.push_back(inst);
        b.instsByName.insert(nameKey(name), inst);
        objects.instByRow.insert(row.row, inst);
        // Vector instances are grouped into one definition per base name, the text before the last
        // '[' ("I[3:0]" gives "I"). The first vector of a base name creates the definition, and
        // later ones are appended to it.
        if (row.kind == oa::InstKind::Vector) {
            const QByteArray baseName = name.text().left(name.text().lastIndexOf('['));
            oaVectorInstDef *&def = vectorDefs[baseName];
            if (!def) {
                def = track(b, block, new oaVectorInstDef);
                def->name = oaScalarName(oaNativeNS(), baseName.constData());
                b.vectorDefs.push_back(def);
            }
            def->insts.push_back(static_cast<oaVectorInst *>(inst));
        }
    }
}

void loadInstTerms(oaBlock *block, const QList<oa::InstTermRecord> &instTermRows, const RowObjects &objects)
{
    BlockState &b = block->state();
    MasterTermIndex masters;
    for (const oa::InstTermRecord &row : instTermRows) {
        // Rows outside the block, and rows naming an instance row that was not loaded, are
        // skipped.
        oaInst *inst = row.inBlock ? objects.instByRow.value(row.inst, nullptr) : nullptr;
        if (!inst)
            continue;
        oaInstTerm *it = track(b, block, new oaInstTerm);
        it->inst = inst;
        // A net that was not loaded leaves the instance terminal without a net and out of every
        // net's list.
        it->net = objects.netById.value(row.net, nullptr);
        it->masterTermPosition = row.term;
        // One MasterTermIndex serves all rows of this call; it is asked only when the instance row
        // carries no terminal names and the position is valid.
        const QStringList &masterTerms = inst->rec ? inst->rec->masterTerms : QStringList();
        // Without the names beside the instance, the master's own file names its terminals.
        const QStringList &names = masterTerms.isEmpty() && row.term >= 0 ? masters.names(inst) : masterTerms;
        // A position outside the name list leaves termName at its default, but the instance
        // terminal is still kept.
        if (row.term >= 0 && row.term < names.size())
            it->termName = oaName(oaNativeNS(), names.at(row.term).toUtf8().constData());
        inst->instTerms.push_back(it);
        if (it->net)
            it->net->instTerms.push_back(it);
    }
}

void loadVias(oaBlock *block, const QList<oa::ViaRecord> &viaRows)
{
    BlockState &b = block->state();
    for (const oa::ViaRecord &row : viaRows) {
        oaVia *via = nullptr;
        // Every kind other than Standard is read as a custom via with a library, cell and view
        // header.
        if (row.kind == oa::ViaKind::Standard) {
            via = track(b, block, new oaStdVia);
        } else {
            auto *custom = track(b, block, new oaCustomVia);
            custom->header.libName = oaScalarName::fromKitText(row.libName);
            custom->header.cellName = oaScalarName::fromKitText(row.cellName);
            custom->header.viewName = oaScalarName::fromKitText(row.viewName);
            via = custom;
        }
        via->rec = &row;
        via->viaDefName = toKitString(row.viaDefName);
        via->origin = oaPoint(row.x, row.y);
        via->orient = oa::code(row.orientation);
        b.vias.push_back(via);
    }
}

void loadBoundaries(oaBlock *block, const QList<oa::BoundaryRecord> &boundaryRows)
{
    BlockState &b = block->state();
    for (const oa::BoundaryRecord &row : boundaryRows) {
        oaBoundary *boundary = nullptr;
        // Kind 1 is a PR boundary, 2 a snap boundary, 3 a cluster boundary, and every other kind
        // an area boundary.
        if (row.kind == 1) {
            boundary = track(b, block, new oaPRBoundary);
        } else {
            auto *other = track(b, block, new oaOtherBoundary);
            other->kind = row.kind == 2 ? oacSnapBoundaryType : row.kind == 3 ? oacClusterBoundaryType : oacAreaBoundaryType;
            boundary = other;
        }
        // Stored points take precedence. Failing those, the box's four corners are used in the
        // order x1y1, x1y2, x2y2, x2y1. With neither, the boundary has no points.
        if (row.hasPoints) {
            for (const oa::Point &p : row.points)
                boundary->points.append(oaPoint(p.x, p.y));
        } else if (row.boxSet) {
            for (const oa::Point &p : {oa::Point{row.box.x1, row.box.y1}, oa::Point{row.box.x1, row.box.y2},
                                       oa::Point{row.box.x2, row.box.y2}, oa::Point{row.box.x2, row.box.y1}})
                boundary->points.append(oaPoint(p.x, p.y));
        }
        b.boundaries.push_back(boundary);
    }
}

// The object a property row belongs to, null for one of an owner the kit does not hold.
oaObject *propertyOwner(const oa::PropRecord &r, const RowObjects &objects)
{
    // Shapes are found by row, instances by row number, and nets and terminals by ownerIndex plus
    // one as their id, the same offset terminal references use.
    switch (oa::DesignCode(r.ownerType)) {
    case oa::DesignCode::Shape:
        return r.ownerIndex >= 0 && std::size_t(r.ownerIndex) < objects.shapeByRow.size()
                   ? objects.shapeByRow[std::size_t(r.ownerIndex)]
                   : nullptr;
    case oa::DesignCode::Inst: return objects.instByRow.value(r.ownerIndex, nullptr);
    case oa::DesignCode::Net: return objects.netById.value(r.ownerIndex + 1, nullptr);
    case oa::DesignCode::Term: return objects.termById.value(r.ownerIndex + 1, nullptr);
    default: return nullptr;
    }
}

// The order of the loads matters: terminals link to nets by id, pins need terminals, and shapes
// need pins, terminals and nets. Properties come last, so every lookup they use is filled. The
// stored box is kept for getBBox.
void loadRows(oaBlock *block, oa::OaDbReader &reader)
{
    BlockState &b = block->state();
    const QList<oa::ShapeRecord> &shapeRows = reader.shapes();
    const QList<oa::InstRecord> &instRows = reader.instances();
    const QList<oa::ViaRecord> &viaRows = reader.vias();
    const QList<oa::NetRecord> &netRows = reader.nets();
    const QList<oa::TermRecord> &termRows = reader.terms();
    const QList<oa::PinRecord> &pinRows = reader.pins();
    const QList<oa::InstTermRecord> &instTermRows = reader.instTerms();
    const QList<oa::ParamRecord> &paramRows = reader.designParams();
    const QList<oa::PropRecord> &propRows = reader.properties();
    const oa::ObjectTableLists &tables = reader.objectTables();
    b.storedBox = reader.cellBoundingBox();

    RowObjects objects;
    loadNets(block, netRows, objects);
    loadTerms(block, termRows, netRows, objects);
    loadPins(block, pinRows, objects);
    b.shapes.reserve(std::size_t(shapeRows.size()));
    // Ownership space is reserved for most kinds up front; vector definitions, boundaries and
    // displays grow it further if needed.
    b.owned.reserve(std::size_t(shapeRows.size() + instRows.size() + netRows.size() + termRows.size()
                                + pinRows.size() + instTermRows.size() + viaRows.size()));
    loadShapes(block, reader, objects);
    loadInsts(block, instRows, paramRows, objects);
    loadInstTerms(block, instTermRows, objects);
    loadVias(block, viaRows);
    loadBoundaries(block, tables.boundaries);
    // The owner lookup is used only during this call, while the local RowObjects still exists.
    addRecordProps(propRows, [&](const oa::PropRecord &r) { return propertyOwner(r, objects); });
}

} // namespace

namespace oakit {

// Name lookups are keyed by the name's text.
QByteArray nameKey(const oaName &name) { return name.text(); }

// A top block the design already had is replaced and destroyed.
oaBlock *makeBlock(oaDesign *design)
{
    DesignState &s = design->state();
    s.topBlock = std::unique_ptr<oaBlock>(new oaBlock);
    s.topBlock->design = design;
    return s.topBlock.get();
}

// A null block throws; otherwise the block's design must be open.
DesignState &openDesignOf(const oaBlock *block)
{
    if (!block)
        fail(QStringLiteral("no block given"));
    DesignState &s = block->design->state();
    s.requireOpen(block->design);
    return s;
}

// The design is marked modified before any change is made, so a change that then fails still
// leaves the mark set.
DesignState &writableDesignOf(const oaBlock *block)
{
    DesignState &s = openDesignOf(block);
    s.requireWritable();
    s.modified = true;
    return s;
}

// Loading happens once. A design with no reader keeps its block empty and marks it loaded. Any
// std::exception from decoding is rethrown as a kit failure naming the design, and loaded is set
// only after success.
void ensureLoaded(oaBlock *block)
{
    BlockState &b = block->state();
    if (b.loaded)
        return;
    DesignState &s = block->design->state();
    if (!s.reader) {
        b.loaded = true;
        return;
    }
    try {
        s.reader->decodeTables(oa::kDecodeCellView);
        loadRows(block, *s.reader);
    } catch (const std::exception &e) {
        fail(QStringLiteral("cannot read the contents of design %1: %2").arg(s.label(), QString::fromUtf8(e.what())));
    }
    b.loaded = true;
}

} // namespace oakit

oaBlock::oaBlock() : d(std::make_unique<BlockState>()) {}

oaBlock::~oaBlock() = default;

// Fails when the design already has a top block in memory or in its file. The new block starts
// loaded, so nothing is read for it; the second argument is ignored.
oaBlock *oaBlock::create(oaDesign *design, oaBoolean)
{
    kitCall();
    if (!design)
        fail(QStringLiteral("no design given"));
    DesignState &s = design->state();
    s.requireWritable();
    if (s.topBlock || s.fileHasBlock)
        fail(QStringLiteral("design %1 has a top block already").arg(s.label()));
    oaBlock *block = makeBlock(design);
    block->state().loaded = true;
    s.modified = true;
    return block;
}

// Null for an object that has no block.
oaDesign *oaBlockObject::getDesign() const { return block ? block->design : nullptr; }

namespace {

// Every list getter counts the call, requires an open design and loads the block on first use. The
// collection is given the address of the block's own vector.
template <class T>
oaCollection<T> listOf(const oaBlock *block, const std::vector<T *> BlockState::*list)
{
    kitCall();
    openDesignOf(block);
    ensureLoaded(const_cast<oaBlock *>(block));
    return oaCollection<T>(&(block->state().*list));
}

} // namespace

oaCollection<oaShape> oaBlock::getShapes() const { return listOf(this, &BlockState::shapes); }
// The filter argument is ignored.
oaCollection<oaInst> oaBlock::getInsts(oaUInt4) const { return listOf(this, &BlockState::insts); }
oaCollection<oaNet> oaBlock::getNets(oaUInt4) const { return listOf(this, &BlockState::nets); }
oaCollection<oaTerm> oaBlock::getTerms(oaUInt4) const { return listOf(this, &BlockState::terms); }
oaCollection<oaPin> oaBlock::getPins() const { return listOf(this, &BlockState::pins); }
oaCollection<oaVia> oaBlock::getVias() const { return listOf(this, &BlockState::vias); }
oaCollection<oaBoundary> oaBlock::getBoundaries() const { return listOf(this, &BlockState::boundaries); }

void oaBlock::getBBox(oaBox &out) const
{
    kitCall();
    DesignState &s = openDesignOf(this);
    ensureLoaded(const_cast<oaBlock *>(this));
    // An unmodified design reports the box stored in its file. Otherwise, or with no stored box,
    // the box is computed from valid shapes and from each valid instance's origin alone, not its
    // master's extent. Nothing valid gives a default box.
    if (!s.modified && d->storedBox) {
        out = kitBox(*d->storedBox);
        return;
    }
    bool any = false;
    // Kept in 64 bits while accumulating, then narrowed to coordinates at the end.
    std::int64_t l = 0, b = 0, r = 0, t = 0;
    const auto add = [&](const oaBox &box) {
        if (!any) {
            l = box.left(), b = box.bottom(), r = box.right(), t = box.top();
            any = true;
            return;
        }
        l = std::min<std::int64_t>(l, box.left());
        b = std::min<std::int64_t>(b, box.bottom());
        r = std::max<std::int64_t>(r, box.right());
        t = std::max<std::int64_t>(t, box.top());
    };
    oaBox box;
    for (const oaShape *shape : d->shapes)
        if (shape->isValid()) {
            shape->getBBox(box);
            add(box);
        }
    for (const oaInst *inst : d->insts)
        if (inst->isValid())
            add(oaBox(inst->origin, inst->origin));
    out = any ? oaBox(oaCoord(l), oaCoord(b), oaCoord(r), oaCoord(t)) : oaBox();
}

oaUInt4 oaBlock::getDBUPerUU() const
{
    kitCall();
    DesignState &s = openDesignOf(this);
    // The tech is found among those open, or opened for reading if it exists. With no library or
    // no tech, the result is 1000.
    const oaTech *tech = s.lib ? oaTech::find(s.lib) : nullptr;
    if (!tech && s.lib && oaTech::exists(s.lib))
        tech = oaTech::open(s.lib, 'r');
    return tech ? tech->getDBUPerUU(s.viewType) : 1000;
}

oaUserUnitsType oaBlock::getUserUnits() const
{
    kitCall();
    DesignState &s = openDesignOf(this);
    // Looked up as in getDBUPerUU; with no tech, the units are oaUserUnitsType(0).
    const oaTech *tech = s.lib ? oaTech::find(s.lib) : nullptr;
    if (!tech && s.lib && oaTech::exists(s.lib))
        tech = oaTech::open(s.lib, 'r');
    return tech ? tech->getUserUnits(s.viewType) : oaUserUnitsType(0);
}

} // namespace OpenAccess_4
