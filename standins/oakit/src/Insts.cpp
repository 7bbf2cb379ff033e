// Instances, vector-instance definitions, vias and boundaries.
#include "DesignState.h"
#include "TechState.h"

#include <diZedeLib/insts/InstRecords.h>

namespace OpenAccess_4 {

using namespace oakit;

namespace {

// Creates and looks up instances, vector-instance definitions, standard and custom vias and PR
// boundaries inside a block, and opens a reference's master design when it is asked for. Each
// creating path checks the design with writableDesignOf and loads the block with ensureLoaded
// before it touches the block's state. That state owns every new object through adopt, keeps
// instances in order in insts and by name key in instsByName, and keeps vias, boundaries and
// vector definitions in their own lists. Lookups treat a stored object that is no longer valid as
// absent, so its name can be taken again. getMaster and getViaDef cache what they resolve in the
// object and resolve it again once the cached design is closed or the definition is invalid.
QString nameText(const oaName &name) { return oaString(name.text()).text(); }

// Puts an instance into the block under its name, after the checks every placement shares.
template <class I>
I *place(oaBlock *block, const oaScalarName &lib, const oaScalarName &cell, const oaScalarName &view,
         const oaName &name, const oaTransform &transform, const oaParamArray *params)
{
    // The design must be writable and the block loaded before its state is read, so the
    // duplicate-name check below also sees instances that came from the block's contents.
    kitCall();
    DesignState &s = writableDesignOf(block);
    ensureLoaded(block);
    // The master is bound when it is asked for (oaRef::getMaster): its library need not be open,
    // as sheets place parts of libraries that are not on disk (an unbound instance).
    if (lib.isEmpty() || cell.isEmpty() || view.isEmpty())
        fail(QStringLiteral("an instance needs a master library, cell and view"));
    BlockState &b = block->state();
    // A name held only by an instance that is no longer valid may be reused; the insert below then
    // replaces that stale entry, because QHash::insert overwrites the value of an existing key.
    if (oaInst *old = b.instsByName.value(nameKey(name), nullptr); old && old->isValid())
        fail(QStringLiteral("an instance named \"%1\" exists already in %2").arg(nameText(name), s.label()));
    // adopt gives the block ownership of the new object; the raw pointer it returns is what insts
    // and instsByName hold.
    I *inst = b.adopt(std::make_unique<I>(), block);
    inst->name = name;
    inst->libName = lib;
    inst->cellName = cell;
    inst->viewName = view;
    // Only the transform's offset and orientation are kept; getBBox later builds its box from
    // origin alone.
    inst->origin = transform.offset();
    inst->orient = transform.orient();
    if (params) {
        // The caller's array is copied into a shared immutable one, so later changes to the
        // caller's array do not reach the instance. hasParams marks that parameters were given,
        // even when the array is empty.
        inst->params = std::make_shared<const oaParamArray>(*params);
        inst->hasParams = true;
    }
    b.insts.push_back(inst);
    b.instsByName.insert(nameKey(name), inst);
    return inst;
}

// Names come from a per-block counter that advances on every try, so a number is never handed out
// twice in one block. Example: with the counter at 3 and I__3 held by a valid instance, I__4 is
// returned and the counter is left at 5.
oaName unnamedInstName(oaBlock *block)
{
    BlockState &b = block->state();
    for (;;) {
        const QByteArray text = "I__" + QByteArray::number(b.unnamedInsts++);
        const oaName name(oaNativeNS(), text.constData());
        oaInst *old = b.instsByName.value(nameKey(name), nullptr);
        if (!old || !old->isValid())
            return name;
    }
}

// Same preconditions as place, for objects that are not instances; writableDesignOf's result is
// not needed here.
void requireBlockForChange(oaBlock *block)
{
    kitCall();
    writableDesignOf(block);
    ensureLoaded(block);
}

// The design an instance binds to. Its parameters choose a sub-master of a super-master only: an
// ordinary cell placed with parameters (an extracted view keeps its devices' values so) is the
// master itself, and the instance keeps its parameters.
oaDesign *instMaster(const oaInst &inst)
{
    // Opened read-only; without parameters, or when the design is not a super-master, this design
    // is the master itself.
    oaDesign *design = oaDesign::open(inst.libName, inst.cellName, inst.viewName, 'r');
    if (!inst.hasParams || !inst.params || !design->isSuperMaster())
        return design;
    // Held open while its sub-master is built, so the open is seen once (a Tcl pcell observer).
    oaDesign *sub = nullptr;
    try {
        sub = oaDesign::open(inst.libName, inst.cellName, inst.viewName, *inst.params);
    } catch (const oaException &) {
        // If the sub-master cannot be built, the super-master is closed before the exception goes
        // on, so a failed lookup does not leave it open.
        design->close();
        throw;
    }
    // Only the sub-master stays open and becomes the reference's master.
    design->close();
    return sub;
}

} // namespace

// --- references ----------------------------------------------------------------------------------

void oaRef::getBBox(oaBox &out) const
{
    kitCall();
    // The box is the single point at the reference's origin; the master's geometry is not
    // consulted.
    out = oaBox(origin, origin);
}

oaDesign *oaRef::getMaster() const
{
    kitCall();
    // A cached master is reused only while it is open; a closed one is dropped and opened again
    // below.
    if (master && master->isOpen())
        return master;
    master = nullptr;
    try {
        // The kind of reference picks how the master is opened: an instance through instMaster, a
        // standard via from its definition and via parameters, a custom via from its header's
        // library, cell and view.
        if (const auto *inst = dynamic_cast<const oaInst *>(this)) {
            master = instMaster(*inst);
        } else if (const auto *stdVia = dynamic_cast<const oaStdVia *>(this)) {
            auto *def = dynamic_cast<oaStdViaDef *>(stdVia->getViaDef());
            oaViaParam params;
            stdVia->getViaParams(params);
            // A standard via whose definition is missing, or is not a standard via definition, has
            // no master.
            master = def ? oaDesign::open(def, params) : nullptr;
        } else if (const auto *custom = dynamic_cast<const oaCustomVia *>(this)) {
            const oaCustomViaHeader &h = custom->header;
            master = custom->params.getNumElements() > 0
                         ? oaDesign::open(h.libName, h.cellName, h.viewName, custom->params)
                         : oaDesign::open(h.libName, h.cellName, h.viewName, 'r');
        }
    } catch (const oaException &) {
        // A failed open gives null instead of throwing; because the cache stays null, the next
        // call tries again.
        master = nullptr;
    }
    return master;
}

// --- instances -----------------------------------------------------------------------------------

oaInst *oaInst::find(const oaBlock *block, const oaSimpleName &name)
{
    kitCall();
    openDesignOf(block);
    ensureLoaded(const_cast<oaBlock *>(block));
    // instsByName can still hold instances that are no longer valid, so those are filtered out
    // here.
    oaInst *inst = block->state().instsByName.value(nameKey(oaName(name)), nullptr);
    return inst && inst->isValid() ? inst : nullptr;
}

void oaInst::getName(oaSimpleName &out) const
{
    kitCall();
    out = oaSimpleName(oaNativeNS(), name.text().constData());
}

void oaInst::getName(oaName &out) const
{
    kitCall();
    out = name;
}

void oaInst::getName(const oaNameSpace &ns, oaString &out) const
{
    kitCall();
    name.get(ns, out);
}

void oaInst::getLibName(const oaNameSpace &ns, oaString &out) const
{
    kitCall();
    libName.get(ns, out);
}

void oaInst::getCellName(const oaNameSpace &ns, oaString &out) const
{
    kitCall();
    cellName.get(ns, out);
}

void oaInst::getViewName(const oaNameSpace &ns, oaString &out) const
{
    kitCall();
    viewName.get(ns, out);
}

oaCollection<oaInstTerm> oaInst::getInstTerms(oaUInt4) const
{
    kitCall();
    return oaCollection<oaInstTerm>(&instTerms);
}

oaUInt4 oaInst::getNumBits() const
{
    kitCall();
    // An array instance always counts as one bit; any other instance counts the bits of its name,
    // such as the range of a vector name.
    return getType() == oacArrayInstType ? 1 : name.getNumBits();
}

oaScalarInst *oaScalarInst::create(oaBlock *block, const oaScalarName &lib, const oaScalarName &cell,
                                   const oaScalarName &view, const oaTransform &transform, const oaParamArray *params,
                                   const oaBlockDomainVisibility &, const oaPlacementStatus &)
{
    // A null block fails before unnamedInstName reads the block's state; kitCall comes first so
    // that this failing call is counted too.
    if (!block) {
        kitCall();
        fail(QStringLiteral("no block given"));
    }
    // The name is made before place runs its checks, so the counter advances even when the
    // placement then fails.
    return place<oaScalarInst>(block, lib, cell, view, unnamedInstName(block), transform, params);
}

oaScalarInst *oaScalarInst::create(oaBlock *block, const oaScalarName &lib, const oaScalarName &cell,
                                   const oaScalarName &view, const oaScalarName &name, const oaTransform &transform,
                                   const oaParamArray *params, const oaBlockDomainVisibility &,
                                   const oaPlacementStatus &)
{
    if (name.isEmpty()) {
        kitCall();
        fail(QStringLiteral("an instance name cannot be empty"));
    }
    return place<oaScalarInst>(block, lib, cell, view, oaName(name), transform, params);
}

oaArrayInst *oaArrayInst::create(oaBlock *block, const oaScalarName &lib, const oaScalarName &cell,
                                 const oaScalarName &view, const oaTransform &transform, oaCoord dx, oaCoord dy,
                                 oaUInt4 numRows, oaUInt4 numCols, const oaParamArray *params,
                                 const oaPlacementStatus &status)
{
    if (!block) {
        kitCall();
        fail(QStringLiteral("no block given"));
    }
    // The generated name goes to the named overload, so the array's row, column and name checks
    // run there.
    return create(block, lib, cell, view, oaScalarName(oaNativeNS(), unnamedInstName(block).text().constData()),
                  transform, dx, dy, numRows, numCols, params, status);
}

oaArrayInst *oaArrayInst::create(oaBlock *block, const oaScalarName &lib, const oaScalarName &cell,
                                 const oaScalarName &view, const oaScalarName &name, const oaTransform &transform,
                                 oaCoord dx, oaCoord dy, oaUInt4 numRows, oaUInt4 numCols,
                                 const oaParamArray *params, const oaPlacementStatus &)
{
    // Zero rows or zero columns are refused before anything is placed.
    if (numRows == 0 || numCols == 0 || name.isEmpty()) {
        kitCall();
        fail(QStringLiteral("an array needs a name and at least one row and one column"));
    }
    oaArrayInst *array = place<oaArrayInst>(block, lib, cell, view, oaName(name), transform, params);
    // Pitch and size are set only after place has checked the master and name; dx and dy are
    // stored as given, with no check.
    array->dx = dx;
    array->dy = dy;
    array->rows = numRows;
    array->cols = numCols;
    return array;
}

oaVectorInst *oaVectorInst::create(oaBlock *block, const oaScalarName &lib, const oaScalarName &cell,
                                   const oaScalarName &view, const oaScalarName &baseName, oaUInt4 start,
                                   oaUInt4 stop, const oaTransform &transform, const oaParamArray *params,
                                   const oaBlockDomainVisibility &, const oaPlacementStatus &)
{
    if (baseName.isEmpty()) {
        kitCall();
        fail(QStringLiteral("a vector instance needs a name"));
    }
    oaVectorInst *vector = place<oaVectorInst>(block, lib, cell, view,
                                               oaName(oaVectorName(oaNativeNS(), baseName, start, stop)), transform,
                                               params);
    // The instance is registered under the vector name built from baseName, start and stop; start
    // and stop are also kept as plain numbers.
    vector->start = start;
    vector->stop = stop;
    BlockState &b = block->state();
    oaVectorInstDef *def = nullptr;
    // One definition gathers every vector instance with this base name: the last valid match is
    // used, a new one is made when there is none, and this vector is appended to its insts.
    for (oaVectorInstDef *d : b.vectorDefs)
        if (d->isValid() && d->name == baseName)
            def = d;
    if (!def) {
        def = b.adopt(std::make_unique<oaVectorInstDef>(), block);
        def->name = baseName;
        b.vectorDefs.push_back(def);
    }
    def->insts.push_back(vector);
    return vector;
}

oaVectorInstBit *oaVectorInstBit::create(oaBlock *block, const oaScalarName &lib, const oaScalarName &cell,
                                         const oaScalarName &view, const oaScalarName &baseName, oaUInt4 bit,
                                         const oaTransform &transform, const oaParamArray *params,
                                         const oaBlockDomainVisibility &, const oaPlacementStatus &)
{
    if (baseName.isEmpty()) {
        kitCall();
        fail(QStringLiteral("a vector instance bit needs a name"));
    }
    oaVectorInstBit *inst = place<oaVectorInstBit>(
        block, lib, cell, view, oaName(oaVectorBitName(oaNativeNS(), baseName, bit)), transform, params);
    // A single bit is placed under its bit name and is not added to any vector definition.
    inst->bit = bit;
    return inst;
}

oaVectorInstDef *oaVectorInstDef::find(const oaBlock *block, const oaScalarName &baseName)
{
    kitCall();
    openDesignOf(block);
    ensureLoaded(const_cast<oaBlock *>(block));
    // The first valid definition whose name matches is returned.
    for (oaVectorInstDef *d : block->state().vectorDefs)
        if (d->isValid() && d->name == baseName)
            return d;
    return nullptr;
}

oaCollection<oaVectorInst> oaVectorInstDef::getVectorInsts() const
{
    kitCall();
    return oaCollection<oaVectorInst>(&insts);
}

// --- vias ------------------------------------------------------------------------------------------

oaViaDef *oaVia::getViaDef() const
{
    kitCall();
    // A valid cached definition is reused. Otherwise the definition is looked up again by
    // viaDefName in the technology of the design's library, and that technology is opened
    // read-only when it exists but is not open yet. The result is null when there is no library or
    // no technology.
    if (def && def->isValid())
        return def;
    const DesignState &s = openDesignOf(block);
    oaTech *tech = s.lib ? oaTech::find(s.lib) : nullptr;
    if (!tech && s.lib && oaTech::exists(s.lib))
        tech = oaTech::open(s.lib, 'r');
    // The const method writes the cache, so the next call can skip the lookup.
    const_cast<oaVia *>(this)->def = tech ? oaViaDef::find(tech, viaDefName) : nullptr;
    return def;
}

oaStdVia::oaStdVia() = default;

oaStdVia::~oaStdVia() = default;

oaStdVia *oaStdVia::create(oaBlock *block, oaStdViaDef *def, const oaTransform &transform, const oaViaParam *params)
{
    requireBlockForChange(block);
    if (!def || !def->isValid())
        fail(QStringLiteral("a standard via needs a valid via definition"));
    oaStdVia *via = block->state().adopt(std::make_unique<oaStdVia>(), block);
    via->def = def;
    // The definition's name is kept so that getViaDef can find the definition again after the
    // cached pointer becomes invalid.
    via->viaDefName = def->name;
    via->origin = transform.offset();
    via->orient = transform.orient();
    if (params)
        via->ownParams = std::make_unique<oaViaParam>(*params);
    block->state().vias.push_back(via);
    return via;
}

void oaStdVia::getViaParams(oaViaParam &out) const
{
    kitCall();
    // Parameters the via owns are returned unchanged. Otherwise the result starts from the
    // standard definition's parameters, or from defaults when there is no such definition, and
    // then rec's parameters are merged into it.
    if (ownParams) {
        out = *ownParams;
        return;
    }
    const auto *stdDef = dynamic_cast<const oaStdViaDef *>(getViaDef());
    out = stdDef ? stdDef->params : oaViaParam();
    if (rec)
        mergeViaParams(out, rec->params, stdDef != nullptr);
}

oaCustomVia *oaCustomVia::create(oaBlock *block, oaCustomViaDef *def, const oaTransform &transform,
                                 const oaParamArray *params)
{
    requireBlockForChange(block);
    if (!def || !def->isValid())
        fail(QStringLiteral("a custom via needs a valid via definition"));
    oaCustomVia *via = block->state().adopt(std::make_unique<oaCustomVia>(), block);
    via->def = def;
    via->viaDefName = def->name;
    // The header keeps the definition's library, cell and view, so getMaster can open the master
    // without going back to the definition.
    via->header.libName = def->libName;
    via->header.cellName = def->cellName;
    via->header.viewName = def->viewName;
    via->origin = transform.offset();
    via->orient = transform.orient();
    if (params)
        via->params = *params;
    block->state().vias.push_back(via);
    return via;
}

// --- boundaries ------------------------------------------------------------------------------------

void oaBoundary::getBBox(oaBox &out) const
{
    kitCall();
    out = points.getBBox();
}

namespace {

void requireOutline(const oaPointArray &edges)
{
    // Only the number of points is checked: fewer than three fails, and the shape of the outline
    // is not examined.
    if (edges.getNumElements() < 3)
        fail(QStringLiteral("a boundary needs at least three points"));
}

oaPRBoundary *createPrBoundary(oaBlock *block, const oaPointArray &edges)
{
    requireBlockForChange(block);
    requireOutline(edges);
    // A block holds at most one valid PR boundary; find also loads the block first, so a boundary
    // that is already stored counts.
    if (oaPRBoundary::find(block))
        fail(QStringLiteral("the block has a PR boundary already"));
    oaPRBoundary *boundary = block->state().adopt(std::make_unique<oaPRBoundary>(), block);
    boundary->points = edges;
    block->state().boundaries.push_back(boundary);
    return boundary;
}

} // namespace

void oaBoundary::setEdges(const oaPointArray &edges)
{
    kitCall();
    writableDesignOf(block);
    requireOutline(edges);
    // The points are replaced only after the design is found writable and the new outline has at
    // least three points.
    points = edges;
}

// The string argument is ignored.
void oaBoundary::setEdges(const oaPointArray &edges, const oaString *) { setEdges(edges); }

oaPRBoundary *oaPRBoundary::find(const oaBlock *block)
{
    kitCall();
    openDesignOf(block);
    ensureLoaded(const_cast<oaBlock *>(block));
    // The first valid boundary of the PR type is returned.
    for (oaBoundary *b : block->state().boundaries)
        if (b->isValid() && b->getType() == oacPRBoundaryType)
            return static_cast<oaPRBoundary *>(b);
    return nullptr;
}

oaPRBoundary *oaPRBoundary::create(oaBlock *block, const oaPointArray &edges) { return createPrBoundary(block, edges); }

oaPRBoundary *oaPRBoundary::create(oaBlock *block, const oaPointArray &edges, const oaString *)
{
    return createPrBoundary(block, edges);
}

} // namespace OpenAccess_4
