// Instances of a schematic or symbol save, their properties and connections, design properties.
#include "oaPlugInMain.h"

#include "CellSignals.h"
#include "kit/KitFailures.h"
#include "save/SaveSteps.h"
#include "schematic/SchematicWrite.h"

using namespace OpenAccess_4;
using namespace oalink;

void oaPlugInMain::saveInstance(QString lib, QString cell, QString view, QString name, QPoint pos, QString trans)
{
    saveStep(this, "saveInstance", [&](SaveSession &save) {
        // Cleared first, so that a vector instance placed earlier is no longer taken as the last
        // instance once a scalar placement starts.
        save.lastVectorInst = nullptr;
        if (saveMode == 0 || saveMode == 1) {
            // The next properties and connections must not fall to the instance before a failed one.
            save.lastScalarInst = nullptr;
            save.currentInst = nullptr;
            // The transform is built from the host's transform text and position before any name
            // is converted.
            const oaTransform transform = placementTransform(this, trans, pos);
            const oaScalarName l = toOaScalarName(lib), c = toOaScalarName(cell), v = toOaScalarName(view);
            // Parts of the library "basic" stay unnamed in save mode 1; a host placement without a
            // name is made unnamed too rather than refused.
            if (name.isEmpty() || (saveMode == 1 && lib == QLatin1String("basic")))
                save.lastScalarInst = oaScalarInst::create(save.block, l, c, v, transform, nullptr, 0, 0);
            else
                save.lastScalarInst =
                    oaScalarInst::create(save.block, l, c, v, toOaScalarName(name), transform, nullptr, 0, 0);
        }
        // In save modes other than 0 and 1 nothing is created, so the current instance becomes
        // whatever scalar instance was placed last. That is null after a vector placement or a
        // failed scalar one.
        save.currentInst = save.lastScalarInst;
    });
}

void oaPlugInMain::saveVectorInstance(QString lib, QString cell, QString view, QString name, QPoint pos, QString trans,
                                      int start, int stop)
{
    saveStep(this, "saveVectorInstance", [&](SaveSession &save) {
        // The next properties and connections must not fall to the instance before a failed one.
        save.currentInst = nullptr;
        // Built before the create call, so later properties and connections keep a null current
        // instance if the transform or the create throws.
        const oaTransform transform = placementTransform(this, trans, pos);
        save.lastVectorInst = oaVectorInst::create(save.block, toOaScalarName(lib), toOaScalarName(cell),
                                              toOaScalarName(view), toOaScalarName(name), oaUInt4(start),
                                              oaUInt4(stop), transform, nullptr, 0, 0);
        save.currentInst = save.lastVectorInst;
        // Cleared so that a later saveInstance in a mode that creates nothing does not fall back
        // to a scalar instance placed before this vector.
        save.lastScalarInst = nullptr;
    });
}

// --- properties ------------------------------------------------------------------------------------

// What a property is attached to: the instance placed last, or the design.
enum class PropertyOwner { Instance, Design };

// A property of the save's owner: nothing to attach to without one.
template <class Make>
static void saveProperty(oaPlugInMain *plugin, const char *operation, PropertyOwner which, Make make)
{
    // Without an active save there is no owner, and the function returns before saveStep runs, so
    // the property is dropped with nothing recorded.
    const SaveSession *save = plugin->activeSave();
    oaObject *owner = nullptr;
    if (save)
        owner = which == PropertyOwner::Instance ? static_cast<oaObject *>(save->currentInst) : save->design;
    if (!owner)
        return;
    saveStep(plugin, operation, [&](SaveSession &) { make(owner); });
}

void oaPlugInMain::saveStringProperty(QString name, QString value)
{
    saveProperty(this, "saveStringProperty", PropertyOwner::Instance,
                 [&](oaObject *o) { oaStringProp::create(o, toOaValue(name), toOaValue(value)); });
}

void oaPlugInMain::saveIntProperty(QString name, int value)
{
    saveProperty(this, "saveIntProperty", PropertyOwner::Instance,
                 [&](oaObject *o) { oaIntProp::create(o, toOaValue(name), oaInt4(value)); });
}

void oaPlugInMain::saveDoubleProperty(QString name, double value)
{
    saveProperty(this, "saveDoubleProperty", PropertyOwner::Instance,
                 [&](oaObject *o) { oaDoubleProp::create(o, toOaValue(name), oaDouble(value)); });
}

void oaPlugInMain::saveBoolProperty(QString name, bool value)
{
    saveProperty(this, "saveBoolProperty", PropertyOwner::Instance,
                 [&](oaObject *o) { oaBooleanProp::create(o, toOaValue(name), oaBoolean(value)); });
}

void oaPlugInMain::savePointProperty(QString name, QPoint value)
{
    saveProperty(this, "savePointProperty", PropertyOwner::Instance, [&](oaObject *o) {
        // A point has no property type of its own here: it is stored as a string property holding
        // its x and y as spaced text.
        oaStringProp::create(o, toOaValue(name), toOaValue(vectorToSpacedText(value.x(), value.y())));
    });
}

void oaPlugInMain::saveDesignStringProperty(QString name, QString value)
{
    saveProperty(this, "saveDesignStringProperty", PropertyOwner::Design,
                 [&](oaObject *o) { oaStringProp::create(o, toOaValue(name), toOaValue(value)); });
}

void oaPlugInMain::saveDesignIntProperty(QString name, int value)
{
    saveProperty(this, "saveDesignIntProperty", PropertyOwner::Design,
                 [&](oaObject *o) { oaIntProp::create(o, toOaValue(name), oaInt4(value)); });
}

// --- connections -----------------------------------------------------------------------------------

void oaPlugInMain::savePlacementConnection(int netId, QString term)
{
    saveStep(this, "savePlacementConnection", [&](SaveSession &save) {
        // An unknown net id gives null. The connection is then skipped without any failure, as it
        // is when no instance is current.
        oaNet *net = save.netsById.value(netId, nullptr);
        if (net && save.currentInst)
            oaInstTerm::create(net, save.currentInst, toOaName(term), 0);
    });
}

// The master of an instance for a look-up: closed again afterwards when it was not open before.
struct MasterLookUp
{
    oaDesign *master = nullptr;
    bool openedHere = false;
    // Only reads the instance's master. It records whether that master was already open, so the
    // destructor can restore that state.
    explicit MasterLookUp(oaInst *inst)
    {
        oaScalarName lib, cell, view;
        inst->getLibName(lib);
        inst->getCellName(cell);
        inst->getViewName(view);
        const oaDesign *before = oaDesign::find(lib, cell, view);
        // Checked before getMaster, because getMaster can open the master, and afterwards the
        // design would always look open.
        const bool wasOpen = before && before->isOpen();
        master = inst->getMaster();
        openedHere = master && !wasOpen;
    }
    ~MasterLookUp()
    {
        // Closes only a master this look-up opened itself, leaving one the caller had open
        // untouched.
        if (openedHere)
            runSilently([&] { master->close(); });
    }
};

void oaPlugInMain::saveVectorPlacementConnection(QString port, QString net)
{
    saveStep(this, "saveVectorPlacementConnection", [&](SaveSession &save) {
        const oaBundleName netName = parseBundleName(net);
        // A comma, colon or asterisk marks a port naming several bits; for example "A<0:3>"
        // contains ':' and so goes through the master's bundle terminal.
        const bool multiBit =
            port.contains(QLatin1Char(',')) || port.contains(QLatin1Char(':')) || port.contains(QLatin1Char('*'));
        // Checked before any net is made, so an empty net name or a failed placement leaves no
        // bundle net behind.
        if (!save.currentInst || netName.getNumMembers() == 0)
            return;
        // An existing bundle net of that name is reused, so several connections to one net share
        // it.
        oaNet *bundleNet = oaBundleNet::find(save.block, netName);
        if (!bundleNet)
            bundleNet = oaBundleNet::create(save.block, netName, 0, false, 0);
        if (!multiBit) {
            oaInstTerm::create(bundleNet, save.currentInst, toOaName(port), 0);
            return;
        }
        // Kept alive to the end of the step, so the master stays open while its terminal is found
        // and connected, and is closed afterwards.
        const MasterLookUp lookUp(save.currentInst);
        oaBlock *masterTop = lookUp.master ? lookUp.master->getTopBlock() : nullptr;
        if (!masterTop)
            return;
        // When the master has no bundle terminal of that name, the port is left unconnected.
        if (oaTerm *term = oaBundleTerm::find(masterTop, parseBundleName(port)))
            oaInstTerm::create(bundleNet, save.currentInst, term, 0);
    });
}
