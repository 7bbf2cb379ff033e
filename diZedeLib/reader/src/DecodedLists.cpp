// The handle's accessors of decoded lists and the lookups on them.
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/FormatVocabulary.h>

namespace oa {

// The first call of any shape-step accessor runs the step, and later calls return the same list.
// An OaError leaves the step not done, so the next call tries again.
const QList<ShapeRecord> &OaDbReader::shapes()
{
    ensureShapesDecoded(*d);
    return d->shapeLists.shapes;
}

const QList<LppRow> &OaDbReader::lppHeaders()
{
    ensureShapesDecoded(*d);
    return d->shapeLists.lppRows;
}

const QList<LayerHeaderRow> &OaDbReader::layerHeaders()
{
    ensureShapesDecoded(*d);
    return d->shapeLists.layerHeaderRows;
}

const QList<InstRecord> &OaDbReader::instances()
{
    ensureInstancesDecoded(*d);
    return d->instanceLists.instances;
}

const QList<ViaRecord> &OaDbReader::vias()
{
    ensureInstancesDecoded(*d);
    return d->instanceLists.vias;
}

const ObjectTableLists &OaDbReader::objectTables() { return objectTables(ObjectList::All); }

// Returns at once when the named lists are already held. The record returned may also hold lists
// decoded by earlier calls, but only those named are sure to be filled.
const ObjectTableLists &OaDbReader::objectTables(ObjectLists lists)
{
    ensureObjectTablesDecoded(*d, lists);
    return d->objectLists;
}

// Each accessor names only its own list, so asking for nets does not make the step decode
// properties or terminals.
const QList<PropRecord> &OaDbReader::properties() { return objectTables(ObjectList::Properties).properties; }
const QList<ParamRecord> &OaDbReader::designParams() { return objectTables(ObjectList::Params).params; }
const QList<NetRecord> &OaDbReader::nets() { return objectTables(ObjectList::Nets).nets; }
const QList<TermRecord> &OaDbReader::terms() { return objectTables(ObjectList::Terms).terms; }
const QList<InstTermRecord> &OaDbReader::instTerms() { return objectTables(ObjectList::InstTerms).instTerms; }
const QList<PinRecord> &OaDbReader::pins() { return objectTables(ObjectList::Pins).pins; }
const QList<NamedTechRow> &OaDbReader::techLayerNames() { return objectTables(ObjectList::Technology).layerNames; }
const QList<TechLayerRecord> &OaDbReader::techLayers() { return objectTables(ObjectList::Technology).techLayers; }

const ViaDefRecord *OaDbReader::findStdViaDef(const QString &name)
{
    return oa::findStdViaDef(objectTables(ObjectList::Technology).viaDefs, name);
}

// Null out-pointers give false before any decode. Rows with zero units are passed over, so a
// matching view type with 0 units never counts, and the first row that matches wins.
bool OaDbReader::unitsForViewType(const QString &viewType, qint32 *dbuPerUserUnit, quint8 *userUnit)
{
    if (!dbuPerUserUnit || !userUnit)
        return false;
    const QString wanted = viewType.trimmed();
    for (const ViewTypeUnits &row : objectTables(ObjectList::Technology).viewTypeUnits) {
        if (row.dbuPerUserUnit != 0 && row.viewType.compare(wanted, Qt::CaseInsensitive) == 0) {
            *dbuPerUserUnit = qint32(row.dbuPerUserUnit);
            *userUnit = row.userUnit;
            return true;
        }
    }
    return false;
}

// Two passes: a PR boundary counts only with a box or points; failing that, any boundary with
// either is taken.
BoundaryRecord OaDbReader::findPrBoundary()
{
    const QList<BoundaryRecord> &boundaries = objectTables(ObjectList::Boundaries).boundaries;
    for (const BoundaryRecord &b : boundaries)
        if (isPrBoundary(b) && (b.boxSet || b.hasPoints))
            return b;
    for (const BoundaryRecord &b : boundaries)
        if (b.boxSet || b.hasPoints)
            return b;
    return BoundaryRecord{};
}

// An empty record has neither a box nor points, so this is false exactly when findPrBoundary finds
// nothing.
bool OaDbReader::hasPrBoundary()
{
    const BoundaryRecord b = findPrBoundary();
    return b.boxSet || b.hasPoints;
}

QStringList placedTermNames(const QList<TermRecord> &masterTerms)
{
    QStringList names;
    // Freed rows are skipped, so later terminals move up: for A, freed B and C, the list is
    // ["A","C"] and position 1 names C.
    for (const TermRecord &t : masterTerms)
        if (t.active)
            names << t.name;
    return names;
}

std::optional<QString> instTermName(const InstRecord &inst, qint32 position, const QStringList &liveTerms)
{
    // The kept list alone: a master changed since the save (a row freed, terminals reordered or
    // renamed) numbers its terminals otherwise.
    const QStringList &names = inst.masterTerms.isEmpty() ? liveTerms : inst.masterTerms;
    // With no kept list and an empty liveTerms, every position gives none.
    if (position < 0 || position >= names.size() || names.at(position).isEmpty())
        return std::nullopt;
    return names.at(position);
}

} // namespace oa
