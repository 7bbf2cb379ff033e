// Emits the netlist of a schematic view as nodes and devices.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

class LoaderOwner;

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
    // The block properties of a master view; none when it cannot be found inside its library.
    Parameters masterParameters(const QString &lib, const QString &cell, const QString &view);

    LoaderOwner *owner;
    bool verbose = false;
    QHash<QString, Parameters> masterCache; // per load: a master placed many times is read once
};
