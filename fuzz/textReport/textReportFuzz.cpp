// The text report over a decoded file: every listing, with the switches of the first input byte.
// Input: the decoded records themselves (ReportRecords.h), so each run is the report's own work.
#include "FuzzTarget.h"
#include "ReportRecords.h"

#include <diZedeLib/TextReport.h>

#include <QTextStream>

PLANDREL_FUZZ_TARGET(textReport)
{
    oa::OaDbReader reader;
    oa::OaDbReaderImpl &decoded = reader.impl();
    const oa::ReportOptions options = fuzzing::readReportRecords(data, size, decoded);
    QString text;
    QTextStream out(&text);
    // Every step counts as done, so nothing here decodes and nothing throws.
    reader.writeReport(out, options);
    if (decoded.opened && size > 0 && (data[0] & fuzzing::kDmListing))
        oa::writeDmPropertySection(out, QStringLiteral("view properties"), decoded.objectLists.properties);
    out.flush();
    // The file block comes first; a failed open says so and stops there; an opened file has its header
    // block and a listing line for every shape.
    FUZZ_CHECK(text.contains(QLatin1String("File   : ")));
    if (!decoded.opened) {
        FUZZ_CHECK(text.endsWith(QLatin1String("ERROR  : ") + decoded.lastError + QLatin1String("\n\n")));
        return 0;
    }
    FUZZ_CHECK(text.contains(QLatin1String("\nHeader\n")));
    FUZZ_CHECK(text.count(QLatin1String("shape #")) >= decoded.shapeLists.shapes.size());
    return 0;
}
