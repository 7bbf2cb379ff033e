// The inside of libraries and library definition lists.
#pragma once

#include "KitState.h"

#include <oaLibraries/LibDefs.h>

#include <map>
#include <memory>
#include <vector>

namespace OpenAccess_4::oakit {

struct LibState
{
    QString name;
    oaString givenPath;
    QString dir;
    bool closed = false;
    int accessLevel = oacNoneLibAccessLevel;
    int lockFd = -1;
    std::map<QString, std::unique_ptr<oaCell>> cells;        // by name
    std::map<QString, std::unique_ptr<oaCellView>> cellViews; // by cell + "/" + view
    std::map<QString, std::unique_ptr<oaView>> views;        // by view name + "/" + view type
    std::vector<std::unique_ptr<oaObject>> graveyard;        // deleted cells and views
    // The cell names of the last scan of the directory, and the directory's time stamp then.
    QStringList cellNames;
    qint64 scannedAt = -1;

    // The cells of the directory, scanned again when the directory changed since the last scan
    // (or when the kit itself added or removed a cell).
    const QStringList &listCells();
    void forgetCells() { scannedAt = -1; }

    static oaLib *make(const QString &name, const oaString &givenPath, const QString &dir);
    void requireOpen() const;
    // The cell of that name whose directory exists (object made on first use), else null.
    oaCell *cellNamed(oaLib *lib, const QString &cellName);
    oaCellView *cellViewNamed(oaLib *lib, oaCell *cell, const QString &viewName);
    void unlock();
};

struct LibDefListState
{
    LibDefs file; // the list's own lines, and every definition with its references' ones
    std::vector<std::unique_ptr<oaLibDefListMem>> owned;
    std::vector<oaLibDefListMem *> members;
    oaChar mode = 'r';
    bool modified = false;

    static oaLibDefList *make(const QString &path);
    // Reads the file into the members (nothing changes when the list holds unsaved changes).
    void read(oaLibDefList *list);
    void addMember(oaLibDefList *list, std::unique_ptr<oaLibDefListMem> member);
};

// The view type of a design file's name; "unknown" for a view without a design file.
oaViewType *viewTypeNamed(const QString &name);
// Every open thing of a library (designs, technologies, data side files) is closed with it.
void closeEverythingOf(const oaLib *lib);
// True when a design of the cell (or of the view, when view is not empty) is open.
bool hasOpenDesign(const oaLib *lib, const QString &cell, const QString &view);

} // namespace OpenAccess_4::oakit
