// Instances of a schematic or symbol save, their properties and connections, design properties.
#include "oaPlugInMain.h"

// Without an active save there is no design or instance to add to.
void oaPlugInMain::saveInstance(QString, QString, QString, QString, QPoint, QString) {}
void oaPlugInMain::saveVectorInstance(QString, QString, QString, QString, QPoint, QString, int, int) {}
void oaPlugInMain::saveStringProperty(QString, QString) {}
void oaPlugInMain::saveIntProperty(QString, int) {}
void oaPlugInMain::saveDoubleProperty(QString, double) {}
void oaPlugInMain::saveBoolProperty(QString, bool) {}
void oaPlugInMain::savePointProperty(QString, QPoint) {}
void oaPlugInMain::savePlacementConnection(int, QString) {}
void oaPlugInMain::saveVectorPlacementConnection(QString, QString) {}
void oaPlugInMain::saveDesignStringProperty(QString, QString) {}
void oaPlugInMain::saveDesignIntProperty(QString, int) {}
