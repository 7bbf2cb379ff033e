// Instances of a schematic or symbol save, their properties and connections, design properties.
#include "oaPlugInMain.h"

#include "KitFailures.h"
#include "schematic/SchematicWrite.h"
#include "shared/CellSignals.h"
#include "shared/SaveSteps.h"

using namespace OpenAccess_4;
using namespace oalink;

void oaPlugInMain::saveInstance(QString lib, QString cell, QString view, QString name, QPoint pos, QString trans)
{
    saveStep(this, "saveInstance", [&] {
        lastVectorInst = nullptr;
        if (saveMode == 0 || saveMode == 1) {
            // The next properties and connections must not fall to the instance before a failed one.
            lastScalarInst = nullptr;
            currentInst = nullptr;
            const oaTransform transform = placementTransform(this, trans, pos);
            const oaScalarName l = toOaScalarName(lib), c = toOaScalarName(cell), v = toOaScalarName(view);
            // Parts of the library "basic" stay unnamed in save mode 1; a host placement without a
            // name is made unnamed too rather than refused.
            if (name.isEmpty() || (saveMode == 1 && lib == QLatin1String("basic")))
                lastScalarInst = oaScalarInst::create(activeBlock, l, c, v, transform, nullptr, 0, 0);
            else
                lastScalarInst =
                    oaScalarInst::create(activeBlock, l, c, v, toOaScalarName(name), transform, nullptr, 0, 0);
        }
        currentInst = lastScalarInst;
    });
}

void oaPlugInMain::saveVectorInstance(QString lib, QString cell, QString view, QString name, QPoint pos, QString trans,
                                      int start, int stop)
{
    saveStep(this, "saveVectorInstance", [&] {
        // The next properties and connections must not fall to the instance before a failed one.
        currentInst = nullptr;
        const oaTransform transform = placementTransform(this, trans, pos);
        lastVectorInst = oaVectorInst::create(activeBlock, toOaScalarName(lib), toOaScalarName(cell),
                                              toOaScalarName(view), toOaScalarName(name), oaUInt4(start),
                                              oaUInt4(stop), transform, nullptr, 0, 0);
        currentInst = lastVectorInst;
        lastScalarInst = nullptr;
    });
}

// --- properties ------------------------------------------------------------------------------------

// A property of the instance placed last (or of the design): nothing to attach to without one.
template <class Make>
static void saveProperty(oaPlugInMain *plugin, const char *operation, oaObject *owner, Make make)
{
    if (!owner)
        return;
    saveStep(plugin, operation, [&] { make(owner); });
}

void oaPlugInMain::saveStringProperty(QString name, QString value)
{
    saveProperty(this, "saveStringProperty", currentInst,
                 [&](oaObject *o) { oaStringProp::create(o, toOaString(name), toOaString(value)); });
}

void oaPlugInMain::saveIntProperty(QString name, int value)
{
    saveProperty(this, "saveIntProperty", currentInst,
                 [&](oaObject *o) { oaIntProp::create(o, toOaString(name), oaInt4(value)); });
}

void oaPlugInMain::saveDoubleProperty(QString name, double value)
{
    saveProperty(this, "saveDoubleProperty", currentInst,
                 [&](oaObject *o) { oaDoubleProp::create(o, toOaString(name), oaDouble(value)); });
}

void oaPlugInMain::saveBoolProperty(QString name, bool value)
{
    saveProperty(this, "saveBoolProperty", currentInst,
                 [&](oaObject *o) { oaBooleanProp::create(o, toOaString(name), oaBoolean(value)); });
}

void oaPlugInMain::savePointProperty(QString name, QPoint value)
{
    saveProperty(this, "savePointProperty", currentInst, [&](oaObject *o) {
        oaStringProp::create(o, toOaString(name), toOaString(vectorToSpacedText(value.x(), value.y())));
    });
}

void oaPlugInMain::saveDesignStringProperty(QString name, QString value)
{
    saveProperty(this, "saveDesignStringProperty", activeDesign,
                 [&](oaObject *o) { oaStringProp::create(o, toOaString(name), toOaString(value)); });
}

void oaPlugInMain::saveDesignIntProperty(QString name, int value)
{
    saveProperty(this, "saveDesignIntProperty", activeDesign,
                 [&](oaObject *o) { oaIntProp::create(o, toOaString(name), oaInt4(value)); });
}

// --- connections -----------------------------------------------------------------------------------

void oaPlugInMain::savePlacementConnection(int netId, QString term)
{
    saveStep(this, "savePlacementConnection", [&] {
        oaNet *net = netsById.value(netId, nullptr);
        if (net && currentInst)
            oaInstTerm::create(net, currentInst, toOaName(term), 0);
    });
}

// The master of an instance for a look-up: closed again afterwards when it was not open before.
struct MasterLookUp
{
    oaDesign *master = nullptr;
    bool openedHere = false;
    explicit MasterLookUp(oaInst *inst)
    {
        oaScalarName lib, cell, view;
        inst->getLibName(lib);
        inst->getCellName(cell);
        inst->getViewName(view);
        const oaDesign *before = oaDesign::find(lib, cell, view);
        const bool wasOpen = before && before->isOpen();
        master = inst->getMaster();
        openedHere = master && !wasOpen;
    }
    ~MasterLookUp()
    {
        if (openedHere)
            runSilently([&] { master->close(); });
    }
};

void oaPlugInMain::saveVectorPlacementConnection(QString port, QString net)
{
    saveStep(this, "saveVectorPlacementConnection", [&] {
        const oaBundleName netName = parseBundleName(net);
        const bool multiBit =
            port.contains(QLatin1Char(',')) || port.contains(QLatin1Char(':')) || port.contains(QLatin1Char('*'));
        if (!currentInst || netName.getNumMembers() == 0)
            return;
        oaNet *bundleNet = oaBundleNet::find(activeBlock, netName);
        if (!bundleNet)
            bundleNet = oaBundleNet::create(activeBlock, netName, 0, false, 0);
        if (!multiBit) {
            oaInstTerm::create(bundleNet, currentInst, toOaName(port), 0);
            return;
        }
        const MasterLookUp lookUp(currentInst);
        oaBlock *masterTop = lookUp.master ? lookUp.master->getTopBlock() : nullptr;
        if (!masterTop)
            return;
        if (oaTerm *term = oaBundleTerm::find(masterTop, parseBundleName(port)))
            oaInstTerm::create(bundleNet, currentInst, term, 0);
    });
}
