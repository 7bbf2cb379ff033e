// Schematic and symbol views for the host's sheets.
#include "oaPlugInMain.h"

#include "shared/NotBuilt.h"

void oaPlugInMain::openSchematic(QString, QString, QString, QString)
{
    oalink::printNotBuilt("openSchematic", "Reading schematics");
}
