// The technology's layers for the host and the layer map of the libraries that layouts come from.
#include "layout/LayoutRead.h"

#include "kit/KitFailures.h"
#include "layout/TechnologyLayers.h"

#include <QtCore/QDir>


using namespace OpenAccess_4;
using namespace oalink;

namespace {

// Used for width and spacing when the foundry rules hold no value for a layer.
constexpr int kDefaultRule = 100;

QString layerName(const oaLayer *layer)
{
    oaString name;
    layer->getName(name);
    return oaStringText(name);
}

// A rule of the technology's foundry group for the layer, or the default.
int layerRule(const oaConstraintGroup *group, oaLayerNum layer, oaLayerConstraintDefTypeEnum type,
              const char *traceFormat)
{
    // A technology without a foundry rules group gives every layer the default.
    if (!group)
        return kDefaultRule;
    const oaLayerConstraint *rule = oaLayerConstraint::find(group, layer, oaLayerConstraintDef::get(type), false);
    if (!rule)
        return kDefaultRule;
    const int value = static_cast<const oaIntValue *>(rule->getValue())->get();
    trace(traceFormat, value);
    return value;
}

// The physical layers of the technology with their material, direction and rules.
QList<PhysicalLayerInfo> physicalLayers(oaTech *tech)
{
    QList<PhysicalLayerInfo> out;
    const oaConstraintGroup *rules = nullptr;
    bool rulesLooked = false;
    oaIter<oaLayer> layers(tech->getLayers());
    while (oaLayer *layer = layers.getNext()) {
        // Layers that have no physical layer are not listed.
        const oaPhysicalLayer *physical = oaPhysicalLayer::find(tech, layer->getNumber());
        if (!physical)
            continue;
        PhysicalLayerInfo info;
        info.mask = physical->getMaskNumber();
        info.number = int(physical->getNumber());
        info.name = layerName(physical);
        if (info.name.left(6) == QLatin1String("LOCKED")) {
            out << info;
            continue;
        }
        trace("layer %d (%d) = %s\n", info.number, int(info.mask), printable(info.name).constData());
        info.direction = oaStringText(physical->getPrefRoutingDir().getName());
        trace("routing direction %s\n", printable(info.direction).constData());
        info.material = oaStringText(physical->getMaterial().getName());
        trace("material %s\n", printable(info.material).constData());
        if (!rulesLooked) {
            rules = oaConstraintGroup::find(oaConstraintGroupDef::get(oacFoundryRulesGroupDefType), tech);
            rulesLooked = true;
        }
        info.width = layerRule(rules, physical->getNumber(), oacMinWidthDefType, "min width %d\n");
        info.space = layerRule(rules, physical->getNumber(), oacMinSpacingDefType, "min space %d\n");
        out << info;
    }
    return out;
}

} // namespace

// Returns an empty string on success and the failure's message otherwise. A path ending in ".db"
// names its library by its directory. For example, "/libs/mylib/tech.db" gives libPath
// "/libs/mylib" and libName "mylib", and that library is defined before it is opened.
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
            // A bare library name is looked up only among libraries already known, while a path is
            // found or opened.
            oaLib *library = libPath.isEmpty() ? oaLib::find(toOaScalarName(libName))
                                               : findOrOpenLibrary(toOaScalarName(libName), toOaPath(libPath));
            if (!library)
                throw QStringLiteral("OpenAccess library not found");
            oaTech *tech = oaTech::open(library, 'r');
            // A library without a technology has no layers to give (and nothing to walk).
            if (!tech)
                throw tr("OpenAccess library %1 has no technology").arg(libName);
            // Only layers numbered from 0 up to layerCount are enabled and named. The host's
            // layers are disabled only at the first such layer, so a technology with none in that
            // range leaves the host's layers as they were.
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
            // Unlike loadLayerMapping, this clears the map even for a technology with no layers.
            // Every layer is then mapped, including those outside layerCount.
            if (mapOnly)
                emit clearLayerMap();
            if (mapOnly) {
                oaIter<oaLayer> layers(tech->getLayers());
                while (oaLayer *layer = layers.getNext())
                    emit setLayerMap(int(layer->getNumber()), layerName(layer));
            }
            // Routing layers are sent in both modes. The host's list is reset only when some layer
            // that is not LOCKED was considered.
            const RoutingLayers routing = routingLayers(physicalLayers(tech));
            if (routing.any)
                emit removeTechnologyLayer();
            for (const RoutingLayer &l : routing.layers) {
                if (l.cut)
                    emit technologyLayerVia(l.number, l.name, l.count, l.width, l.space, l.lastWidth);
                else
                    emit technologyLayerConductor(l.number, l.name, l.count, l.width, l.space);
            }
            trace("layer load end\n");
        },
        &failure);
    if (!done) {
        // Only kit and language failures are traced, but every failure's message is returned.
        if (failure.kind == Failure::Kit || failure.kind == Failure::Lang)
            trace("error %s\n", printable(failure.message).constData());
        result = failure.message;
    }
    return result;
}

// Records the technology library's name in techLibraryName, which saveLayout later attaches to
// libraries without a technology. The map is cleared only when a first layer is found, so an empty
// technology keeps the host's old map.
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
    // Without a technology, a severity-2 warning is sent only when warnings are enabled. Its
    // detail gives the library name and the expected tech.db path, for example "mylib
    // (/libs/mylib/tech.db)".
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
