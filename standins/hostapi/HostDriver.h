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

    scriptPlugIn2 *script() const { return m_script; }
    scriptSyntaxCheck *syntax() const { return m_syntax; }
    QObject *instance() const { return m_instance; }

    ScriptRun runFile(const QString &path, qint64 v1 = 0, qint64 v2 = 0, qint64 v3 = 0);
    // Writes source to a new file in a private temporary folder and runs it.
    ScriptRun runSource(const QString &source);
    QString writeScript(const QString &source, const QString &name = QString());
    QString scratchDir() const { return m_scratch.path(); }

private:
    QPluginLoader m_loader;
    QObject *m_instance = nullptr;
    scriptPlugIn2 *m_script = nullptr;
    scriptSyntaxCheck *m_syntax = nullptr;
    QTemporaryDir m_scratch;
    int m_written = 0;
};

} // namespace hostapi
