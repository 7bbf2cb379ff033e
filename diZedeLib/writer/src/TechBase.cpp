// The file a technology was read from, read as far as the technology writer carries it over.
#include "TechBase.h"

#include <diZedeLib/FileFormat.h>
#include <diZedeLib/OaError.h>
#include <diZedeLib/StringTable.h>
#include <diZedeLib/Vocabulary.h>

#include <optional>

namespace oa {

namespace {

constexpr quint32 kMaxSections = 100000;

bool fits(const ByteView &file, quint64 offset, quint64 size) { return file.contains(extentOf(offset), extentOf(size)); }

// The string table's data area and page words (the narrow form: three words, one word and one
// byte per page, then the data from the next multiple of 4). Stricter than the reader's parse, which
// takes a capacity of 0 for an empty table and one beyond the file for room: what is carried over
// must be written back as it was.
QString readStrings(const ByteView &file, const QByteArray &image, const BaseSection &s, TechBase &out)
{
    const qint64 at = extentOf(s.offset);
    const std::optional<quint32> capacity = file.tryU32(at), used = file.tryU32(addOffset(at, 4));
    if (!capacity || !used || *used > *capacity)
        return QStringLiteral("its string table does not read");
    const quint64 pages = stringPageCount(*capacity);
    const quint64 data = quint64(stringDataStart(addOffset(at, 12), *capacity));
    if (*capacity > quint64(file.size()) || data + *used > s.offset + s.size || !fits(file, data, *used))
        return QStringLiteral("its string table does not read");
    for (quint64 p = 0; p < pages; ++p)
        out.stringFillers.append(file.tryU32(addSize(at, 12 + 4 * p)).value_or(0));
    out.stringData = image.mid(qsizetype(data), qsizetype(*used));
    return QString();
}

// The table of contents as stored; why it does not read (or lists implausibly many sections), else empty.
QString readSections(const QByteArray &image, TechBase &out)
{
    RawToc raw;
    try {
        ByteReader reader(image);
        readRawToc(reader, raw);
    } catch (const OaError &e) {
        return QStringLiteral("its table of contents does not read: %1").arg(e.message());
    }
    if (raw.count > kMaxSections)
        return QStringLiteral("its table of contents lists %1 sections (at most %2)").arg(raw.count).arg(kMaxSections);
    for (quint32 i = 0; i < raw.count; ++i) {
        BaseSection s;
        s.id = raw.ids[i];
        s.offset = raw.offsets[i];
        s.size = raw.sizes[i];
        s.empty = s.offset == kNotPresent || s.size == 0;
        out.toc.append(s);
    }
    return QString();
}

} // namespace

QString readTechBase(const QByteArray &image, TechBase &out)
{
    out = TechBase();
    const ByteView file(image);
    if (file.tryU32(0) != kByteOrderWord)
        return QStringLiteral("it is not a database of this byte order");
    if (file.tryU16(4).value_or(0) != quint16(DbType::Tech))
        return QStringLiteral("it is not a technology database");
    if (const QString why = readSections(image, out); !why.isEmpty())
        return why;
    const BaseSection *header = nullptr;
    for (const BaseSection &s : out.toc)
        if (s.id == id(SectionId::Header) && !s.empty)
            header = &s;
    if (!header || !fits(file, header->offset, header->size))
        return QStringLiteral("its header does not read");
    out.headerOffset = qint64(header->offset);
    out.header = image.mid(qsizetype(header->offset), qsizetype(header->size));
    for (BaseSection &s : out.toc) {
        if (s.empty || s.id == id(SectionId::Header))
            continue;
        // Sub-sections of the header are stored from its start.
        s.inHeader = s.offset < header->size;
        if (s.inHeader ? s.size > header->size - s.offset : !fits(file, s.offset, s.size))
            return QStringLiteral("section 0x%1 lies outside the file").arg(s.id, 0, 16);
        if (s.id == id(SectionId::ZFlags) && ByteView(out.header).tryU32(qint64(s.offset)).value_or(0) != 0)
            return QStringLiteral("it is compressed");
    }
    for (const BaseSection &s : out.toc)
        if (!s.empty && !s.inHeader && s.id == id(SectionId::PreDM5StringTbl))
            return readStrings(file, image, s, out);
    return QStringLiteral("it has no string table");
}

} // namespace oa
