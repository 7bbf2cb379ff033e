// Assembly of a technology file: the header, the string and name tables and the Layer, Purpose and
// ViaDef tables, made anew or around the sections of the file the technology was read from.
#include "DesignImage.h"
#include "TechBase.h"
#include "TechHeader.h"
#include "TechTables.h"

#include <diZedeLib/FileFormat.h>
#include <diZedeLib/Vocabulary.h>
#include <diZedeLib/writer/DesignStrings.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <exception>
#include <iterator>

namespace oa {

namespace {

constexpr quint64 kLayerTable = 0x104, kPurposeTable = 0x105, kViaDefTable = 0x107;

} // namespace

QString technologyProblem(const WriteTechnology &tech)
{
    QSet<quint32> numbers;
    QSet<QString> names;
    for (const WriteTechLayer &l : tech.layers) {
        if (l.name.isEmpty())
            continue; // a free row
        // Stored plus one: the largest number would read back as none.
        if (l.number == 0xFFFFFFFFu)
            return QStringLiteral("layer %1 has number %2, which cannot be stored").arg(l.name).arg(l.number);
        if (numbers.contains(l.number) || names.contains(l.name))
            return QStringLiteral("layer %1 (%2) is given twice").arg(l.name).arg(l.number);
        numbers.insert(l.number);
        names.insert(l.name);
    }
    for (const WriteTechPurpose &p : tech.purposes)
        if (!p.name.isEmpty() && p.number + kPurposeNumberBias == 0)
            return QStringLiteral("purpose %1 has number %2, which cannot be stored").arg(p.name).arg(qint32(p.number));
    QSet<QString> defNames;
    for (const WriteViaDef &d : tech.viaDefs) {
        if (d.name.isEmpty())
            continue;
        if (defNames.contains(d.name))
            return QStringLiteral("via definition %1 is given twice").arg(d.name);
        defNames.insert(d.name);
        for (qint32 layer : {d.layer1, d.layer2})
            if (layer >= 0 && !numbers.contains(quint32(layer)))
                return QStringLiteral("via definition %1 names layer %2, which the technology does not hold")
                    .arg(d.name)
                    .arg(layer);
    }
    return tech.base.isEmpty() ? unitsProblem(tech.viewTypeUnits) : QString();
}

namespace {

// What one section of the file is made of.
enum class Part { Header, Strings, Names, Layers, Purposes, ViaDefs, Carried, Empty };

struct PlannedSection {
    quint64 id;
    Part part;
    BaseSection base; // Carried and Empty: the file's entry
};

// The sections in TOC order: the carried file's, with the three tables made here put where it has
// them (or before the end marker), else the sections of a new file.
QString planSections(const WriteTechnology &tech, const TechBase *base, QList<PlannedSection> &plan)
{
    struct Made {
        quint64 id;
        Part part;
        bool wanted;
    };
    const Made made[] = {{kLayerTable, Part::Layers, !tech.layers.isEmpty()},
                         {kPurposeTable, Part::Purposes, !tech.purposes.isEmpty()},
                         {kViaDefTable, Part::ViaDefs, !tech.viaDefs.isEmpty()}};
    const auto madePart = [&](quint64 sectionId) -> const Made * {
        for (const Made &m : made)
            if (m.id == sectionId)
                return &m;
        return nullptr;
    };
    if (!base) {
        plan.append({id(SectionId::Header), Part::Header, {}});
        plan.append({id(SectionId::IPADValid), Part::Empty, {}});
        plan.append({id(SectionId::PreDM5StringTbl), Part::Strings, {}});
        plan.append({id(SectionId::NameTbl), Part::Names, {}});
        for (const auto &m : made)
            if (m.wanted)
                plan.append({m.id, m.part, {}});
        return QString();
    }
    QSet<quint64> listed;
    for (const BaseSection &s : base->toc) {
        if (listed.contains(s.id))
            return QStringLiteral("section 0x%1 is listed twice").arg(s.id, 0, 16);
        listed.insert(s.id);
        if (s.id == id(SectionId::EODMarker) || s.inHeader)
            continue;
        if (s.id == id(SectionId::Header))
            plan.append({s.id, Part::Header, s});
        else if (s.id == id(SectionId::PreDM5StringTbl))
            plan.append({s.id, Part::Strings, s});
        else if (const auto *m = madePart(s.id))
            plan.append({s.id, m->wanted ? m->part : Part::Empty, BaseSection{s.id, ~0ull, 0, true, false}});
        else
            plan.append({s.id, s.empty ? Part::Empty : Part::Carried, s});
    }
    for (const auto &m : made)
        if (m.wanted && !listed.contains(m.id))
            plan.append({m.id, m.part, {}});
    return QString();
}

// What the section builders share: the technology, the file it carries over, the header and its
// sub-sections, and the names the tables refer to with their string offsets.
struct TechParts {
    const WriteTechnology &tech;
    const TechBase &base;
    bool carry;
    QByteArray header;
    QList<SubSection> subs;
    QList<QString> names; // layers, purposes, then via definitions
    QList<quint64> offsets;
    QString &errorText;

    // The stored name references of count names from first on (0 for a free row).
    QList<quint32> refs(qsizetype first, qsizetype count) const
    {
        QList<quint32> out;
        for (qsizetype i = first; i < first + count; ++i)
            out.append(names.at(i).isEmpty() ? 0 : quint32(offsets.at(i)) + 1);
        return out;
    }
};

using TechSectionBuilder = bool (*)(TechParts &, const PlannedSection &, DesignImage &);

bool writeTechHeader(TechParts &t, const PlannedSection &p, DesignImage &img)
{
    // The header's inner words are read 8-aligned from the file's start: it keeps its place on the
    // 8-byte grid.
    if (t.carry && (img.size() - t.base.headerOffset) % 8 != 0) {
        t.errorText = QStringLiteral("cannot carry over the technology's file: its header is placed "
                                     "otherwise");
        return false;
    }
    img.append(p.id, t.header, false);
    for (const SubSection &s : t.subs)
        img.set(s.id, quint64(s.offset), quint64(s.size));
    return true;
}

bool writeTechStrings(TechParts &t, const PlannedSection &p, DesignImage &img)
{
    img.padTo8();
    const qint64 start = img.size();
    buildUtf8StringTable(t.offsets, img.bytes(), t.names, t.base.stringData, t.base.stringFillers);
    img.set(p.id, quint64(start), quint64(img.size() - start));
    return true;
}

bool writeTechNames(TechParts &, const PlannedSection &p, DesignImage &img)
{
    img.append(p.id, storedEmptyNameTable(), true);
    return true;
}

bool writeLayers(TechParts &t, const PlannedSection &p, DesignImage &img)
{
    img.append(p.id, buildTechLayerTable(t.tech.layers, t.refs(0, t.tech.layers.size())), true);
    return true;
}

bool writePurposes(TechParts &t, const PlannedSection &p, DesignImage &img)
{
    const WriteTechnology &tech = t.tech;
    img.append(p.id, buildTechPurposeTable(tech.purposes, t.refs(tech.layers.size(), tech.purposes.size())), true);
    return true;
}

bool writeViaDefs(TechParts &t, const PlannedSection &p, DesignImage &img)
{
    const WriteTechnology &tech = t.tech;
    // Definitions name their layers by Layer row (1-based).
    QHash<quint32, quint32> rowOfNumber;
    for (qsizetype i = 0; i < tech.layers.size(); ++i)
        if (!tech.layers.at(i).name.isEmpty())
            rowOfNumber.insert(tech.layers.at(i).number, quint32(i) + 1);
    QList<quint32> first, second;
    for (const WriteViaDef &d : tech.viaDefs) {
        first.append(d.layer1 < 0 ? 0 : rowOfNumber.value(quint32(d.layer1)));
        second.append(d.layer2 < 0 ? 0 : rowOfNumber.value(quint32(d.layer2)));
    }
    img.append(p.id,
               buildTechViaDefTable(tech.viaDefs, t.refs(tech.layers.size() + tech.purposes.size(), tech.viaDefs.size()),
                                    first, second),
               true);
    return true;
}

bool writeCarried(TechParts &t, const PlannedSection &p, DesignImage &img)
{
    // Blocks find their directories 8-aligned from the file's start: a carried block keeps its
    // place on the grid.
    img.padTo8();
    img.bytes().append(qsizetype(p.base.offset % 8), '\0');
    img.append(p.id, t.tech.base.mid(qsizetype(p.base.offset), qsizetype(p.base.size)), true);
    return true;
}

bool writeEmpty(TechParts &, const PlannedSection &p, DesignImage &img)
{
    img.set(p.id, p.base.empty ? p.base.offset : ~0ull, 0);
    return true;
}

// One builder per kind of section, in the order of Part.
const TechSectionBuilder kTechBuilders[] = {writeTechHeader, writeTechStrings, writeTechNames, writeLayers,
                                            writePurposes,   writeViaDefs,     writeCarried,   writeEmpty};
static_assert(std::size(kTechBuilders) == size_t(Part::Empty) + 1, "a builder for every part");

// The TOC ids in file order: the header's sub-sections follow it, the end marker ends the list.
QList<quint64> tocIds(const QList<PlannedSection> &plan, const QList<SubSection> &subs)
{
    QList<quint64> ids;
    for (const PlannedSection &p : plan) {
        ids.append(p.id);
        if (p.part == Part::Header)
            for (const SubSection &s : subs)
                ids.append(s.id);
    }
    ids.append(id(SectionId::EODMarker));
    return ids;
}

} // namespace

bool assembleTechFile(const WriteTechnology &tech, quint64 seconds, QByteArray &image, QString &errorText)
{
    errorText = technologyProblem(tech);
    if (!errorText.isEmpty())
        return false;
    TechBase base;
    const bool carry = !tech.base.isEmpty();
    if (carry) {
        const QString why = readTechBase(tech.base, base);
        if (!why.isEmpty()) {
            errorText = QStringLiteral("cannot carry over the technology's file: %1").arg(why);
            return false;
        }
    }
    QList<PlannedSection> plan;
    errorText = planSections(tech, carry ? &base : nullptr, plan);
    if (!errorText.isEmpty()) {
        errorText = QStringLiteral("cannot carry over the technology's file: %1").arg(errorText);
        return false;
    }
    TechParts t{tech, base, carry, {}, {}, {}, {}, errorText};
    t.header = carry ? base.header : techHeader(tech.viewTypeUnits, seconds, t.subs);
    if (carry)
        for (const BaseSection &s : base.toc)
            if (s.inHeader)
                t.subs.append({s.id, qsizetype(s.offset), qsizetype(s.size)});
    for (const WriteTechLayer &l : tech.layers)
        t.names.append(l.name);
    for (const WriteTechPurpose &p : tech.purposes)
        t.names.append(p.name);
    for (const WriteViaDef &d : tech.viaDefs)
        t.names.append(d.name);

    DesignImage img(tocIds(plan, t.subs), false, quint16(DbType::Tech));
    for (const PlannedSection &p : plan)
        if (!kTechBuilders[size_t(p.part)](t, p, img))
            return false;
    image = img.finish();
    return true;
}

bool writeTechnology(const QString &path, const WriteTechnology &tech, QString &error)
{
    error.clear();
    try {
        QByteArray image;
        if (!assembleTechFile(tech, quint64(QDateTime::currentSecsSinceEpoch()), image, error))
            return false;
        return commitFile(path, image, error);
    } catch (const std::exception &e) {
        error = QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        error = QStringLiteral("cannot write %1").arg(path);
    }
    return false;
}

} // namespace oa
