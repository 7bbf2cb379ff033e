// The first bytes of a small file, read without reserving the whole limit up front.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

// At most maxBytes from the start of the file; *ok tells whether it could be opened. (A plain
// QIODevice::read(maxBytes) reserves maxBytes before it reads: a generous limit would cost that much
// memory on every call, and ".oalib" is read on every name mapping.)
QByteArray readFileHead(const QString &file, qint64 maxBytes, QIODevice::OpenMode mode, bool *ok);
