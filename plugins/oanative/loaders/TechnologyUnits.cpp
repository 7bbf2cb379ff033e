// Database units of a technology's view types, and the host's units of one view type.
#include "loaders/TechnologyUnits.h"

#include <diZedeLib/DecodeCompleteness.h>
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/tables/ViewTypeUnitsRecord.h>

#include <exception>

namespace {

struct UserUnit
{
    double metres;
    const char *name;
};

UserUnit userUnit(quint8 code)
{
    switch (code) {
    case 1: return {0.001, "millimetre"};
    case 2: return {0.01, "centimetre"};
    case 3: return {1.0, "metre"};
    case 4: return {2.54e-05, "mil"};
    case 5: return {0.0254, "inch"};
    default: return {1e-06, "micron"};
    }
}

} // namespace

TechnologyUnits readTechnologyUnits(const QString &techDb)
{
    oa::OaDbReader reader;
    TechnologyUnits units;
    if (!reader.open(techDb))
        units.problem = reader.lastError();
    else
        units.problem = oa::incompleteDecodeReason(reader);
    // Units of a file that does not read whole are not taken: it is damaged or cut short.
    return units.problem.isEmpty() ? readTechnologyUnits(reader) : units;
}

TechnologyUnits readTechnologyUnits(oa::OaDbReader &reader)
{
    TechnologyUnits units;
    // The record is found through the table of contents; only a file without it needs the decode of
    // every technology table, whose view-type search then stands in.
    const oa::OaDbReaderImpl &file = reader.impl();
    units.rows = oa::decodeViewTypeUnitsRecord(file.fileImage, file.swapped, file.toc);
    if (!units.rows.isEmpty())
        return units;
    try {
        units.rows = reader.objectTables().viewTypeUnits;
    } catch (const std::exception &e) {
        units.problem = QString::fromUtf8(e.what());
    }
    return units;
}

HostUnits hostUnitsOf(const TechnologyUnits &technology, const QString &viewType)
{
    HostUnits units;
    const QString wanted = viewType.trimmed();
    for (const oa::ViewTypeUnits &row : technology.rows) {
        if (row.dbuPerUserUnit == 0 || row.viewType.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        const UserUnit unit = userUnit(row.userUnit);
        const double dbu = double(qint32(row.dbuPerUserUnit));
        units.userUnitsPerDbu = 1.0 / dbu;
        units.metresPerDbu = unit.metres / dbu;
        units.dbuPerUserUnit = row.dbuPerUserUnit;
        units.userUnitName = QString::fromLatin1(unit.name);
        units.assumed = row.assumed;
        break;
    }
    return units;
}
