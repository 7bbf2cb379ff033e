// Whether an opened database file can be read whole, and what stands in the way when it cannot.
#include <diZedeLib/DecodeCompleteness.h>

#include <diZedeLib/OaDbReader.h>

namespace oa {

namespace {

bool listed(const QList<FileTocEntry> &toc, SectionId section)
{
    const FileTocEntry *entry = firstTocEntry(toc, quint64(section));
    return entry && !entry->empty;
}

QString hex(quint64 value) { return QStringLiteral("0x%1").arg(value, 0, 16); }

} // namespace

QString incompleteDecodeReason(const OaDbReader &reader)
{
    const OaDbReaderImpl &d = reader.impl();
    if (!d.opened)
        return d.lastError.isEmpty() ? QStringLiteral("not opened") : d.lastError;
    if (!d.warning.isEmpty())
        return d.warning;
    const qint64 fileSize = d.fileImage.size();
    const ByteView file(d.fileImage);
    for (const FileTocEntry &e : d.toc) {
        // The end marker is never read; a compressed file keeps it after the compressed body, where
        // its entry counted in the expanded image does not point.
        if (e.empty || e.dataID == id(SectionId::EODMarker))
            continue;
        if (!sectionView(file, e))
            return QStringLiteral("section %1 (%2) lies beyond the end of the file (offset %3, size %4, file %5 bytes)")
                .arg(hex(e.dataID), dataIdName(e.dataID))
                .arg(e.offset)
                .arg(e.size)
                .arg(fileSize);
    }
    if (listed(d.toc, SectionId::DataTblMap) && !d.dataTblMapParsed)
        return QStringLiteral("data-table map not read");
    if ((listed(d.toc, SectionId::StringTbl) || listed(d.toc, SectionId::PreDM5StringTbl)) && !d.stringTableParsed)
        return QStringLiteral("string table not read");
    if (!d.objectTablesIndexed)
        return QStringLiteral("object tables not checked (opened without their index)");
    for (const ObjectTableInfo &t : d.objectTables) {
        if (!t.complete)
            return QStringLiteral("table %1 at offset %2: block header unreadable").arg(hex(t.dataID)).arg(t.offset);
    }
    if (d.holdsObjectLists(ObjectList::Properties) && d.objectLists.unreadableProperties > 0)
        return QStringLiteral("%1 properties unreadable").arg(d.objectLists.unreadableProperties);
    return QString();
}

QString indexedIncompleteDecodeReason(OaDbReader &reader)
{
    OaDbReaderImpl &d = reader.impl();
    if (d.opened && !d.objectTablesIndexed)
        indexObjectTables(d.reader, d, d);
    return incompleteDecodeReason(reader);
}

} // namespace oa
