// Reads layout views and technology of a library and emits them as signals of the plug-in object.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

class oaNativePlugInMain;

class LayoutLoader
{
public:
    explicit LayoutLoader(oaNativePlugInMain *owner) : owner(owner) {}

    void setVerbose(bool on) { verbose = on; }
    void setTechnologyWarnings(bool on) { technologyWarnings = on; }
    void setLayerLimits(int layerCount, int datatypeCount)
    {
        layerLimit = layerCount;
        datatypeLimit = datatypeCount;
    }

    // Browsing: what the library directory holds. Empty results for what does not exist.
    QStringList getCells(const QString &libraryDir) const;
    QStringList getViews(const QString &libraryDir, const QString &cell) const;
    QString getViewType(const QString &libraryDir, const QString &cell, const QString &view) const;

    // Text report of a view's design file, or the reader's error text; "" without a design file.
    QString dumpView(const QString &libraryDir, const QString &cell, const QString &view) const;
    void getPcellParameters(const QString &libraryDir, const QString &cell, const QString &view,
                            QStringList &names, QStringList &types, QStringList &defaults) const;

    // Emits the technology's layer signals; "" on success, else the error text.
    QString loadTechnology(const QString &libraryDir, int layerCount, bool mapOnly);
    // Loads a cell and the masters the host lacks; returns the host cell name.
    // Throws oanative::LoadFailure with the message when the load cannot go on.
    QString openLayout(const QString &lib, const QString &cell, const QString &view,
                       const QString &libraryDir);

    bool isVerbose() const { return verbose; }
    bool technologyWarningsOn() const { return technologyWarnings; }
    int layerCountLimit() const { return layerLimit; }
    int datatypeCountLimit() const { return datatypeLimit; }

private:
    oaNativePlugInMain *owner;
    bool verbose = false;
    bool technologyWarnings = true;
    int layerLimit = 256;
    int datatypeLimit = 256;
};

// For a parameterised view whose evaluator cannot run here: emits pcellPluginMissing and
// existCell and returns the host cell name; for any other view returns "" and emits nothing.
QString loadPcellPlaceholder(oaNativePlugInMain *owner, const QString &lib, const QString &cell,
                             const QString &view, const QString &libraryDir,
                             const QStringList &paramNames, const QStringList &paramValues);
