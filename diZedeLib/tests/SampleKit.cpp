// Where the real sample kit is, for every test that reads it.
#include "SampleKit.h"

#include <QDir>
#include <QFileInfo>

namespace oatest {

QString samplesDir()
{
    // Clean, so that a path the build gives as <source>/../shared reads like the paths the code reports.
    const QString dir = qEnvironmentVariable("PLANDREL_SAMPLES");
    // An unset variable gives an empty result here, which the other functions read as no samples
    // folder at all.
    return dir.isEmpty() ? dir : QDir::cleanPath(dir);
}

bool samplesRequired()
{
    const QString dir = samplesDir();
    // A variable that names no existing folder leaves the kit optional, so real-file tests skip
    // rather than fail.
    return !dir.isEmpty() && QFileInfo(dir).isDir();
}

QString samplesRoot()
{
    const QString dir = samplesDir();
    if (dir.isEmpty())
        return QString();
    const QString root = QDir(dir).filePath(QStringLiteral("aureo-pdk"));
    // The kit counts only when aureo-pdk holds a cds.lib file; a bare or half-copied folder gives
    // empty.
    return QFileInfo(QDir(root).filePath(QStringLiteral("cds.lib"))).isFile() ? root : QString();
}

QString samplePath(const QString &relative)
{
    if (samplesRoot().isEmpty())
        return QString();
    // Resolves against the samples folder, not the kit, so callers include aureo-pdk/ themselves,
    // e.g. "aureo-pdk/aureo_lib/resistor/data.dm".
    const QString path = QDir(samplesDir()).filePath(relative);
    return QFileInfo::exists(path) ? path : QString();
}

std::string missingKitMessage(const QString &what)
{
    const QString dir = samplesDir();
    // With the kit found, only the named file can be missing.
    if (!samplesRoot().isEmpty())
        return QStringLiteral("a sample file is missing from the kit under %1%2")
            .arg(dir, what.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(what))
            .toStdString();
    QString text = dir.isEmpty() ? QStringLiteral("PLANDREL_SAMPLES is not set")
                                 : QStringLiteral("no sample kit (aureo-pdk/cds.lib) under %1").arg(dir);
    if (!what.isEmpty())
        text += QStringLiteral(" (%1)").arg(what);
    // This note appears exactly when OATEST_REQUIRE_SAMPLES fails instead of skipping.
    if (samplesRequired())
        text += QStringLiteral(": the samples folder exists, so the kit is expected");
    return text.toStdString();
}

} // namespace oatest
