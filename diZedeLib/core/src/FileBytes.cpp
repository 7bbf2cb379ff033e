// Whole-file reads straight into the caller's buffer.
#include <diZedeLib/FileBytes.h>

#include <diZedeLib/ImageBuffers.h>
#include <diZedeLib/LargePages.h>

#include <QFile>
#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace oa {

namespace {

// Reads until n bytes are in or the file ends; -1 on an error (errno set). With settled bytes in,
// a read that falls short ends it: a regular file gives less than asked only at its end (or when a
// signal cuts a read short, and then the file holds at least what it stated).
qint64 readInto(int fd, char *data, qint64 n, qint64 settled = -1)
{
    qint64 got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, data + got, size_t(n - got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        got += r;
        if (settled >= 0 && got >= settled && got < n)
            break;
    }
    return got;
}

// Reads what follows through a small buffer of our own, so that neither the limit is allocated up
// front nor a buffer grown (and copied) to hear that nothing follows; one byte past the limit tells
// whether there is more. With shortReadEnds a read that gives less than asked ends the file, as it
// does a regular file; else only a read that gives nothing does.
void readPieces(int fd, FileBytes &file, qint64 maxBytes, bool shortReadEnds)
{
    char piece[4096];
    for (bool ended = false; !ended;) {
        const qint64 room = maxBytes - file.bytes.size();
        const qint64 want = room > 0 ? qMin<qint64>(sizeof piece, room) : 1;
        const qint64 got = readInto(fd, piece, want, shortReadEnds ? 0 : -1);
        if (got < 0) {
            file.error = qt_error_string(errno);
            file.bytes.clear();
            return;
        }
        ended = got < want;
        if (room <= 0) {
            file.more = got > 0;
            return;
        }
        file.bytes.append(piece, got);
    }
}

int openToRead(const QString &path, FileBytes &file, int flags = 0)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) {
        const int error = errno;
        file.error = qt_error_string(error);
        // The usual answers say it at once; any other (a file we may not read) asks the status.
        struct stat status;
        file.missing = error == ENOENT || error == ENOTDIR || ::stat(name.constData(), &status) != 0;
    }
    return fd;
}

// readFileBytes, and with regularOnly readRegularFileBytes.
FileBytes readBytes(const QString &path, qint64 maxBytes, bool refuseLarger, bool regularOnly)
{
    FileBytes file;
    // Without waiting: a named pipe opened to be read would wait for a writer.
    const int fd = openToRead(path, file, regularOnly ? O_NONBLOCK : 0);
    if (fd < 0)
        return file;
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        file.error = qt_error_string(errno);
        return file;
    }
    if (S_ISDIR(status.st_mode)) {
        file.error = QStringLiteral("file to open is a directory");
        file.notRegular = regularOnly;
        return file;
    }
    if (regularOnly && !S_ISREG(status.st_mode)) {
        file.error = QStringLiteral("not a regular file");
        file.notRegular = true;
        return file;
    }
    file.statedSize = S_ISREG(status.st_mode) ? qint64(status.st_size) : 0;
    if (refuseLarger && file.statedSize > maxBytes) {
        file.more = true;
        return file;
    }
    bool ended = false;
    // A file of known size is read at once into a buffer of that size, one kept from an earlier
    // read where one fits (fresh memory costs a page fault every 4 KiB on every open). Into fresh
    // memory the kernel's copy is the first touch of every page: in large pages that is a few faults
    // instead of one per 4 KiB. One byte more is asked for: a file that ends where it said is then
    // read in one call, without a second one to hear its end.
    if (const qint64 known = qMin(file.statedSize, qMax<qint64>(maxBytes, 0)); known > 0) {
        file.bytes = takeImageBuffer(known + 1);
        adviseLargePages(file.bytes.constData(), known);
        const qint64 got = readInto(fd, file.bytes.data(), known + 1, known);
        if (got < 0) {
            file.error = qt_error_string(errno);
            file.bytes.clear();
            return file;
        }
        ended = got <= known;
        if (!ended && known == maxBytes) {
            file.bytes.truncate(known);
            file.more = true;
            return file;
        }
        file.bytes.truncate(got);
    }
    // What follows: a file that grew, or one that states no size (and may give less than asked
    // before its end).
    if (!ended)
        readPieces(fd, file, maxBytes, false);
    return file;
}

} // namespace

FileBytes readFileBytes(const QString &path, qint64 maxBytes, bool refuseLarger)
{
    return readBytes(path, maxBytes, refuseLarger, false);
}

FileBytes readRegularFileBytes(const QString &path, qint64 maxBytes)
{
    return readBytes(path, maxBytes, true, true);
}

FileBytes readSmallFileBytes(const QString &path, qint64 maxBytes)
{
    FileBytes file;
    const int fd = openToRead(path, file);
    if (fd < 0)
        return file;
    readPieces(fd, file, maxBytes, true);
    ::close(fd);
    return file;
}

} // namespace oa
