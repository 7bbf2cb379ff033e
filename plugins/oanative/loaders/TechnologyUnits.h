// Database units of a technology's view types, and the host's units of one view type.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <diZedeLib/tables/TechRecords.h>

#include <optional>

namespace oa {
class OaDbReader;
}

// What a technology database says about its units.
struct TechnologyUnits
{
    QList<oa::ViewTypeUnits> rows;  // as stored; rows marked assumed stand in for a missing record
    QString problem;                // why the file gave no rows (it did not open or decode)
};

// Reads the units of the technology database techDb. Depends only on the file, so a caller may
// keep the result per file for the time the file does not change. Never throws.
TechnologyUnits readTechnologyUnits(const QString &techDb);
// The same from a technology database already open in reader (a load that read its layers reuses it).
TechnologyUnits readTechnologyUnits(oa::OaDbReader &reader);

// The host's units of a view type: the user unit and the metre, each in user units per database unit.
struct HostUnits
{
    double userUnitsPerDbu = 0.001;
    double metresPerDbu = 1e-9;
    quint32 dbuPerUserUnit = 1000;
    QString userUnitName = QStringLiteral("micron");
    bool assumed = true;  // not the technology's own value
};

// The units of a view type (name compared ignoring case, first row with non-zero units); the
// stand-in 1000 per micron, marked assumed, when the technology holds none for it.
HostUnits hostUnitsOf(const TechnologyUnits &technology, const QString &viewType);
