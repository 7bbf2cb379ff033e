// Test helper: ordinary users of one group sharing a library, as project groups share theirs: folders
// group-writable and set-group-id, each user with a umask of their own. A test run as root (as CI may
// run it) acts as two such users in forked children. Run as anyone else it can only be itself; it
// then stands for another member's file by taking away its own write access to it.
#pragma once

#include "ForkedChildren.h"

#include <diZedeLib/writer/FileUpdateLock.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace oatest {

// The project group and two of its members: ids that no account of the machine needs to have.
constexpr gid_t kProjectGroup = 47000;
constexpr uid_t kProjectMembers[] = {47001, 47002};

// Whether forked children can become the group's members (else they stay the test's user).
inline bool actsAsProjectMembers() { return ::geteuid() == 0; }

// Shares the folder root with the group: root and every folder below it group-writable and
// set-group-id, every file group-writable, all of it the group's; the folders above root let
// everyone pass (a temporary folder is made for its owner only).
inline void shareWithProjectGroup(const QString &root)
{
    const auto share = [](const QString &path, bool folder) {
        const QByteArray name = QFile::encodeName(path);
        if (actsAsProjectMembers() && ::lchown(name.constData(), uid_t(-1), kProjectGroup) != 0)
            return;
        if (!QFileInfo(path).isSymLink())
            ::chmod(name.constData(), folder ? 02775 : 0664);
    };
    share(root, true);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        share(path, it.fileInfo().isDir() && !it.fileInfo().isSymLink());
    }
    for (QString up = QFileInfo(root).absolutePath(); up != QLatin1String("/"); up = QFileInfo(up).absolutePath()) {
        struct stat st {};
        const QByteArray name = QFile::encodeName(up);
        if (::stat(name.constData(), &st) == 0 && st.st_uid == ::geteuid())
            ::chmod(name.constData(), (st.st_mode & 07777) | 0055);
    }
}

// Becomes member `member` (0 or 1) of the project group with the umask given: for a forked child,
// which never becomes root again. Without root, only the umask is set. False when it fails.
inline bool becomeProjectMember(int member, mode_t umaskBits)
{
    ::umask(umaskBits);
    if (!actsAsProjectMembers())
        return true;
    const gid_t groups[] = {kProjectGroup};
    return ::setgroups(1, groups) == 0 && ::setgid(kProjectGroup) == 0 && ::setuid(kProjectMembers[member]) == 0;
}

// The file at path as another member's file looks to the test's user: readable, not writable. As
// root the file is another member's already (and root would write it whatever its permissions).
inline void asAnotherMembersFile(const QString &path)
{
    if (!actsAsProjectMembers())
        ::chmod(QFile::encodeName(path).constData(), 0444);
}

// Runs body as member `member` with the umask given, in a forked child; what became of it, as
// runChildrenAtOnce says (101 when the child could not become the member).
inline std::string runAsProjectMember(int member, mode_t umaskBits, const std::function<int()> &body)
{
    return runChildrenAtOnce(1, [&](int) { return becomeProjectMember(member, umaskBits) ? body() : 101; }).front();
}

// Runs holder as member 0 (umask given) in a forked child until it calls ready() (or ends), then
// other as member 1 (umask 022) in a second child, while the holder goes on; waits for both. What
// became of each, in that order, as runChildrenAtOnce says.
inline std::vector<std::string>
runWhileAnotherMemberHolds(mode_t holderUmask, const std::function<int(const std::function<void()> &)> &holder,
                           const std::function<int()> &other)
{
    std::vector<std::string> results(2, "no child");
    int ready[2];
    if (::pipe(ready) != 0)
        return results;
    const pid_t pid = startChild([&] {
        ::close(ready[0]);
        const auto signalReady = [&] {
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1)
                _exit(102);
        };
        return becomeProjectMember(0, holderUmask) ? holder(signalReady) : 101;
    });
    ::close(ready[1]);
    char byte = 0;
    const ssize_t held = pid > 0 ? ::read(ready[0], &byte, 1) : 0; // 0: the holder ended first
    ::close(ready[0]);
    if (held == 1)
        results[1] = runAsProjectMember(1, 022, other);
    results[0] = waitForChild(pid);
    return results;
}

// Where the update lock of file keeps its sibling (oa::FileUpdateLock; file is no link).
inline QString lockSibling(const QString &file)
{
    const QFileInfo info(file);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
}

// How member 0 stands at a file's update lock while member 1 writes the file.
enum class OtherMemberAtTheLock {
    Holds,                  // it holds the lock, and changes the file itself meanwhile
    KilledWhileHoldingIt,   // it was killed while it held the lock: the lock's sibling stays
    LeftItFromAnOlderBuild, // an older build made the sibling under the member's umask 022 and left it
};

inline const char *describe(OtherMemberAtTheLock how)
{
    switch (how) {
    case OtherMemberAtTheLock::Holds: return "another member holds the lock";
    case OtherMemberAtTheLock::KilledWhileHoldingIt: return "a member was killed while it held the lock";
    case OtherMemberAtTheLock::LeftItFromAnOlderBuild: return "an older build left the lock's sibling";
    }
    return "?";
}

// Member 1 runs write (its exit code, 0 for success) with member 0 at the update lock of file as how
// says. One that holds the lock (made under holderUmask) calls change() a moment after the write
// began, while it still holds it: a write that does not wait for the lock reads the file before that
// change. What became of member 1 ("exit 0": the write succeeded); what went wrong with member 0
// instead, when something did.
inline std::string writeBesideAnotherMember(OtherMemberAtTheLock how, mode_t holderUmask, const QString &file,
                                            const std::function<bool()> &change, const std::function<int()> &write)
{
    const QString sibling = lockSibling(file);
    switch (how) {
    case OtherMemberAtTheLock::Holds: {
        const std::vector<std::string> results = runWhileAnotherMemberHolds(
            holderUmask,
            [&](const std::function<void()> &ready) {
                const oa::FileUpdateLock lock(file);
                if (!lock.locked())
                    return 1;
                asAnotherMembersFile(sibling);
                ready();
                ::usleep(300 * 1000);
                return change() ? 0 : 2;
            },
            write);
        return results[0] == "exit 0" ? results[1] : "holder: " + results[0];
    }
    case OtherMemberAtTheLock::KilledWhileHoldingIt: {
        const std::string holder = runAsProjectMember(0, 022, [&] {
            const oa::FileUpdateLock lock(file);
            asAnotherMembersFile(sibling);
            return lock.locked() ? ::raise(SIGKILL) : 1;
        });
        if (holder != "signal 9" || !QFileInfo::exists(sibling))
            return "holder: " + holder;
        return runAsProjectMember(1, 022, write);
    }
    case OtherMemberAtTheLock::LeftItFromAnOlderBuild: {
        const std::string maker = runAsProjectMember(0, 022, [&] {
            const int fd = ::open(QFile::encodeName(sibling).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            asAnotherMembersFile(sibling);
            return fd >= 0 && ::close(fd) == 0 ? 0 : 1;
        });
        if (maker != "exit 0")
            return "holder: " + maker;
        return runAsProjectMember(1, 022, write);
    }
    }
    return "no such case";
}

constexpr OtherMemberAtTheLock kOtherMembersAtTheLock[] = {OtherMemberAtTheLock::Holds,
                                                           OtherMemberAtTheLock::KilledWhileHoldingIt,
                                                           OtherMemberAtTheLock::LeftItFromAnOlderBuild};

} // namespace oatest
