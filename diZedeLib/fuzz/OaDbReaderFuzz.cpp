// libFuzzer target: open any byte image and run every decode the handle offers.
#include <diZedeLib/DecodeCompleteness.h>
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/OaError.h>
#include <diZedeLib/TableBlock.h>
#include <diZedeLib/tables/ViewTypeUnitsRecord.h>

#include <cstddef>
#include <cstdint>

// File offsets are arbitrary 64-bit values: add them without signed overflow.
static qint64 wrapAdd(qint64 a, qint64 b) { return qint64(quint64(a) + quint64(b)); }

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
    // The column readers on every indexed table, as the decoders will call them.
    const oa::OaDbReaderImpl &d = reader.impl();
    oa::ByteReader cursor(d.fileImage, d.swapped);
    for (const oa::FileTocEntry &e : d.toc) {
        if (e.empty || e.size > quint64(d.fileImage.size()))
            continue;
        const qint64 end = wrapAdd(e.offset, qint64(e.size));
        oa::TableColumnMap map;
        if (!oa::readTableLayout(cursor, e.offset, end, map))
            continue;
        QList<qint32> values;
        for (quint64 member : map.members) {
            const qint64 column = wrapAdd(e.offset, oa::locateColumn(map, member));
            const qint64 columnEnd = wrapAdd(column, qint64(oa::columnExtent(map, member, e.size)));
            oa::readColumnArray(d.fileImage, column, columnEnd, values);
            oa::readColumnIndexes(d.fileImage, column, columnEnd, values);
            oa::readColumnLoose(d.fileImage, column, columnEnd, values);
            oa::readColumnArrayClamped(d.fileImage, column, end, values);
        }
    }
    return 0;
}
