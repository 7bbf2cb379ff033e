// The writer entry: validates a design given as write records and writes its database file.
#pragma once

#include <diZedeLib/writer/WriteRecords.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace oa {

// One design as the savers hand it over.
struct WriteDesign {
    QString cellName;
    QList<WriteShapeRecord> shapes;
    QList<WriteInstRecord> instances;
    WriteConnectivity connectivity;
    QList<WriteViaRecord> vias;
};

// Validates the records, then writes a plain drawing (rectangles and ellipses on one layer-purpose
// pair, nothing else) through the small-database writer and everything else through the full
// assembly. The file is written to a temporary file beside path and renamed over it, so a failed
// write leaves any old file intact; missing directories are created. Never throws: false with
// context.errorText.
bool writeDesign(WriteContext &context, const QString &path, const QString &cellName,
                 const QList<WriteShapeRecord> &shapes, const QList<WriteInstRecord> &instances,
                 const WriteConnectivity &connectivity);
bool writeDesign(const QString &path, const WriteDesign &design, QString &error, bool compress = false);

// A data side file: design cell "data", one string property per entry (sorted by name).
bool writeDataDm(const QString &path, const QHash<QString, QString> &values, QString &error);
// A data side file holding these properties of the design, each with its own type, in list order.
bool writeDataDm(const QString &path, const QList<WritePropRecord> &properties, QString &error);

// The in-memory images of the two file writers (seconds: the time stamp of the header).
QByteArray assembleSmallDatabase(const QString &cellName, qint32 layer, qint32 purpose, const QList<ObjBox> &boxes,
                                 const QList<quint8> &codes, bool compress, quint64 seconds);
bool assembleDesignFile(const WriteDesign &design, bool compress, quint64 seconds, QByteArray &image,
                        QString &errorText);

// Writes bytes to path through a temporary file in its directory; false with errorText. A write past
// the file-size limit fails (EFBIG) and leaves the old file, without ending the process.
bool commitFile(const QString &path, const QByteArray &image, QString &errorText);
// Writes bytes to path only when nothing is there yet: an existing file is never opened for writing.
// A failed write removes the file it made, so no part of one stays; false with errorText.
bool createNewFile(const QString &path, const QByteArray &bytes, QString &errorText);

// Whole-database compression of a finished image (schema revision 100); false leaves it unchanged.
bool compressDatabase(QByteArray &image, WriteContext &context);

} // namespace oa
