// The writer entry: validation, choice of file writer, the small database, the data side file and
// the safe replacement of the target file.
#include "DesignImage.h"
#include "FileSizeSignalHold.h"

#include <diZedeLib/writer/DesignStrings.h>
#include <diZedeLib/writer/DesignWriter.h>
#include <diZedeLib/writer/FileUpdateLock.h>
#include <diZedeLib/writer/ShapeTables.h>
#include <diZedeLib/writer/WriterUtils.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <limits>
#include <exception>

namespace oa {

namespace {

QString validate(const QList<WriteShapeRecord> &shapes, const QList<WriteInstRecord> &instances,
                 const WriteConnectivity &c, const QList<WriteViaRecord> &vias)
{
    for (const WriteViaRecord &v : vias) {
        if (!v.custom && v.viaDefName.isEmpty())
            return QStringLiteral("standard via needs a via definition name");
        if (v.custom && (v.libName.isEmpty() || v.cellName.isEmpty() || v.viewName.isEmpty()))
            return QStringLiteral("custom via %1 needs a lib/cell/view master reference").arg(v.viaDefName);
    }
    for (const WriteShapeRecord &s : shapes) {
        if ((s.kind == ShapeKind::Path || s.kind == ShapeKind::Polygon) && s.points.size() < 2)
            return QStringLiteral("path/polygon shape needs >= 2 points");
        // Readers take a figure's width and height as 32-bit numbers and drop one they overflow: it
        // would be written and never read back.
        const ObjBox e = figureExtent(s);
        const qint64 width = qint64(e.x2) - e.x1, height = qint64(e.y2) - e.y1;
        if (width > std::numeric_limits<qint32>::max() || height > std::numeric_limits<qint32>::max())
            return QStringLiteral("a figure %1 wide and %2 high (at most %3 each)")
                .arg(width)
                .arg(height)
                .arg(std::numeric_limits<qint32>::max());
    }
    for (const WriteInstRecord &r : instances) {
        if (r.libName.isEmpty() || r.cellName.isEmpty() || r.viewName.isEmpty())
            return QStringLiteral("instance needs a lib/cell/view master reference");
        // Readers take an array's row and column counts (stored one up) up to 32767.
        if (r.kind == InstKind::Array && (r.rows > kMaxArrayCount || r.columns > kMaxArrayCount))
            return QStringLiteral("array %1 of %2 x %3 (at most %4 each)")
                .arg(r.name)
                .arg(r.rows)
                .arg(r.columns)
                .arg(kMaxArrayCount);
    }
    for (const QList<ObjPoint> &b : c.prBoundaries)
        if (b.size() < 3)
            return QStringLiteral("PR boundary polygon needs >= 3 points");
    qsizetype appBytes = 0;
    for (const WritePropRecord &p : c.props) {
        // A property is found by its name: readers take a row without one for a free slot.
        if (p.name.isEmpty())
            return QStringLiteral("property without a name");
        // The types the property tables store; any other would share the string column and corrupt it.
        if (!isWritableValueType(p.valueType))
            return QStringLiteral("property %1 has value type %2, which is not written").arg(p.name).arg(p.valueType);
        appBytes += p.valueType == code(PropValueType::App) ? p.appData.size() : 0;
    }
    // Readers take application values from a heap whose header has a single page.
    if (appBytes > kMaxAppPropertyBytes)
        return QStringLiteral("application property values of %1 bytes (at most %2)").arg(appBytes).arg(kMaxAppPropertyBytes);
    return QString();
}

// Rectangles and ellipses on one pair without links, and nothing else in the design.
bool plainDrawing(const QList<WriteShapeRecord> &shapes, const QList<WriteInstRecord> &instances,
                  const WriteConnectivity &c, QList<ObjBox> &boxes, QList<quint8> &codes)
{
    if (!instances.isEmpty() || !c.nets.isEmpty() || !c.terms.isEmpty() || !c.pins.isEmpty()
        || !c.instTerms.isEmpty() || !c.prBoundaries.isEmpty() || !c.props.isEmpty() || shapes.isEmpty())
        return false;
    const WriteShapeRecord &first = shapes.front();
    for (const WriteShapeRecord &s : shapes) {
        if (s.layer != first.layer || s.purpose != first.purpose || s.net >= 0 || s.pin >= 0
            || (s.kind != ShapeKind::Rect && s.kind != ShapeKind::Ellipse))
            return false;
        boxes.append(s.box);
        codes.append(code(s.kind));
    }
    return true;
}

} // namespace

QByteArray assembleSmallDatabase(const QString &cellName, qint32 layer, qint32 purpose, const QList<ObjBox> &boxes,
                                 const QList<quint8> &codes, bool compress, quint64 seconds)
{
    DesignImage img({id(SectionId::Header), id(SectionId::ZFlags), id(SectionId::DataModelRev),
                     id(SectionId::SoftwareBuildInfo), id(SectionId::Flags), id(SectionId::TimeStamp),
                     id(SectionId::CreateTime), id(SectionId::LastSavedTime), id(SectionId::IPADValid),
                     id(SectionId::DataTblMap), id(SectionId::DataTblMapDM4FixedTbls), kHeaderTrailerTable,
                     id(SectionId::PreDM5StringTbl), id(SectionId::NameTbl), tableId(DesignCode::Occurrence),
                     tableId(DesignCode::LPPHeader), tableId(DesignCode::LayerHeader), tableId(DesignCode::Shape),
                     tableId(DesignCode::Block), tableId(DesignCode::Module), id(SectionId::EODMarker)},
                    compress);
    img.appendHeader(headerSection(seconds));
    QList<quint64> offsets;
    const qint64 stringStart = img.size();
    buildUtf8StringTable(offsets, img.bytes(), {cellName});
    img.set(id(SectionId::PreDM5StringTbl), quint64(stringStart), quint64(img.size() - stringStart));
    img.append(id(SectionId::NameTbl), storedEmptyNameTable(), false);
    img.append(tableId(DesignCode::Occurrence), storedOccurrenceTable(), true);
    const ShapeTables t = buildShapeTables(quint32(layer), quint32(purpose), boxes, codes);
    img.append(tableId(DesignCode::LPPHeader), t.lppHeader, true);
    img.append(tableId(DesignCode::LayerHeader), t.layerHeader, true);
    img.append(tableId(DesignCode::Shape), t.shape, true);
    QByteArray block = storedBlockTable();
    putBox(block, kBlockTableBoxOffset, unionBox(boxes));
    img.append(tableId(DesignCode::Block), block, true);
    img.append(tableId(DesignCode::Module), storedModuleTable(), true);
    return img.finish();
}

namespace {

// Writes all bytes. A write cut short is tried again for the rest, so that the write that fails
// tells why (a full disk, a file-size limit): the short count alone carries no reason.
bool writeAll(QFileDevice &file, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

bool commitFile(const QString &path, const QByteArray &image, QString &errorText)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes a temporary file beside the target and renames it over the target on commit.
    // Unbuffered, a short write (a full disk, a file-size limit) shows in write()'s count: through
    // the buffer it surfaced only while committing, where it went unnoticed and the cut file replaced
    // the target.
    const FileSizeSignalHold hold;
    // A link stays a link: its target is replaced, beside which an update's lock lies too.
    QSaveFile file(replacedFilePath(path));
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        errorText = QStringLiteral("cannot open %1 for writing: %2").arg(path, file.errorString());
        return false;
    }
    if (!writeAll(file, image)) {
        errorText = QStringLiteral("short write to %1: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        errorText = QStringLiteral("short write to %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool createNewFile(const QString &path, const QByteArray &bytes, QString &errorText)
{
    const FileSizeSignalHold hold;
    QFile file(path);
    // NewOnly never truncates a file that appeared in the meantime.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        errorText = QStringLiteral("cannot create %1: %2").arg(path, file.errorString());
        return false;
    }
    if (!writeAll(file, bytes)) {
        errorText = QStringLiteral("short write to %1: %2").arg(path, file.errorString());
        file.close();
        file.remove();
        return false;
    }
    return true;
}

namespace {

bool writeDesignFile(WriteContext &context, const QString &path, const WriteDesign &design)
{
    const QString &cellName = design.cellName;
    const QList<WriteShapeRecord> &shapes = design.shapes;
    const QList<WriteInstRecord> &instances = design.instances;
    const WriteConnectivity &connectivity = design.connectivity;
    context.errorText.clear();
    try {
        const QString invalid = validate(shapes, instances, connectivity, design.vias);
        if (!invalid.isEmpty()) {
            context.errorText = invalid;
            return false;
        }
        const quint64 seconds = quint64(QDateTime::currentSecsSinceEpoch());
        QByteArray image;
        QList<ObjBox> boxes;
        QList<quint8> codes;
        if (design.vias.isEmpty() && plainDrawing(shapes, instances, connectivity, boxes, codes)) {
            image = assembleSmallDatabase(cellName, shapes.front().layer, shapes.front().purpose, boxes, codes,
                                          context.compress, seconds);
        } else {
            if (!assembleDesignFile(design, context.compress, seconds, image, context.errorText))
                return false;
        }
        if (context.compress && !compressDatabase(image, context))
            return false;
        return commitFile(path, image, context.errorText);
    } catch (const std::exception &e) {
        context.errorText = QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(e.what()));
        return false;
    } catch (...) {
        context.errorText = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
}

} // namespace

bool writeDesign(WriteContext &context, const QString &path, const QString &cellName,
                 const QList<WriteShapeRecord> &shapes, const QList<WriteInstRecord> &instances,
                 const WriteConnectivity &connectivity)
{
    return writeDesignFile(context, path, WriteDesign{cellName, shapes, instances, connectivity, {}});
}

bool writeDesign(const QString &path, const WriteDesign &design, QString &error, bool compress)
{
    WriteContext context;
    context.compress = compress;
    const bool ok = writeDesignFile(context, path, design);
    error = context.errorText;
    return ok;
}

bool writeDataDm(const QString &path, const QHash<QString, QString> &values, QString &error)
{
    QStringList keys = values.keys();
    std::sort(keys.begin(), keys.end());
    QList<WritePropRecord> properties;
    for (const QString &k : keys) {
        WritePropRecord p;
        p.name = k;
        p.valueType = code(PropValueType::String);
        p.stringValue = values.value(k);
        properties.append(p);
    }
    return writeDataDm(path, properties, error);
}

bool writeDataDm(const QString &path, const QList<WritePropRecord> &properties, QString &error)
{
    WriteDesign design;
    design.cellName = QStringLiteral("data");
    design.connectivity.props = properties;
    return writeDesign(path, design, error, false);
}

} // namespace oa
