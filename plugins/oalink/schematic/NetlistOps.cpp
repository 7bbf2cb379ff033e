// The netlist of a schematic view: nodes and devices.
#include "oaPlugInMain.h"

#include "shared/NotBuilt.h"

void oaPlugInMain::loadNetlist(QString, QString, QString) { oalink::printNotBuilt("loadNetlist", "Reading netlists"); }
