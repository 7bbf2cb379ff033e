// Test helpers: where the real sample files are, and reading a file whole.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace oatest {

// The aureo-pdk folder of the shared samples, or empty when absent.
QString samplesRoot();
// Every database file (*.oa, tech.db, data.dm, lib.db) under root, sorted.
QStringList databaseFiles(const QString &root);
QByteArray readFile(const QString &path);

} // namespace oatest
