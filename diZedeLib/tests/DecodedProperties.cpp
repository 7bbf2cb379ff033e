// What every decode must show, whatever the bytes.
#include "DecodedProperties.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/TableView.h>
#include <diZedeLib/Vocabulary.h>

#include <optional>

namespace oatest {

namespace {

using namespace oa;

// The rows the design table of the code declares, as the tolerant finder reads them; absent when
// the file has no such table or its count is not believed.
std::optional<qint64> declaredRows(const OaDbReaderImpl &d, DesignCode code)
{
    const ByteView file(d.fileImage, d.swapped);
    for (const FileTocEntry &e : d.toc) {
        if (e.empty || (e.dataID & kOccDataBit) || e.offset < 0)
            continue;
        const auto it = d.dataTblMap.constFind(e.dataID);
        if (it == d.dataTblMap.constEnd() || *it != quint32(code))
            continue;
        const std::optional<TableView> t = probeTable(file, e.offset, qMin<qint64>(addSize(e.offset, e.size), file.end()));
        if (!t)
            return std::nullopt;
        return t->rows();
    }
    return std::nullopt;
}

// Rows that must increase strictly from 0 and stay below the declared count (when there is one).
template <typename List, typename Row>
void checkRows(QStringList &faults, const char *what, const List &list, Row row, std::optional<qint64> declared)
{
    qint64 last = -1;
    for (const auto &r : list) {
        const qint64 v = row(r);
        if (v <= last || v >= (declared ? *declared : qint64(kMaxTableRows))) {
            faults << QStringLiteral("%1 row %2 after %3 (declared %4)")
                          .arg(QLatin1String(what)).arg(v).arg(last).arg(declared ? *declared : -1);
            return;
        }
        last = v;
    }
}

// Object ids: 1-based, strictly increasing, within the rows a table may have.
template <typename List>
void checkIds(QStringList &faults, const char *what, const List &list)
{
    quint64 last = 0;
    for (const auto &r : list) {
        if (r.id <= last || r.id > kMaxTableRows) {
            faults << QStringLiteral("%1 id %2 after %3").arg(QLatin1String(what)).arg(r.id).arg(last);
            return;
        }
        last = r.id;
    }
}

} // namespace

QStringList decodedPropertyFaults(OaDbReader &reader)
{
    QStringList faults;
    if (!reader.isOpen())
        return faults;
    const OaDbReaderImpl &d = reader.impl();
    checkRows(faults, "shape", reader.shapes(), [](const ShapeRecord &s) { return s.row; },
              declaredRows(d, DesignCode::Shape));
    checkRows(faults, "instance", reader.instances(), [](const InstRecord &i) { return i.row; }, std::nullopt);
    for (const InstRecord &i : reader.instances())
        if (i.headerIndex != -1 && i.headerIndex < 1)
            faults << QStringLiteral("instance %1 header index %2").arg(i.row).arg(i.headerIndex);
    const qint64 params = d.instanceLists.viaParams.size();
    for (const ViaRecord &v : reader.vias())
        if (v.paramIndex != -1 && (v.paramIndex < 1 || v.paramIndex > params))
            faults << QStringLiteral("via %1 parameter index %2 of %3").arg(v.name).arg(v.paramIndex).arg(params);
    const ObjectTableLists &t = reader.objectTables();
    checkIds(faults, "net", t.nets);
    checkIds(faults, "term", t.terms);
    checkIds(faults, "instance terminal", t.instTerms);
    checkIds(faults, "pin", t.pins);
    checkIds(faults, "property", t.properties);
    return faults;
}

} // namespace oatest
