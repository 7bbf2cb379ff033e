// Loads the scripting plug-in as the host does (QPluginLoader, cast by both interface identifiers) and
// runs scripts through it.
#pragma once

#include <scriptPlugIn2.h>
#include <scriptSyntaxCheck.h>

#include <QPluginLoader>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace hostapi {

struct ScriptRun
{
    bool answered = false;
    int exitCode = -1;
    QString output;
};

class HostDriver
{
public:
    HostDriver();

    // Loads libsnakebridge from dir (default: $PLANDREL_PLUGIN_DIR). On failure error says why.
    bool load(QString *error, const QString &dir = QString());

    scriptPlugIn2 *script() const { return script_; }
    scriptSyntaxCheck *syntax() const { return syntax_; }
    QObject *instance() const { return instance_; }

    ScriptRun runFile(const QString &path, qint64 v1 = 0, qint64 v2 = 0, qint64 v3 = 0);
    // Writes source to a new file in a private temporary folder and runs it.
    ScriptRun runSource(const QString &source);
    QString writeScript(const QString &source, const QString &name = QString());
    QString scratchDir() const { return scratch_.path(); }

private:
    QPluginLoader loader_;
    QObject *instance_ = nullptr;
    scriptPlugIn2 *script_ = nullptr;
    scriptSyntaxCheck *syntax_ = nullptr;
    QTemporaryDir scratch_;
    int written_ = 0;
};

} // namespace hostapi
