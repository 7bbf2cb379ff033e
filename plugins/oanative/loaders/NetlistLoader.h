// Emits the netlist of a schematic view as nodes and devices.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

class LoaderOwner;
class MasterTerminals;

class NetlistLoader
{
public:
    explicit NetlistLoader(LoaderOwner *owner) : owner(owner) {}
    void setVerbose(bool on) { verbose = on; }
    // Throws oanative::LoadFailure when the view cannot be read.
    void loadNetlist(const QString &lib, const QString &cell, const QString &view, const QString &libraryDir);

private:
    struct Parameters
    {
        QStringList names;
        QStringList values;
    };
    // The block properties of a master view, as the load's masters read them; none when it cannot
    // be found inside its library.
    static Parameters masterParameters(MasterTerminals &masters, const QString &lib, const QString &cell,
                                       const QString &view);

    LoaderOwner *owner;
    bool verbose = false;
};
