// Python home and module path of the embedded interpreter, taken from the application's directory.
#include "PythonEnvironment.h"

#include <QDir>
#include <QFileInfo>

namespace sb {

// Empty for a missing path or for a file, so callers can drop it with a single emptiness test.
static QString existingCanonical(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() ? info.canonicalFilePath() : QString();
}

// Keeps first-come order and skips empty and repeated entries, for example an empty home.
static void appendOnce(QStringList &list, const QString &entry)
{
    if (!entry.isEmpty() && !list.contains(entry))
        list.append(entry);
}

PythonEnvironmentPlan planPythonEnvironment(const QString &appDir, const QString &versionDir)
{
    PythonEnvironmentPlan plan;
    if (appDir.isEmpty())
        return plan;
    // Empty when appDir does not exist, and the plan then stays empty: only the bytecode switch
    // gets written.
    const QString base = QDir(appDir).canonicalPath();
    if (base.isEmpty())
        return plan;
    plan.home = existingCanonical(base + QStringLiteral("/../python/") + versionDir);
    const QString pythonDir = existingCanonical(base + QStringLiteral("/../python"));
    // Order matters: appDir/../python comes before the version home and its library directories.
    appendOnce(plan.pythonPath, pythonDir);
    appendOnce(plan.pythonPath, plan.home);
    if (!plan.home.isEmpty()) {
#ifdef Q_OS_WIN
        appendOnce(plan.pythonPath, plan.home + QStringLiteral("/lib"));
        appendOnce(plan.pythonPath, plan.home + QStringLiteral("/lib/site-packages"));
#else
        // A Unix installation keeps its library under lib/pythonX.Y.
        const QString lib = plan.home + QStringLiteral("/lib/python") + versionDir.mid(6, 1)
            + QLatin1Char('.') + versionDir.mid(7);
        // Worked example: versionDir "python311" gives mid(6,1) "3" and mid(7) "11", so lib is
        // home/lib/python3.11; this holds only when versionDir begins with the six letters of
        // "python".
        appendOnce(plan.pythonPath, lib);
        appendOnce(plan.pythonPath, lib + QStringLiteral("/site-packages"));
#endif
    }
    return plan;
}

QString joinPathList(const QStringList &entries) { return entries.join(QDir::listSeparator()); }

void applyPythonEnvironment(const PythonEnvironmentPlan &plan)
{
    // Written on every call, even for an empty plan.
    qputenv("PYTHONDONTWRITEBYTECODE", "1");
    if (!plan.home.isEmpty())
        qputenv("PYTHONHOME", QDir::toNativeSeparators(plan.home).toUtf8());
    if (!plan.pythonPath.isEmpty()) {
        QStringList native;
        // Entries keep forward slashes in the plan and are converted only here, so on Windows
        // PYTHONPATH gets backslashes.
        for (const QString &p : plan.pythonPath)
            native.append(QDir::toNativeSeparators(p));
        qputenv("PYTHONPATH", joinPathList(native).toUtf8());
    }
}

} // namespace sb
