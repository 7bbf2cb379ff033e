// The text report over a decoded file: every listing, with the switches of the first input byte.
// Input: a switch byte, then a table recipe (TableImage.h).
#include "TableImage.h"

#include <diZedeLib/TextReport.h>

#include <QTextStream>

PLANDREL_FUZZ_TARGET(textReport)
{
    if (size == 0)
        return 0;
    oa::ReportOptions options;
    options.showToc = data[0] & 1;
    options.showStrings = data[0] & 2;
    options.showObjectTables = data[0] & 4;
    options.sortStrings = data[0] & 8;
    oa::OaDbReader reader;
    fuzzing::openTableRecipe(reader, data + 1, size - 1);
    QString text;
    QTextStream out(&text);
    try {
        reader.writeReport(out, options);
    } catch (const oa::OaError &) {
    }
    out.flush();
    // The file block comes first, whatever the decode steps made of the rest.
    FUZZ_CHECK(text.contains(QLatin1String("File   : ")));
    return 0;
}
