// Library definition lists: lib.defs files read with the same parser as the native plug-in's.
#include "LibState.h"
#include "UpdateLock.h"

#include <oaLibraries/LibraryDirs.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

#include <algorithm>

namespace OpenAccess_4 {

using namespace oakit;

namespace oakit {

namespace {

// Looks a list up in the kit's registry by the exact path string it was made with. Returns null
// when none was made, and callers then make one with LibDefListState::make.
oaLibDefList *knownList(const QString &path)
{
    const auto it = kit().lists.find(path);
    return it == kit().lists.end() ? nullptr : it->second.get();
}

// The lists a list refers to are read as lists of their own (each once, so a loop of references
// ends); a reference to a missing file is passed over.
void readReferences(oaLibDefList *list, QSet<QString> &visited)
{
    // Only the list's INCLUDE and SOFTINCLUDE members are followed, and both kinds are treated
    // alike here: a missing file is skipped either way.
    for (oaLibDefListMem *m : list->state().members) {
        if (m->getType() != oacLibDefListRefType)
            continue;
        // The reference is turned back into a plain path, so the visited set and the registry
        // compare it in the same form as the path loadAndOpen started from.
        const QString path = kitPath(static_cast<oaLibDefListRef *>(m)->refPath);
        if (visited.contains(path) || !QFileInfo(path).isFile())
            continue;
        visited.insert(path);
        oaLibDefList *ref = knownList(path);
        if (!ref)
            ref = LibDefListState::make(path);
        // A referenced file that cannot be read is passed over along with everything it refers to,
        // and the walk goes on with the next member.
        try {
            ref->state().read(ref);
        } catch (const oaException &) {
            continue;
        }
        // The walk is depth first, and visited is shared across all of it, so a file reached by
        // two routes is read only once.
        readReferences(ref, visited);
    }
}

// Reads the list at path (made on first use) and opens every library it and its references define.
oaLibDefList *loadAndOpen(const QString &path)
{
    oaLibDefList *list = knownList(path);
    if (!list)
        list = LibDefListState::make(path);
    // Unlike the references, a failure to read the top list is not caught and reaches the caller
    // of openLibs.
    list->state().read(list);
    QSet<QString> visited{path};
    readReferences(list, visited);
    // Later definitions win, as in the file; libraries open already keep where they are.
    const LibDefsMap &defs = list->state().file.definitions;
    for (auto it = defs.cbegin(); it != defs.cend(); ++it) {
        // A name whose library is open already is left as it is, and a directory that is not a
        // library directory opens nothing, with no error.
        if (openLibNamed(it.key()) || !OaLibFs::isLibraryDir(it.value()))
            continue;
        LibState::make(it.key(), toKitPath(it.value()), QDir::cleanPath(it.value()));
    }
    return list;
}

} // namespace

// The registry owns the new list, keyed by path. An entry already at that path would be replaced
// and destroyed, so callers make a list only after finding none. The raw pointer stays valid while
// the entry lives.
oaLibDefList *LibDefListState::make(const QString &path)
{
    std::unique_ptr<oaLibDefList> list(new oaLibDefList);
    list->state().file.path = path;
    oaLibDefList *raw = list.get();
    kit().lists[path] = std::move(list);
    return raw;
}

namespace {

LibDefs readListFile(const QString &path)
{
    LibDefs fresh;
    // A file that cannot be read ends in fail, so read and beginUpdate never take in a partial
    // list.
    if (!fresh.reloadLibDefs(path))
        fail(QStringLiteral("cannot read the library definition file %1").arg(path));
    return fresh;
}

} // namespace

void LibDefListState::read(oaLibDefList *list)
{
    if (unsaved())
        return; // unsaved definitions are not thrown away by a reread
    take(list, readListFile(file.path));
}

// The reread happens only when this call newly takes the lock, nothing is unsaved and the file was
// read or written before. When the list already held the lock, no other writer can have changed
// the file. Members are rebuilt only when the serialized text differs, so pointers to them stay
// valid otherwise.
void LibDefListState::beginUpdate(oaLibDefList *list)
{
    if (!takeUpdateLock(list, file.path) || unsaved() || !onDisk)
        return;
    try {
        LibDefs fresh = readListFile(file.path);
        if (fresh.serialized() != *onDisk)
            take(list, std::move(fresh));
    } catch (...) {
        // The lock taken by this call is given back before a read error propagates, so a failed
        // update leaves no other session waiting.
        releaseUpdateLock(list);
        throw;
    }
}

void LibDefListState::settle(oaLibDefList *list)
{
    if (!unsaved())
        releaseUpdateLock(list);
}

// Old members are marked dead but stay in owned, so pointers a caller still holds point at live
// objects whose isValid reports false.
void LibDefListState::take(oaLibDefList *list, LibDefs fresh)
{
    for (oaLibDefListMem *m : members)
        m->markDead();
    members.clear();
    file = std::move(fresh);
    // Recording the fresh text as onDisk makes unsaved() false straight after a read.
    onDisk = file.serialized();
    // Only DEFINE, INCLUDE and SOFTINCLUDE lines become members, in file order. destroy relies on
    // this order to find a member's line.
    for (const LibDefsLine &line : file.lines) {
        if (line.kind == LibDefsLineKind::Define) {
            auto def = std::make_unique<oaLibDef>();
            def->name = oaScalarName::fromKitText(line.name);
            def->path = toKitPath(line.path);
            addMember(list, std::move(def));
        } else if (line.kind == LibDefsLineKind::Include || line.kind == LibDefsLineKind::SoftInclude) {
            auto ref = std::make_unique<oaLibDefListRef>();
            ref->refPath = toKitPath(line.path);
            ref->soft = line.kind == LibDefsLineKind::SoftInclude;
            addMember(list, std::move(ref));
        }
    }
}

// members is the ordered view handed out by getMembers, while owned keeps each object alive, even
// after it is removed from members.
void LibDefListState::addMember(oaLibDefList *list, std::unique_ptr<oaLibDefListMem> member)
{
    member->list = list;
    members.push_back(member.get());
    owned.push_back(std::move(member));
}

} // namespace oakit

oaLibDefList::oaLibDefList() : d(std::make_unique<LibDefListState>()) {}

oaLibDefList::~oaLibDefList() = default;

void oaLibDefList::openLibs()
{
    kitCall();
    const QString path = locateLibDefs();
    // With no default definition file the call does nothing and leaves topList as it was, whereas
    // the overload taking a path fails.
    if (!QFileInfo(path).isFile())
        return;
    kit().topList = loadAndOpen(path);
}

void oaLibDefList::openLibs(const oaString &path)
{
    kitCall();
    const QString file = kitPath(path);
    if (!QFileInfo(file).isFile())
        fail(QStringLiteral("no library definition file at %1").arg(path.text()));
    kit().topList = loadAndOpen(file);
}

oaLibDefList *oaLibDefList::getTopList()
{
    kitCall();
    return kit().topList;
}

oaLibDefList *oaLibDefList::get(const oaString &path, oaChar mode)
{
    kitCall();
    const QString file = kitPath(path);
    if (file.isEmpty())
        fail(QStringLiteral("a library definition list needs a path"));
    // 'r' reads the list, 'a' reads it and holds the update lock, and 'w' starts an empty list to
    // be written.
    if (mode != 'r' && mode != 'a' && mode != 'w')
        fail(QStringLiteral("invalid open mode '%1' for a library definition list").arg(QChar::fromLatin1(mode)));
    oaLibDefList *list = find(toKitPath(file));
    // Mode 'w' ignores what the file holds: the list is emptied and onDisk cleared, so unsaved()
    // is true and the lock stays held until a save.
    if (mode == 'w') {
        const bool made = !list;
        if (made)
            list = LibDefListState::make(file);
        try {
            takeUpdateLock(list, file);
        } catch (...) {
            // A list made by this call is taken out of the registry again when the lock cannot be
            // had, so a refused open leaves no empty entry behind.
            if (made)
                kit().lists.erase(file);
            throw;
        }
        LibDefListState &s = list->state();
        for (oaLibDefListMem *m : s.members)
            m->markDead();
        s.members.clear();
        s.file = LibDefs();
        s.file.path = file;
        s.mode = 'w';
        s.onDisk.reset();
        return list;
    }
    if (!QFileInfo(file).isFile())
        fail(QStringLiteral("no library definition file at %1").arg(file));
    if (!list)
        list = LibDefListState::make(file);
    // Locked before the read: the list's later save writes back nothing older than what it read.
    const bool locked = mode == 'a' && takeUpdateLock(list, file);
    try {
        list->state().read(list);
    } catch (...) {
        // Only a lock taken by this call is released; a lock held from an earlier update stays.
        if (locked)
            releaseUpdateLock(list);
        throw;
    }
    // The mode changes only after a successful read, and a later 'r' open does not lower an
    // earlier 'a' or 'w'.
    if (mode == 'a')
        list->state().mode = 'a';
    return list;
}

oaLibDefList *oaLibDefList::find(const oaString &path)
{
    kitCall();
    const auto it = kit().lists.find(kitPath(path));
    return it == kit().lists.end() ? nullptr : it->second.get();
}

void oaLibDefList::getPath(oaString &out) const
{
    kitCall();
    out = toKitPath(d->file.path);
}

// Gives the same text as getPath.
void oaLibDefList::getFullPath(oaString &out) const
{
    kitCall();
    out = toKitPath(d->file.path);
}

oaCollection<oaLibDefListMem> oaLibDefList::getMembers()
{
    kitCall();
    return oaCollection<oaLibDefListMem>(&d->members);
}

void oaLibDefList::save()
{
    kitCall();
    if (d->mode != 'w' && d->mode != 'a')
        fail(QStringLiteral("library definition list %1 was opened for reading").arg(d->file.path));
    // When nothing is unsaved and another writer replaced the file, beginUpdate rereads it first,
    // and the write then puts back what was read.
    d->beginUpdate(this);
    if (!d->file.saveLibDefs()) {
        // After a failed write the changes are still unsaved, so settle keeps the lock unless
        // there was nothing to write.
        d->settle(this);
        fail(QStringLiteral("cannot write the library definition file %1").arg(d->file.path));
    }
    // The written text becomes onDisk, so unsaved() turns false and settle releases the lock.
    d->onDisk = d->file.serialized();
    d->settle(this);
}

oaLibDef *oaLibDef::create(oaLibDefList *list, const oaScalarName &name, const oaString &path, const oaString &, int,
                           const void *, oaLibDefListMem *)
{
    kitCall();
    if (!list)
        fail(QStringLiteral("no library definition list given"));
    LibDefListState &s = list->state();
    if (s.mode != 'w' && s.mode != 'a')
        fail(QStringLiteral("library definition list %1 was opened for reading").arg(s.file.path));
    const QString libName = name.kitText();
    const QString dir = kitPath(path);
    // The update begins before the duplicate check, so the check sees a list reread from another
    // writer's file.
    s.beginUpdate(list);
    try {
        for (oaLibDefListMem *m : s.members) {
            const auto *def = m->getType() == oacLibDefType ? static_cast<const oaLibDef *>(m) : nullptr;
            // Members marked dead by a reread are ignored: only a live definition of the same name
            // refuses the new one.
            if (def && def->isValid() && def->name == name)
                fail(QStringLiteral("library \"%1\" is defined already in %2").arg(libName, s.file.path));
        }
        // Only a definition that reads back as written goes into the file.
        if (!LibDefs::canDefine(libName, dir))
            fail(QStringLiteral("cannot define library \"%1\" at \"%2\": the name or path does not fit a library "
                                "definition file")
                     .arg(libName, dir));
    } catch (...) {
        s.settle(list); // a refused definition leaves no other session waiting
        throw;
    }
    // The new line makes the file differ from onDisk, so the lock taken above stays held until
    // save.
    LibDefsLine line;
    line.kind = LibDefsLineKind::Define;
    line.name = libName;
    line.path = dir;
    line.pathText = dir;
    s.file.lines.append(line);
    // insert replaces any earlier directory for the name in the definitions map.
    s.file.definitions.insert(libName, dir);
    auto def = std::make_unique<oaLibDef>();
    def->name = name;
    def->path = toKitPath(dir);
    oaLibDef *raw = def.get();
    s.addMember(list, std::move(def));
    return raw;
}

void oaLibDefListMem::destroy()
{
    kitCall();
    if (!isValid() || !list)
        fail(QStringLiteral("the library definition list member is no longer valid"));
    LibDefListState &s = list->state();
    if (s.mode != 'w' && s.mode != 'a')
        fail(QStringLiteral("library definition list %1 was opened for reading").arg(s.file.path));
    // A reread of a list another writer changed drops this member with the others.
    s.beginUpdate(list);
    // Members stand for the list's DEFINE, INCLUDE and SOFTINCLUDE lines, in order.
    const auto at = std::find(s.members.begin(), s.members.end(), this);
    if (at == s.members.end()) {
        s.settle(list);
        fail(QStringLiteral("the library definition list member is no longer valid"));
    }
    // nth is the member's position, and the loop counts only member-making lines. For members
    // [DEFINE a, INCLUDE x, DEFINE b], destroying b gives nth 2: a takes it to 1, x takes it to 0,
    // and b's line is removed. Lines of other kinds are skipped.
    qsizetype nth = at - s.members.begin();
    for (qsizetype i = 0; i < s.file.lines.size(); ++i) {
        const LibDefsLineKind kind = s.file.lines.at(i).kind;
        if (kind != LibDefsLineKind::Define && kind != LibDefsLineKind::Include && kind != LibDefsLineKind::SoftInclude)
            continue;
        if (nth-- == 0) {
            s.file.lines.removeAt(i);
            break;
        }
    }
    s.members.erase(at);
    if (getType() == oacLibDefType) {
        // The list's own lines of the name give its directory again, the last one winning.
        const QString libName = static_cast<oaLibDef *>(this)->name.kitText();
        s.file.definitions.remove(libName);
        for (const LibDefsLine &line : s.file.lines)
            if (line.kind == LibDefsLineKind::Define && line.name == libName)
                s.file.definitions.insert(libName, line.path);
    }
    // The object stays owned, so the caller's pointer remains usable and reports itself invalid.
    markDead();
    // Taking back what was added since the last save leaves nothing to write: the update ends.
    s.settle(list);
}

} // namespace OpenAccess_4
