// Builders of the design file's via tables: via headers, placed vias and their parameter blocks.
#pragma once

#include <diZedeLib/writer/WriteRecords.h>

#include <QByteArray>
#include <QList>

#include <array>

namespace oa {

using ViaParamWords = std::array<quint32, WriteViaRecord::kParamWords>;

// The block that sets nothing itself: no values, one cut, every override bit set.
ViaParamWords defaultViaParamWords();

// Readers look a header's parameter row up in the first 4 KiB of its column: with more headers
// than this the rows are 2-byte values and the last ones would fall outside.
constexpr qsizetype kMaxViaHeaders = 2042;

// One via header: a via definition with one parameter block (or none), and for custom vias the
// master. References are 0 for none.
struct ViaHeaderRow {
    quint32 defNameRef = 0; // string offset of the definition's name + 1
    quint32 paramRow = 0;   // 1-based row of the parameter table
    quint32 libRow = 0;     // custom vias: name-table rows of the master's library, cell and view + 1
    quint32 cellRow = 0;
    quint32 viewRow = 0;
};

QByteArray buildViaHeaderTable(const QList<ViaHeaderRow> &headers);
// headerRows: per via, the 1-based row of its header.
QByteArray buildViaTable(const QList<WriteViaRecord> &vias, const QList<quint32> &headerRows);
QByteArray buildDesignViaParamTable(const QList<ViaParamWords> &blocks);

} // namespace oa
