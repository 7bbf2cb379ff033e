// Layout cells with their hierarchy and vias, and instances looked up for the Tcl bridge.
#include "oaPlugInMain.h"

#include "shared/NotBuilt.h"

QString oaPlugInMain::loadCell(QString, QString, QString, QString, QStringList, QStringList)
{
    oalink::reportNotBuilt(this, "Reading layouts");
    return QString();
}

void oaPlugInMain::openLayout(QString, QString, QString, QString) { oalink::reportNotBuilt(this, "Reading layouts"); }

void *oaPlugInMain::findInstance(QString, QString, QString, QString) { return nullptr; }
