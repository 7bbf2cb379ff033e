// The technology file's header section: the fields every database has, the data-table map of a
// technology and the view-type units.
#include "TechHeader.h"

#include <diZedeLib/ViewTypeUnitsRules.h>
#include <diZedeLib/Vocabulary.h>
#include <diZedeLib/writer/ColumnForms.h>
#include <diZedeLib/writer/DesignStrings.h>
#include <diZedeLib/writer/WriterUtils.h>

namespace oa {

namespace {

const QString kHierDesign = QStringLiteral("oaHierDesign");
// The header's fields up to the data-table map (ZFlags to the last-saved time) are a design's.
constexpr int kHeaderFieldsBytes = 132;
constexpr quint32 kTechFlags = 0x30000000u;

void putU32(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

void appendU64(QByteArray &b, quint64 v)
{
    appendU32(b, quint32(v));
    appendU32(b, quint32(v >> 32));
}

// The map: dataIDs 0xc-0x16, 0x18 and 0x104-0x10a carry codes 0-18; the fixed group the later ones.
// The header stands 4 bytes off the 8-byte grid, so the map's ids fall on it after its two counts
// and the fixed group's count after one spare word.
void appendDataTblMap(QByteArray &h)
{
    QList<quint64> ids;
    for (quint64 id = 0xc; id <= 0x16; ++id)
        ids.append(id);
    ids.append(0x18);
    for (quint64 id = 0x104; id <= 0x10a; ++id)
        ids.append(id);
    appendU32(h, quint32(ids.size()));
    appendU32(h, quint32(ids.size()));
    for (quint64 id : ids)
        appendU64(h, id);
    for (qsizetype code = 0; code < ids.size(); ++code)
        appendU32(h, quint32(code));
}

void appendFixedTables(QByteArray &h)
{
    const quint64 ids[] = {0x1a, 0x1b, 0x10b, 0x10f, 0x110, 0x20, 0x21, 0x23, 0x26, 0x27, 0x114, 0x115, 0x116, 0x117};
    appendU32(h, 0);
    appendU64(h, std::size(ids));
    for (quint64 id : ids)
        appendU64(h, id);
    quint32 code = 19;
    for (std::size_t i = 0; i < std::size(ids); ++i)
        appendU32(h, code++);
}

// A name padded with its NUL to a multiple of 8, the units and the user-unit code.
void appendUnitsEntry(QByteArray &h, const WriteViewTypeUnits &u)
{
    const QByteArray name = u.viewType.toLatin1();
    h.append(name);
    h.append(((name.size() + 8) & ~qsizetype(7)) - name.size(), '\0');
    appendU32(h, u.dbuPerUserUnit);
    appendU32(h, u.userUnit);
}

} // namespace

QByteArray techHeader(const QList<WriteViewTypeUnits> &units, quint64 seconds, QList<SubSection> &subs)
{
    QByteArray h = headerSection(seconds).left(kHeaderFieldsBytes);
    putU32(h, 104, kTechFlags);
    subs = {{id(SectionId::ZFlags), 0, 4},          {id(SectionId::DataModelRev), 4, 28},
            {id(SectionId::SoftwareBuildInfo), 32, 72}, {id(SectionId::Flags), 104, 4},
            {id(SectionId::TimeStamp), 108, 4},      {id(SectionId::CreateTime), 112, 12},
            {id(SectionId::LastSavedTime), 124, 8}};
    const auto section = [&](quint64 sectionId, void (*fill)(QByteArray &)) {
        const qsizetype at = h.size();
        fill(h);
        subs.append({sectionId, at, h.size() - at});
    };
    section(id(SectionId::DataTblMap), appendDataTblMap);
    section(id(SectionId::DataTblMapDM4FixedTbls), appendFixedTables);
    QList<WriteViewTypeUnits> main;
    const WriteViewTypeUnits *hier = nullptr;
    for (const WriteViewTypeUnits &u : units) {
        if (u.viewType == kHierDesign)
            hier = &u;
        else
            main.append(u);
    }
    if (!main.isEmpty()) {
        // The count names every view type, the hierarchical design's too.
        const qsizetype at = h.size();
        appendU32(h, quint32(units.size()));
        for (const WriteViewTypeUnits &u : main)
            appendUnitsEntry(h, u);
        subs.append({kViewTypeUnitsSection, at, h.size() - at});
    }
    if (hier && !main.isEmpty()) {
        const qsizetype at = h.size();
        appendUnitsEntry(h, *hier);
        subs.append({kHierViewTypeUnitsSection, at, h.size() - at});
    }
    padToMultiple(h, 8);
    return h;
}

QString unitsProblem(const QList<WriteViewTypeUnits> &units)
{
    if (units.size() > qsizetype(kMaxViewTypes))
        return QStringLiteral("%1 view types (at most %2)").arg(units.size()).arg(kMaxViewTypes);
    int hier = 0;
    for (const WriteViewTypeUnits &u : units) {
        if (!isViewTypeName(u.viewType))
            return QStringLiteral("view type name \"%1\" is empty or not printable").arg(u.viewType);
        if (u.dbuPerUserUnit < 1 || u.dbuPerUserUnit > kMaxDbuPerUserUnit)
            return QStringLiteral("view type %1: %2 database units per user unit (1 to %3)")
                .arg(u.viewType)
                .arg(u.dbuPerUserUnit)
                .arg(kMaxDbuPerUserUnit);
        hier += u.viewType == kHierDesign;
    }
    if (hier > 1)
        return QStringLiteral("the hierarchical design's units are given %1 times").arg(hier);
    if (hier == 1 && units.size() == 1)
        return QStringLiteral("the hierarchical design's units need the units of another view type");
    if (hier == 1 && units.last().viewType != kHierDesign)
        return QStringLiteral("the hierarchical design's units must come last");
    return QString();
}

} // namespace oa
