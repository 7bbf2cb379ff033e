// Layout saves: the begin, figures, placements, the PR boundary, and the end of every save.
#include "oaPlugInMain.h"

#include "KitFailures.h"
#include "shared/NotBuilt.h"

using namespace OpenAccess_4;
using namespace oalink;

void oaPlugInMain::saveLayout(QString, QString, QString, bool, QStringList, QStringList)
{
    printNotBuilt("saveLayout", "Saving layouts");
}

// Without an active save the figure and placement operations have nothing to add to.
void oaPlugInMain::saveBox(QRect, int, int, QString) {}
void oaPlugInMain::savePolygon(int, int, QPolygon, QString) {}
void oaPlugInMain::savePath(QPolygon, int, int, int, int, QString) {}
void oaPlugInMain::saveText(int, int, QString, QPoint, int, QString, int) {}
void oaPlugInMain::saveCellrefArray(QString, QString, QString, QPoint, QString, QString, QStringList, QStringList, int,
                                    int, int, int)
{
}
void oaPlugInMain::saveCellrefMultiplier(QString, QString, QString, QPoint, QString, QString, QStringList,
                                         QStringList, QStringList, QStringList)
{
}
void oaPlugInMain::savePrBoundary(QPolygon) {}

void oaPlugInMain::closeActiveSave()
{
    if (activeDesign) {
        activeDesign->save();
        activeDesign->close();
        activeBlock = nullptr;
        activeDesign = nullptr;
    }
    if (activeTech && (activeTech->getMode() == 'a' || activeTech->getMode() == 'w')) {
        activeTech->save();
        activeTech->close();
        activeTech = nullptr;
    }
}

// A failure to save is printed as the neighbouring save operations print theirs.
void oaPlugInMain::saveClose() { runPrinted("saveClose", [&] { closeActiveSave(); }); }
