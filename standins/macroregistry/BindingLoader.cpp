// Loading binding plug-ins through QPluginLoader.
#include "BindingLoader.h"

#include <QDir>
#include <QJsonObject>

namespace macrohost {

const QStringList &bindingPluginNames()
{
    // loadAllBindings loads and registers the plug-ins in this order, so cbstdio's registrations
    // come first in the registry.
    static const QStringList names{"cbstdio", "cbmath",   "cbtime",  "cbctype", "cbcstring",
                                   "cbdummy", "cbstdlib", "cberrno", "cbstdint"};
    return names;
}

// With an empty dir the folder is PLANDREL_PLUGIN_DIR, else the compile-time
// PLANDREL_DEFAULT_PLUGIN_DIR. For example, the name "cbmath" gives libcbmath.so in that folder.
QString bindingPluginPath(const QString &name, const QString &dir)
{
    QString folder = dir;
    if (folder.isEmpty())
        folder = qEnvironmentVariable("PLANDREL_PLUGIN_DIR", QStringLiteral(PLANDREL_DEFAULT_PLUGIN_DIR));
    return QDir(folder).absoluteFilePath(QStringLiteral("lib%1.so").arg(name));
}

std::unique_ptr<LoadedBinding> loadBinding(const QString &name, QString *error, const QString &dir)
{
    auto b = std::make_unique<LoadedBinding>();
    b->name = name;
    const QString path = bindingPluginPath(name, dir);
    b->loader = std::make_unique<QPluginLoader>(path);
    const QJsonObject meta = b->loader->metaData();
    b->className = meta.value(QStringLiteral("className")).toString();
    b->iid = meta.value(QStringLiteral("IID")).toString();
    b->instance = b->loader->instance();
    if (!b->instance) {
        *error = QStringLiteral("%1 (%2): %3").arg(name, path, b->loader->errorString());
        return nullptr;
    }
    // A plug-in that loads but does not answer MacroBindingPlugin's interface identifier is
    // reported and dropped, the same as one that fails to load.
    b->plugin = qobject_cast<MacroBindingPlugin *>(b->instance);
    if (!b->plugin) {
        *error = QStringLiteral("%1: the plug-in object does not answer %2").arg(name, MacroBindingPlugin_iid);
        return nullptr;
    }
    return b;
}

// Each failed plug-in appends one line to error and is skipped, so the result may hold fewer than
// nine entries. error is appended to and never cleared. registerBindings runs only for plug-ins
// that loaded, in list order.
std::vector<std::unique_ptr<LoadedBinding>> loadAllBindings(MacroRegistry *registry, QString *error,
                                                            const QString &dir)
{
    std::vector<std::unique_ptr<LoadedBinding>> all;
    for (const QString &name : bindingPluginNames()) {
        QString failure;
        auto b = loadBinding(name, &failure, dir);
        if (!b) {
            *error += failure + QLatin1Char('\n');
            continue;
        }
        b->plugin->registerBindings(registry);
        all.push_back(std::move(b));
    }
    return all;
}

} // namespace macrohost
