// The technology's layers for the host and the layer map of the libraries that layouts come from.
#include "layout/LayoutRead.h"

#include "KitFailures.h"

#include <QtCore/QDir>

#include <map>

using namespace OpenAccess_4;
using namespace oalink;

namespace {

constexpr int kRulesGroupType = 3;
constexpr int kMinWidthType = 19;
constexpr int kMinSpacingType = 8;
constexpr int kDefaultRule = 100;

QString layerName(const oaLayer *layer)
{
    oaString name;
    layer->getName(name);
    return oaStringText(name);
}

// A rule of the technology's foundry group for the layer, or the default.
int layerRule(const oaConstraintGroup *group, oaLayerNum layer, int type, const char *traceFormat)
{
    if (!group)
        return kDefaultRule;
    const oaLayerConstraint *rule = oaLayerConstraint::find(group, layer, oaLayerConstraintDef::get(type), false);
    if (!rule)
        return kDefaultRule;
    const int value = static_cast<const oaIntValue *>(rule->getValue())->get();
    trace(traceFormat, value);
    return value;
}

// Routing layers by ascending mask number: conductors and the cuts between them.
void announceTechnologyLayers(oaPlugInMain *plugin, oaTech *tech, const std::map<oaUInt4, oaLayerNum> &maskOrder)
{
    bool first = true;
    int count = 0;
    int lastWidth = 0;
    for (const auto &[mask, number] : maskOrder) {
        const oaPhysicalLayer *layer = oaPhysicalLayer::find(tech, number);
        if (!layer)
            continue;
        const QString name = layerName(layer);
        if (name.left(6) == QLatin1String("LOCKED"))
            continue;
        trace("layer %d (%d) = %s\n", int(number), int(mask), printable(name).constData());
        const QString direction = oaStringText(layer->getPrefRoutingDir().getName());
        trace("routing direction %s\n", printable(direction).constData());
        const QString material = oaStringText(layer->getMaterial().getName());
        trace("material %s\n", printable(material).constData());
        const oaConstraintGroup *rules = oaConstraintGroup::find(oaConstraintGroupDef::get(kRulesGroupType), tech);
        const int width = layerRule(rules, number, kMinWidthType, "min width %d\n");
        const int space = layerRule(rules, number, kMinSpacingType, "min space %d\n");
        if (first) {
            emit plugin->removeTechnologyLayer();
            first = false;
        }
        const bool conductor = material == QLatin1String("poly") || material == QLatin1String("metal");
        const bool routed = direction == QLatin1String("vertical") || direction == QLatin1String("horizontal");
        if (conductor && routed) {
            emit plugin->technologyLayerConductor(int(number), name, count, width, space);
            lastWidth = width;
            ++count;
        } else if (material == QLatin1String("cut")) {
            emit plugin->technologyLayerVia(int(number), name, count, width, space, lastWidth);
            ++count;
        }
    }
}

} // namespace

QString oaPlugInMain::openTechnology(QString lib, int layerCount, bool mapOnly)
{
    QString result;
    Failure failure;
    const bool done = runCaught(
        [&] {
            QString libPath;
            QString libName = lib;
            if (lib.right(3) == QLatin1String(".db")) {
                initOpenAccess();
                const qsizetype slash = lib.lastIndexOf(QLatin1Char('/'));
                libPath = slash > 0 ? lib.left(slash) : QString();
                const qsizetype nameSlash = libPath.lastIndexOf(QLatin1Char('/'));
                libName = nameSlash > 0 ? libPath.mid(nameSlash + 1) : QString();
                trace("open tech dbl %s (%s)\n", printable(libName).constData(), printable(libPath).constData());
                if (!defineLibrary(libName, libPath, false))
                    throw tr("Not a valid OpenAccess Library");
            }
            oaLib *library = libPath.isEmpty() ? oaLib::find(toOaScalarName(libName))
                                               : findOrOpenLibrary(toOaScalarName(libName), toOaPath(libPath));
            if (!library)
                throw QStringLiteral("OpenAccess library not found");
            oaTech *tech = oaTech::open(library, 'r');
            // A library without a technology has no layers to give (and nothing to walk).
            if (!tech)
                throw tr("OpenAccess library %1 has no technology").arg(libName);
            if (!mapOnly) {
                bool disabled = false;
                oaIter<oaLayer> layers(tech->getLayers());
                while (oaLayer *layer = layers.getNext()) {
                    const int n = int(layer->getNumber());
                    if (n < 0 || n >= layerCount)
                        continue;
                    if (!disabled) {
                        for (int i = 0; i < layerCount; ++i)
                            emit disableLayer(i);
                        disabled = true;
                    }
                    emit enableLayer(n);
                    emit setLayerName(n, layerName(layer));
                }
            }
            if (mapOnly)
                emit clearLayerMap();
            std::map<oaUInt4, oaLayerNum> maskOrder;
            oaIter<oaLayer> layers(tech->getLayers());
            while (oaLayer *layer = layers.getNext()) {
                const oaLayerNum n = layer->getNumber();
                if (const oaPhysicalLayer *physical = oaPhysicalLayer::find(tech, n))
                    maskOrder[physical->getMaskNumber()] = n;
                if (mapOnly)
                    emit setLayerMap(int(n), layerName(layer));
            }
            announceTechnologyLayers(this, tech, maskOrder);
            trace("layer load end\n");
        },
        &failure);
    if (!done) {
        if (failure.kind == Failure::Kit || failure.kind == Failure::Lang)
            trace("error %s\n", printable(failure.message).constData());
        result = failure.message;
    }
    return result;
}

void loadLayerMapping(oaPlugInMain *plugin, oaLib *lib)
{
    if (oaTech::exists(lib, true)) {
        oaTech *tech = oaTech::open(lib, 'r');
        if (!tech)
            return;
        tech->getLibName(plugin->techLibraryName);
        trace("load mapping from tech lib name '%s'\n", scalarNameText(plugin->techLibraryName).toUtf8().constData());
        bool first = true;
        oaIter<oaLayer> layers(tech->getLayers());
        while (oaLayer *layer = layers.getNext()) {
            const QString name = layerName(layer);
            trace("layer %d = %s\n", int(layer->getNumber()), printable(name).constData());
            if (first) {
                emit plugin->clearLayerMap();
                first = false;
            }
            emit plugin->setLayerMap(int(layer->getNumber()), name);
        }
        return;
    }
    if (!plugin->technologyWarnings)
        return;
    oaScalarName name;
    lib->getName(name);
    oaString full;
    lib->getFullPath(full);
    const QString techFile = QDir(oaStringText(full)).filePath(QStringLiteral("tech.db"));
    emit plugin->reportError(oaPlugInMain::tr("No tech.db, map layer by number."), 2,
                             QStringLiteral("%1 (%2)").arg(scalarNameText(name), techFile));
}
