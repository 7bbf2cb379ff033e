// Files read whole with the few system calls that takes: open, one status query (none for a small
// file), the reads, close.
// A cell that places many masters reads a design file and a master.tag for each, so the calls a
// buffered file class adds (more status queries, a read per buffer) are a good part of its open.
#pragma once

#include <QByteArray>
#include <QString>

namespace oa {

struct FileBytes {
    QByteArray bytes;     // at most the limit that was asked for
    qint64 statedSize = 0;  // the size the file gave when it was opened (0 when it gives none)
    bool more = false;    // the file holds more than the limit
    bool missing = false; // there is no file at the path (as a status query of it would fail)
    bool notRegular = false; // readRegularFileBytes: what is at the path is no regular file
    QString error;        // why it could not be read, in the system's words; empty when it was
};

// The bytes of path, at most maxBytes of them. With refuseLarger nothing is read from a file whose
// stated size is over the limit (more is set). A directory is an error.
FileBytes readFileBytes(const QString &path, qint64 maxBytes, bool refuseLarger = false);

// The same, with nothing read that is not a regular file (a directory, a named pipe, a device): such
// a path gives an error and notRegular. Larger files are refused. Its open asks what it opened, so
// a caller needs no status query of the path before.
FileBytes readRegularFileBytes(const QString &path, qint64 maxBytes);

// The same for a file of a few lines (a tag, a library's marker file), read without its status:
// open, a read, close. A read that gives less than asked ends it, as it ends a regular file (a
// directory gives an error); statedSize stays 0.
FileBytes readSmallFileBytes(const QString &path, qint64 maxBytes);

} // namespace oa
