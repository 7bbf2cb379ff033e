// The file a technology was read from, read as far as the technology writer carries it over.
#include "TechBase.h"

#include <diZedeLib/FileFormat.h>
#include <diZedeLib/Vocabulary.h>

#include <cstring>

namespace oa {

namespace {

constexpr quint32 kMaxSections = 100000;
constexpr quint64 kStringPage = 131072;

template <class T> bool readAt(const QByteArray &image, quint64 at, T &out)
{
    if (at > quint64(image.size()) || sizeof(T) > quint64(image.size()) - at)
        return false;
    std::memcpy(&out, image.constData() + at, sizeof(T));
    return true;
}

bool fits(const QByteArray &image, quint64 offset, quint64 size)
{
    return offset <= quint64(image.size()) && size <= quint64(image.size()) - offset;
}

// The string table's data area and page words (the narrow form: three words, one word and one
// byte per page, then the data from the next multiple of 4).
QString readStrings(const QByteArray &image, const BaseSection &s, TechBase &out)
{
    quint32 capacity = 0, used = 0;
    if (!readAt(image, s.offset, capacity) || !readAt(image, s.offset + 4, used) || used > capacity)
        return QStringLiteral("its string table does not read");
    const quint64 pages = quint64(capacity) / kStringPage + 1;
    const quint64 data = (s.offset + 12 + 5 * pages + 3) & ~quint64(3);
    if (capacity > quint64(image.size()) || data + used > s.offset + s.size || !fits(image, data, used))
        return QStringLiteral("its string table does not read");
    for (quint64 p = 0; p < pages; ++p) {
        quint32 filler = 0;
        readAt(image, s.offset + 12 + 4 * p, filler);
        out.stringFillers.append(filler);
    }
    out.stringData = image.mid(qsizetype(data), qsizetype(used));
    return QString();
}

} // namespace

QString readTechBase(const QByteArray &image, TechBase &out)
{
    out = TechBase();
    quint32 order = 0, capacity = 0, count = 0;
    quint16 dbType = 0;
    if (!readAt(image, 0, order) || order != kByteOrderWord)
        return QStringLiteral("it is not a database of this byte order");
    readAt(image, 4, dbType);
    if (dbType != quint16(DbType::Tech))
        return QStringLiteral("it is not a technology database");
    if (!readAt(image, 16, capacity) || !readAt(image, 20, count) || count > capacity || count > kMaxSections
        || !fits(image, 24, quint64(count) * 24))
        return QStringLiteral("its table of contents does not read");
    const auto u64 = [&](quint64 at) {
        quint64 v = 0;
        readAt(image, at, v);
        return v;
    };
    for (quint32 i = 0; i < count; ++i) {
        BaseSection s;
        s.id = u64(24 + 8 * quint64(i));
        s.offset = u64(24 + 8 * quint64(count + i));
        s.size = u64(24 + 8 * quint64(2 * count + i));
        s.empty = s.offset == kNotPresent || s.size == 0;
        out.toc.append(s);
    }
    const BaseSection *header = nullptr;
    for (const BaseSection &s : out.toc)
        if (s.id == id(SectionId::Header) && !s.empty)
            header = &s;
    if (!header || !fits(image, header->offset, header->size))
        return QStringLiteral("its header does not read");
    out.headerOffset = qint64(header->offset);
    out.header = image.mid(qsizetype(header->offset), qsizetype(header->size));
    for (BaseSection &s : out.toc) {
        if (s.empty || s.id == id(SectionId::Header))
            continue;
        // Sub-sections of the header are stored from its start.
        s.inHeader = s.offset < header->size;
        if (s.inHeader ? s.size > header->size - s.offset : !fits(image, s.offset, s.size))
            return QStringLiteral("section 0x%1 lies outside the file").arg(s.id, 0, 16);
        if (s.id == id(SectionId::ZFlags)) {
            quint32 z = 0;
            readAt(out.header, s.offset, z);
            if (z != 0)
                return QStringLiteral("it is compressed");
        }
    }
    for (const BaseSection &s : out.toc)
        if (!s.empty && !s.inHeader && s.id == id(SectionId::PreDM5StringTbl))
            return readStrings(image, s, out);
    return QStringLiteral("it has no string table");
}

} // namespace oa
