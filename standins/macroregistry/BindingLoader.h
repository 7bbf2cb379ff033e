// Loads binding plug-ins as the host does: QPluginLoader, the metadata, the object cast to
// MacroBindingPlugin by its interface identifier.
#pragma once

#include <MacroBindingPlugin.h>

#include <QPluginLoader>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace macrohost {

// The nine binding plug-ins in the order the host lists them.
const QStringList &bindingPluginNames();

struct LoadedBinding
{
    QString name;       // e.g. "cbstdio"
    QString className;  // from the metadata
    QString iid;        // from the metadata
    std::unique_ptr<QPluginLoader> loader;
    QObject *instance = nullptr;
    MacroBindingPlugin *plugin = nullptr;
};

// The file of plug-in name in dir (default: $PLANDREL_PLUGIN_DIR, else the build's plug-in folder).
QString bindingPluginPath(const QString &name, const QString &dir = QString());

// Loads one plug-in; on failure returns null and error says why.
std::unique_ptr<LoadedBinding> loadBinding(const QString &name, QString *error, const QString &dir = QString());

// Loads the nine plug-ins and registers each with registry, in order. Plug-ins that fail to load are
// left out and error lists why (one line each).
std::vector<std::unique_ptr<LoadedBinding>> loadAllBindings(MacroRegistry *registry, QString *error,
                                                            const QString &dir = QString());

} // namespace macrohost
