// Where a save writes, and how a failed save reaches the host.
#include "savers/SaveTarget.h"

#include "LibraryDirs.h"
#include "PathExpansion.h"

using namespace OaLibFs;
#include "oaNativePlugInMain.h"

#include <cstdio>

namespace oanative {

QString saveTargetFile(const QString &libraryDir, const QString &cell, const QString &view,
                       const QString &fileName)
{
    if (libraryDir.isEmpty() || !isSafeName(cell) || !isSafeName(view))
        return QString();
    return viewDirPath(libraryDir, cell, view) + QLatin1Char('/') + fileName;
}

void reportSaveFailure(oaNativePlugInMain *owner, const QString &cause)
{
    emit owner->reportError(oaNativePlugInMain::tr("Aborted."), 0, QString());
    emit owner->reportError(cause, 1, QString());
}

void failSave(oaNativePlugInMain *owner, bool verbose, const char *traceFormat, const QString &cause)
{
    if (verbose) {
        std::printf(traceFormat, cause.toUtf8().constData());
        std::fflush(stdout);
    }
    reportSaveFailure(owner, cause);
}

QString writerUnavailableMessage()
{
    return QStringLiteral("writing OpenAccess design files is not available in this build");
}

} // namespace oanative
