// How an operation whose work is not built yet answers: as its failure, never as a success.
#pragma once

#include "oaPlugInMain.h"

#include "Conversions.h"

namespace oalink {

inline QString notBuiltText(const char *what)
{
    return oaPlugInMain::tr("%1 through the OpenAccess kit is not built yet").arg(QString::fromLatin1(what));
}

// A load: "Aborted." and the cause, as every failed load reports.
inline void reportNotBuilt(oaPlugInMain *plugin, const char *what)
{
    emit plugin->reportError(oaPlugInMain::tr("Aborted."), 0, QString());
    emit plugin->reportError(notBuiltText(what), 1, QString());
}

// An operation that reports by printing: its failure line.
inline void printNotBuilt(const char *operation, const char *what)
{
    printLine("ERROR (%s): %s \n", operation, printable(notBuiltText(what)).constData());
}

} // namespace oalink
