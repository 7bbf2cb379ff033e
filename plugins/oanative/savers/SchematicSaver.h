// Collects a schematic or symbol view the host saves and writes it on saveClose.
#pragma once

#include "savers/CollectedItem.h"

#include <QtCore/QPoint>
#include <QtCore/QStringList>
#include <QtGui/QPolygon>

class oaNativePlugInMain;

class SchematicSaver
{
public:
    explicit SchematicSaver(oaNativePlugInMain *owner) : owner(owner) {}

    bool verbose = false;
    bool active = false;
    int mode = 0;

    void saveSchematic(const QString &lib, const QString &cell, const QString &view, const QString &libraryDir);
    void saveSymbol(const QString &lib, const QString &cell, const QString &view, const QString &libraryDir);
    // Every schematic collector: one item when a save is active, nothing otherwise.
    void collect(const char *kind, QVariantList args);
    // Writes the collected view; false (with the message reported to the host) when it fails.
    bool saveClose();

    const QString &targetFile() const { return target; }
    const QList<CollectedItem> &collected() const { return items; }

private:
    void begin(const char *what, const QString &fileName, const QString &lib, const QString &cell,
               const QString &view, const QString &libraryDir);

    oaNativePlugInMain *owner;
    QString target;
    QList<CollectedItem> items;
};
