// The readable report of a cell view as the kit sees it.
#include "oaPlugInMain.h"

#include "shared/NotBuilt.h"

QString oaPlugInMain::dumpView(QString lib, QString cell, QString view)
{
    return QStringLiteral("OpenAccess dump of %1/%2/%3\n").arg(lib, cell, view.isEmpty() ? QStringLiteral("layout") : view)
         + oalink::notBuiltText("The design report") + QLatin1Char('\n');
}
