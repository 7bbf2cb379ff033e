// Vias of a layout cell: each distinct via becomes a master cell of its own (its definition and
// values as cell data) and a reference to it.
#include "layout/LayoutRead.h"

#include "kit/KitFailures.h"

using namespace OpenAccess_4;
using namespace oalink;

namespace {

// Turns each via of a layout block into a master cell for the host, placed as a reference.
// loadVias walks the block's vias and passes standard and custom vias to their loaders. Each
// loader opens or builds the via's master design and gathers its definition and values as
// name/value text pairs. placeVia then streams the master with placeMasterStream and emits
// addCellRef at the via's origin. Each via runs inside runCaught, so a throw loses only that via
// and is reported under its definition name.
QString vectorText(const oaVector &v) { return vectorToSlashText(v.x(), v.y()); }
QString unsignedText(quint32 v) { return QString::number(v); }

// A missing layer gives 0, so the layer pair is still written, with that value.
unsigned layerNumber(const oaLayer *layer) { return layer ? unsigned(layer->getNumber()) : 0u; }

QString placeVia(LayoutLoad &load, oaDesign *master, const QStringList &pairs, oaVia *via, const QString &defName)
{
    const QString name = placeMasterStream(load, master, pairs);
    // An empty name means no master cell was streamed, so the via is dropped with no reference and
    // no report here.
    if (name.isEmpty())
        return name;
    oaPoint origin;
    via->getOrigin(origin);
    // The reference uses the via's own origin and orientation and is tagged with its definition
    // name.
    emit load.plugin->addCellRef(name, toQPoint(origin), orientationText(int(via->getOrient())), defName);
    return name;
}

void loadStdVia(LayoutLoad &load, oaDesign *design, oaStdVia *via, const QString &defName)
{
    oaViaParam params;
    via->getViaParams(params);
    oaViaDef *def = via->getViaDef();
    // A via whose definition does not resolve is looked up by name in the technology of the
    // design's library, opened read-only.
    if (!def) {
        if (oaTech *tech = oaTech::open(design->getLib(), 'r'))
            def = oaViaDef::find(tech, toOaString(defName));
    }
    // A definition found by name may be of another kind, so the type check covers both lookups.
    if (!def || def->getType() != oacStdViaDefType) {
        emit load.plugin->reportError(oaPlugInMain::tr("std via definition not found"), 1, defName);
        return;
    }
    oaDesign *master = load.designs.openStdVia(static_cast<oaStdViaDef *>(def), params);
    // A null master ends this via with no report of its own.
    if (!master)
        return;
    const QStringList pairs =
        readViaParams(params, defName, layerNumber(def->getLayer1()), layerNumber(def->getLayer2()));
    placeVia(load, master, pairs, via, defName);
}

void loadCustomVia(LayoutLoad &load, oaCustomVia *via, const QString &defName)
{
    const oaCustomViaHeader *header = via->getHeader();
    oaScalarName lib, cell, view;
    header->getLibName(lib);
    header->getCellName(cell);
    header->getViewName(view);
    oaParamArray params;
    via->getParams(params);
    // The library must be known before the master is opened; the error names the library, not the
    // definition.
    if (!oaLib::find(lib)) {
        emit load.plugin->reportError(oaPlugInMain::tr("library not found"), 1, scalarNameText(lib));
        return;
    }
    // A via with parameters gets a sub-master of its header's cell view built with those values; a
    // via without parameters opens the cell view itself.
    oaDesign *master = params.getNumElements() > 0 ? load.designs.openSubMaster(lib, cell, view, params)
                                                   : load.designs.open(lib, cell, view);
    if (!master) {
        emit load.plugin->reportError(oaPlugInMain::tr("custom via not found"), 1, defName);
        return;
    }
    QStringList pairs{QStringLiteral("oaType"), QStringLiteral("oaCustomVia"), QStringLiteral("oaViaDefName"),
                      defName};
    // Layer numbers are added only when the custom via has a definition, whereas standard via
    // pairs always carry them.
    if (const oaViaDef *def = via->getViaDef())
        pairs << QStringLiteral("layer1") << unsignedText(layerNumber(def->getLayer1())) << QStringLiteral("layer2")
              << unsignedText(layerNumber(def->getLayer2()));
    placeVia(load, master, pairs, via, defName);
}

} // namespace

// The pairs come in name, value order, and saveKitVia and definitionLayer look up these same names
// when saving, so a key renamed here reads there as its fallback.
QStringList readViaParams(const oaViaParam &params, const QString &viaDefName, unsigned layer1, unsigned layer2)
{
    return {QStringLiteral("oaType"),       QStringLiteral("oaStdVia"),
            QStringLiteral("oaViaDefName"), viaDefName,
            QStringLiteral("layer1Enc"),    vectorText(params.getLayer1Enc()),
            QStringLiteral("layer2Enc"),    vectorText(params.getLayer2Enc()),
            QStringLiteral("implant1Enc"),  vectorText(params.getImplant1Enc()),
            QStringLiteral("implant2Enc"),  vectorText(params.getImplant2Enc()),
            QStringLiteral("layer1Offset"), vectorText(params.getLayer1Offset()),
            QStringLiteral("layer2Offset"), vectorText(params.getLayer2Offset()),
            QStringLiteral("cutSpacing"),   vectorText(params.getCutSpacing()),
            QStringLiteral("originOffset"), vectorText(params.getOriginOffset()),
            QStringLiteral("cutWidth"),     unsignedText(quint32(params.getCutWidth())),
            QStringLiteral("cutHeight"),    unsignedText(quint32(params.getCutHeight())),
            QStringLiteral("cutLayer"),     unsignedText(quint32(params.getCutLayer())),
            QStringLiteral("cutColumns"),   unsignedText(params.getCutColumns()),
            QStringLiteral("cutRows"),      unsignedText(params.getCutRows()),
            QStringLiteral("layer1"),       unsignedText(layer1),
            QStringLiteral("layer2"),       unsignedText(layer2)};
}

void loadVias(LayoutLoad &load, oaDesign *design, oaBlock *block)
{
    oaIter<oaVia> vias(block->getVias());
    while (oaVia *via = vias.getNext()) {
        oaString defNameText;
        via->getViaDefName(defNameText);
        const QString defName = oaStringText(defNameText);
        trace("via: %s, ", printable(defName).constData());
        // One via whose master cannot be built costs that via, not the load.
        Failure failure;
        const bool done = runCaught(
            [&] {
                // Vias of any other type match neither branch and are skipped without a report.
                if (via->getType() == oacStdViaType)
                    loadStdVia(load, design, static_cast<oaStdVia *>(via), defName);
                else if (via->getType() == oacCustomViaType)
                    loadCustomVia(load, static_cast<oaCustomVia *>(via), defName);
            },
            &failure);
        // A throw from either loader lands here, and its message is reported against the via's
        // definition name; the loop then moves on to the next via.
        if (!done)
            emit load.plugin->reportError(failure.message, 1, defName);
    }
}
