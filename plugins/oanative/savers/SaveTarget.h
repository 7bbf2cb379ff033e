// Where a save writes, how it writes the view's design file, and how a failed save reaches the host.
#pragma once

#include <diZedeLib/writer/DesignWriter.h>

#include <QtCore/QString>
#include <QtGui/QPolygon>

#include <functional>

class LoaderOwner;

namespace oanative {

// The design file a save of the view writes, inside the library; "" with the reason in error when a
// name would lead outside the library or onto its own entries, or when the view holds a design of
// another type than fileName makes (the save would replace it).
QString saveTargetFile(const QString &libraryDir, const QString &cell, const QString &view, const QString &fileName,
                       QString &error);
// Tells the host that a save failed: "Aborted." and the cause, as a load failure does.
void reportSaveFailure(LoaderOwner *owner, const QString &cause);
// A save that could not be written: the trace (with its "%s" for the cause, when tracing) and the report.
void failSave(LoaderOwner *owner, bool verbose, const char *traceFormat, const QString &cause);
// Ends a save: writes design to file unless the close failed before (ready false, error saying why),
// then drop ends the save, and a failure is traced and reported as failSave does. True when the view
// was written.
bool closeSave(LoaderOwner *owner, bool verbose, const char *traceFormat, bool ready, const QString &file,
               const oa::WriteDesign &design, QString error, const std::function<void()> &drop);

// The orientation of a host orientation name; names that are not known give R0.
oa::Orientation orientationCode(const QString &name);
// "x y" of a point, as point properties store it.
QString pointText(int x, int y);
// Fills where and what an instance places: origin, orientation and the master's names.
void placeInstance(oa::WriteInstRecord &inst, const QString &lib, const QString &cell, const QString &view,
                   const QPoint &pos, const QString &trans);
// The points of a host polygon as write records.
QList<oa::ObjPoint> objPoints(const QPolygon &polygon);
// The rectangle between two corners given in any order: lower-left then upper-right, each computed
// without overflow (clamped to the coordinate range).
oa::ObjBox clampedBox(qint64 x1, qint64 y1, qint64 x2, qint64 y2);

} // namespace oanative
