// Designs: opening from files, creating, saving, closing, and what a design tells about itself.
#include "DesignState.h"
#include "LibState.h"
#include "RecordProps.h"

#include <oaLibraries/LibraryDirs.h>
#include <oaLibraries/ViewFileWrite.h>

#include <diZedeLib/DecodeCompleteness.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <QtCore/QFileInfo>

#include <stdexcept>

namespace OpenAccess_4 {

using namespace oakit;

// Builds the writer's records of a design (DesignSave.cpp).
namespace oakit {
// Defined with the writer's record building: it collects the design's properties, vias, nets,
// terminals, pins, figures, instances and PR boundaries, and builds the top block from the file
// first when it has not been built yet.
oa::WriteDesign designRecords(oaDesign *design);
}

namespace {

// Design properties sit on the top block's row 0 in files.
constexpr qint32 kBlockOwnerType = qint32(oa::DesignCode::Block);

// Any view type not listed, an empty name included, gets the layout file name; for example
// "schematicSymbol" gives symbol.oa and "maskLayout" gives layout.oa.
QString designFileName(const QString &viewType)
{
    if (viewType == QLatin1String("schematic"))
        return QStringLiteral("sch.oa");
    if (viewType == QLatin1String("schematicSymbol"))
        return QStringLiteral("symbol.oa");
    if (viewType == QLatin1String("netlist"))
        return QStringLiteral("netlist.oa");
    return QStringLiteral("layout.oa");
}

// An empty result means the view has no design: a found name not ending in .oa, or one that is not
// a regular file, counts the same as no file.
QString existingDesignFile(const QString &viewDir)
{
    const QString file = OaLibFs::findDesignFile(viewDir);
    return file.endsWith(QLatin1String(".oa")) && QFileInfo(file).isFile() ? file : QString();
}

// One pair of surrounding quotes is stripped only when the value has at least two characters, so
// "\"abc\"" becomes abc and a lone quote stays. Numbers that do not parse become 0 through Qt's
// conversions. A Boolean is true for exactly "true" or for any text holding a '1', so "10" is true
// and "TRUE" is false. String and any value type the switch does not name fall through to a string
// value.
oaParam paramOfRecord(const oa::ParamRecord &row)
{
    const QString v = row.value;
    const QString text = v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))
                             ? v.mid(1, v.size() - 2)
                             : v;
    oaParam p;
    p.setName(toKitString(row.name));
    switch (oa::ParamValueType(row.valueType)) {
    case oa::ParamValueType::Int: p.setIntVal(text.toInt()); return p;
    case oa::ParamValueType::Float: p.setFloatVal(text.toFloat()); return p;
    case oa::ParamValueType::Double: p.setDoubleVal(text.toDouble()); return p;
    case oa::ParamValueType::Boolean:
        p.setBooleanVal(text == QLatin1String("true") || text.contains(QLatin1Char('1')));
        return p;
    case oa::ParamValueType::Time: p.setTimeVal(text.toUInt()); return p;
    case oa::ParamValueType::App:
        // The reader gives an application value's bytes one character each; its type is not read.
        p.setAppVal(oaString(), text.toLatin1());
        return p;
    case oa::ParamValueType::String: break;
    }
    p.setStringVal(toKitString(text));
    return p;
}

// Ranks 'w' above 'a' above everything else, so a later open never lowers the mode: a design open
// for 'a' and then opened for 'r' stays 'a'.
bool higherMode(oaChar mode, oaChar than)
{
    auto rank = [](oaChar m) { return m == 'w' ? 2 : m == 'a' ? 1 : 0; };
    return rank(mode) > rank(than);
}

} // namespace

namespace oakit {

// The design pointer is not used; only the open count decides.
void DesignState::requireOpen(const oaDesign *) const
{
    if (openCount <= 0)
        fail(QStringLiteral("design %1 was closed").arg(label()));
}

// Both 'a' and 'w' pass; only 'r' is refused.
void DesignState::requireWritable() const
{
    if (openCount <= 0)
        fail(QStringLiteral("design %1 was closed").arg(label()));
    if (mode == 'r')
        fail(QStringLiteral("design %1 is open for reading only").arg(label()));
}

// Gives "lib/cell/view", the name every error message of a design uses.
QString DesignState::label() const { return libName + QLatin1Char('/') + cellName + QLatin1Char('/') + viewName; }

// Leaves the design closed and empty: the read file, the built block, groups, parameters and
// properties go, and the open count becomes 0. The library, names, view type, mode, file and flags
// stay, so callers that reuse the object set them again. The object stays registered, so pointers
// to it remain valid and isOpen reports false. The property list is cleared only when one exists.
void DesignState::drop(oaDesign *design)
{
    topBlock.reset();
    reader.reset();
    groups.clear();
    groupList.clear();
    params = oaParamArray();
    fileHasBlock = false;
    modified = false;
    openCount = 0;
    if (design->propListIfAny()) {
        design->propList().items.clear();
        design->propList().owned.clear();
    }
}

// Newlines separate the parts, and the parameter bytes are added as hex. A plain design has empty
// parameters, so its key ends with the view and a newline, and each sub-master's values give it a
// key of its own.
QString keyOf(const QString &lib, const QString &cell, const QString &view, const QByteArray &params)
{
    return lib + QLatin1Char('\n') + cell + QLatin1Char('\n') + view + QLatin1Char('\n')
         + QString::fromLatin1(params.toHex());
}

// One design object per key for the kit's whole life: the kit owns it in designs, and the index
// holds the raw pointer, so reopening after a close returns the same object.
oaDesign *registerDesign(const QString &key)
{
    Kit &k = kit();
    if (oaDesign *d = k.designIndex.value(key, nullptr))
        return d;
    auto fresh = std::unique_ptr<oaDesign>(new oaDesign);
    oaDesign *raw = fresh.get();
    k.designs.push_back(std::move(fresh));
    k.designIndex.insert(key, raw);
    return raw;
}

QString viewDirectory(const oaLib *lib, const QString &cell, const QString &view)
{
    return OaLibFs::viewDirPath(lib->state().dir, cell, view);
}

// An empty view matches any view of the cell. Sub-masters count too, since they carry their
// super-master's library and names.
bool hasOpenDesign(const oaLib *lib, const QString &cell, const QString &view)
{
    for (const auto &d : kit().designs) {
        const DesignState &s = d->state();
        if (s.lib == lib && s.openCount > 0 && s.cellName == cell && (view.isEmpty() || s.viewName == view))
            return true;
    }
    return false;
}

// Drops each open design at once, whatever its open count; nothing is decremented.
void closeDesignsOf(const oaLib *lib)
{
    for (const auto &d : kit().designs)
        if (d->state().lib == lib && d->state().openCount > 0)
            d->state().drop(d.get());
}

// Designs are closed before the library's technologies and other data.
void closeEverythingOf(const oaLib *lib)
{
    closeDesignsOf(lib);
    closeTechsOf(lib);
    closeDataOf(lib);
}

} // namespace oakit

oaDesign::oaDesign() : d(std::make_unique<DesignState>()) {}

oaDesign::~oaDesign() = default;

namespace {

void readDesignFile(oaDesign *design, DesignState &s)
{
    s.reader = std::make_unique<oa::OaDbReader>();
    if (!s.reader->open(s.file)) {
        const QString why = s.reader->lastError();
        s.reader.reset();
        fail(QStringLiteral("cannot read design %1 (%2): %3").arg(s.label(), s.file, why));
    }
    try {
        // A design that does not decode whole (a file cut short or damaged) would open as a smaller or
        // empty cell, and a save of it would lose the rest: it does not open.
        s.reader->decodeTables(oa::kDecodeCellView);
        const QString shortfall = oa::incompleteDecodeReason(*s.reader);
        if (!shortfall.isEmpty())
            throw std::runtime_error(shortfall.toStdString());
        s.evaluator = s.reader->pcellSource();
        s.superMaster = !s.evaluator.isEmpty();
        for (const oa::ParamRecord &row : s.reader->designParams())
            if (row.ownerType == -1 && !row.name.isEmpty())
                s.params.append(paramOfRecord(row));
        addRecordProps(s.reader->properties(), [design](const oa::PropRecord &r) -> oaObject * {
            return r.ownerType == kBlockOwnerType && r.ownerIndex == 0 ? design : nullptr;
        });
    } catch (const std::exception &e) {
        s.reader.reset();
        fail(QStringLiteral("cannot read design %1: %2").arg(s.label(), QString::fromUtf8(e.what())));
    }
    s.fileHasBlock = true;
}

// A design that is there opens for writing only as the view type it has: a save of another type
// would replace the view's design (a layout written over a schematic).
void requireWritableAs(const DesignState &s, const QString &typeThere, const oaViewType *viewType, oaChar mode)
{
    if (mode == 'r' || !viewType || typeThere.isEmpty())
        return;
    const QString wanted = viewType->name.text();
    if (wanted != typeThere)
        fail(QStringLiteral("design %1 is a %2 view: it is not opened for writing as %3")
                 .arg(s.label(), typeThere, wanted));
}

} // namespace

// With no view type, a design that is not there cannot be created: even 'w' then needs an existing
// file to take its type from.
oaDesign *oaDesign::open(const oaScalarName &lib, const oaScalarName &cell, const oaScalarName &view, oaChar mode)
{
    return open(lib, cell, view, nullptr, mode);
}

oaDesign *oaDesign::open(const oaScalarName &lib, const oaScalarName &cell, const oaScalarName &view,
                         const oaViewType *viewType, oaChar mode)
{
    kitCall();
    // Only 'r', 'a' and 'w' are modes.
    if (mode != 'r' && mode != 'a' && mode != 'w')
        fail(QStringLiteral("invalid open mode '%1' for a design").arg(QChar::fromLatin1(mode)));
    oaLib *l = requireLib(lib);
    const QString cellName = cell.kitText(), viewName = view.kitText();
    requireDirectoryName(QStringLiteral("cell"), cellName);
    requireDirectoryName(QStringLiteral("view"), viewName);
    // The key uses the library's own name and empty parameters, so every plain open of this
    // library, cell and view shares one object.
    oaDesign *design = registerDesign(keyOf(l->state().name, cellName, viewName, QByteArray()));
    DesignState &s = design->state();
    // Reopening an open design: it checks the type asked for against the one held, then counts one
    // more open.
    if (s.openCount > 0 && s.lib == l) {
        requireWritableAs(s, s.viewType ? QString(s.viewType->name.text()) : QString(), viewType, mode);
        // Opening again for 'w' discards the contents held and starts empty, keeping the earlier
        // view type when none is given, and marks the design modified.
        if (mode == 'w') {
            const oaViewType *type = s.viewType;
            s.drop(design);
            s.viewType = const_cast<oaViewType *>(viewType ? viewType : type);
            s.mode = 'w';
            s.modified = true;
        } else if (higherMode(mode, s.mode)) {
            s.mode = mode;
        }
        ++s.openCount;
        return design;
    }
    // A fresh open first clears what an earlier open of this object left behind.
    s.drop(design);
    s.lib = l;
    s.libName = l->state().name;
    s.cellName = cellName;
    s.viewName = viewName;
    s.inMemory = false;
    s.subMaster = false;
    s.superMaster = false;
    s.evaluator.clear();
    // A design opened for writing is the view of exactly this name: the look-up that ignores letter case
    // would find another cell's view ("top" for "Top") and save over it.
    QString viewDir;
    if (mode == 'r') {
        viewDir = viewDirectory(l, cellName, viewName);
    } else {
        // A name that is no cell (the library's own files, hidden entries) has no directory to write.
        const OaLibFs::WriteTarget target = OaLibFs::viewWriteTarget(l->state().dir, cellName, viewName);
        if (target.directory.isEmpty())
            fail(QStringLiteral("design %1 cannot be written: %2").arg(s.label(), target.error));
        viewDir = target.directory;
    }
    // The type there comes from the existing file's view; with no file it is empty, and
    // requireWritableAs then lets any type through.
    const QString existing = existingDesignFile(viewDir);
    const QString typeThere = existing.isEmpty() ? QString() : OaLibFs::viewTypeOfDir(existing);
    requireWritableAs(s, typeThere, viewType, mode);
    // 'r' and 'a' load an existing file; 'w' ignores its contents and keeps its path to save over.
    if (!existing.isEmpty() && mode != 'w') {
        s.file = existing;
        s.viewType = viewTypeNamed(typeThere);
        s.mode = mode;
        readDesignFile(design, s);
    } else if (mode == 'w' || viewType) {
        const QString typeName = viewType ? viewType->name.text() : typeThere;
        if (typeName.isEmpty())
            fail(QStringLiteral("design %1 does not exist; a view type is needed to create it").arg(s.label()));
        s.viewType = viewTypeNamed(typeName);
        s.file = existing.isEmpty() ? viewDir + QLatin1Char('/') + designFileName(typeName) : existing;
        s.mode = mode;
        s.modified = true;
    } else {
        fail(QStringLiteral("design %1 does not exist").arg(s.label()));
    }
    // The count is set only after a read or create succeeds, so a failed open leaves the design
    // closed.
    s.openCount = 1;
    if (s.superMaster)
        notifyPcellObserver(s.libName, s.cellName, s.viewName);
    return design;
}

oaDesign *oaDesign::open(const oaScalarName &lib, const oaScalarName &cell, const oaScalarName &view,
                         const oaParamArray &params)
{
    kitCall();
    // This open of the super-master counts once, and every path below closes it again.
    oaDesign *super = open(lib, cell, view, 'r');
    DesignState &ss = super->state();
    if (!ss.superMaster) {
        super->close();
        fail(QStringLiteral("%1 is not a parameterised cell").arg(ss.label()));
    }
    oaPcellLink *link = oaPcellLink::find(toKitString(ss.evaluator));
    if (!link || !link->run) {
        const QString label = ss.label(), evaluator = ss.evaluator;
        super->close();
        fail(QStringLiteral("no evaluator \"%1\" is installed for the parameterised cell %2").arg(evaluator, label));
    }
    // The sub-master's values: the defaults, each replaced by a given value of the same name.
    oaParamArray values = ss.params;
    for (oaUInt4 i = 0; i < params.getNumElements(); ++i) {
        const int at = values.find(params[i].name());
        if (at >= 0)
            values[oaUInt4(at)] = params[i];
        else
            values.append(params[i]);
    }
    oaDesign *sub = registerDesign(keyOf(ss.libName, ss.cellName, ss.viewName, values.key()));
    DesignState &s = sub->state();
    // A sub-master already open with these values is shared and not evaluated again.
    if (s.openCount > 0) {
        ++s.openCount;
        super->close();
        return sub;
    }
    s.drop(sub);
    s.lib = ss.lib;
    s.libName = ss.libName;
    s.cellName = ss.cellName;
    s.viewName = ss.viewName;
    s.viewType = ss.viewType;
    s.paramKey = values.key();
    // Held only in memory: save refuses it, and it has no file.
    s.inMemory = true;
    s.subMaster = true;
    s.superMaster = false;
    s.evaluator = ss.evaluator;
    s.params = values;
    s.file.clear();
    // Writable while the evaluator fills the new block, then read-only once it has done so.
    s.mode = 'w';
    s.openCount = 1;
    try {
        oaBlock::create(sub);
        link->run(super, sub, values);
    } catch (...) {
        s.drop(sub);
        super->close();
        throw;
    }
    s.mode = 'r';
    s.modified = false;
    super->close();
    return sub;
}

// Finds only open plain designs. The given library name is used as the key, with letter case as
// given.
oaDesign *oaDesign::find(const oaScalarName &lib, const oaScalarName &cell, const oaScalarName &view)
{
    kitCall();
    oaDesign *d = kit().designIndex.value(keyOf(lib.kitText(), cell.kitText(), view.kitText(), QByteArray()), nullptr);
    return d && d->state().openCount > 0 ? d : nullptr;
}

// Unsafe cell or view names answer false without looking at files. An open design answers true
// even if it was created and never saved.
oaBoolean oaDesign::exists(const oaScalarName &lib, const oaScalarName &cell, const oaScalarName &view)
{
    kitCall();
    oaLib *l = openLibNamed(lib.kitText());
    if (!l || !OaLibFs::isSafeName(cell.kitText()) || !OaLibFs::isSafeName(view.kitText()))
        return false;
    oaDesign *d = kit().designIndex.value(keyOf(l->state().name, cell.kitText(), view.kitText(), QByteArray()), nullptr);
    if (d && d->state().openCount > 0)
        return true;
    // Exactly this view, as the write modes open it: a view of another letter case ("INV" for "Inv")
    // would send a save of a new cell to an append of a design that is not there.
    const QString viewDir = OaLibFs::exactViewDir(l->state().dir, cell.kitText(), view.kitText());
    return !viewDir.isEmpty() && !existingDesignFile(viewDir).isEmpty();
}

// The modified flag is cleared only after the file is written.
void oaDesign::save()
{
    kitCall();
    d->requireWritable();
    if (d->inMemory)
        fail(QStringLiteral("design %1 is evaluated in memory and cannot be saved").arg(d->label()));
    const oa::WriteDesign records = designRecords(this);
    // The view's master.tag names the file, so every reader of the view finds what was saved; a
    // save that fails leaves no new cell or view directory behind.
    QString error;
    if (!OaLibFs::writeViewDesign(d->file, records, error))
        fail(QStringLiteral("cannot save design %1: %2").arg(d->label(), error));
    d->modified = false;
    d->lib->state().forgetCells(); // the save may have made the cell or its first view
}

// Each open needs one close; the design is dropped when the last one comes.
void oaDesign::close()
{
    kitCall();
    d->requireOpen(this);
    if (--d->openCount == 0)
        d->drop(this);
}

// Drops the design whatever its open count.
void oaDesign::purge()
{
    kitCall();
    d->requireOpen(this);
    d->drop(this);
}

oaBoolean oaDesign::isModified() const
{
    kitCall();
    d->requireOpen(this);
    return d->modified;
}

oaChar oaDesign::getMode() const
{
    kitCall();
    d->requireOpen(this);
    return d->mode;
}

// Unlike the other queries, this one does not fail on a closed design.
oaBoolean oaDesign::isOpen() const { return d->openCount > 0; }

// The block is built from the file on first request. A created design has no block until one is
// made, so this gives null.
oaBlock *oaDesign::getTopBlock() const
{
    kitCall();
    d->requireOpen(this);
    if (!d->topBlock && d->fileHasBlock)
        makeBlock(const_cast<oaDesign *>(this));
    return d->topBlock.get();
}

oaLib *oaDesign::getLib() const
{
    kitCall();
    d->requireOpen(this);
    return d->lib;
}

void oaDesign::getLibName(oaScalarName &out) const
{
    kitCall();
    d->requireOpen(this);
    out = oaScalarName::fromKitText(d->libName);
}

void oaDesign::getCellName(oaScalarName &out) const
{
    kitCall();
    d->requireOpen(this);
    out = oaScalarName::fromKitText(d->cellName);
}

void oaDesign::getViewName(oaScalarName &out) const
{
    kitCall();
    d->requireOpen(this);
    out = oaScalarName::fromKitText(d->viewName);
}

void oaDesign::getLibName(const oaNameSpace &, oaString &out) const
{
    kitCall();
    d->requireOpen(this);
    out = toKitString(d->libName);
}

void oaDesign::getCellName(const oaNameSpace &, oaString &out) const
{
    kitCall();
    d->requireOpen(this);
    out = toKitString(d->cellName);
}

void oaDesign::getViewName(const oaNameSpace &, oaString &out) const
{
    kitCall();
    d->requireOpen(this);
    out = toKitString(d->viewName);
}

oaViewType *oaDesign::getViewType() const
{
    kitCall();
    d->requireOpen(this);
    return d->viewType;
}

oaCellType oaDesign::getCellType() const
{
    kitCall();
    d->requireOpen(this);
    return d->cellType;
}

oaBoolean oaDesign::isSuperMaster() const
{
    kitCall();
    d->requireOpen(this);
    return d->superMaster;
}

oaBoolean oaDesign::isSubMaster() const
{
    kitCall();
    d->requireOpen(this);
    return d->subMaster;
}

void oaDesign::getPcellEvaluatorName(oaString &out) const
{
    kitCall();
    d->requireOpen(this);
    out = toKitString(d->evaluator);
}

// The flag is not used. A super-master gives its defaults, a sub-master its merged values.
void oaDesign::getParams(oaParamArray &out, oaBoolean) const
{
    kitCall();
    d->requireOpen(this);
    out = d->params;
}

oaCollection<oaGroup> oaDesign::getGroups(oaUInt4) const
{
    kitCall();
    d->requireOpen(this);
    // Groups are read from the file once and kept: groups owns them and groupList backs the
    // collection. A design with no reader, such as a created design or a sub-master, gives none,
    // and a file with no groups is read again on each call.
    if (d->groupList.empty() && d->reader) {
        try {
            const oa::ObjectTableLists &lists = d->reader->objectTables();
            for (const oa::GroupRecord &g : lists.groups) {
                auto group = std::make_unique<oaGroup>();
                group->name = toKitString(g.name);
                // A group whose definition index is out of range keeps an empty definition name.
                if (g.def >= 0 && g.def < lists.groupDefs.size())
                    group->defName = toKitString(lists.groupDefs.at(g.def).name);
                d->groupList.push_back(group.get());
                d->groups.push_back(std::move(group));
            }
        } catch (const std::exception &e) {
            fail(QStringLiteral("cannot read the groups of %1: %2").arg(d->label(), QString::fromUtf8(e.what())));
        }
    }
    return oaCollection<oaGroup>(&d->groupList);
}

} // namespace OpenAccess_4
