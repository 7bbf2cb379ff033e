// Bounded reads of small files (lib.defs, .oalib, master.tag).
#include <oaLibraries/FileHead.h>

#include <diZedeLib/FileBytes.h>

QByteArray readFileHead(const QString &file, qint64 maxBytes, QIODevice::OpenMode mode, bool *ok)
{
    oa::FileBytes read = oa::readSmallFileBytes(file, maxBytes);
    *ok = read.error.isEmpty();
    // As a text device reads it: without carriage returns.
    if (*ok && (mode & QIODevice::Text))
        read.bytes.removeIf([](char c) { return c == '\r'; });
    return read.bytes;
}
