// Whether a data side file was read whole: every byte of it accounted for by what its reading takes in.
#include <diZedeLib/SideFileCompleteness.h>

#include <diZedeLib/DecodeCompleteness.h>
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/StringTable.h>

#include <QSet>

#include <algorithm>

namespace oa {

namespace {

// Fewer zero bytes than this may stand between two sections: the padding real files put there.
constexpr qint64 kMaxPadding = 8;
constexpr qint64 kTocStart = 24;
constexpr qint64 kTocSlotBytes = 24;

struct Piece {
    qint64 offset = 0;
    qint64 size = 0;
    quint64 dataID = 0;
};

QString hex(quint64 value) { return QStringLiteral("0x%1").arg(value, 0, 16); }

QString sectionText(quint64 dataID) { return QStringLiteral("section %1 (%2)").arg(hex(dataID), dataIdName(dataID)); }

bool isHeaderSubSection(quint64 dataID)
{
    switch (SectionId(dataID)) {
    case SectionId::ZFlags:
    case SectionId::DataModelRev:
    case SectionId::SoftwareBuildInfo:
    case SectionId::Flags:
    case SectionId::TimeStamp:
    case SectionId::CreateTime:
    case SectionId::LastSavedTime:
    case SectionId::SegmentedSchemaRev:
    case SectionId::IPADValid:
    case SectionId::DataTblMap:
    case SectionId::DataTblMapDM4FixedTbls: return true;
    default: return false;
    }
}

bool zeros(const ByteView &file, qint64 from, qint64 to)
{
    for (qint64 at = from; at < to; ++at)
        if (file.tryU8(at).value_or(1) != 0)
            return false;
    return true;
}

// Why pieces laid in offset order from `from` do not fill [from, to): one overlaps the one before,
// or more than padding lies between two of them or after the last. where names the span.
QString untiled(QList<Piece> pieces, qint64 from, qint64 to, const ByteView &file, const QString &where)
{
    std::sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) { return a.offset < b.offset; });
    qint64 at = from;
    for (const Piece &p : pieces) {
        if (p.offset < at)
            return QStringLiteral("%1 at offset %2 overlaps the bytes before it, which end at %3")
                .arg(sectionText(p.dataID))
                .arg(p.offset)
                .arg(at);
        if (p.offset - at >= kMaxPadding || !zeros(file, at, p.offset))
            return QStringLiteral("bytes %1 to %2 of %3 belong to no section").arg(at).arg(p.offset - 1).arg(where);
        at = p.offset + p.size;
    }
    if (at > to)
        return QStringLiteral("the sections of %1 end at %2, past its end at %3").arg(where).arg(at).arg(to);
    if (to - at >= kMaxPadding || !zeros(file, at, to))
        return QStringLiteral("bytes %1 to %2 of %3 belong to no section").arg(at).arg(to - 1).arg(where);
    return QString();
}

bool isPropertyTable(const OaDbReaderImpl &d, const FileTocEntry &e)
{
    const auto code = d.dataTblMap.constFind(e.dataID);
    return code != d.dataTblMap.cend() && *code == oa::code(CommonCode::Prop);
}

// A side file written as a design (as ours are) also holds the design's frame: its name table and
// the occurrence, block and module of the design "data", which a rewrite writes anew.
bool isDesignFrame(const OaDbReaderImpl &d, const FileTocEntry &e)
{
    if (d.dbType != quint16(DbType::Design))
        return false;
    if (e.dataID == id(SectionId::NameTbl))
        return true;
    const auto code = d.dataTblMap.constFind(e.dataID);
    return code != d.dataTblMap.cend() &&
           (*code == oa::code(DesignCode::Occurrence) || *code == oa::code(DesignCode::Block) ||
            *code == oa::code(DesignCode::Module));
}

// Why the sections of the file do not account for every byte of it.
QString unaccountedBytes(const OaDbReaderImpl &d, const ByteView &file)
{
    const FileTocEntry *header = firstTocEntry(d.toc, id(SectionId::Header));
    if (!header || header->empty)
        return QStringLiteral("no header section");
    const FileTocEntry *strings = stringTableEntry(d.toc);
    QList<Piece> top, inHeader;
    QSet<quint64> listed;
    for (const FileTocEntry &e : d.toc) {
        if (e.empty)
            continue;
        if (listed.contains(e.dataID))
            return QStringLiteral("%1 is listed twice").arg(sectionText(e.dataID));
        listed.insert(e.dataID);
        if (!sectionView(file, e))
            return QStringLiteral("%1 lies beyond the end of the file (offset %2, size %3, file %4 bytes)")
                .arg(sectionText(e.dataID))
                .arg(e.offset)
                .arg(e.size)
                .arg(file.size());
        const Piece piece{e.offset, qint64(e.size), e.dataID};
        if (&e == header || &e == strings || e.dataID == id(SectionId::EODMarker) || isPropertyTable(d, e) ||
            isDesignFrame(d, e))
            top << piece;
        else if (isHeaderSubSection(e.dataID) || e.inHeaderBody)
            inHeader << piece;
        else
            return QStringLiteral("%1 holds nothing a side file keeps").arg(sectionText(e.dataID));
    }
    const qint64 tocEnd = kTocStart + kTocSlotBytes * qint64(d.tocCapacity);
    QString reason = untiled(top, tocEnd, file.size(), file, QStringLiteral("the file"));
    if (reason.isEmpty())
        reason = untiled(inHeader, header->offset, header->offset + qint64(header->size), file,
                         QStringLiteral("the header section"));
    return reason;
}

// Why the string table's text does not fill its section (32-bit layout, as side files are written)
// or does not end its last string.
QString stringTableShortfall(const OaDbReaderImpl &d, const ByteView &file)
{
    const FileTocEntry *e = stringTableEntry(d.toc);
    if (!e)
        return QString();
    const std::optional<quint32> capacity = file.tryU32(e->offset);
    const std::optional<quint32> used = file.tryU32(e->offset + 4);
    if (!capacity || *capacity == 0)
        return QString();
    if (!used || *used != d.stringDataSize)
        return QStringLiteral("string table in a layout a side file is not written in");
    const qint64 text = stringDataStart(e->offset + 12, *capacity);
    const qint64 end = e->offset + qint64(e->size);
    const qint64 textEnd = text + qint64(*used);
    if (textEnd > end || end - textEnd >= kMaxPadding || !zeros(file, textEnd, end))
        return QStringLiteral("string table: %1 bytes of text do not fill its section of %2 bytes")
            .arg(*used)
            .arg(e->size);
    if (*used > 0 && file.tryU8(text + qint64(*used) - 1).value_or(1) != 0)
        return QStringLiteral("string table: its last string is not ended");
    return QString();
}

// The properties that read, but not whole: a name its owner has twice, an application value
// without its type name.
quint32 propertiesReadInPart(const QList<PropRecord> &properties)
{
    QSet<std::pair<std::pair<qint32, qint32>, QString>> names;
    names.reserve(properties.size());
    quint32 inPart = 0;
    for (const PropRecord &p : properties) {
        const auto owned = std::pair(std::pair(p.ownerType, p.ownerIndex), p.name);
        if (names.contains(owned))
            ++inPart;
        names.insert(owned);
        if (p.valueType == code(PropValueType::App) && p.appType.isEmpty())
            ++inPart;
    }
    return inPart;
}

} // namespace

QString sideFileShortfall(const OaDbReader &reader)
{
    QString reason = incompleteDecodeReason(reader);
    if (!reason.isEmpty())
        return reason;
    const OaDbReaderImpl &d = reader.impl();
    if (d.compressed)
        return QStringLiteral("a compressed side file, whose bytes cannot all be accounted for");
    if (!d.holdsObjectLists(ObjectList::Properties))
        return QStringLiteral("properties not read");
    const ByteView file(d.fileImage, d.swapped);
    reason = unaccountedBytes(d, file);
    if (reason.isEmpty())
        reason = stringTableShortfall(d, file);
    if (!reason.isEmpty())
        return reason;
    const ObjectTableLists &lists = d.objectLists;
    const quint32 doubtful = lists.doubtfulProperties + propertiesReadInPart(lists.properties);
    if (doubtful > 0)
        return QStringLiteral("%1 properties read only in part").arg(doubtful);
    const qint64 found = lists.properties.size() + qint64(lists.rangeProperties);
    if (found != qint64(lists.claimedProperties))
        return QStringLiteral("%1 properties read of the %2 its property tables hold")
            .arg(found)
            .arg(lists.claimedProperties);
    return QString();
}

} // namespace oa
