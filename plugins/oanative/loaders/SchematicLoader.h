// Emits a schematic or symbol view as the schematic signals of the plug-in object.
#pragma once

#include <QtCore/QPoint>
#include <QtCore/QString>

class LoaderOwner;
namespace oa {
class OaDbReader;
}

class SchematicLoader
{
public:
    explicit SchematicLoader(LoaderOwner *owner) : owner(owner) {}
    void setVerbose(bool on) { verbose = on; }
    void setLayerCount(int count) { layerCount = count; }
    int layers() const { return layerCount; }
    // Throws oanative::LoadFailure("can not open design") when the view cannot be read.
    void openSchematic(const QString &lib, const QString &cell, const QString &view, const QString &libraryDir);

private:
    void loadPlacements(oa::OaDbReader &reader, const QString &lib);
    void loadShapes(oa::OaDbReader &reader);

    LoaderOwner *owner;
    bool verbose = false;
    int layerCount = 256;
};
