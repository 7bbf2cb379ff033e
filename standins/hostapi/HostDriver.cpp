// The test host's loader and script driver.
#include "HostDriver.h"

#include <QDir>
#include <QFile>

namespace hostapi {

HostDriver::HostDriver() = default;

// An empty dir falls back to the PLANDREL_PLUGIN_DIR environment variable, and the file name
// inside that folder is fixed. A true result needs the loaded object to cast to both scriptPlugIn2
// and scriptSyntaxCheck, so script() and syntax() are both non-null after success.
bool HostDriver::load(QString *error, const QString &dir)
{
    const QString folder = dir.isEmpty() ? qEnvironmentVariable("PLANDREL_PLUGIN_DIR") : dir;
    m_loader.setFileName(QDir(folder).absoluteFilePath(QStringLiteral("libsnakebridge.so")));
    m_instance = m_loader.instance();
    if (!m_instance) {
        if (error)
            *error = m_loader.errorString();
        return false;
    }
    m_script = qobject_cast<scriptPlugIn2 *>(m_instance);
    m_syntax = qobject_cast<scriptSyntaxCheck *>(m_instance);
    if (!m_script || !m_syntax) {
        if (error)
            *error = QStringLiteral("the plug-in does not answer both scripting interfaces");
        return false;
    }
    return true;
}

ScriptRun HostDriver::runFile(const QString &path, qint64 v1, qint64 v2, qint64 v3)
{
    ScriptRun run;
    // The plug-in writes into the output and exit code through the pointers passed; exitCode
    // starts at -1 and output empty. answered is the plug-in's own return value.
    run.answered = m_script->runScriptFile(path, &run.output, v1, v2, v3, &run.exitCode);
    return run;
}

QString HostDriver::writeScript(const QString &source, const QString &name)
{
    // Without a name each call makes a new numbered file in the scratch folder: the first is
    // script1.py, the next script2.py. A given name is reused and its file truncated.
    const QString file = m_scratch.filePath(name.isEmpty() ? QStringLiteral("script%1.py").arg(++m_written) : name);
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(source.toUtf8());
    return file;
}

ScriptRun HostDriver::runSource(const QString &source) { return runFile(writeScript(source)); }

} // namespace hostapi
