// What every save operation shares: a step runs only inside an active save and ends through the
// failure lines, and the begin of a save empties the block it rewrites.
#pragma once

#include "kit/KitFailures.h"
#include "save/SaveSession.h"

#include <QtCore/QString>

#include <vector>

namespace oalink {

// Every object the collection gives, destroyed (the kit keeps destroyed objects until the close,
// so the collection is walked first and changed after).
template <class T, class Destroy>
void destroyAll(const OpenAccess_4::oaCollection<T> &collection, Destroy destroy)
{
    std::vector<T *> all;
    OpenAccess_4::oaIter<T> it(collection);
    while (T *object = it.getNext())
        all.push_back(object);
    for (T *object : all)
        if (object->isValid())
            destroy(object);
}

// What a save step needs of the plug-in object: the save in progress and the host's error report.
class SaveOwner
{
public:
    // Null between saves, and after a begin that failed.
    virtual SaveSession *activeSave() const = 0;
    // Sends the host's reportError(text, level, "").
    virtual void reportSaveError(const QString &text, int level) = 0;

protected:
    ~SaveOwner() = default;
};

// The begin of a save, which opens design (body sets it) and empties what it rewrites: a begin
// that fails closes the design unsaved, so no later saveClose writes it half emptied; the failure
// passes on.
template <class Body>
void closeDesignOnFailure(OpenAccess_4::oaDesign *&design, Body &&body)
{
    try {
        body();
    } catch (...) {
        if (design)
            runSilently([&] {
                if (design->isOpen())
                    design->close();
            });
        throw;
    }
}

// A save's failure reaches the host too, with the text its line prints: a lost object as one report,
// a lost cell (the begin or the close failed) after "Aborted.", as the loads report theirs.
enum class SaveLoss { Object, Cell };
void reportSaveFailure(SaveOwner *plugin, const Failure &failure, SaveLoss loss);

// A save operation: a failure is printed with the operation's name and reported to the host.
template <class Body>
bool runSaveReported(SaveOwner *plugin, const char *operation, SaveLoss loss, Body &&body)
{
    Failure failure;
    if (runCaught(body, &failure))
        return true;
    printOperationFailure(operation, failure);
    reportSaveFailure(plugin, failure, loss);
    return false;
}

// A step of a save goes into the save in progress, which body is given; without one (no begin, or
// a begin that failed) there is nothing to add to. A failure is printed in the operation's own
// line, reported, and the save goes on.
template <class Body>
void saveStep(SaveOwner *plugin, const char *operation, Body &&body)
{
    SaveSession *save = plugin->activeSave();
    if (!save || !save->block)
        return;
    runSaveReported(plugin, operation, SaveLoss::Object, [&] { body(*save); });
}

} // namespace oalink
