// The host stand-in: loads a plug-in, records its signals, answers existCell, owns a Tcl interpreter.
#include "TestHost.h"

#include <QtCore/QJsonObject>

#include <tcl.h>

TestHost::TestHost() : recording(std::make_unique<SignalRecorder>())
{
    // Every recorded signal also passes through handle, inside the emission.
    recording->onSignal = [this](const RecordedSignal &signal) { handle(signal); };
}

TestHost::~TestHost()
{
    // Only an interpreter that tcl() created is deleted.
    if (interp)
        Tcl_DeleteInterp(interp);
}

QString TestHost::pluginPath(const QString &name)
{
    const QByteArray dir = qgetenv("PLANDREL_PLUGIN_DIR");
    // The environment variable overrides the built-in folder; for example, name "oanative" gives
    // <folder>/liboanative.so.
    const QString folder = dir.isEmpty() ? QStringLiteral(PLANDREL_DEFAULT_PLUGIN_DIR) : QString::fromLocal8Bit(dir);
    return folder + QStringLiteral("/lib") + name + QStringLiteral(".so");
}

bool TestHost::load(const QString &pluginFile, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    pluginLoader.setFileName(pluginFile);
    // The interface id is read from the plug-in's metadata before instance() is called, so a
    // plug-in with the wrong interface is refused without being instantiated.
    const QString iid = pluginLoader.metaData().value(QStringLiteral("IID")).toString();
    if (iid.isEmpty())
        return fail(QStringLiteral("not a plug-in: %1").arg(pluginLoader.errorString()));
    if (iid != QLatin1String(OA_PLUGIN_CORE_IID))
        return fail(QStringLiteral("plug-in answers %1, not %2").arg(iid, QLatin1String(OA_PLUGIN_CORE_IID)));
    pluginObject = pluginLoader.instance();
    if (!pluginObject)
        return fail(pluginLoader.errorString());
    plugin = qobject_cast<oaPlugInCore *>(pluginObject);
    if (!plugin)
        return fail(QStringLiteral("plug-in object does not implement oaPlugInCore"));
    // Connected last, once the object is known to implement the interface.
    signalCount = recording->connectAll(pluginObject);
    return true;
}

void TestHost::unload()
{
    // A fresh recorder drops every connection and record of the old object before the library is
    // unloaded. The handler is attached again because it belongs to the recorder.
    recording = std::make_unique<SignalRecorder>();
    recording->onSignal = [this](const RecordedSignal &signal) { handle(signal); };
    plugin = nullptr;
    pluginObject = nullptr;
    pluginLoader.unload();
}

void TestHost::handle(const RecordedSignal &signal)
{
    if ((signal.name == "addCell" || signal.name == "pcellPluginMissing") && !signal.args.isEmpty()) {
        // A requested parameterised variant is built by the host itself: from then on it holds it.
        cells.insert(signal.args.first().toString());
    } else if (signal.name == "existCell" && !signal.args.isEmpty() && plugin) {
        // The plug-in reads the answer right after the emission, so it must be set before we return.
        switch (existMode) {
        case ExistMode::FromCells:
            plugin->setCellExists(cells.contains(signal.args.first().toString()));
            break;
        case ExistMode::AlwaysFalse:
            plugin->setCellExists(false);
            break;
        // Silent leaves whatever answer the plug-in already has.
        case ExistMode::Silent:
            break;
        }
    }
}

Tcl_Interp *TestHost::tcl()
{
    if (!interp) {
        interp = Tcl_CreateInterp();
        // Created once, on first use; later calls return the same interpreter.
        Tcl_Init(interp);
    }
    return interp;
}
