// The inside of libraries and library definition lists.
#pragma once

#include "KitState.h"

#include <oaLibraries/LibDefs.h>

#include <map>
#include <memory>
#include <optional>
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

// A list opened for update ('a', 'w') holds the file's update lock (UpdateLock.h) from its open,
// before its read, until a save or a refused change leaves nothing unsaved; a later change takes it
// again and first reads the file again if another writer replaced it meanwhile.
struct LibDefListState
{
    LibDefs file; // the list's own lines, and every definition with its references' ones
    std::vector<std::unique_ptr<oaLibDefListMem>> owned;
    std::vector<oaLibDefListMem *> members;
    oaChar mode = 'r';
    // The list's lines as the file held them when the list last read or wrote it; none before its
    // first read, and for a list made anew ('w') until it is saved.
    std::optional<QByteArray> onDisk;

    static oaLibDefList *make(const QString &path);
    bool unsaved() const { return onDisk ? file.serialized() != *onDisk : mode == 'w'; }
    // Reads the file into the members (nothing changes when the list holds unsaved changes).
    void read(oaLibDefList *list);
    // Before a change or a save: takes the lock when the list does not hold it, then reads the file
    // again when it changed since the list read or wrote it (a list with unsaved changes holds the
    // lock all along).
    void beginUpdate(oaLibDefList *list);
    // Ends the update when the list holds nothing unsaved.
    void settle(oaLibDefList *list);
    // Makes the members anew from fresh, the file as just read.
    void take(oaLibDefList *list, LibDefs fresh);
    void addMember(oaLibDefList *list, std::unique_ptr<oaLibDefListMem> member);
};

// The view type of a design file's name; "unknown" for a view without a design file.
oaViewType *viewTypeNamed(const QString &name);
// Every open thing of a library (designs, technologies, data side files) is closed with it.
void closeEverythingOf(const oaLib *lib);
// True when a design of the cell (or of the view, when view is not empty) is open.
bool hasOpenDesign(const oaLib *lib, const QString &cell, const QString &view);

} // namespace OpenAccess_4::oakit
