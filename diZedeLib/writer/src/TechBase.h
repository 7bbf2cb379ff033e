// The file a technology was read from, as the technology writer carries it over: its sections in
// table-of-contents order, its header and its string table's data.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace oa {

struct BaseSection {
    quint64 id = 0;
    quint64 offset = 0; // absolute; for a sub-section of the header, from the header's start
    quint64 size = 0;
    bool empty = false;
    bool inHeader = false;
};

struct TechBase {
    QList<BaseSection> toc;
    qint64 headerOffset = 0;
    QByteArray header;
    QByteArray stringData;
    QList<quint32> stringFillers; // the string table's page words
};

// Reads what the writer carries over from a technology file; why it cannot, else empty. Every
// offset and size is checked against the image.
QString readTechBase(const QByteArray &image, TechBase &out);

} // namespace oa
