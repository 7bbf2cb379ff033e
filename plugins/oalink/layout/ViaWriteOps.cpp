// Vias of a layout save, with the via definitions they need in the technology.
#include "oaPlugInMain.h"

void oaPlugInMain::saveVia(QString, QString, QString, QPoint, QString, QString, QStringList, QStringList,
                           QStringList, QStringList)
{
}
