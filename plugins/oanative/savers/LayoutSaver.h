// Collects a layout view the host saves as write records and writes it as the view's layout.oa on saveClose.
#pragma once

#include "savers/PlacementParameters.h"
#include "savers/ViaTechnology.h"

#include <diZedeLib/writer/DesignWriter.h>

#include <QtCore/QHash>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtGui/QPolygon>

class LoaderOwner;

class LayoutSaver
{
public:
    explicit LayoutSaver(LoaderOwner *owner) : owner(owner) {}

    bool verbose = false;
    bool active = false;
    // The technology library of the layout loaded last, set by the plug-in object at each begin: a
    // library without a technology takes it for the standard vias saved into it.
    QString sessionTechnology;

    // Begins a save, dropping anything collected and not closed. False (reported to the host, no save
    // active) when saveTargetFile refuses the view.
    bool saveLayout(const QString &lib, const QString &cell, const QString &view, const QString &libraryDir,
                    bool withNets, const QStringList &nets, const QStringList &terminals);
    // A box, polygon or path whose pin names a pin of the save is a figure of that pin, as real
    // layouts keep their terminals' shapes; an unknown name (or none) makes a plain figure. A line
    // (a path without width) is never a pin figure.
    void saveBox(const QRect &box, int layer, int datatype, const QString &pin);
    void savePolygon(const QPolygon &points, int layer, int datatype, const QString &pin);
    void savePath(const QPolygon &points, int width, int layer, int datatype, int pathType,
                  const QString &pin);
    void saveText(int layer, int datatype, const QString &text, const QPoint &pos, int alignment,
                  const QString &trans, int height);
    // The placements carry the host's parameters: a parameterised master's values are stored with
    // the placement; a via master's entries ("oaType", "oaViaDefName" and the values) make a via, a
    // custom one ("oaCustomVia") of the master lib/cell/view. A via master without a library and
    // without those entries is a standard via of the definition named like the cell, with the
    // definition's values.
    void saveVia(const QString &lib, const QString &cell, const QString &view, const QPoint &pos,
                 const QString &trans, const QString &devicename, const QStringList &paramNames,
                 const QStringList &paramValues);
    void saveCellrefArray(const QString &lib, const QString &cell, const QString &view, const QPoint &pos,
                          const QString &trans, const QString &name, const QStringList &paramNames,
                          const QStringList &paramValues, int sx, int sy, int nx, int ny);
    void saveCellrefMultiplier(const QString &lib, const QString &cell, const QString &view,
                               const QPoint &pos, const QString &trans, const QString &devicename,
                               const QStringList &paramNames, const QStringList &paramValues, int count);
    void savePrBoundary(const QPolygon &boundary);
    // Writes the collected view and ends the save; false (with the message reported to the host) when
    // the write fails, or, before anything is written, when a via's definition would not be found
    // on reading the view again. The collected records are dropped either way.
    bool saveClose();
    // Ends the save without writing.
    void abandon();

    const QString &targetFile() const { return target; }
    const oa::WriteDesign &design() const { return collected; }

private:
    void addShape(oa::WriteShapeRecord shape);
    void addPinFigure(oa::WriteShapeRecord shape, const QString &pin);
    void addPlacement(oa::InstKind kind, const QString &lib, const QString &cell, const QString &view,
                      const QPoint &pos, const QString &trans, const QStringList &paramNames,
                      const QStringList &paramValues, oa::WriteInstRecord inst);
    // The design file of a placed master; a master without a library lies in the saved library.
    QString masterFile(const QString &lib, const QString &cell, const QString &view);

    LoaderOwner *owner;
    QString target;
    QString savedLibrary;
    QString savedLibraryDir;
    QHash<QString, QString> masterFiles; // by "lib/cell/view", found once per save
    oanative::StdViaLayers stdViaLayers; // as the host drew the standard vias, by definition
    QHash<QString, qint32> pinsByName;    // the save's pins by the host's names
    oa::WriteDesign collected;
    oanative::PlacementParameters parameters;
};
