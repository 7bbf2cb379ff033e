// Entry of the instance and via step for the reader handle: image and parsed sections in, lists out.
#pragma once

#include <diZedeLib/FileFormat.h>
#include <diZedeLib/StringTable.h>
#include <diZedeLib/insts/InstRecords.h>

#include <QByteArray>
#include <QHash>
#include <QList>

namespace oa {

// Decodes the instance, instance-header, via, via-header and design-via-parameter tables.
// dataTblMap: dataID -> object type code; toc: absolute offsets; strings: the string table.
// out is replaced only when the step completes; an OaError (a read past the image that no check
// guards) leaves it untouched and reaches the caller.
// Trace: DIZEDE_DEBUG_INSTTOC (directories) and DIZEDE_DEBUG_INSTROWS (instance rows) to stderr.
void decodeInstancesAndVias(const QByteArray &image, bool swapped, const QHash<quint64, quint32> &dataTblMap,
                            const QList<FileTocEntry> &toc, const StringIndex &strings,
                            InstViaDecodeResult &out);

} // namespace oa
