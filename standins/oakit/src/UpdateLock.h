// The locks kit objects hold across their read-modify-write of a shared file: a library definition
// list or a data side file opened for update. Other processes (and the native plug-in) that update
// the same file wait until the holder is done, so no one writes back a file read before another's
// write.
#pragma once

#include "KitState.h"

#include <QtCore/QFileInfo>

namespace OpenAccess_4::oakit {

// The file a lock of updates of file guards, as one key per file on disk: the end of its links, in
// its directory's canonical path.
inline QString updateLockTarget(const QString &file)
{
    const QFileInfo target(oa::replacedFilePath(file));
    const QString dir = QFileInfo(target.absolutePath()).canonicalFilePath();
    return (dir.isEmpty() ? target.absolutePath() : dir) + QLatin1Char('/') + target.fileName();
}

inline bool holdsUpdateLock(const oaObject *holder) { return kit().updateLocks.count(holder) > 0; }

// Takes the lock of updates of file for holder, waiting while another process holds it. False when
// holder holds it already (nothing to take), true when taken now. Throws when it cannot be taken, and
// when another object of this process holds it: a second lock of one file in one process would wait
// for itself for ever.
inline bool takeUpdateLock(const oaObject *holder, const QString &file)
{
    if (holdsUpdateLock(holder))
        return false;
    const QString target = updateLockTarget(file);
    for (const auto &held : kit().updateLocks)
        if (held.second.target == target)
            fail(QStringLiteral("%1 is being updated already (as %2)").arg(file, held.second.file));
    auto lock = std::make_unique<oa::FileUpdateLock>(file);
    if (!lock->locked())
        fail(lock->error());
    kit().updateLocks[holder] = HeldUpdateLock{file, target, std::move(lock)};
    return true;
}

// Ends holder's update: other processes may update the file again.
inline void releaseUpdateLock(const oaObject *holder) { kit().updateLocks.erase(holder); }

} // namespace OpenAccess_4::oakit
