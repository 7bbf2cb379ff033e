// The data side file "data.dm" as the plug-in reads it: the named properties and the properties a
// rewrite keeps, both from one decode. Input byte 0 even: the rest is a side file. Odd: the rest is
// name NUL value NUL name NUL value ... (up to 32 pairs), which the writer stores (byte 0 & 2:
// compressed) and the reader must give back.
#include "FuzzTarget.h"

#include "loaders/DataSideFile.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <algorithm>

namespace {

const QString kLabel = QStringLiteral("data.dm");

void roundTrip(const QList<QByteArray> &parts, bool compress)
{
    QHash<QString, QString> values;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        values.insert(QString::fromUtf8(parts[i]), QString::fromUtf8(parts[i + 1]));
    oa::WriteDesign design;
    design.cellName = QStringLiteral("data");
    QStringList names = values.keys();
    std::sort(names.begin(), names.end());
    QHash<QString, QString> expected;
    for (const QString &name : names) {
        if (name.isEmpty())
            continue; // refused by writeDesign: a row without a name is a free slot to readers
        oa::WritePropRecord p;
        p.name = name;
        p.stringValue = values.value(name);
        design.connectivity.props.append(p);
        expected.insert(name, QLatin1Char('"') + values.value(name) + QLatin1Char('"'));
    }
    QByteArray image;
    QString error;
    if (!oa::assembleDesignFile(design, compress, 1700000000, image, error))
        return;
    oa::WriteContext context;
    if (compress && !oa::compressDatabase(image, context))
        return;
    // Both readings of one decode (the plug-in's read and rewrite paths open the bytes the same way).
    oa::OaDbReader reader;
    FUZZ_CHECK(openSideFileImage(image, kLabel, reader, error));
    FUZZ_CHECK(namedProperties(reader) == expected);
    // What a rewrite keeps: every property with its own string value.
    QList<oa::WritePropRecord> kept;
    FUZZ_CHECK(rewritableProperties(reader, kLabel, kept, error));
    for (const oa::WritePropRecord &p : kept)
        FUZZ_CHECK(values.value(p.name) == p.stringValue);
}

} // namespace

PLANDREL_FUZZ_TARGET(dataDm)
{
    fuzzing::InputCursor in(data, size);
    const quint8 mode = in.u8();
    const QByteArray rest = in.rest();
    if (mode & 1) {
        roundTrip(rest.split('\0').mid(0, 64), mode & 2);
        return 0;
    }
    // A side file either opens whole (then both readings take it) or fails with a reason and nothing read.
    QString error;
    oa::OaDbReader reader;
    if (!openSideFileImage(rest, kLabel, reader, error)) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    const QHash<QString, QString> properties = namedProperties(reader);
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        FUZZ_CHECK(!it.key().isEmpty());
    QList<oa::WritePropRecord> kept;
    if (!rewritableProperties(reader, kLabel, kept, error))
        FUZZ_CHECK(!error.isEmpty() && kept.isEmpty());
    return 0;
}
