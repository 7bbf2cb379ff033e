// The design file's string table and the fixed header section and stored blocks around it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace oa {

constexpr quint32 kStringTablePage = 131072;
constexpr int kHeaderSectionSize = 1416;

// Appends one string table to image and answers each name's offset in its data area (equal UTF-8
// texts share one offset; a string never straddles a 128 KiB page unless it is longer than a page).
// Allocated size of the data area for `used` bytes; the table holds capacity / 128 KiB + 1 page words.
quint64 stringTableCapacity(quint64 used);
void buildUtf8StringTable(QList<quint64> &offsets, QByteArray &image, const QList<QString> &names);
// The same with the data area starting with an earlier table's data (its strings keep their offsets;
// existingFillers: its page words); a name found there shares that offset.
void buildUtf8StringTable(QList<quint64> &offsets, QByteArray &image, const QList<QString> &names,
                          const QByteArray &existing, const QList<quint32> &existingFillers);

// The 1,416-byte header section with the time fields set to `seconds`.
QByteArray headerSection(quint64 seconds);
// The same with the current time, read once.
QByteArray writeHeaderTimeStamps();

// Minimal complete table blocks of the fixed sizes the file layout expects.
QByteArray storedOccurrenceTable(); // 996 bytes
QByteArray storedBlockTable();      // 680 bytes, design box at 388..403
QByteArray storedModuleTable();     // 941 bytes
QByteArray storedEmptyNameTable();  // 256 bytes, no entry
constexpr int kBlockTableBoxOffset = 388;

} // namespace oa
