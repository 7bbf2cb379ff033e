// The inside of designs and blocks.
#pragma once

#include "KitState.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/shapes/ShapeRecord.h>

#include <QtCore/QHash>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace OpenAccess_4::oakit {

struct DesignState
{
    oaLib *lib = nullptr;
    QString libName, cellName, viewName;
    QByteArray paramKey;            // evaluated sub-masters and via masters: their parameters
    oaViewType *viewType = nullptr;
    QString file;                   // the design file; empty for designs that live in memory only
    oaChar mode = 'r';
    int openCount = 0;
    bool modified = false;
    bool inMemory = false;          // an evaluated sub-master or a via master: never saved
    bool superMaster = false;
    bool subMaster = false;
    QString evaluator;
    oaParamArray params;
    oaCellType cellType;
    std::unique_ptr<oa::OaDbReader> reader; // the decoded rows the objects stand on
    std::unique_ptr<oaBlock> topBlock;
    bool fileHasBlock = false;
    std::vector<std::unique_ptr<oaGroup>> groups;
    std::vector<oaGroup *> groupList;

    void requireOpen(const oaDesign *design) const;
    void requireWritable() const;
    QString label() const;
    // Frees everything the design holds (its last close).
    void drop(oaDesign *design);
};

struct BlockState
{
    std::vector<std::unique_ptr<oaObject>> owned; // every object of the block, destroyed ones too
    std::deque<oa::ShapeRecord> rows;             // rows of shapes made in the block
    std::vector<oaShape *> shapes;
    std::vector<oaInst *> insts;
    std::vector<oaNet *> nets;
    std::vector<oaTerm *> terms;
    std::vector<oaPin *> pins;
    std::vector<oaVia *> vias;
    std::vector<oaBoundary *> boundaries;
    std::vector<oaVectorInstDef *> vectorDefs;
    QHash<QByteArray, oaNet *> netsByName;
    QHash<QByteArray, oaTerm *> termsByName;
    QHash<QByteArray, oaInst *> instsByName;
    std::optional<oa::Box> storedBox;
    bool loaded = false; // the design file's rows are objects
    quint32 unnamedInsts = 0;
    quint32 unnamedPins = 0;

    template <class T>
    T *adopt(std::unique_ptr<T> object, oaBlock *block)
    {
        T *raw = object.get();
        raw->block = block;
        owned.push_back(std::move(object));
        return raw;
    }
};

// The state of the block's design with a check that it is open and (for changes) writable.
DesignState &openDesignOf(const oaBlock *block);
DesignState &writableDesignOf(const oaBlock *block);
// Turns the design file's rows into objects on first use.
void ensureLoaded(oaBlock *block);
// The block object of a design (made for a design read from a file or by oaBlock::create).
oaBlock *makeBlock(oaDesign *design);

// A new shape of kind (the file's shape kinds 0 arc .. 10 evaluated text) on a row of its own.
template <class S>
S *newShape(oaBlock *block, oa::ShapeKind kind, oaLayerNum layer, oaPurposeNum purpose, oa::ShapeRecord row);
oa::ShapeRecord &newRow(oaBlock *block);
void registerShape(oaBlock *block, oaShape *shape);

// Names are compared by their native text.
QByteArray nameKey(const oaName &name);

// Designs are found by library, cell, view and (for evaluated ones) their parameters.
QString keyOf(const QString &lib, const QString &cell, const QString &view, const QByteArray &params);
// The design object of a key (made on first use; it stays for the life of the kit).
oaDesign *registerDesign(const QString &key);

// The file's design of a cell view: its view directory and file (either may be empty).
QString viewDirectory(const oaLib *lib, const QString &cell, const QString &view);

// Geometry shared by the figures and the via master.
oa::Box boxOf(const oaBox &box);
oaBox kitBox(const oa::Box &box);
std::vector<oaPoint> ellipseOutline(const oaBox &box, int segments);
std::vector<oaPoint> arcOutline(const oaBox &box, double start, double stop, int segments);

void closeDesignsOf(const oaLib *lib);
void closeTechsOf(const oaLib *lib);
void closeDataOf(const oaLib *lib);

} // namespace OpenAccess_4::oakit
