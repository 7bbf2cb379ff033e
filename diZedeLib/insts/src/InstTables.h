// What the instance and via decoders share about header tables: where their name columns start and
// the master names of their rows.
#pragma once

#include <diZedeLib/insts/InstanceTableReader.h>

#include <QHash>
#include <QString>

namespace oa::instdetail {

// Where the name columns of an instance- or via-header table start (as stored): member 0x400 (else
// 4), else member 3, else 4 bytes in; a base further than 128 bytes into the block is not trusted.
qint64 headerNameBase(const TableView &header);

// "lib/cell/view" of 1-based header rows, each read once per decode; empty results are kept too,
// so a hostile row count cannot make every row re-read the header.
class MasterNames {
public:
    MasterNames(const InstanceTableReader &reader, const TableView &header) : m_reader(reader), m_header(header) {}
    QString operator()(quint32 h);

private:
    const InstanceTableReader &m_reader;
    const TableView &m_header;
    QHash<quint32, QString> m_names;
};

} // namespace oa::instdetail
