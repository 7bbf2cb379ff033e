// Libraries and their definition lists, cells, views, files of a cell view and data side files.
//
// A library is a directory with ".oalib"; a cell a directory in it, a view a directory in the cell
// (names mapped to directory names as the library's ".oalib" says); a design is the file that the
// view's "master.tag" names. Library definition lists are lib.defs files (DEFINE, INCLUDE,
// SOFTINCLUDE). Paths may use "\" or "/" as separator.
#pragma once

#include <oakit/oaObject.h>

#include <QtCore/QString>

#include <map>
#include <memory>
#include <vector>

namespace OpenAccess_4 {

class oaCell;
class oaCellView;
class oaView;
class oaViewType;
class oaDMFile;
class oaLib;
class oaLibDefList;

namespace oakit {
struct LibState;
struct LibDefListState;
} // namespace oakit

// Something that keeps files: a library, a cell or a cell view.
class oaDMContainer : public oaObject
{
public:
    // The regular files directly in the container's directory, by name.
    oaCollection<oaDMFile> getDMFiles();

    // Kit side: the directory.
    virtual QString directory() const = 0;

private:
    std::vector<std::unique_ptr<oaDMFile>> files;
};

class oaDMFile : public oaObject
{
public:
    oaType getType() const override { return oacDMFileType; }
    void getName(oaString &out) const { out = name; }
    void getPath(oaString &out) const { out = path; }

    oaString name;
    oaString path;
};

class oaViewType : public oaObject
{
public:
    oaType getType() const override { return oacViewType; }
    static oaViewType *get(const oaReservedViewType &reserved);
    static oaViewType *find(const oaString &name);
    void getName(oaString &out) const { out = name; }

    oaString name;
};

class oaView : public oaObject
{
public:
    oaType getType() const override { return oacViewType; }
    void getName(oaScalarName &out) const { out = name; }
    oaViewType *getViewType() const { return viewType; }

    oaScalarName name;
    oaViewType *viewType = nullptr;
};

class oaLib : public oaDMContainer
{
public:
    oaType getType() const override { return oacLibType; }

    // The open library of that name, else null.
    static oaLib *find(const oaScalarName &name);
    // True when a directory exists at path.
    static oaBoolean exists(const oaString &path);
    // Opens the library directory at path under name. Throws when path is not a library or
    // another library of that name is open elsewhere.
    static oaLib *open(const oaScalarName &name, const oaString &path, const oaString &writePath = oaString(),
                       int mode = 0);
    // Makes a new library directory (".oalib" naming dmSystem) and opens it.
    static oaLib *create(const oaScalarName &name, const oaString &path, int mode = 0,
                         const oaString &dmSystem = oaString("oaDMFileSys"), const void *attributes = nullptr);

    void getName(oaScalarName &out) const;
    // The path as the library was opened or created.
    void getPath(oaString &out) const;
    // The absolute, cleaned path.
    void getFullPath(oaString &out) const;
    oaCollection<oaCell> getCells();
    // Asks for access; timeout counts in tenths of a second (0: do not wait). False when another
    // session holds a conflicting access or write access is asked of a read-only library.
    oaBoolean getAccess(const oaLibAccess &access, oaUInt4 timeout = 0);
    void releaseAccess();
    oaLibAccessLevel getAccessLevel() const;
    oaBoolean isWritable() const;
    // Closes the library: it is no longer found by name; using it afterwards throws.
    void close();

    ~oaLib() override;
    QString directory() const override;
    oakit::LibState &state() { return *d; }
    const oakit::LibState &state() const { return *d; }

    oaLib(); // made by the kit only

private:
    std::unique_ptr<oakit::LibState> d;
};

class oaCell : public oaDMContainer
{
public:
    oaType getType() const override { return oacCellType; }
    static oaCell *find(const oaLib *lib, const oaScalarName &name);
    void getName(oaScalarName &out) const;
    oaLib *getLib() const { return lib; }
    oaCollection<oaCellView> getCellViews();
    // Removes the cell with every view from disk; needs write access to the library.
    void destroy();

    QString directory() const override { return dir; }

    oaLib *lib = nullptr;
    oaScalarName name;
    QString dir;
};

class oaCellView : public oaDMContainer
{
public:
    oaType getType() const override { return oacCellViewType; }
    static oaCellView *find(const oaLib *lib, const oaScalarName &cell, const oaScalarName &view);
    oaView *getView() const { return view; }
    oaCell *getCell() const { return cell; }
    // Removes the view from disk; needs write access to the library.
    void destroy();

    QString directory() const override { return dir; }

    oaCell *cell = nullptr;
    oaView *view = nullptr;
    QString dir;
};

// Members of a library definition list.
class oaLibDefListMem : public oaObject
{
public:
    oaLibDefList *getList() const { return list; }
    // Takes the member out of a list opened for writing or appending (its line goes when the list
    // is saved); the object stays allocated and invalid until the kit ends.
    void destroy();

    oaLibDefList *list = nullptr;
};

class oaLibDef : public oaLibDefListMem
{
public:
    oaType getType() const override { return oacLibDefType; }
    // Adds "DEFINE name path" to a list opened for writing or appending. Throws for a duplicate name.
    static oaLibDef *create(oaLibDefList *list, const oaScalarName &name, const oaString &path,
                            const oaString &writePath = oaString(), int mode = 0, const void *attributes = nullptr,
                            oaLibDefListMem *after = nullptr);
    void getLibName(oaScalarName &out) const { out = name; }
    void getLibPath(oaString &out) const { out = path; }

    oaScalarName name;
    oaString path;
};

class oaLibDefListRef : public oaLibDefListMem
{
public:
    oaType getType() const override { return oacLibDefListRefType; }
    void getRefListPath(oaString &out) const { out = refPath; }

    oaString refPath;
    bool soft = false;
};

class oaLibDefList : public oaObject
{
public:
    oaType getType() const override { return oacLibDefListType; }

    // Reads the default list (lib.defs in the working directory, else in the home directory) and
    // opens every library it defines that is not open yet; the list becomes the top list.
    static void openLibs();
    // The same for the list at path.
    static void openLibs(const oaString &path);
    static oaLibDefList *getTopList();
    // The list at path: 'r' reads it, 'a' reads it for appending, 'w' makes it anew (empty).
    static oaLibDefList *get(const oaString &path, oaChar mode);
    // The list at path when the kit has read it, else null.
    static oaLibDefList *find(const oaString &path);

    void getPath(oaString &out) const;
    void getFullPath(oaString &out) const;
    oaCollection<oaLibDefListMem> getMembers();
    // Writes the list; it must have been opened with 'w' or 'a'.
    void save();

    ~oaLibDefList() override;
    oakit::LibDefListState &state() { return *d; }

    oaLibDefList(); // made by the kit only

private:
    std::unique_ptr<oakit::LibDefListState> d;
};

// Data side files ("data.dm") of a library, a cell and a cell view: a set of properties.
class oaDMData : public oaObject
{
public:
    // Writes the properties (the data must be open in 'a' or 'w').
    void save();
    // Closes one open; the last close drops unsaved changes.
    void close();
    oaChar getMode() const { return mode; }

    // Kit side.
    QString file;
    oaChar mode = 'r';
    int openCount = 0;
    bool loaded = false;
    // Why the file cannot be written back whole (a damaged file, a property of a kind the writer
    // cannot keep); empty when it can. Such data opens for reading only.
    QString unwritable;
};

class oaLibDMData : public oaDMData
{
public:
    oaType getType() const override { return oacLibDMDataType; }
    static oaLibDMData *open(const oaLib *lib, oaChar mode);
    static oaBoolean exists(const oaLib *lib);
};

class oaCellDMData : public oaDMData
{
public:
    oaType getType() const override { return oacCellDMDataType; }
    static oaCellDMData *open(const oaLib *lib, const oaScalarName &cell, oaChar mode);
    static oaBoolean exists(const oaLib *lib, const oaScalarName &cell);
};

class oaCellViewDMData : public oaDMData
{
public:
    oaType getType() const override { return oacCellViewDMDataType; }
    static oaCellViewDMData *open(const oaLib *lib, const oaScalarName &cell, const oaScalarName &view, oaChar mode);
    static oaBoolean exists(const oaLib *lib, const oaScalarName &cell, const oaScalarName &view);
};

} // namespace OpenAccess_4
