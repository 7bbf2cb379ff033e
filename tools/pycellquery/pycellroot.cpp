// Resolution of the PyCell setting to a local PyCell installation directory.
#include "pycellroot.h"

#include <QDir>
#include <QFileInfo>

namespace pycellquery {

namespace {

// Values that select a server or no PyCell support at all, compared exactly.
const char *const kNoLocalValues[] = {"off", "localPyCellServer", "local", "localhost", "127.0.0.1"};
// A value starting with either prefix selects a server, whatever follows it.
const char *const kServerPrefixes[] = {"http://", "https://"};

bool selectsNoLocalInstallation(const QString &value)
{
    for (const char *word : kNoLocalValues) {
        if (value == QLatin1String(word))
            return true;
    }
    for (const char *prefix : kServerPrefixes) {
        if (value.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

} // namespace

bool hasCnpy(const QString &dir)
{
    if (dir.isEmpty())
        return false;
    return QFileInfo::exists(dir + QLatin1String("/bin/cnpy"));
}

// Order matters: the resolver returns the first root that holds bin/cnpy.
QStringList defaultPyCellRoots()
{
    return {QStringLiteral("/opt/synopsys"), QDir::homePath() + QLatin1String("/Plandrel/tools/synopsys")};
}

QString resolvePyCellRoot(const QString &setting, const QStringList &roots)
{
    // Trimming comes before every test, so " off " selects no installation and "  /pdk/pycell  "
    // returns "/pdk/pycell"; empty, "auto" and "native" fall through to the search.
    const QString value = setting.trimmed();
    if (selectsNoLocalInstallation(value))
        return QString();
    if (!value.isEmpty() && value != QLatin1String("auto") && value != QLatin1String("native"))
        return value;
    for (const QString &root : roots) {
        if (hasCnpy(root))
            return root;
    }
    return QString();
}

QString resolvePyCellRoot(const QString &setting)
{
    return resolvePyCellRoot(setting, defaultPyCellRoots());
}

} // namespace pycellquery
