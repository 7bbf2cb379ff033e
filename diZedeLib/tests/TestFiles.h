// Test helpers: the database files of a folder, and reading a file whole (the kit: SampleKit.h).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "SampleKit.h"

namespace oatest {

// Every database file (*.oa, tech.db, data.dm, lib.db) under root, sorted.
QStringList databaseFiles(const QString &root);
QByteArray readFile(const QString &path);

} // namespace oatest
