// The readable text report of one opened database file: its entry, name tables, formats and row writers.
#pragma once

#include <diZedeLib/OaDbReader.h>

#include <QList>
#include <QMap>
#include <QString>

class QTextStream;

namespace oa {

// The report body on a reader's record. May run the lazy decode steps; an OaError of a step passes
// through and what was written so far stays in the stream.
void writeDatabaseReport(OaDbReaderImpl &impl, QTextStream &out, const ReportOptions &options);

// Names of format codes; each is pure and has a fixed fallback.
QString tocSectionName(quint64 dataID);
QString databaseTypeName(quint16 dbType);
QString objectTypeName(quint16 dbType, quint32 code);
QString commonObjectTypeName(quint32 code);
QString designObjectTypeName(quint32 code);
QString techObjectTypeName(quint32 code);
QString dmObjectTypeName(quint32 code);
QString dmDataObjectTypeName(quint32 code);
QString textAlignmentName(quint32 code);
QString policyActionName(qint32 code);

// "1.50 KiB" style sizes and "<ISO> UTC  (raw n)" times ("(unset)" for 0 and all bits set).
QString formatByteSize(quint64 bytes);
QString formatTimestamp(quint64 seconds);

// Names of referenced rows; -1 gives an empty text, a missing row a generated one (see each).
QString instanceRefName(const QList<InstRecord> &rows, qint32 index);
QString netRefName(const QList<NetRecord> &rows, qint32 rowNumber);
QString termRefName(const QList<TermRecord> &rows, qint32 index);
QString vectorInstDefRefName(const QList<VectorInstDefRecord> &rows, qint32 index);
QString featureRefName(const QList<FeatureRecord> &rows, qint32 index);
QString techFeatureRefName(const QList<TechFeatureRecord> &rows, qint32 index);
QString figGroupRefName(const QList<FigGroupRecord> &rows, qint32 index);
QString groupDefKindRef(const QList<GroupDefRecord> &rows, qint32 index);
QString layerHeaderLayer(const QList<LayerHeaderRow> &rows, qint32 index);
QString techLayerRefName(const QList<NamedTechRow> &rows, qint32 layerNumber);

// Shape index -> the properties owned by that shape (owner type 26), in property order.
QMap<qint32, QList<PropRecord>> groupShapeProps(const QList<PropRecord> &props);

// Recurring report lines.
void writeSeparator(QTextStream &out);
// "<name> : dataID 0x.., n rows, m columns" of the first object table of code; false when none.
bool writeTableHeadline(QTextStream &out, const OaDbReaderImpl &impl, const char *name, quint32 code);
void writeTechGenericRows(QTextStream &out, const OaDbReaderImpl &impl, quint32 code);
void writeShapePropLine(QTextStream &out, const PropRecord &prop, int indent);
void writeShapeConnections(QTextStream &out, const ShapeRecord &shape, const QList<NetRecord> &nets,
                           const QList<PinRecord> &pins, const QList<TermRecord> &terms);

// The "Object table blocks" section (object-table listings).
void writeObjectTableListings(OaDbReaderImpl &impl, QTextStream &out);
// The Python-cell and SKILL definition blocks.
void writePcellDefBlocks(OaDbReaderImpl &impl, QTextStream &out);

// Where a design file sits in a library: its view and cell directories and the library root.
struct MasterTagInfo {
    QString libraryDir;
    QString cellName;
    QString viewName;
    QString viewDir;
    bool found = false;
};

struct ManagedFile {
    QString kind;
    QString path;
};

MasterTagInfo readMasterTag(const QString &databasePath);
QString libraryRootDir(const QString &dir);
QList<ManagedFile> listManagedFiles(const MasterTagInfo &info);
bool isAuxiliaryFile(const QString &fileName);
QString managedFileKind(const QString &fileName);
QString viewTypeForFileName(const QString &fileName);
// The view, cell and library data.dm properties; nothing unless info.found.
void reportDmProperties(QTextStream &out, const MasterTagInfo &info);
void writeDmPropertySection(QTextStream &out, const QString &title, const QList<PropRecord> &props);
QString formatDmProperty(const PropRecord &prop, const QList<PropRecord> &all, const QString &indent);
QList<const PropRecord *> topLevelProperties(const QList<PropRecord> &props);

} // namespace oa
