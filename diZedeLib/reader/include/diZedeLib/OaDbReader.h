// The reader handle: the one way into a database file (open, decode steps, pcell accessors).
#pragma once

#include <diZedeLib/OaDbReaderImpl.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QTextStream;

namespace oa {

struct FileBytes;

// Flag bits of decodeTables that select each step.
constexpr quint32 kShapeStepFlags = 0x20 | 0x40 | 0x8000;
constexpr quint32 kInstanceStepFlags = 0x4000;
constexpr quint32 kObjectTableStepFlags = 0x80 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x10000
    | 0x20000 | 0x80000;
// What the callers pass: a cell view or the dump, a technology database, a data side file.
constexpr quint32 kDecodeCellView = 0x8fbe0;
constexpr quint32 kDecodeTech = 0x30000;
constexpr quint32 kDecodeDataProps = 0x80;

// Switches of the text report, four bytes in this order.
struct ReportOptions {
    bool showToc = false;          // the table of contents
    bool showStrings = false;      // the string table
    bool showObjectTables = false; // the object-table summary and listings
    bool sortStrings = false;      // the string table sorted by text
};
static_assert(sizeof(ReportOptions) == 4, "the report switches are four bytes");

// Owns exactly one implementation record for its whole life; not copyable.
class OaDbReader {
public:
    OaDbReader();
    ~OaDbReader();
    OaDbReader(const OaDbReader &) = delete;
    OaDbReader &operator=(const OaDbReader &) = delete;

    // Reads the file and parses it. True once the header and TOC were parsed (a warning may remain);
    // false with lastError() otherwise. Never throws OaError.
    bool open(const QString &path);
    // open, of a regular file only: anything else at the path (a directory, a named pipe) is not
    // opened, and, as a missing file, gives impl().fileMissing.
    bool openRegularFile(const QString &path);
    // The same open sequence on bytes already in memory; path is only recorded.
    bool openImage(const QByteArray &image, const QString &path = QString());

    // Whether the opens that follow index the object tables (they do unless turned off). The index
    // is what the text report lists and incompleteDecodeReason checks; a reader that only reads a
    // technology's lists needs neither, and its opens skip the block header of every table.
    void setIndexesObjectTables(bool on) { d->indexesObjectTables = on; }

    const QString &lastError() const { return d->lastError; }
    const QString &warning() const { return d->warning; }
    bool isOpen() const { return d->opened; }

    // Runs the decode steps the flags select, each at most once. An OaError of a step reaches the
    // caller and leaves that step not done. The object-table step decodes the lists named (a load
    // names those it reads); an accessor of another list decodes that list when it is called.
    void decodeTables(quint32 flags, ObjectLists lists = ObjectList::All);
    void ensureDecoded(quint32 flags) { decodeTables(flags); }

    // The evaluator of the Python-cell definition, else of the SKILL one, else empty.
    QString pcellSource();

    // Decoded lists in file order; each runs its step first (an OaError of the step passes
    // through). References stay valid while the handle lives.
    const QList<ShapeRecord> &shapes();
    const QList<LppRow> &lppHeaders();
    const QList<LayerHeaderRow> &layerHeaders();
    const QList<InstRecord> &instances();
    const QList<ViaRecord> &vias();
    const QList<PropRecord> &properties();
    const QList<ParamRecord> &designParams();
    const QList<NetRecord> &nets();
    const QList<TermRecord> &terms();
    const QList<InstTermRecord> &instTerms();
    const QList<PinRecord> &pins();
    const QList<NamedTechRow> &techLayerNames();
    const QList<TechLayerRecord> &techLayers();
    const ObjectTableLists &objectTables();
    // The step's lists of which only those named are sure to be decoded.
    const ObjectTableLists &objectTables(ObjectLists lists);

    // The first via definition whose name equals the trimmed name ignoring case; null when none.
    const ViaDefRecord *findStdViaDef(const QString &name);
    // Database units per user unit and the user-unit code of a view type; false when none.
    bool unitsForViewType(const QString &viewType, qint32 *dbuPerUserUnit, quint8 *userUnit);
    // The PR boundary with a box or points, else the first boundary that has one, else an empty record.
    BoundaryRecord findPrBoundary();
    bool hasPrBoundary();
    // The cell's bounding box as the file stores it (the top block's box; runs the object-table
    // step); none when the file stores no box or only (0, 0, 0, 0) or an inverted one.
    std::optional<Box> cellBoundingBox();

    // Writes the readable report of the opened file. Runs the decode steps it needs; an OaError of
    // a step passes through (the text written so far stays in the stream).
    void writeReport(QTextStream &out, const ReportOptions &options);

    OaDbReaderImpl &impl() { return *d; }
    const OaDbReaderImpl &impl() const { return *d; }

private:
    // The rest of an open after the handle was reset: what was read, then the image.
    bool openRead(const FileBytes &file);
    bool openResetImage(const QByteArray &image);

    std::unique_ptr<OaDbReaderImpl> d;
};

// Free forms of the handle operations used by the loaders and the report.
std::unique_ptr<OaDbReader> createReaderHandle();
void destroyReaderHandle(std::unique_ptr<OaDbReader> &handle);
bool openDatabaseFile(OaDbReader &handle, const QString &path);
const QString &lastError(const OaDbReader &handle);
void decodeTables(OaDbReader &handle, quint32 flags);
void ensureDecoded(OaDbReader &handle, quint32 flags);
QString pcellSource(OaDbReader &handle);
// The whole report as one text (see writeReport; an OaError of a decode step passes through).
QString dumpText(OaDbReader &handle, const ReportOptions &options);

// An instance terminal names its master's terminal by position. placedTermNames: the master's
// terminals as it is now, in the order positions count them (its live rows; a freed row takes none).
QStringList placedTermNames(const QList<TermRecord> &masterTerms);
// The terminal at position of inst's master: from the list the placing design keeps beside the
// instance (the master's terminal names as they were when the design was saved, what its positions
// were counted in), and only where the design keeps none, from liveTerms (placedTermNames of the
// master as the caller read it; empty when not read). None when that list names nothing there.
std::optional<QString> instTermName(const InstRecord &inst, qint32 position, const QStringList &liveTerms = {});

// The three lazy decode steps, and the decoder each runs. A decoder fills its step's lists of the
// record and may throw OaError.
enum class DecodeStep { Shapes, Instances, ObjectTables };
using StepDecoder = void (*)(OaDbReaderImpl &);

// Puts a decoder in place of a step's built-in one for every handle (null restores the built-in
// one). Only tests use this, to watch how the steps run.
void installStepDecoder(DecodeStep step, StepDecoder decoder);

// One decode step each; nothing happens unless the map and the string table were parsed.
void ensureShapesDecoded(OaDbReaderImpl &impl);
void ensureInstancesDecoded(OaDbReaderImpl &impl);
void ensureObjectTablesDecoded(OaDbReaderImpl &impl, ObjectLists lists = ObjectList::All);
void ensurePythonCellDef(OaDbReaderImpl &impl);
// The SKILL definition found, without its parts: its evaluator is all that opening a master needs,
// and the parts are a parse of tens of kilobytes of source.
void ensureSkillPcellLocated(OaDbReaderImpl &impl);
// The SKILL definition with its parts.
void ensureSkillPcellDef(OaDbReaderImpl &impl);

} // namespace oa
