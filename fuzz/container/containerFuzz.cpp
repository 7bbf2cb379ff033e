// The container of a database file through the reader handle: header, table of contents, header
// fields, string table, data-table map, the object-table index and the pcell definitions.
// Input: a whole file image.
#include "FuzzTarget.h"

#include <diZedeLib/OaDbReader.h>

PLANDREL_FUZZ_TARGET(container)
{
    oa::OaDbReader reader;
    reader.impl().limits.maxExpandedBytes = qint64(16) << 20;
    if (!reader.openImage(fuzzing::bytesOf(data, size))) {
        FUZZ_CHECK(!reader.lastError().isEmpty() && !reader.isOpen());
        return 0;
    }
    const oa::OaDbReaderImpl &d = reader.impl();
    FUZZ_CHECK(d.tocCapacity == 0 || (d.toc.size() == qsizetype(d.tocCount) && d.tocCount <= d.tocCapacity));
    for (const oa::FileTocEntry &e : d.toc)
        oa::dataIdName(e.dataID);
    oa::dbTypeName(d.dbType);
    if (d.stringTableParsed) {
        for (const oa::StringEntry &s : d.strings.entries())
            FUZZ_CHECK(s.offset < d.stringDataSize && !s.text.isEmpty());
    }
    for (const oa::ObjectTableInfo &t : d.objectTables) {
        FUZZ_CHECK(d.dataTblMap.contains(t.dataID));
        FUZZ_CHECK(quint64(t.shapeBoxes.size()) < std::max<quint64>(t.usedSlots, 1));
        // (An incomplete table - its block ended early - keeps the members read so far as stored.)
        const QList<quint64> members = t.members.list();
        FUZZ_CHECK(!t.complete || std::is_sorted(members.begin(), members.end()));
    }
    reader.pcellSource();
    return 0;
}
