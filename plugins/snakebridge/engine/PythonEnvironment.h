// Where the embedded interpreter finds its home and modules: the plan computed from the application
// directory, and writing it to the process environment before the start.
#pragma once

#include <QString>
#include <QStringList>

namespace sb {

struct PythonEnvironmentPlan
{
    QString home;            // PYTHONHOME; empty: leave the interpreter's own search
    QStringList pythonPath;  // PYTHONPATH entries; empty: leave an inherited value
};

// The bundled installation beside the application: appDir/../python and appDir/../python/<versionDir>,
// each used only when it exists. versionDir is e.g. "python311".
PythonEnvironmentPlan planPythonEnvironment(const QString &appDir, const QString &versionDir);

// The path list joined with the platform's separator (':' on Linux, ';' on Windows).
QString joinPathList(const QStringList &entries);

// Writes PYTHONDONTWRITEBYTECODE, and PYTHONHOME and PYTHONPATH where the plan has them.
void applyPythonEnvironment(const PythonEnvironmentPlan &plan);

} // namespace sb
