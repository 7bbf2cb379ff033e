// Emits a component: its symbol, data, parameters and global nets.
#pragma once

#include <QtCore/QString>

class oaNativePlugInMain;

class ComponentLoader
{
public:
    explicit ComponentLoader(oaNativePlugInMain *owner) : owner(owner) {}
    void setVerbose(bool on) { verbose = on; }
    void setGlobalNetPattern(const QString &pattern) { globalNetPattern = pattern; }
    const QString &globalNets() const { return globalNetPattern; }
    // Throws oanative::LoadFailure when a design file cannot be read.
    void loadComponent(const QString &component, const QString &lib, const QString &libraryDir);

private:
    oaNativePlugInMain *owner;
    bool verbose = false;
    QString globalNetPattern;
};
