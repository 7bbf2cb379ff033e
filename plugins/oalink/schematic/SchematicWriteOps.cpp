// Schematic and symbol saves: nets, wires, buses, pins, terminal figures, coloured drawing, texts.
#include "oaPlugInMain.h"

#include "shared/NotBuilt.h"

void oaPlugInMain::saveSchematic(QString, QString, QString) { oalink::printNotBuilt("saveSchematic", "Saving schematics"); }
void oaPlugInMain::saveSymbol(QString, QString, QString) { oalink::printNotBuilt("saveSymbol", "Saving symbols"); }

// Without an active save the figure and net operations have nothing to add to.
void oaPlugInMain::saveNet(int, QString, int) {}
void oaPlugInMain::saveGlobalNet(QString) {}
void oaPlugInMain::saveWire(QPolygon, int) {}
void oaPlugInMain::saveBus(QPolygon, QString) {}
void oaPlugInMain::saveWireDot(QPoint, int) {}
void oaPlugInMain::saveWireLabel(QString, QPoint, QPoint, int, int) {}
void oaPlugInMain::saveNetDot(int, QPoint) {}
void oaPlugInMain::saveColorPolygon(QPolygon, QString) {}
void oaPlugInMain::saveColorLine(QPolygon, QString) {}
void oaPlugInMain::saveColorRect(int, int, int, int, QString) {}
void oaPlugInMain::saveColorEllipse(int, int, int, int, QString) {}
void oaPlugInMain::saveColorText(QString, QPoint, QString, int, int) {}
void oaPlugInMain::savePinInstance(int, QPoint, bool, QString, QString) {}
void oaPlugInMain::busport(QString, QPoint, bool, QString, QString) {}
void oaPlugInMain::saveTermText(QString, QPoint, QString) {}
void oaPlugInMain::saveTermPolygonLabel(QPolygon, QString, QString) {}
void oaPlugInMain::saveTermRectLabel(int, int, int, int, QString, QString) {}
void oaPlugInMain::saveEvalText(QString, QPoint, QStringList) {}
