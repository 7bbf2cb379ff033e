// Emits the netlist of a schematic view as nodes and devices.
#pragma once

#include <QtCore/QString>

class oaNativePlugInMain;

class NetlistLoader
{
public:
    explicit NetlistLoader(oaNativePlugInMain *owner) : owner(owner) {}
    void setVerbose(bool on) { verbose = on; }
    // Throws oanative::LoadFailure when the view cannot be read.
    void loadNetlist(const QString &lib, const QString &cell, const QString &view, const QString &libraryDir);

private:
    oaNativePlugInMain *owner;
    bool verbose = false;
};
