// Container of a database file: byte order, fixed header, table of contents, header sub-sections.
#pragma once

#include <diZedeLib/ByteReader.h>
#include <diZedeLib/Vocabulary.h>

#include <QList>
#include <QString>

#include <optional>

namespace oa {

// Flag bits of dataIDs.
constexpr quint64 kAppObjectBit = quint64(1) << 63;
constexpr quint64 kOccDataBit = quint64(1) << 62;
constexpr quint64 kPartitionedBit = quint64(1) << 61;
constexpr quint64 kNotPresent = ~quint64(0);
constexpr quint32 kByteOrderWord = 0x01234567u;
constexpr quint32 kMaxTocCount = 4000000u;

// Database kind, the u16 at offset 4.
enum class DbType : quint16 { Design = 0, Tech = 1, LibDM = 2, Wafer = 3, Session = 4, DMData = 5 };

// "oaDesign", "oaTech", "oaLib / DM", ... or "unknown".
QString dbTypeName(quint16 dbType);
// True for object, shape, instance and via tables (as opposed to named sections).
bool isDataTable(quint64 dataID);
// "DataTable", a section name or "Unknown", followed by the flag suffixes.
QString dataIdName(quint64 dataID);

// One table-of-contents slot, offsets absolute after relocation.
struct FileTocEntry {
    quint64 dataID = 0;
    qint64 offset = 0;
    quint64 size = 0;
    bool empty = false;       // stored offset all ones or size 0: every reader skips it
    bool inHeaderBody = false; // a sub-section of the header section
};

// The header fields of an opened file (the reader handle's record extends this).
struct DbHeader {
    bool swapped = false;
    quint16 dbType = 0;
    quint16 schemaRev = 0;
    quint64 tocStart = 0;
    quint32 tocCapacity = 0;
    quint32 tocCount = 0;
    QList<FileTocEntry> toc;
    bool hasZFlags = false;
    quint32 zFlags = 0;
    bool hasDataModelRev = false;
    quint16 dataModelRev = 0;
    QString dataModelBuild;
    bool hasSoftwareBuildInfo = false;
    quint16 appModelRev = 0, kitModelRev = 0, apiMinor = 0, kitRel = 0;
    QString appBuild, kitBuild, platform;
    bool hasFlags = false;
    quint32 flags = 0;
    bool hasTimeStamp = false;
    quint32 timeStamp = 0;
    bool hasCreateTime = false;
    quint64 createTime = 0;
    bool hasLastSavedTime = false;
    quint64 lastSavedTime = 0;
    bool hasSegSchemaRev = false;
    quint32 segSchemaRev = 0;
    bool compressed = false;
    bool wholeDatabaseCompressed = false;
    bool perMemberCompressed = false;
};

// The TOC arrays as stored (no relocation), read from offset 16.
struct RawToc {
    quint32 capacity = 0;
    quint32 count = 0;
    QList<quint64> ids, offsets, sizes;
};

// Reads capacity, count and the three arrays; throws OaError on a bad count or a short image.
// Stops after the capacity when it is 0.
void readRawToc(ByteReader &reader, RawToc &out);

// Checks size and byte-order word, sets reader.swapped, reads dbType and schemaRev. Throws OaError.
void checkHeader(ByteReader &reader, DbHeader &header);
// Builds header.toc with absolute offsets and the compression mode. Throws OaError.
void parseToc(ByteReader &reader, DbHeader &header);
// Reads the header sub-sections into header; throws OaError at the first unreadable one.
void readHeaderFields(ByteReader &reader, DbHeader &header);
// The bytes of entry e as their own view of file: absent when the entry is empty or does not lie
// wholly inside the file.
std::optional<ByteView> sectionView(const ByteView &file, const FileTocEntry &e);
// The first TOC entry with dataID, or null.
const FileTocEntry *firstTocEntry(const QList<FileTocEntry> &toc, quint64 dataID);
// The u32 at the first entry with dataID; false when absent or empty. Throws on a short image.
bool readSectionU32(ByteReader &reader, const QList<FileTocEntry> &toc, quint64 dataID, quint32 &out);

} // namespace oa
