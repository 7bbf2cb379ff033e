// Components: a cell's description data and its symbol drawing.
#include "oaPlugInMain.h"

#include "shared/NotBuilt.h"

void oaPlugInMain::loadComponent(QString, QString) { oalink::printNotBuilt("loadComponent", "Reading components"); }
