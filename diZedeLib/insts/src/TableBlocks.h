// The table blocks the instance and via decoders share: a table's range with its directory, and
// the master names of its header table.
#pragma once

#include <diZedeLib/insts/InstanceTableReader.h>

#include <QHash>
#include <QString>

namespace oa::instdetail {

// One object table of a design file: its byte range and its column directory.
struct Block {
    qint64 start = 0, end = 0;
    TableColumnMap map;
};

// The table a table-of-contents entry points at. False when no column directory is found in it
// (the range is set either way).
bool readBlock(InstanceTableReader &reader, const FileTocEntry &entry, Block &block);

// Where the name columns of an instance- or via-header table start: member 0x400 (else 4), else
// member 3, else 4; a base further than 128 bytes into the block is not trusted.
qint64 headerNameBase(const TableColumnMap &header);

// "lib/cell/view" of 1-based header rows, each read once per decode; empty results are kept too,
// so a hostile row count cannot make every row re-read the header.
class MasterNames {
public:
    MasterNames(const InstanceTableReader &reader, const Block &header) : reader_(reader), header_(header) {}
    QString operator()(quint32 h);

private:
    const InstanceTableReader &reader_;
    const Block &header_;
    QHash<quint32, QString> names_;
};

} // namespace oa::instdetail
