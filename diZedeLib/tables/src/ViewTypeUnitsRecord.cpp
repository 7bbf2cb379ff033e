// The technology's record of database units per view type, found through the table of contents.
#include <diZedeLib/tables/ViewTypeUnitsRecord.h>

#include <diZedeLib/ByteReader.h>
#include <diZedeLib/OaError.h>

#include <optional>

namespace oa {

namespace {

// The header-body section with this id as its own bounded image; none when absent or outside the file.
std::optional<QByteArray> headerSection(const QByteArray &image, const QList<FileTocEntry> &toc, quint64 id)
{
    for (const FileTocEntry &e : toc) {
        if (e.dataID != id || e.empty || !e.inHeaderBody)
            continue;
        const std::optional<ByteView> section = sectionView(ByteView(image), e);
        if (!section)
            return std::nullopt;
        return image.mid(section->begin(), section->size());
    }
    return std::nullopt;
}

// One entry at the cursor; throws OaError when it runs past the section, false when it is no entry.
bool readEntry(ByteReader &in, ViewTypeUnits &out)
{
    const QString name = in.readCString();
    const quint32 dbu = in.readU32();
    const quint32 unit = in.readU32();
    if (!isViewTypeName(name) || dbu < 1 || dbu > kMaxDbuPerUserUnit || unit > 0xff)
        return false;
    out = {name, dbu, quint8(unit)};
    return true;
}

} // namespace

QList<ViewTypeUnits> decodeViewTypeUnitsRecord(const QByteArray &image, bool swapped, const QList<FileTocEntry> &toc)
{
    const std::optional<QByteArray> main = headerSection(image, toc, kViewTypeUnitsSection);
    if (!main)
        return {};
    QList<ViewTypeUnits> rows;
    try {
        ByteReader in(*main, swapped);
        const quint32 count = in.readU32();
        if (count < 1 || count > kMaxViewTypes)
            return {};
        // The count names every view type of the technology; the section holds those before the
        // hierarchical design.
        while (quint32(rows.size()) < count && in.remaining() > 0) {
            ViewTypeUnits row;
            if (!readEntry(in, row))
                return {};
            rows.append(row);
        }
        if (const std::optional<QByteArray> hier = headerSection(image, toc, kHierViewTypeUnitsSection)) {
            ByteReader h(*hier, swapped);
            ViewTypeUnits row;
            if (!readEntry(h, row))
                return {};
            rows.append(row);
        }
    } catch (const OaError &) {
        return {};
    }
    return rows;
}

} // namespace oa
