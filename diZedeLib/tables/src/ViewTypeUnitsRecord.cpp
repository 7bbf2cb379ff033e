// The technology's record of database units per view type, found through the table of contents.
#include <diZedeLib/tables/ViewTypeUnitsRecord.h>

#include <diZedeLib/ByteView.h>

#include <optional>

namespace oa {

namespace {

// The header-body section with this id as its own view of the file; none when absent or outside it.
std::optional<ByteView> headerSection(const ByteView &file, const QList<FileTocEntry> &toc, quint64 id)
{
    for (const FileTocEntry &e : toc) {
        if (e.dataID != id || e.empty || !e.inHeaderBody)
            continue;
        return sectionView(file, e);
    }
    return std::nullopt;
}

// The entry at pos, which moves past it; none when it runs past the section or is no entry.
std::optional<ViewTypeUnits> entryAt(const ByteView &section, qint64 &pos)
{
    const std::optional<QByteArray> name = section.tryCString(pos);
    if (!name)
        return std::nullopt;
    // The name takes its length and a NUL, rounded up to 8 bytes.
    const qint64 values = addOffset(pos, (qint64(name->size()) + 8) & ~qint64(7));
    const std::optional<quint32> dbu = section.tryU32(values), unit = section.tryU32(addOffset(values, 4));
    if (!dbu || !unit)
        return std::nullopt;
    pos = addOffset(values, 8);
    const QString text = QString::fromUtf8(*name);
    if (!isViewTypeName(text) || *dbu < 1 || *dbu > kMaxDbuPerUserUnit || *unit > 0xff)
        return std::nullopt;
    return ViewTypeUnits{text, *dbu, quint8(*unit)};
}

} // namespace

QList<ViewTypeUnits> decodeViewTypeUnitsRecord(const QByteArray &image, bool swapped, const QList<FileTocEntry> &toc)
{
    const ByteView file(image, swapped);
    const std::optional<ByteView> main = headerSection(file, toc, kViewTypeUnitsSection);
    if (!main)
        return {};
    const std::optional<quint32> count = main->tryU32(main->begin());
    if (!count || *count < 1 || *count > kMaxViewTypes)
        return {};
    // The count names every view type of the technology; the section holds those before the
    // hierarchical design.
    QList<ViewTypeUnits> rows;
    for (qint64 pos = main->begin() + 4; quint32(rows.size()) < *count && pos < main->end();) {
        const std::optional<ViewTypeUnits> row = entryAt(*main, pos);
        if (!row)
            return {};
        rows.append(*row);
    }
    if (const std::optional<ByteView> hier = headerSection(file, toc, kHierViewTypeUnitsSection)) {
        qint64 pos = hier->begin();
        const std::optional<ViewTypeUnits> row = entryAt(*hier, pos);
        if (!row)
            return {};
        rows.append(*row);
    }
    return rows;
}

} // namespace oa
