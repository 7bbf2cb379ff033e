// Where a save writes, how it writes the view's design file, and how a failed save reaches the host.
#include "savers/SaveTarget.h"

#include "PlugInTrace.h"
#include "loaders/LoaderOwner.h"

#include <oaLibraries/LibraryDirs.h>
#include <oaLibraries/ViewFileWrite.h>

#include <diZedeLib/FormatVocabulary.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace OaLibFs;

namespace oanative {

QString saveTargetFile(const QString &libraryDir, const QString &cell, const QString &view, const QString &fileName,
                       QString &error)
{
    // A directory that matches the names only ignoring letter case holds another cell or view.
    const WriteTarget target = viewWriteTarget(libraryDir, cell, view);
    const QString file = target.file(fileName);
    if (file.isEmpty()) {
        error =
            target.error.isEmpty() ? QStringLiteral("invalid design file name: \"%1\"").arg(fileName) : target.error;
        return QString();
    }
    // The save would add its file beside the view's design and make master.tag name it: the view's
    // own design would be lost to every reader.
    const QString existing = findDesignFile(target.directory);
    const QString existingType = existing.isEmpty() ? QString() : viewTypeOfDir(existing);
    const QString savedType = viewTypeOfDir(fileName);
    if (!existingType.isEmpty() && existingType != savedType) {
        error =
            QStringLiteral("%1/%2 is a %3 view: a %4 is not saved over it").arg(cell, view, existingType, savedType);
        return QString();
    }
    return file;
}

void reportSaveFailure(LoaderOwner *owner, const QString &cause)
{
    // Translated as the plug-in object's own texts are.
    emit owner->reportError(QCoreApplication::translate("oaNativePlugInMain", "Aborted."), 0, QString());
    emit owner->reportError(cause, 1, QString());
}

void failSave(LoaderOwner *owner, bool verbose, const char *traceFormat, const QString &cause)
{
    PlugInTrace::print(verbose, traceFormat, cause.toUtf8().constData());
    reportSaveFailure(owner, cause);
}

bool closeSave(LoaderOwner *owner, bool verbose, const char *traceFormat, bool ready, const QString &file,
               const oa::WriteDesign &design, QString error, const std::function<void()> &drop)
{
    const bool ok = ready && writeViewDesign(file, design, error);
    drop();
    if (!ok)
        failSave(owner, verbose, traceFormat, error);
    return ok;
}

oa::Orientation orientationCode(const QString &name) { return oa::Orientation(oa::orientationCode(name)); }

QString pointText(int x, int y) { return QStringLiteral("%1 %2").arg(x).arg(y); }

oa::ObjBox clampedBox(qint64 x1, qint64 y1, qint64 x2, qint64 y2)
{
    auto clamp = [](qint64 v) {
        return qint32(std::clamp<qint64>(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    };
    // Readers drop a box whose far corner lies before its near one, so corners given the other way
    // round (a rectangle drawn towards the origin) are put in order.
    return oa::ObjBox{clamp(std::min(x1, x2)), clamp(std::min(y1, y2)), clamp(std::max(x1, x2)),
                      clamp(std::max(y1, y2))};
}

QList<oa::ObjPoint> objPoints(const QPolygon &polygon)
{
    QList<oa::ObjPoint> points;
    points.reserve(polygon.size());
    for (const QPoint &p : polygon)
        points.append(oa::ObjPoint{p.x(), p.y()});
    return points;
}

void placeInstance(oa::WriteInstRecord &inst, const QString &lib, const QString &cell, const QString &view,
                   const QPoint &pos, const QString &trans)
{
    inst.origin = oa::ObjPoint{pos.x(), pos.y()};
    inst.orientation = orientationCode(trans);
    inst.libName = lib;
    inst.cellName = cell;
    inst.viewName = view;
}

} // namespace oanative
