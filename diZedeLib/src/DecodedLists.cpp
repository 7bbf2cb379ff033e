// The handle's accessors of decoded lists and the lookups on them.
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/FormatVocabulary.h>

namespace oa {

// Each call goes through ensureShapesDecoded. shapes, lppHeaders and layerHeaders all return lists
// of d->shapeLists, and the references point into the handle's state.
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

const ObjectTableLists &OaDbReader::objectTables()
{
    ensureObjectTablesDecoded(*d);
    return d->objectLists;
}

// Each of these goes through objectTables, so calling any of them starts the object table decode.
const QList<PropRecord> &OaDbReader::properties() { return objectTables().properties; }
const QList<ParamRecord> &OaDbReader::designParams() { return objectTables().params; }
const QList<NetRecord> &OaDbReader::nets() { return objectTables().nets; }
const QList<TermRecord> &OaDbReader::terms() { return objectTables().terms; }
const QList<InstTermRecord> &OaDbReader::instTerms() { return objectTables().instTerms; }
const QList<PinRecord> &OaDbReader::pins() { return objectTables().pins; }
const QList<NamedTechRow> &OaDbReader::techLayerNames() { return objectTables().layerNames; }
const QList<TechLayerRecord> &OaDbReader::techLayers() { return objectTables().techLayers; }

// The query is trimmed but the stored names are not. The first case-insensitive match wins, and
// the pointer refers into objectLists, or is nullptr when there is none.
const ViaDefRecord *OaDbReader::findStdViaDef(const QString &name)
{
    const QString wanted = name.trimmed();
    for (const ViaDefRecord &def : objectTables().viaDefs)
        if (def.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &def;
    return nullptr;
}

// Fails on a null output pointer. Rows with zero units are skipped, so a zero never reaches the
// caller, and the outputs stay untouched when the result is false.
bool OaDbReader::unitsForViewType(const QString &viewType, qint32 *dbuPerUserUnit, quint8 *userUnit)
{
    if (!dbuPerUserUnit || !userUnit)
        return false;
    const QString wanted = viewType.trimmed();
    for (const ViewTypeUnits &row : objectTables().viewTypeUnits) {
        if (row.dbuPerUserUnit != 0 && row.viewType.compare(wanted, Qt::CaseInsensitive) == 0) {
            *dbuPerUserUnit = qint32(row.dbuPerUserUnit);
            *userUnit = row.userUnit;
            return true;
        }
    }
    return false;
}

// Prefers a PR boundary that has a box or points. Failing that, it takes the first boundary of any
// kind with either, and otherwise a default BoundaryRecord.
BoundaryRecord OaDbReader::findPrBoundary()
{
    const QList<BoundaryRecord> &boundaries = objectTables().boundaries;
    for (const BoundaryRecord &b : boundaries)
        if (isPrBoundary(b) && (b.boxSet || b.hasPoints))
            return b;
    for (const BoundaryRecord &b : boundaries)
        if (b.boxSet || b.hasPoints)
            return b;
    return BoundaryRecord{};
}

// True whenever any boundary has a box or points, PR or not, because findPrBoundary falls back to
// the other boundaries.
bool OaDbReader::hasPrBoundary()
{
    const BoundaryRecord b = findPrBoundary();
    return b.boxSet || b.hasPoints;
}

} // namespace oa
