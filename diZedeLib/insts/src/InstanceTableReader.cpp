// The instance and via step's shared core: table choice, names, column routines, the step itself.
#include <diZedeLib/insts/InstanceTableReader.h>

namespace oa {

// Tries the members in the order given and returns the stored offset of the first one the table
// stores, so callers list the current member id before older fallback ids; -1 when none is stored.
qint64 storedColumn(const TableView &table, std::initializer_list<quint64> members)
{
    for (quint64 m : members) {
        const qint64 c = table.storedAt(m);
        if (c != -1)
            return c;
    }
    return -1;
}

void InstanceTableReader::setImage(const QByteArray &image, bool swapped)
{
    // The view is rebuilt over the member copy, and the column cache is cleared because its keys
    // are only kind and byte range, which would otherwise hand back values read from the previous
    // image.
    m_image = image;
    m_file = ByteView(m_image, swapped);
    m_columnCache.clear();
}

void InstanceTableReader::setStrings(const StringIndex &strings)
{
    m_strings = strings;
}

// Only non-empty entries whose code matches count; codes is indexed in step with toc. The largest
// entry carrying the default data id wins, else the largest of at least 64 bytes, else null.
const FileTocEntry *InstanceTableReader::findTocEntry(const TocCodes &codes, const QList<FileTocEntry> &toc,
                                                      quint32 code, quint64 defaultId)
{
    const FileTocEntry *byDefault = nullptr;
    const FileTocEntry *bySize = nullptr;
    for (qsizetype i = 0; i < toc.size(); ++i) {
        const FileTocEntry &e = toc.at(i);
        if (e.empty || codes[i].value_or(0) != code)
            continue;
        if (e.dataID == defaultId && (!byDefault || e.size > byDefault->size))
            byDefault = &e;
        if (e.size >= 64 && (!bySize || e.size > bySize->size))
            bySize = &e;
    }
    return byDefault ? byDefault : bySize;
}

QString InstanceTableReader::stringById(quint64 id) const
{
    // An id with no entry falls back to id - 1, so with 7 missing and 6 present, 7 gives 6's text;
    // id 0 has no fallback, which keeps id - 1 from wrapping.
    const StringEntry *e = m_strings.last(id);
    if (!e && id != 0)
        e = m_strings.last(id - 1);
    return e ? e->text : QString();
}

QString InstanceTableReader::nameIndexText(quint64 index) const
{
    return m_names.text(index, [this](quint64 key) { return stringById(key); });
}

QString InstanceTableReader::instanceNameRef(quint32 r) const
{
    if (r == 0 || r == 0xFFFFFFFFu)
        return QString();
    // Odd references are generated names from half the value, so 9 gives "I__4"; even ones are
    // name-index positions, so 8 reads position 4.
    if (r & 1)
        return QStringLiteral("I__%1").arg(r / 2);
    return nameIndexText(r / 2);
}

QString InstanceTableReader::resolveName(quint32 r) const
{
    if (r == 0 || r == 0xFFFFFFFFu)
        return QString();
    // Odd values never reach the lookups below.
    if (r & 1)
        return instanceNameRef(r);
    // The first of these that names anything; each is decoded only when those before it name nothing.
    for (quint64 entry : {quint64(r), quint64(r / 2)}) {
        if (QString text = nameIndexText(entry); !text.isEmpty())
            return text;
    }
    // For r = 8 the string ids tried are 8, 3 and 4.
    for (quint64 key : {quint64(r), quint64((r - 1) / 2), quint64(r / 2)}) {
        if (QString text = stringById(key); !text.isEmpty())
            return text;
    }
    return QString();
}

QString InstanceTableReader::nameOrResolve(quint32 r) const
{
    if (r == 0 || r == 0xFFFFFFFFu)
        return QString();
    // A direct string id wins over the name-index routes of resolveName.
    const QString text = stringById(r);
    return text.isEmpty() ? resolveName(r) : text;
}

const QList<qint32> &InstanceTableReader::column(ColumnReader kind, qint64 start, qint64 end) const
{
    // Each kind and byte range is decoded once per image; an empty result is cached too, so a
    // failing column is not re-read.
    const auto key = std::make_tuple(int(kind), start, end);
    auto it = m_columnCache.find(key);
    if (it != m_columnCache.end())
        return it->second;
    QList<qint32> values;
    switch (kind) {
    case ColumnReader::Array: readColumnArray(m_file, start, end, values); break;
    case ColumnReader::Values: readColumnValues(m_file, start, end, values); break;
    case ColumnReader::Loose: readColumnLoose(m_file, start, end, values); break;
    }
    return m_columnCache.emplace(key, std::move(values)).first->second;
}

const QList<qint32> &InstanceTableReader::firstColumn(std::initializer_list<ColumnReader> kinds, qint64 start,
                                                      qint64 end) const
{
    // Static so the reference returned when every kind reads nothing stays valid after the call.
    static const QList<qint32> kEmpty;
    for (ColumnReader k : kinds) {
        const QList<qint32> &values = column(k, start, end);
        if (!values.isEmpty())
            return values;
    }
    return kEmpty;
}

std::optional<qint32> InstanceTableReader::arrayElement(qint64 start, qint64 end, qint64 row) const
{
    if (row < 0)
        return std::nullopt;
    // A cached array column answers directly; otherwise only the one element is read from the
    // located run, and nothing is added to the cache.
    if (const auto it = m_columnCache.find(std::make_tuple(int(ColumnReader::Array), start, end)); it != m_columnCache.end())
        return row < it->second.size() ? std::optional<qint32>(it->second[row]) : std::nullopt;
    ColumnRun run;
    if (!locateColumnArray(m_file, start, end, run) || row >= run.size())
        return std::nullopt;
    return run.at(m_file, row);
}

void InstanceTableReader::readNameAt(qint64 tableStart, qint64 tableEnd, qint64 columnStart, qint64 row,
                                     QString &text) const
{
    // The column must start inside the table with at least 12 bytes before its end.
    if (columnStart < tableStart || columnStart > tableEnd - 12)
        return;
    const std::optional<qint32> e = arrayElement(columnStart, tableEnd, row);
    // Elements 0 and -1, and names that resolve to nothing, leave text as it was, so callers can
    // chain reads and keep the first that fills it.
    if (!e || *e == 0 || *e == -1)
        return;
    QString name = stringById(quint32(*e));
    if (name.isEmpty())
        name = resolveName(quint32(*e));
    if (!name.isEmpty())
        text = name;
}

bool InstanceTableReader::readByteColumn(qint64 columnStart, qint64 end, QList<qint32> &bytes) const
{
    // The mask applies to this copy only; the cached loose column keeps the full values for other
    // readers.
    bytes = column(ColumnReader::Loose, columnStart, end);
    for (qint32 &b : bytes)
        b &= 0xFF;
    return !bytes.isEmpty();
}

bool InstanceTableReader::readHalfwordColumn(qint64 columnStart, qint64 end, QList<qint32> &halfwords) const
{
    halfwords = column(ColumnReader::Loose, columnStart, end);
    for (qint32 &h : halfwords)
        h &= 0xFFFF;
    return !halfwords.isEmpty();
}

bool InstanceTableReader::lookupNearIndex(qint64 columnStart, qint64 end, qint64 index, qint32 &value) const
{
    value = 0;
    if (index < 0)
        return false;
    const QList<qint32> &values = column(ColumnReader::Loose, columnStart, end);
    // Exact index first, then its neighbours: index 5 in a five-value column yields values[4].
    // value stays 0 when none is in range.
    for (qint64 i : {index, index - 1, index + 1}) {
        if (i >= 0 && i < values.size()) {
            value = values[i];
            return true;
        }
    }
    return false;
}

quint32 InstanceTableReader::subTableRow(const TableView &table, qint64 row) const
{
    if (row < 0)
        return 0;
    // Older layouts name the row map by its low byte.
    const qint64 columnStart = storedColumn(table, {member::Any::RowMap, 0x04, 0x01});
    // Without a row map rows map to themselves, 1-based: row 0 gives 1.
    if (columnStart == -1)
        return quint32(row + 1);
    const qint64 located = table.directory().locate(member::Any::RowMap);
    const quint64 extent = located == -1 ? 32 : table.directory().extentFrom(located, 32);
    // The range reaches at least row + 13 bytes past the column start, so the element for row can
    // be found even when the directory's extent is shorter.
    const qint64 end = addSize(columnStart, std::max<quint64>(extent, quint64(row) + 13));
    // An array marker may sit at any of these offsets; only widths 1, 2 and 4 are read, and only
    // when element row ends inside the range.
    for (qint64 probe : {4, 0, 8}) {
        const qint64 p = columnStart + probe;
        if (p > end - 8 || !isArrayMarker(m_file.tryU32(p).value_or(0)))
            continue;
        const quint32 w = m_file.tryU32(p + 4).value_or(0);
        if ((w != 1 && w != 2 && w != 4) || addOffset(p + 8, (row + 1) * qint64(w)) > end)
            continue;
        if (const std::optional<quint32> v = m_file.tryElement(p + 8, w, row))
            return *v;
    }
    const QList<qint32> &values = column(ColumnReader::Loose, columnStart, end);
    // With no readable array, the loose column is used, and rows past it fall back to row + 1.
    return row < values.size() ? quint32(values[row]) : quint32(row + 1);
}

void InstanceTableReader::buildNameIndex(const QList<FileTocEntry> &toc)
{
    m_names = NameTable();
    for (const FileTocEntry &e : toc) {
        // Entries are matched by the low byte of their data id.
        if (e.empty || (e.dataID & 0xFF) != id(SectionId::NameTbl))
            continue;
        // Only the first name table counts.
        if (const std::optional<TableView> t = table(e)) {
            const qint64 names = storedColumn(*t, {member::Any::Names, 1});
            if (names != -1) {
                const QList<qint32> &words = column(ColumnReader::Values, names, t->end());
                m_names = NameTable(*t, QList<quint32>(words.begin(), words.end()));
            }
        }
        // Returns after the first matching entry even when it yields no table or names column,
        // leaving the index empty.
        return;
    }
}

void InstanceTableReader::decodeInstancesAndVias(const QByteArray &image, bool swapped,
                                                 const QHash<quint64, quint32> &dataTblMap,
                                                 const QList<FileTocEntry> &toc,
                                                 const StringIndex &strings)
{
    instances.clear();
    vias.clear();
    viaParams.clear();
    // Strings and image must be set before the name index is built, since building it reads
    // columns through the view and resolves through both.
    setStrings(strings);
    setImage(image, swapped);
    buildNameIndex(toc);
    const TocCodes codes = tocCodes(dataTblMap, toc);
    const auto find = [&](DesignCode code, quint64 defaultId) {
        return findTocEntry(codes, toc, quint32(code), defaultId);
    };
    const FileTocEntry *inst = find(DesignCode::Inst, kInstDefaultId);
    const FileTocEntry *instHeader = find(DesignCode::InstHeader, kInstHeaderDefaultId);
    if (inst && instHeader)
        decodeInstances(*this, *inst, *instHeader);
    // Via parameters are read before vias because via rows pick their parameter block by index
    // into viaParams.
    if (const FileTocEntry *params = find(DesignCode::DesignViaParam, kDesignViaParamDefaultId))
        decodeViaParams(*this, *params);
    const FileTocEntry *via = find(DesignCode::Via, kViaDefaultId);
    const FileTocEntry *viaHeader = find(DesignCode::ViaHeader, kViaHeaderDefaultId);
    if (via && viaHeader)
        decodeVias(*this, *via, *viaHeader);
}

void decodeInstancesAndVias(const QByteArray &image, bool swapped, const QHash<quint64, quint32> &dataTblMap,
                            const QList<FileTocEntry> &toc, const StringIndex &strings,
                            InstViaDecodeResult &out)
{
    // A fresh reader per call, so no cache or name index carries over from another image; its
    // three result lists are moved into out.
    InstanceTableReader reader;
    reader.decodeInstancesAndVias(image, swapped, dataTblMap, toc, strings);
    out.instances = std::move(reader.instances);
    out.vias = std::move(reader.vias);
    out.viaParams = std::move(reader.viaParams);
}

} // namespace oa
