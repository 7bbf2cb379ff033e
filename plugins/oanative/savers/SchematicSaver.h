// Collects a schematic or symbol view the host saves as write records and writes it on saveClose.
#pragma once

#include "loaders/SchematicShapes.h"

#include <diZedeLib/writer/DesignWriter.h>

#include <QtCore/QHash>
#include <QtCore/QPoint>
#include <QtCore/QStringList>
#include <QtGui/QPolygon>

class LoaderOwner;

class SchematicSaver
{
public:
    explicit SchematicSaver(LoaderOwner *owner) : owner(owner), masterTerminals(owner) {}

    bool verbose = false;
    bool active = false;
    int mode = 0;

    // Begin a save ("schematic.oa" or "symbol.oa"), dropping anything collected and not closed. False
    // (reported to the host, no save active) when saveTargetFile refuses the view.
    bool saveSchematic(const QString &lib, const QString &cell, const QString &view, const QString &libraryDir);
    bool saveSymbol(const QString &lib, const QString &cell, const QString &view, const QString &libraryDir);
    // Writes the collected view and ends the save; false (with the message reported to the host) when
    // the write fails. The collected records are dropped either way.
    bool saveClose();
    // Ends the save without writing.
    void abandon();

    // Collectors: each does nothing while no save is active.
    void saveNet(int id, const QString &name, int kind);
    void saveGlobalNet(const QString &name);
    void saveWire(const QPolygon &points, int id);
    void saveBus(const QPolygon &points, const QString &name);
    void saveWireDot(const QPoint &pos, int id);
    void saveNetDot(int id, const QPoint &pos);
    void saveWireLabel(const QString &name, const QPoint &pos, const QPoint &offset, int id, int height);
    void savePinInstance(int id, const QPoint &pos, bool isGlobal, const QString &type, const QString &symbol);
    void busport(const QString &name, const QPoint &pos, bool isGlobal, const QString &type, const QString &symbol);
    void saveTermText(const QString &name, const QPoint &pos, const QString &type);
    void saveTermPolygonLabel(const QPolygon &points, const QString &name, const QString &type);
    void saveTermRectLabel(int x1, int y1, int x2, int y2, const QString &name, const QString &type);
    void saveColorRect(int x1, int y1, int x2, int y2, const QString &color);
    void saveColorEllipse(int x1, int y1, int x2, int y2, const QString &color);
    void saveColorPolygon(const QPolygon &points, const QString &color);
    void saveColorLine(const QPolygon &points, const QString &color);
    void saveColorText(const QString &text, const QPoint &pos, const QString &color, int rotation, int height);
    void saveEvalText(const QString &text, const QPoint &pos);
    void saveInstance(const QString &lib, const QString &cell, const QString &view, const QString &name,
                      const QPoint &pos, const QString &trans);
    void saveVectorInstance(const QString &lib, const QString &cell, const QString &view, const QString &name,
                            const QPoint &pos, const QString &trans, int start, int stop);
    void saveStringProperty(const QString &name, const QString &value);
    void saveIntProperty(const QString &name, int value);
    void saveDoubleProperty(const QString &name, double value);
    void saveBoolProperty(const QString &name, bool value);
    void savePointProperty(const QString &name, const QPoint &value);
    void saveDesignStringProperty(const QString &name, const QString &value);
    void saveDesignIntProperty(const QString &name, int value);
    // port names the current instance's master terminal that the net connects to.
    void savePlacementConnection(int id, const QString &port);
    void saveVectorPlacementConnection(const QString &port, const QString &net);

    const QString &targetFile() const { return target; }
    const oa::WriteDesign &design() const { return collected; }

private:
    bool begin(const char *what, const QString &fileName, const QString &cell, const QString &view,
               const QString &libraryDir);
    int netIndexForName(const QString &name);
    int addTerminal(const QString &name, quint8 termType, int net);
    int addSymbolTerminal(const QString &name, const QString &type);
    void addShape(oa::WriteShapeRecord shape);
    void addShapeProperty(const QString &name, const QString &value);
    void addPinFigure(oa::WriteShapeRecord shape, const QString &type, const QString &symbol);
    void addColored(oa::WriteShapeRecord shape, const QString &color);
    void addInstanceProperty(oa::WritePropRecord prop);
    void addDesignProperty(oa::WritePropRecord prop);
    void addInstance(oa::WriteInstRecord inst, const QString &lib, const QString &cell, const QString &view,
                     const QPoint &pos, const QString &trans);

    LoaderOwner *owner;
    QString target;
    oa::WriteDesign collected;
    QHash<int, int> netIdToNet;
    QHash<int, int> netIdToTerm;
    QHash<int, int> netIdToPin;
    QHash<QString, int> netNameToNet;
    int currentInstance = -1;
    // A connection names its master's terminal by position: the masters' terminals, read once per save.
    MasterTerminals masterTerminals;
    QString currentLib, currentCell, currentView;
    int terminalOfCurrentMaster(const QString &port);
};
