// One read-modify-write of a file at a time, across processes: the lock that writers of a shared file
// (lib.defs, a cell's data side file) hold while they read it, change it and replace it.
#pragma once

#include <QString>

namespace oa {

// The file that replacing path writes: the end of path's chain of symbolic links (absolute), so that
// a link stays a link and its target is replaced; path itself when it is no link. commitFile writes
// there, and the lock of an update of path lies beside it.
QString replacedFilePath(const QString &path);

// While one lives, it holds an exclusive advisory lock on updates of the file at path: any other
// holder of the same lock, in this process or another one, waits until it ends. Only writers that
// take it are kept apart; readers need none, since the file is always replaced whole.
//
// The lock is taken on a hidden sibling ".NAME.lock" beside the file that path resolves to, not on
// the file itself: an update replaces the file by renaming a new one over it, so a lock on the file
// would stay with the old one while the next writer locked the new one. The sibling is removed when
// the lock ends, so nothing is left beside the file; a waiter that was handed the lock of a sibling
// removed meanwhile finds another file (or none) at its path and takes the lock again there.
// Libraries are shared by groups of users: every writer that may replace the file (write into its
// directory) can take the lock, whoever made or left the sibling. It is made with the directory's
// group and read-write permissions, and opened read-only where it cannot be written; a sibling left
// by a writer that died is locked as any other (the lock died with it).
// flock, not fcntl: an fcntl lock belongs to the process, so it neither keeps two updates of one
// process apart nor survives the closing of any other descriptor of the lock file.
class FileUpdateLock {
public:
    // Waits for the lock. The directory of the file must exist (nothing is created for the lock but
    // the sibling); when the lock cannot be taken, locked() is false and error() tells why.
    explicit FileUpdateLock(const QString &path);
    ~FileUpdateLock();
    FileUpdateLock(const FileUpdateLock &) = delete;
    FileUpdateLock &operator=(const FileUpdateLock &) = delete;

    bool locked() const { return m_fd >= 0; }
    const QString &error() const { return m_error; }

private:
    int m_fd = -1;
    QString m_lockPath;
    QString m_error;
};

} // namespace oa
