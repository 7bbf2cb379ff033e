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
    for (;;) {
        const int fd = ::open(lockFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            m_error = QStringLiteral("cannot lock %1 (%2): %3").arg(path, m_lockPath, qt_error_string(errno));
            return;
        }
        int locked = 0;
        do
            locked = ::flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            m_error = QStringLiteral("cannot lock %1 (%2): %3").arg(path, m_lockPath, qt_error_string(errno));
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
