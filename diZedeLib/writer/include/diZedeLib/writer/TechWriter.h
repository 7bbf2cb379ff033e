// The technology database writer: layers, purposes, via definitions and view-type units of a
// library's tech.db, in the layout the reader (and real files) keep them.
#pragma once

#include <diZedeLib/writer/ViaTables.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace oa {

struct WriteTechLayer {
    quint32 number = 0;
    QString name;
    qint32 maskNumber = -1; // -1: none
    quint8 material = 0;
    quint8 routingDirection = 0;
    quint16 kind = 0; // the row's kind word: 0 a physical layer (readers list only those with details)
};

// Purpose numbers as the kit numbers them: the reserved ones ("drawing" -1, ...) from the top.
struct WriteTechPurpose {
    quint32 number = 0;
    QString name;
};

// A via definition. Layers are layer numbers of the technology's layers, -1 for none. A standard
// definition's values are its 22-word parameter block; a custom one keeps its name and layers only
// (readers take a custom via's master from the design that places it).
struct WriteViaDef {
    QString name;
    bool custom = false;
    qint32 layer1 = -1;
    qint32 layer2 = -1;
    ViaParamWords params = defaultViaParamWords();
};

struct WriteViewTypeUnits {
    QString viewType;
    quint32 dbuPerUserUnit = 1000;
    quint8 userUnit = 0; // 0 micron, 1 millimetre, 2 centimetre, 3 metre, 4 mil, 5 inch
};

// Row i of each list is row i + 1 of its table; a row without a name is a free row (readers pass
// over it), so rows keep the positions other tables refer to them by.
struct WriteTechnology {
    QList<WriteTechLayer> layers;
    QList<WriteTechPurpose> purposes;
    QList<WriteViaDef> viaDefs;
    // In order; the hierarchical design's entry ("oaHierDesign") is kept in a section of its own
    // and reads back last. Empty: readers take their default units.
    QList<WriteViewTypeUnits> viewTypeUnits;
    // The file the technology was read from, if any: every section not made from the lists above
    // (values, constraints, properties, groups, the header with its units and display data, ...)
    // is carried over unchanged, and its strings keep their offsets. viewTypeUnits is then unused.
    QByteArray base;
};

// Why the technology cannot be written so that it reads back equal; empty when it can.
QString technologyProblem(const WriteTechnology &tech);

// The file image (seconds: the time stamps of the header); false with errorText.
bool assembleTechFile(const WriteTechnology &tech, quint64 seconds, QByteArray &image, QString &errorText);

// Validates, then writes the file through a temporary file renamed over path, so a failed write
// leaves an old file intact. Never throws: false with error.
bool writeTechnology(const QString &path, const WriteTechnology &tech, QString &error);

} // namespace oa
