// The growing image of one database file: file header, TOC slots patched at the end, padding.
#pragma once

#include <diZedeLib/writer/ColumnBlock.h>

#include <QByteArray>
#include <QList>

namespace oa {

class DesignImage {
public:
    // Writes the file header with room for the given section ids (TOC capacity at least 129);
    // dbType 0 is a design, 1 a technology.
    DesignImage(const QList<quint64> &ids, bool compress, quint16 dbType = 0);
    QByteArray &bytes() { return m_image; }
    qint64 size() const { return m_image.size(); }
    void padTo8();
    void set(quint64 id, quint64 offset, quint64 size);
    // Appends bytes as the section id (its size the bytes' size), then optional padding to 8.
    void append(quint64 id, const QByteArray &bytes, bool pad);
    // Writes the section id straight into the image (a large table is never built apart and copied).
    void write(quint64 id, const ColumnEmitter &write, bool pad);
    // Header section with its sub-section entries.
    void appendHeader(const QByteArray &header);
    // The end marker and the TOC arrays; answers the finished image.
    QByteArray finish();

private:
    QByteArray m_image;
    QList<quint64> m_ids, m_offsets, m_sizes;
    qsizetype m_tocPos = 0;
};

} // namespace oa
