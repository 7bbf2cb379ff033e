// The technology's layers for the host and the layer map of the libraries that layouts come from.
#include "oaPlugInMain.h"

#include "shared/NotBuilt.h"

QString oaPlugInMain::openTechnology(QString, int, bool) { return oalink::notBuiltText("Reading technologies"); }
