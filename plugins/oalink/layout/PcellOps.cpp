// The parameters of a parameterised cell, for the host to offer.
#include "oaPlugInMain.h"

#include "shared/NotBuilt.h"

void oaPlugInMain::getPcellParameters(QString, QString, QString, QStringList &, QStringList &, QStringList &)
{
    oalink::reportNotBuilt(this, "Reading parameterised cells");
}
