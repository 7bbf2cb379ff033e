// Emits a component: its symbol, data, parameters and global nets.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

class LoaderOwner;
namespace oa {
class OaDbReader;
}

class ComponentLoader
{
public:
    explicit ComponentLoader(LoaderOwner *owner) : owner(owner) {}
    void setVerbose(bool on) { verbose = on; }
    void setGlobalNetPattern(const QString &pattern) { globalNetPattern = pattern; }
    const QString &globalNets() const { return globalNetPattern; }
    // Throws oanative::LoadFailure when the cell's data side file cannot be read.
    void loadComponent(const QString &component, const QString &lib, const QString &libraryDir);

private:
    QStringList collectGlobalNets(oa::OaDbReader &layout) const;
    void emitDataSheet(const QString &libraryDir, const QString &cell);

    LoaderOwner *owner;
    bool verbose = false;
    QString globalNetPattern;
};
