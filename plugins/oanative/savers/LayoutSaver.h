// Collects a layout view the host saves and writes it as the view's layout.oa on saveClose.
#pragma once

#include "savers/CollectedItem.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtGui/QPolygon>

class oaNativePlugInMain;

class LayoutSaver
{
public:
    explicit LayoutSaver(oaNativePlugInMain *owner) : owner(owner) {}

    bool verbose = false;
    bool active = false;

    void saveLayout(const QString &lib, const QString &cell, const QString &view, const QString &libraryDir,
                    bool withNets, const QStringList &nets, const QStringList &terminals);
    void saveBox(const QRect &box, int layer, int datatype);
    void savePolygon(const QPolygon &points, int layer, int datatype);
    void savePath(const QPolygon &points, int width, int layer, int datatype, int pathType);
    void saveText(int layer, int datatype, const QString &text, const QPoint &pos, int alignment,
                  const QString &trans, int height);
    void saveVia(const QString &lib, const QString &cell, const QString &view, const QPoint &pos,
                 const QString &trans, const QString &devicename);
    void saveCellrefArray(const QString &lib, const QString &cell, const QString &view, const QPoint &pos,
                          const QString &trans, const QString &name, int sx, int sy, int nx, int ny);
    void saveCellrefMultiplier(const QString &lib, const QString &cell, const QString &view,
                               const QPoint &pos, const QString &trans, const QString &devicename,
                               int count);
    void savePrBoundary(const QPolygon &boundary);
    // Writes the collected view; false (with the message reported to the host) when it fails.
    bool saveClose();

    const QString &targetFile() const { return target; }
    const QList<CollectedItem> &collected() const { return items; }

private:
    void add(const char *kind, QVariantList args);

    oaNativePlugInMain *owner;
    QString target;
    QList<CollectedItem> items;
};
