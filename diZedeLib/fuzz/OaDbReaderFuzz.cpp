// libFuzzer target: open any byte image and run every decode the handle offers; a decode that breaks
// a property every decode keeps (DecodedProperties.h) stops the run like a crash.
#include "DecodedProperties.h"

#include <diZedeLib/DecodeCompleteness.h>
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/OaError.h>
#include <diZedeLib/TableView.h>
#include <diZedeLib/tables/ViewTypeUnitsRecord.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray image(reinterpret_cast<const char *>(data), qsizetype(size));
    oa::OaDbReader reader;
    // Keep expansions well inside the fuzzer's memory limit.
    reader.impl().limits.maxExpandedBytes = qint64(64) << 20;
    if (!reader.openImage(image))
        return 0;
    try {
        reader.decodeTables(oa::kDecodeCellView);
    } catch (const oa::OaError &) {
    }
    reader.pcellSource();
    oa::incompleteDecodeReason(reader);
    oa::decodeViewTypeUnitsRecord(reader.impl().fileImage, reader.impl().swapped, reader.impl().toc);
    QStringList faults;
    try {
        faults = oatest::decodedPropertyFaults(reader);
    } catch (const oa::OaError &) {
    }
    if (!faults.isEmpty()) {
        std::fprintf(stderr, "decoded properties broken:\n%s\n", qPrintable(faults.join(QLatin1Char('\n'))));
        std::abort();
    }
    // The table views and column readers on every table, as the decoders call them.
    const oa::OaDbReaderImpl &d = reader.impl();
    const oa::ByteView file(d.fileImage, d.swapped);
    for (const oa::FileTocEntry &e : d.toc) {
        if (e.empty || e.size > quint64(d.fileImage.size()))
            continue;
        const qint64 end = oa::addSize(e.offset, e.size);
        const std::optional<oa::TableView> t = oa::openTable(file, e.offset, end);
        if (!t)
            continue;
        t->rows();
        QList<qint32> values;
        for (quint64 member : t->directory().members()) {
            const qint64 column = t->locate(member);
            const qint64 columnEnd = oa::addSize(column, t->columnExtent(member, e.size));
            t->word(member);
            oa::readColumnArray(file, column, columnEnd, values);
            oa::readColumnIndexes(file, column, columnEnd, values);
            oa::readColumnLoose(file, column, columnEnd, values);
            oa::readColumnArrayClamped(file, column, end, values);
        }
    }
    return 0;
}
