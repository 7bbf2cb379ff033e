// The technology file's header section: database fields, the technology's data-table map and the
// view-type units.
#pragma once

#include <diZedeLib/writer/TechWriter.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace oa {

// Stored purpose numbers are biased by the reserved purposes: "drawing" (-1) is stored as 20.
constexpr quint32 kPurposeNumberBias = 21;

// A sub-section of the header: its id, and where it lies from the header's start.
struct SubSection {
    quint64 id;
    qsizetype offset, size;
};

// The header section and its sub-sections. The hierarchical design's units ("oaHierDesign") go
// into a section of their own.
QByteArray techHeader(const QList<WriteViewTypeUnits> &units, quint64 seconds, QList<SubSection> &subs);
// Why the units would not read back as given, else empty.
QString unitsProblem(const QList<WriteViewTypeUnits> &units);

} // namespace oa
