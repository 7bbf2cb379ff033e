// Damage outside a data side file's property table, made in its table of contents: the cases every
// writer of side files (the plug-in, the kit stand-in) must refuse to rewrite.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstring>

namespace oatest {

// The three arrays of a table-of-contents slot (little-endian, as the kit's files are).
enum class TocField { Id, Offset, Size };

// Where a field of the first TOC slot with dataID lies in the file's bytes, -1 when none does.
inline qsizetype tocFieldAt(const QByteArray &file, quint64 dataID, TocField field)
{
    quint32 count = 0;
    if (file.size() < 24)
        return -1;
    std::memcpy(&count, file.constData() + 20, sizeof count);
    for (quint32 slot = 0; slot < count && 24 + 24 * qsizetype(count) <= file.size(); ++slot) {
        quint64 id = 0;
        std::memcpy(&id, file.constData() + 24 + 8 * slot, sizeof id);
        if (id == dataID)
            return 24 + 8 * (qsizetype(field) * count + slot);
    }
    return -1;
}

inline quint64 tocField(const QByteArray &file, quint64 dataID, TocField field)
{
    quint64 value = 0;
    const qsizetype at = tocFieldAt(file, dataID, field);
    if (at >= 0)
        std::memcpy(&value, file.constData() + at, sizeof value);
    return value;
}

// The file with that field of the section set to value (unchanged when the section is not listed).
inline QByteArray withTocField(QByteArray file, quint64 dataID, TocField field, quint64 value)
{
    const qsizetype at = tocFieldAt(file, dataID, field);
    if (at >= 0)
        std::memcpy(file.data() + at, &value, sizeof value);
    return file;
}

struct SideFileDamage {
    const char *what;
    QByteArray bytes;
    const char *reason; // what the refusal says
};

// One byte of the section-id list changed, and a size that disagrees with the file's: neither
// touches the property table, yet a rewrite from what reads would drop it.
inline QList<SideFileDamage> damageOutsideThePropertyTable(const QByteArray &file)
{
    constexpr quint64 kStrings = 10, kPropTbl = 12, kGroupTbl = 13, kEndMarker = 40;
    const quint64 stringsSize = tocField(file, kStrings, TocField::Size);
    return {
        {"property table listed as a group table", withTocField(file, kPropTbl, TocField::Id, kGroupTbl),
         "section 0xd (GroupTbl) holds nothing a side file keeps"},
        {"end marker reaching past the file's end", withTocField(file, kEndMarker, TocField::Size, 12),
         "section 0x28 (EODMarker) lies beyond the end of the file"},
        {"string table 8 bytes longer than it is", withTocField(file, kStrings, TocField::Size, stringsSize + 8),
         "overlaps the bytes before it"},
        {"bytes after the end marker", file + QByteArray("trailing"), "belong to no section"},
    };
}

} // namespace oatest
