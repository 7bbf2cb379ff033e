// The test host's loader and script driver.
#include "HostDriver.h"

#include <QDir>
#include <QFile>

namespace hostapi {

HostDriver::HostDriver() = default;

bool HostDriver::load(QString *error, const QString &dir)
{
    const QString folder = dir.isEmpty() ? qEnvironmentVariable("PLANDREL_PLUGIN_DIR") : dir;
    loader_.setFileName(QDir(folder).absoluteFilePath(QStringLiteral("libsnakebridge.so")));
    instance_ = loader_.instance();
    if (!instance_) {
        if (error)
            *error = loader_.errorString();
        return false;
    }
    script_ = qobject_cast<scriptPlugIn2 *>(instance_);
    syntax_ = qobject_cast<scriptSyntaxCheck *>(instance_);
    if (!script_ || !syntax_) {
        if (error)
            *error = QStringLiteral("the plug-in does not answer both scripting interfaces");
        return false;
    }
    return true;
}

ScriptRun HostDriver::runFile(const QString &path, qint64 v1, qint64 v2, qint64 v3)
{
    ScriptRun run;
    run.answered = script_->runScriptFile(path, &run.output, v1, v2, v3, &run.exitCode);
    return run;
}

QString HostDriver::writeScript(const QString &source, const QString &name)
{
    const QString file = scratch_.filePath(name.isEmpty() ? QStringLiteral("script%1.py").arg(++written_) : name);
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(source.toUtf8());
    return file;
}

ScriptRun HostDriver::runSource(const QString &source) { return runFile(writeScript(source)); }

} // namespace hostapi
