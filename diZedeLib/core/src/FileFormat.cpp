// Container of a database file: byte order, fixed header, table of contents, header sub-sections.
#include <diZedeLib/FileFormat.h>
#include <diZedeLib/OaError.h>

namespace oa {

// Returns the display name for each known database type; any other value gives "unknown".
QString dbTypeName(quint16 dbType)
{
    switch (DbType(dbType)) {
    case DbType::Design: return QStringLiteral("oaDesign");
    case DbType::Tech: return QStringLiteral("oaTech");
    case DbType::LibDM: return QStringLiteral("oaLib / DM");
    case DbType::Wafer: return QStringLiteral("oaWafer");
    case DbType::Session: return QStringLiteral("oaSession");
    case DbType::DMData: return QStringLiteral("oaDMData");
    }
    return QStringLiteral("unknown");
}

// A data table has a non-zero second byte, or has one of the three flag bits with a zero low byte.
// E.g. 0x0105 is a table and 0x05 is not.
bool isDataTable(quint64 dataID)
{
    const quint64 flagBits = kAppObjectBit | kOccDataBit | kPartitionedBit;
    return (dataID & 0xff00u) != 0 || ((dataID & flagBits) != 0 && (dataID & 0xffu) == 0);
}

// Each X(value, name) line of SectionIds.def becomes a case that returns the name as a string
// literal; an unlisted byte gives nullptr.
static const char *sectionName(quint64 lowByte)
{
    switch (lowByte) {
#define X(value, name) \
    case value: return #name;
#include <diZedeLib/vocabulary/SectionIds.def>
#undef X
    default: return nullptr;
    }
}

// Names a data table as such and any other id by its low byte, then appends a tag for each flag
// bit that is set.
QString dataIdName(quint64 dataID)
{
    QString name;
    if (isDataTable(dataID)) {
        name = QStringLiteral("DataTable");
    } else {
        const char *s = sectionName(dataID & 0xffu);
        name = s ? QString::fromLatin1(s) : QStringLiteral("Unknown");
    }
    if (dataID & kAppObjectBit)
        name += QStringLiteral(" [AppObject/AppDef]");
    if (dataID & kOccDataBit)
        name += QStringLiteral(" [OccData]");
    if (dataID & kPartitionedBit)
        name += QStringLiteral(" [Partitioned]");
    return name;
}

// The first u32 fixes the byte order: it must equal kByteOrderWord read natively or swapped, or
// the file is rejected. The type and the schema revision follow as u16 values at 4 and 6.
void checkHeader(ByteReader &reader, DbHeader &header)
{
    if (reader.size() < 8)
        throw OaError(QStringLiteral("file too small to be an OA database (%1 bytes)").arg(reader.size()));
    const quint32 word = ByteView(reader.image).u32At(0);
    if (word == kByteOrderWord)
        reader.swapped = false;
    else if (ByteView(reader.image, true).u32At(0) == kByteOrderWord)
        reader.swapped = true;
    else
        throw OaError(QStringLiteral("bad magic 0x%1 (not an OpenAccess database)").arg(word, 8, 16, QLatin1Char('0')));
    header.swapped = reader.swapped;
    reader.pos = 4;
    header.dbType = reader.readU16();
    header.schemaRev = reader.readU16();
}

// Reads the TOC at 16: a u32 capacity and a u32 count, then count u64 ids, count offsets and count
// sizes. A capacity of 0 means there is no TOC and leaves out empty.
void readRawToc(ByteReader &reader, RawToc &out)
{
    out = RawToc();
    reader.pos = 16;
    out.capacity = reader.readU32();
    if (out.capacity == 0)
        return;
    out.count = reader.readU32();
    if (out.count > out.capacity || out.count > kMaxTocCount)
        throw OaError(QStringLiteral("implausible TOC entry count (%1)").arg(out.count));
    // The three arrays are contiguous from 24: check them all before allocating, then take them in
    // one go (a technology's TOC has hundreds of entries, read at every load).
    reader.requireArray(out.count, 24);
    if (out.count == 0)
        return;
    const char *words = reader.readBytes(24 * qint64(out.count));
    // words moves past each 8*count-byte array before the next one is decoded.
    for (QList<quint64> *list : {&out.ids, &out.offsets, &out.sizes}) {
        list->resize(out.count);
        for (quint32 i = 0; i < out.count; ++i)
            (*list)[i] = ByteView::decode<quint64>(words + 8 * qint64(i), reader.swapped);
        words += 8 * qint64(out.count);
    }
}

// Relocates a stored offset, wrapping instead of overflowing; the result is checked by every later read.
static qint64 relocate(qint64 a, quint64 b) { return qint64(quint64(a) + b); }

// Turns stored TOC offsets into image offsets. Header sub-sections count from the header section's
// start H. In a whole-database compressed file, body sections count from H+S, where
// expandWholeDatabase places the inflated body. Entries that are kNotPresent or have size 0 are
// marked empty and keep their stored offset.
void parseToc(ByteReader &reader, DbHeader &header)
{
    // The u64 at 8 is kept as tocStart; readRawToc reads from 16 whatever it holds.
    reader.pos = 8;
    header.tocStart = reader.readU64Aligned();
    header.toc.clear();
    RawToc raw;
    readRawToc(reader, raw);
    header.tocCapacity = raw.capacity;
    header.tocCount = raw.count;
    if (raw.capacity == 0)
        return;
    header.toc.reserve(raw.count);
    for (quint32 i = 0; i < raw.count; ++i) {
        FileTocEntry e;
        e.dataID = raw.ids[i];
        e.offset = qint64(raw.offsets[i]);
        e.size = raw.sizes[i];
        e.empty = raw.offsets[i] == kNotPresent || raw.sizes[i] == 0;
        header.toc.append(e);
    }
    const FileTocEntry *hdr = firstTocEntry(header.toc, id(SectionId::Header));
    if (!hdr || hdr->empty)
        return;
    const qint64 H = hdr->offset;
    const quint64 S = hdr->size;

    // Reads ZFlags at its stored offset from H before any entry is relocated. A low byte of 1
    // means whole-database compression, 0 means per-member compression, and a zero word means
    // none.
    quint32 z = 0;
    for (quint32 i = 0; i < raw.count; ++i) {
        if (raw.ids[i] == id(SectionId::ZFlags) && raw.offsets[i] != kNotPresent) {
            reader.pos = relocate(H, raw.offsets[i]);
            z = reader.readU32();
            break;
        }
    }
    header.wholeDatabaseCompressed = z != 0 && (z & 0xffu) == 1;
    header.perMemberCompressed = z != 0 && (z & 0xffu) == 0;

    for (FileTocEntry &e : header.toc) {
        if (e.empty || e.dataID == id(SectionId::Header))
            continue;
        switch (e.dataID) {
        case id(SectionId::Flags):
        case id(SectionId::TimeStamp):
        case id(SectionId::LastSavedTime):
        case id(SectionId::CreateTime):
        case id(SectionId::DataModelRev):
        case id(SectionId::SoftwareBuildInfo):
        case id(SectionId::ZFlags):
            e.offset = relocate(e.offset, quint64(H));
            e.inHeaderBody = true;
            continue;
        default:
            break;
        }
        if (header.wholeDatabaseCompressed) {
            // Body sections count from the end of the header section in the expanded image.
            if (e.dataID == id(SectionId::DataTblMapDM4FixedTbls) || e.dataID == kHeaderTrailerTable) {
                e.offset = relocate(e.offset, quint64(H));
                e.inHeaderBody = true;
            } else {
                e.offset = relocate(e.offset, quint64(H) + S);
            }
        } else if (quint64(e.offset) < S) {
            e.offset = relocate(e.offset, quint64(H));
            e.inHeaderBody = true;
        }
    }
}

// Returns nullopt when the entry is empty or its extent does not fit inside file.
std::optional<ByteView> sectionView(const ByteView &file, const FileTocEntry &e)
{
    if (e.empty || !file.contains(e.offset, extentOf(e.size)))
        return std::nullopt;
    return file.sub(e.offset, extentOf(e.size));
}

// Scans in order, so among duplicate ids the earliest entry wins. The pointer points into toc and
// holds only while the list is not modified.
const FileTocEntry *firstTocEntry(const QList<FileTocEntry> &toc, quint64 dataID)
{
    for (const FileTocEntry &e : toc)
        if (e.dataID == dataID)
            return &e;
    return nullptr;
}

// Seeks to the first dataID section and reads its first word; on false, out is left untouched.
bool readSectionU32(ByteReader &reader, const QList<FileTocEntry> &toc, quint64 dataID, quint32 &out)
{
    const FileTocEntry *e = firstTocEntry(toc, dataID);
    if (!e || e->empty)
        return false;
    reader.pos = e->offset;
    out = reader.readU32();
    return true;
}

// Positions the reader at the first entry with dataID; false when absent or empty.
static bool seekSection(ByteReader &reader, const QList<FileTocEntry> &toc, quint64 dataID)
{
    const FileTocEntry *e = firstTocEntry(toc, dataID);
    if (!e || e->empty)
        return false;
    reader.pos = e->offset;
    return true;
}

// Fills each field group from its section when the section is present and sets the matching has*
// flag; absent sections leave their fields as they were. It reads e->offset directly, so parseToc
// must already have relocated the offsets. E.g. SoftwareBuildInfo is read as four u16 values
// followed by three NUL-terminated strings.
void readHeaderFields(ByteReader &reader, DbHeader &h)
{
    quint32 v = 0;
    if (readSectionU32(reader, h.toc, id(SectionId::ZFlags), v)) {
        h.zFlags = v;
        h.hasZFlags = true;
        // compressed only tells whether any flag is set; the whole word stays in zFlags.
        h.compressed = v != 0;
    }
    if (seekSection(reader, h.toc, id(SectionId::DataModelRev))) {
        h.dataModelRev = reader.readU16();
        h.dataModelBuild = reader.readCString();
        h.hasDataModelRev = true;
    }
    if (seekSection(reader, h.toc, id(SectionId::SoftwareBuildInfo))) {
        h.appModelRev = reader.readU16();
        h.kitModelRev = reader.readU16();
        h.apiMinor = reader.readU16();
        h.kitRel = reader.readU16();
        h.appBuild = reader.readCString();
        h.kitBuild = reader.readCString();
        h.platform = reader.readCString();
        h.hasSoftwareBuildInfo = true;
    }
    if (seekSection(reader, h.toc, id(SectionId::Flags))) {
        h.flags = reader.readU32();
        h.hasFlags = true;
    }
    if (readSectionU32(reader, h.toc, id(SectionId::TimeStamp), v)) {
        h.timeStamp = v;
        h.hasTimeStamp = true;
    }
    if (seekSection(reader, h.toc, id(SectionId::CreateTime))) {
        h.createTime = reader.readU64Aligned();
        h.hasCreateTime = true;
    }
    if (seekSection(reader, h.toc, id(SectionId::LastSavedTime))) {
        h.lastSavedTime = reader.readU64Aligned();
        h.hasLastSavedTime = true;
    }
    if (seekSection(reader, h.toc, id(SectionId::SegmentedSchemaRev))) {
        h.segSchemaRev = reader.readU32();
        h.hasSegSchemaRev = true;
    }
}

} // namespace oa
