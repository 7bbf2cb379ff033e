// The kit's process-wide state (one copy per binary that links the kit) and its shared helpers.
#pragma once

#include <oakit/oaKit.h>

#include <diZedeLib/writer/FileUpdateLock.h>

#include <QtCore/QHash>
#include <QtCore/QString>

#include <map>
#include <memory>
#include <vector>

namespace OpenAccess_4::oakit {

// What the installed kit release offers; defined once per build of a client.
struct KitRelease
{
    const char *name;        // "22.62"
    oaUInt4 kitMajor;        // 22
    oaUInt4 kitMinor;        // 62
    oaUInt4 build;           // build number of the packages
    oaUInt4 apiMajor;        // interface revision offered
    oaUInt4 apiMinor;
    int instClassNumber;     // the Tcl binding's number of the instance class
    bool hasPcellObserver;   // the Tcl binding installs a parameterised-cell observer
};
const KitRelease &installedRelease();

// Every public kit operation starts here: it counts the call, fires an armed fault and refuses
// to run before oaDesignInit (which itself only counts).
void kitCall();
void countCall();
[[noreturn]] void fail(const QString &message);
[[noreturn]] void failLang(const QString &message);

// A kit path: "\" taken as "/", relative paths made absolute, cleaned. A client's path is the bytes
// the file system names the file by (QFile::encodeName); bytes that do not decode back to the same
// bytes name no file the kit can reach, and throw.
QString kitPath(const oaString &path);
QString kitPath(const QString &path);
// A path the kit gives back: the file system's bytes of it.
oaString toKitPath(const QString &path);
oaString toKitString(const QString &text);

// A name that can name a directory of a library (same rule as the native plug-in's).
void requireDirectoryName(const QString &what, const QString &name);

// The lock of one update of a file (oa::FileUpdateLock), held by the kit object that updates it.
struct HeldUpdateLock
{
    QString file;   // as the holder names it
    QString target; // the file the lock guards, its directory canonical: one key per file on disk
    std::unique_ptr<oa::FileUpdateLock> lock;
};

struct Kit
{
    // Declared first so it outlives every object that may carry a Tcl handle.
    QHash<quint32, oaObject *> tclHandles;
    quint32 nextTclHandle = 1;

    bool initialised = false;
    oaUInt4 initMajor = 0, initMinor = 0;

    std::vector<std::unique_ptr<oaLib>> libs;      // every library ever opened; closed ones stay
    QHash<QString, oaLib *> openLibs;              // by name
    std::map<QString, std::unique_ptr<oaLibDefList>> lists; // by absolute path
    oaLibDefList *topList = nullptr;

    std::vector<std::unique_ptr<oaDesign>> designs; // every design object; closed ones are reused
    QHash<QString, oaDesign *> designIndex;         // by library, cell, view and parameters
    std::vector<std::unique_ptr<oaTech>> techs;
    std::map<QString, std::unique_ptr<oaDMData>> dmData; // by file
    std::map<const oaObject *, HeldUpdateLock> updateLocks; // by holder (src/UpdateLock.h)
    std::map<QString, std::unique_ptr<oaViewType>> viewTypes;
    std::map<QByteArray, std::unique_ptr<oaPcellLink>> evaluators;
};
Kit &kit();

oaLib *openLibNamed(const QString &name);
// Tells the Tcl binding's parameterised-cell observer (22.62 kits) that a super-master was opened.
void notifyPcellObserver(const QString &lib, const QString &cell, const QString &view);
// The open library of that name or a throw naming it.
oaLib *requireLib(const oaScalarName &name);

} // namespace OpenAccess_4::oakit
