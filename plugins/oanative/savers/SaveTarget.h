// Where a save writes, and how a failed save reaches the host.
#pragma once

#include <QtCore/QString>

class oaNativePlugInMain;

namespace oanative {

// The design file of a view inside the library, or "" when a name would lead outside it.
QString saveTargetFile(const QString &libraryDir, const QString &cell, const QString &view,
                       const QString &fileName);
// Tells the host that a save failed: "Aborted." and the cause, as a load failure does.
void reportSaveFailure(oaNativePlugInMain *owner, const QString &cause);
// A save that could not be written: the trace (with its "%s" for the cause, when tracing) and the report.
void failSave(oaNativePlugInMain *owner, bool verbose, const char *traceFormat, const QString &cause);

// The database writer that turns collected items into a design file. Until it is built, every
// write fails with this message, so no save is ever reported as done when nothing was written.
QString writerUnavailableMessage();

} // namespace oanative
