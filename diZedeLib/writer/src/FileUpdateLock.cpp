// The advisory lock across one read-modify-write of a file that is replaced whole.
#include <diZedeLib/writer/FileUpdateLock.h>

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace oa {

namespace {

// Links deeper than this are taken for a loop: the path is then kept as it is.
constexpr int kMaxLinkDepth = 64;

// Whether the descriptor still holds the file that path names now (false when path names none).
bool holdsFileAt(int fd, const QByteArray &path)
{
    struct stat held {};
    struct stat now {};
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &now) == 0 && held.st_dev == now.st_dev &&
           held.st_ino == now.st_ino;
}

// Gives the sibling the directory's group (a set-group-id directory has given it already) and its
// read and write permissions, whatever the creator's umask. A creator outside that group leaves it
// its own: other members then open it read only.
void shareLikeTheDirectory(int fd, const struct stat &dir)
{
    if (::fchown(fd, uid_t(-1), dir.st_gid) != 0) {
        // Not a member of the directory's group: nothing more to give.
    }
    ::fchmod(fd, dir.st_mode & 0666);
}

// Makes the sibling at lockFile: readable and writable by everyone who may write its directory (and
// so may replace the file it guards), so that any writer of a shared library can take the lock after
// any other. It is made under a temporary name and linked into place, so no one opens it before its
// permissions are set; on a file system without hard links it is made in place. False with errno
// set; EEXIST when another process made one first.
bool createSibling(const QByteArray &lockFile, const QByteArray &directory)
{
    struct stat dir {};
    if (::stat(directory.constData(), &dir) != 0)
        return false;
    QByteArray temporary = lockFile + ".XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    shareLikeTheDirectory(fd, dir);
    const bool linked = ::link(temporary.constData(), lockFile.constData()) == 0;
    const int error = errno;
    ::unlink(temporary.constData());
    ::close(fd);
    if (linked || (error != EPERM && error != EOPNOTSUPP && error != ENOSYS)) {
        errno = error;
        return linked;
    }
    fd = ::open(lockFile.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, dir.st_mode & 0666);
    if (fd < 0)
        return false;
    shareLikeTheDirectory(fd, dir);
    ::close(fd);
    return true;
}

// Opens the sibling at lockFile, making it when there is none. Read and write where the process may
// write it, else read only: flock needs no write access, so a sibling another user left (made by an
// older build under its umask, or by a writer that was killed while it held the lock) never keeps a
// writer out. A link there is refused, never followed. -1 with errno set when it cannot be opened.
int openSibling(const QByteArray &lockFile, const QByteArray &directory)
{
    for (;;) {
        int fd = ::open(lockFile.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            fd = ::open(lockFile.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        if (!createSibling(lockFile, directory) && errno != EEXIST)
            return -1;
    }
}

} // namespace

QString replacedFilePath(const QString &path)
{
    QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    for (int depth = 0; info.isSymLink(); ++depth) {
        if (depth == kMaxLinkDepth)
            return path;
        info.setFile(info.symLinkTarget());
    }
    return info.absoluteFilePath();
}

FileUpdateLock::FileUpdateLock(const QString &path)
{
    const QFileInfo target(replacedFilePath(path));
    m_lockPath = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".lock");
    const QByteArray lockFile = QFile::encodeName(m_lockPath);
    const QByteArray directory = QFile::encodeName(target.absolutePath());
    const auto fail = [&] {
        m_error = QStringLiteral("cannot lock %1 (%2): %3").arg(path, m_lockPath, qt_error_string(errno));
    };
    for (;;) {
        const int fd = openSibling(lockFile, directory);
        if (fd < 0) {
            fail();
            return;
        }
        int locked = 0;
        do
            locked = ::flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            fail();
            ::close(fd);
            return;
        }
        if (holdsFileAt(fd, lockFile)) {
            m_fd = fd;
            return;
        }
        // The holder before removed this sibling while we waited: its lock guards nothing any more.
        ::close(fd);
    }
}

FileUpdateLock::~FileUpdateLock()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so that no one can lock it after it is gone from the directory.
    ::unlink(QFile::encodeName(m_lockPath).constData());
    ::close(m_fd);
}

} // namespace oa
