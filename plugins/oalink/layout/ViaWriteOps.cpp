// Vias of a layout save, with the via definitions they need in the technology.
#include "layout/Placement.h"

#include "CellSignals.h"
#include "kit/KitFailures.h"
#include "save/SaveSteps.h"

using namespace OpenAccess_4;
using namespace oalink;

namespace {

// Writes a via sent by the host into the active layout save. saveVia picks the via kind from the
// oaType pair and hands standard and custom vias to saveKitVia; any other type becomes a plain
// instance. saveKitVia opens the save's technology for reading, rebuilds the standard via
// parameters from the host's name/value lists and gets the definition from viaDefinition. When the
// definition is missing, viaDefinition reopens the technology for append, finds or creates the two
// layers, creates the definition and saves the technology. Technology failures pass through
// onTechnology, which records the first one in the save session and rethrows it.
QString viaParameterValue(const QString &key, const QStringList &names, const QStringList &values,
                          const QString &fallback)
{
    const qsizetype at = names.indexOf(key);
    return at >= 0 && at < values.size() ? values[at] : fallback;
}

oaVector vectorValue(const QString &key, const QStringList &names, const QStringList &values,
                     const char *fallback = "0/0")
{
    // The value is read by parseVectorText; a missing key uses the fallback text, which is "0/0"
    // unless the caller passes another.
    const QPoint v = parseVectorText(viaParameterValue(key, names, values, QString::fromLatin1(fallback)));
    return oaVector(v.x(), v.y());
}

// An integer of the host's text; a text that is no number (such as the default "0/0") reads as 0.
int integerValue(const QString &key, const QStringList &names, const QStringList &values)
{
    return viaParameterValue(key, names, values, QStringLiteral("0/0")).toInt();
}

// Makes the save's technology usable in mode: reopened in it, or the library's technology opened
// (created when the library has none).
void openTechForWrite(SaveSession &save, oaChar mode)
{
    if (save.tech) {
        // A technology already open in another mode is reopened rather than opened again, so a
        // read-only open followed by an append keeps the same save.tech.
        if (save.tech->getMode() != mode)
            save.tech->reopen(mode);
        return;
    }
    // With no design there is no library to open, so save.tech stays null and the callers check
    // for that.
    if (!save.design)
        return;
    oaLib *lib = save.design->getLib();
    save.tech = oaTech::open(lib, mode);
    // A library without a technology gets one created and then opened; if that open fails,
    // save.tech is still null.
    if (!save.tech) {
        oaTech::create(lib);
        save.tech = oaTech::open(lib, mode);
    }
}

// A definition layer: the host's number, else the fallback number, else a layer made for it.
oaLayer *definitionLayer(oaTech *tech, const QString &key, const QStringList &names, const QStringList &values,
                         oaLayerNum fallback, const char *createdName)
{
    // Without the key, the fallback is used as text: for example, no layer1 pair with fallback 998
    // gives 998. A text that is not an unsigned number reads as 0.
    const oaLayerNum wanted = oaLayerNum(viaParameterValue(key, names, values, QString::number(fallback)).toUInt());
    if (oaPhysicalLayer *layer = oaPhysicalLayer::find(tech, wanted))
        return layer;
    if (oaPhysicalLayer *layer = oaPhysicalLayer::find(tech, fallback))
        return layer;
    // When neither number exists, a physical layer is created under the fallback number with the
    // given name.
    return oaPhysicalLayer::create(tech, oaString(createdName), fallback, oaMaterial(0), 0xFFFFFFFFu);
}

// The name and messages of one via kind; the two constants below are compared by address to choose
// the standard or custom branch.
struct ViaKind
{
    const char *name;
    const char *notStored;
    const char *techError;
    // The type an existing definition of that name must have for the via to be placed.
    oaType defType;
};

const ViaKind kCustomVia{"oaCustomVia", "error, custom via not stored", "oaTech error, custom via not stored",
                         oacCustomViaDefType};
const ViaKind kStdVia{"oaStdVia", "error, std via not stored", "oaTech error, std via not stored",
                      oacStdViaDefType};

void report(oaPlugInMain *plugin, const char *text, const QString &detail)
{
    emit plugin->reportError(QString::fromLatin1(text), 1, detail);
}

// Runs a step on the save's technology; a failure (a technology that does not read, or that cannot
// be written) is kept for the end of the save, which then writes nothing.
template <class Body>
auto onTechnology(SaveSession &save, Body &&body)
{
    try {
        return body();
    } catch (...) {
        // Only the first technology failure is kept; the exception is rethrown so that the current
        // step stops as well.
        if (!save.techFailure)
            save.techFailure = std::current_exception();
        throw;
    }
}

// The definition of the host's via in the technology, made (and the technology saved) when missing.
oaViaDef *viaDefinition(SaveSession &save, const ViaKind &kind, const oaString &defName, const QString &lib,
                        const QString &cell, const QString &view, const QStringList &names, const QStringList &values,
                        const oaViaParam &params)
{
    // An existing definition is returned whatever its kind; saveKitVia checks its type.
    if (oaViaDef *def = oaViaDef::find(save.tech, defName))
        return def;
    // Append mode is requested only when a definition has to be made.
    openTechForWrite(save, 'a');
    oaTech *tech = save.tech;
    // The layers come from the layer1 and layer2 pairs, with 998 and 999 as fallbacks, so the two
    // layers differ when neither pair is given.
    oaLayer *layer1 = definitionLayer(tech, QStringLiteral("layer1"), names, values, 998, "via-layer1");
    oaLayer *layer2 = definitionLayer(tech, QStringLiteral("layer2"), names, values, 999, "via-layer2");
    oaViaDef *def = nullptr;
    if (&kind == &kStdVia)
        def = oaStdViaDef::create(tech, defName, layer1, layer2, params);
    else
        def = oaCustomViaDef::create(tech, defName, toOaScalarName(lib), toOaScalarName(cell),
                                     toOaScalarName(view), layer1, layer2);
    tech->save();
    return def;
}

// The via of the host's placement, its definition made in the technology when missing.
void saveKitVia(oaPlugInMain *plugin, SaveSession &save, const ViaKind &kind, const QString &lib, const QString &cell,
                const QString &view, const oaTransform &transform, const QStringList &names,
                const QStringList &values)
{
    const qsizetype defAt = names.indexOf(QStringLiteral("oaViaDefName"));
    // Without an oaViaDefName pair, or with its value missing, nothing is stored and the message
    // carries no detail.
    if (defAt < 0 || defAt >= values.size()) {
        report(plugin, kind.notStored, QString());
        return;
    }
    const QString defName = values[defAt];
    const oaString kitDefName = toOaValue(defName);
    // The technology is opened read-only first, so finding a definition that already exists needs
    // no write access.
    onTechnology(save, [&] { openTechForWrite(save, 'r'); });
    // save.tech is null when the save has no design or when the technology could be neither opened
    // nor created.
    if (!save.tech) {
        report(plugin, kind.techError, QString());
        return;
    }
    oaViaParam params;
    // Only standard vias take these parameters; a custom via passes default params, which
    // viaDefinition does not use for it.
    if (&kind == &kStdVia) {
        params.setLayer1Enc(vectorValue(QStringLiteral("layer1Enc"), names, values));
        params.setLayer2Enc(vectorValue(QStringLiteral("layer2Enc"), names, values));
        params.setImplant1Enc(vectorValue(QStringLiteral("implant1Enc"), names, values));
        params.setImplant2Enc(vectorValue(QStringLiteral("implant2Enc"), names, values));
        params.setLayer1Offset(vectorValue(QStringLiteral("layer1Offset"), names, values));
        params.setLayer2Offset(vectorValue(QStringLiteral("layer2Offset"), names, values));
        // cutSpacing falls back to 100/100, while the other vectors fall back to 0/0.
        params.setCutSpacing(vectorValue(QStringLiteral("cutSpacing"), names, values, "100/100"));
        params.setOriginOffset(vectorValue(QStringLiteral("originOffset"), names, values));
        params.setCutWidth(integerValue(QStringLiteral("cutWidth"), names, values));
        params.setCutHeight(integerValue(QStringLiteral("cutHeight"), names, values));
        params.setCutLayer(oaLayerNum(integerValue(QStringLiteral("cutLayer"), names, values)));
        params.setCutColumns(oaUInt4(integerValue(QStringLiteral("cutColumns"), names, values)));
        params.setCutRows(oaUInt4(integerValue(QStringLiteral("cutRows"), names, values)));
    }
    oaViaDef *def =
        onTechnology(save, [&] { return viaDefinition(save, kind, kitDefName, lib, cell, view, names, values, params); });
    if (!def)
        return;
    // A definition with this name but of the other kind stops the via with the kind's not-stored
    // message.
    if (def->getType() != kind.defType) {
        report(plugin, kind.notStored, defName);
        return;
    }
    if (&kind == &kStdVia)
        oaStdVia::create(save.block, static_cast<oaStdViaDef *>(def), transform, &params);
    else
        oaCustomVia::create(save.block, static_cast<oaCustomViaDef *>(def), transform, nullptr);
}

} // namespace

void oaPlugInMain::saveVia(QString lib, QString cell, QString view, QPoint pos, QString trans, QString name,
                           QStringList paramNames, QStringList paramValues, QStringList ports, QStringList nets)
{
    // A via needs an active layout save to go into.
    saveStep(this, "saveVia", [&](SaveSession &save) {
        resolveGivenHostName(this, lib, cell, view);
        const oaTransform transform = placementTransform(this, trans, pos);
        // The first oaType pair decides the kind; a missing value gives an empty type and takes
        // the instance path.
        const qsizetype typeAt = paramNames.indexOf(QStringLiteral("oaType"));
        const QString type = typeAt >= 0 && typeAt < paramValues.size() ? paramValues[typeAt] : QString();
        const ViaKind *kind = type == QLatin1String(kCustomVia.name) ? &kCustomVia
                              : type == QLatin1String(kStdVia.name)  ? &kStdVia
                                                                     : nullptr;
        if (kind) {
            // The oaType pair is removed from both lists at the same index, so the names and
            // values stay aligned for saveKitVia.
            paramNames.removeAt(typeAt);
            paramValues.removeAt(typeAt);
            saveKitVia(this, save, *kind, lib, cell, view, transform, paramNames, paramValues);
            return;
        }
        // Any other type is placed as an instance of lib/cell/view, with parameters only when
        // placementParams returns some.
        const oaScalarName l = toOaScalarName(lib), c = toOaScalarName(cell), v = toOaScalarName(view);
        const std::optional<oaParamArray> params = placementParams(l, c, v, paramNames, paramValues);
        const oaParamArray *p = params ? &*params : nullptr;
        // An unnamed instance is created without terminal connections; only a named instance is
        // connected to ports and nets.
        if (name.isEmpty()) {
            oaScalarInst::create(save.block, l, c, v, transform, p, 0, 0);
            return;
        }
        oaInst *inst = oaScalarInst::create(save.block, l, c, v, toOaScalarName(name), transform, p, 0, 0);
        connectInstTerms(save, inst, ports, nets);
    });
}
