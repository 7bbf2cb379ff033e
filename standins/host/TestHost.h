// The host stand-in: loads an OpenAccess plug-in with QPluginLoader, records its signals and
// answers its existCell questions, and owns the Tcl interpreter it hands to the plug-in.
#pragma once

#include "SignalRecorder.h"

#include "oaPlugInCore.h"

#include <QtCore/QPluginLoader>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>

class TestHost
{
public:
    // How the host answers existCell: from the cells it holds, always "no", or not at all.
    enum class ExistMode { FromCells, AlwaysFalse, Silent };

    TestHost();
    ~TestHost();
    TestHost(const TestHost &) = delete;
    TestHost &operator=(const TestHost &) = delete;

    // Loads the plug-in file, checks its interface identifier, casts it and connects every signal.
    // False with a reason in `error` when any step fails.
    bool load(const QString &pluginFile, QString *error);
    void unload();

    oaPlugInCore *core() const { return plugin; }
    QObject *object() const { return pluginObject; }
    QPluginLoader &loader() { return pluginLoader; }
    int connectedSignals() const { return signalCount; }

    SignalRecorder &recorder() { return *recording; }
    const SignalRecorder &recorder() const { return *recording; }
    const QList<RecordedSignal> &log() const { return recording->log(); }

    ExistMode existMode = ExistMode::FromCells;
    QSet<QString> cells;  // cells the host holds; grows with every addCell
    void addCell(const QString &name) { cells.insert(name); }

    Tcl_Interp *tcl();

    // The default plug-in folder of this build (PLANDREL_PLUGIN_DIR), and a plug-in file in it.
    static QString pluginPath(const QString &name);

private:
    void handle(const RecordedSignal &signal);

    QPluginLoader pluginLoader;
    QObject *pluginObject = nullptr;
    oaPlugInCore *plugin = nullptr;
    int signalCount = 0;
    std::unique_ptr<SignalRecorder> recording;
    Tcl_Interp *interp = nullptr;
};
