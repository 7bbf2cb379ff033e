// What every decode must show, whatever the bytes.
#include "DecodedProperties.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/TableView.h>
#include <diZedeLib/Vocabulary.h>
#include <diZedeLib/insts/InstanceTableReader.h>

#include <algorithm>
#include <optional>

namespace oatest {

namespace {

using namespace oa;

// Probe finds a table through probeTable and Open through openTable; each count below is read with
// the finder its decoder uses, so the bound matches the table that decoder saw.
enum class Finder { Probe, Open };

std::optional<TableView> find(const ByteView &file, Finder how, const FileTocEntry &e)
{
    // An entry whose offset lies before the image or past its end gives no view, so its table adds
    // no declared rows.
    if (e.offset < 0 || e.offset > file.end())
        return std::nullopt;
    // The end is offset plus size by addSize, cut to the file end, so an entry stating more bytes
    // than the image holds is still searched up to the last byte present.
    const qint64 end = std::min(addSize(e.offset, e.size), file.end());
    switch (how) {
    case Finder::Probe: return probeTable(file, e.offset, end);
    case Finder::Open: return openTable(file, e.offset, end);
    }
    // Reached only by a value outside the two enumerators; it keeps every path returning.
    return std::nullopt;
}

// The most rows any table of the code declares, read with the finder its decoder uses; absent when
// no table of the code declares a believed count.
std::optional<qint64> declaredRows(const OaDbReaderImpl &d, quint32 code, Finder how)
{
    // Skips entries marked empty, entries whose dataID the data-table map lacks, and entries
    // mapped to another code; of the rest, the largest row count wins, e.g. two matching tables of
    // 5 and 9 rows give 9.
    const ByteView file(d.fileImage, d.swapped);
    // Stays absent until some table gives a count, so "no believed count" is kept apart from a
    // count of zero.
    std::optional<qint64> most;
    for (const FileTocEntry &e : d.toc) {
        const auto it = d.dataTblMap.constFind(e.dataID);
        if (e.empty || it == d.dataTblMap.constEnd() || *it != code)
            continue;
        if (const std::optional<TableView> t = find(file, how, e))
            if (const std::optional<quint32> rows = t->rows())
                most = std::max<qint64>(most.value_or(0), *rows);
    }
    return most;
}

// The instance table the instance step reads, by its own choice of entry.
std::optional<qint64> declaredInstanceRows(const OaDbReaderImpl &d, DesignCode code, quint64 defaultId)
{
    // The count comes from the table InstanceTableReader::findTable picks with the default id, not
    // from the largest table of the code.
    const std::optional<TableView> t =
        InstanceTableReader::findTable(ByteView(d.fileImage, d.swapped), d.dataTblMap, d.toc, quint32(code), defaultId);
    return t ? t->rows() : std::nullopt;
}

// Formats a declared count for a fault line; an absent count prints "none".
QString text(std::optional<qint64> v) { return v ? QString::number(*v) : QStringLiteral("none"); }

// Rows that increase strictly from 0 and stay below the declared count (with none, nothing is decoded).
template <typename List, typename Row>
void checkRows(QStringList &faults, const char *what, const List &list, Row row, std::optional<qint64> declared)
{
    // Starting at -1 lets the first row be 0. With 3 declared, rows 0 then 2 pass, a repeated 2
    // fails as not increasing, and a 3 fails as not below 3.
    qint64 last = -1;
    for (const auto &r : list) {
        const qint64 v = row(r);
        // An absent count bounds rows at 0, so any decoded row is a fault.
        if (v <= last || v >= declared.value_or(0)) {
            faults << QStringLiteral("%1 row %2 after %3 (declared %4)")
                          .arg(QLatin1String(what)).arg(v).arg(last).arg(text(declared));
            // Only the first bad row of a list is reported, one line per property.
            return;
        }
        last = v;
    }
}

// Object ids: 1-based, at most the rows their tables declare.
template <typename List>
void checkIds(QStringList &faults, const char *what, const List &list, std::optional<qint64> declared)
{
    for (const auto &r : list) {
        // Ids run from 1 to the declared rows: with 5 declared, id 5 passes while 0 and 6 fail;
        // with none declared every id fails.
        if (r.id < 1 || qint64(r.id) > declared.value_or(0)) {
            faults << QStringLiteral("%1 id %2 (declared %3)").arg(QLatin1String(what)).arg(r.id).arg(text(declared));
            return;
        }
    }
}

} // namespace

QStringList decodedPropertyFaults(OaDbReader &reader)
{
    QStringList faults;
    // An unopened reader has nothing decoded, so no faults are reported.
    if (!reader.isOpen())
        return faults;
    const OaDbReaderImpl &d = reader.impl();
    checkRows(faults, "shape", reader.shapes(), [](const ShapeRecord &s) { return s.row; },
              declaredRows(d, code(DesignCode::Shape), Finder::Probe));
    checkRows(faults, "instance", reader.instances(), [](const InstRecord &i) { return i.row; },
              declaredInstanceRows(d, DesignCode::Inst, kInstDefaultId));
    // Header indexes are 1-based, unlike shape and instance rows, which start at 0.
    const std::optional<qint64> headers = declaredInstanceRows(d, DesignCode::InstHeader, kInstHeaderDefaultId);
    for (const InstRecord &i : reader.instances())
        if (i.headerIndex != -1 && (i.headerIndex < 1 || i.headerIndex > headers.value_or(0)))
            faults << QStringLiteral("instance %1 header index %2 (declared %3)").arg(i.row).arg(i.headerIndex).arg(text(headers));
    // Instance terminals name rows of the table the instance step reads or of one that opens.
    const std::optional<qint64> stepInsts = declaredInstanceRows(d, DesignCode::Inst, kInstDefaultId);
    const std::optional<qint64> openInsts = declaredRows(d, code(DesignCode::Inst), Finder::Open);
    // Instance references are 0-based and checked against the larger of the two counts: with 4
    // rows from the instance step and 6 from openTable the bound is 6, so instance 5 passes and 6
    // fails; with neither count every reference other than -1 fails.
    const std::optional<qint64> insts =
        stepInsts || openInsts ? std::optional<qint64>(std::max(stepInsts.value_or(0), openInsts.value_or(0)))
                               : std::nullopt;
    for (const InstTermRecord &it : reader.objectTables().instTerms)
        if (it.inst != -1 && (it.inst < 0 || it.inst >= insts.value_or(0)))
            faults << QStringLiteral("instance terminal %1 instance %2 (declared %3)").arg(it.id).arg(it.inst).arg(text(insts));
    const std::optional<qint64> nets = declaredRows(d, code(DesignCode::Net), Finder::Open);
    // Net references are 1-based, so net 0 is a fault.
    for (const InstTermRecord &it : reader.objectTables().instTerms)
        if (it.net != -1 && (it.net < 1 || it.net > nets.value_or(0)))
            faults << QStringLiteral("instance terminal %1 net %2 (declared %3)").arg(it.id).arg(it.net).arg(text(nets));
    // The via-parameter bound is the size of the decoded parameter list, not a declared table
    // count.
    const qint64 params = d.instanceLists.viaParams.size();
    for (const ViaRecord &v : reader.vias())
        if (v.paramIndex != -1 && (v.paramIndex < 1 || v.paramIndex > params))
            faults << QStringLiteral("via %1 parameter index %2 of %3").arg(v.name).arg(v.paramIndex).arg(params);
    const ObjectTableLists &t = reader.objectTables();
    checkIds(faults, "net", t.nets, declaredRows(d, code(DesignCode::Net), Finder::Open));
    checkIds(faults, "term", t.terms, declaredRows(d, code(DesignCode::Term), Finder::Open));
    checkIds(faults, "instance terminal", t.instTerms, declaredRows(d, code(DesignCode::InstTerm), Finder::Open));
    checkIds(faults, "pin", t.pins, declaredRows(d, code(DesignCode::Pin), Finder::Open));
    checkIds(faults, "property", t.properties, declaredRows(d, code(CommonCode::Prop), Finder::Open));
    return faults;
}

} // namespace oatest
