// The cell's data side file and the name helpers of components.
#include "loaders/DataSideFile.h"

#include <diZedeLib/DecodeCompleteness.h>
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/SideFileCompleteness.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <cstring>
#include <exception>

namespace {

// Opens the side file (its bytes, when given, else the file) and runs its property step; false with
// the reason when any of it cannot be read (a file that opened with a warning, or lost a table or a
// row, may hold properties we cannot see). Messages name the file.
bool openSideFile(const QString &file, const QByteArray *image, oa::OaDbReader &reader, QString &error)
{
    if (!(image ? reader.openImage(*image, file) : reader.open(file))) {
        error = reader.lastError();
        return false;
    }
    try {
        reader.decodeTables(oa::kDecodeDataProps, oa::ObjectList::Properties);
    } catch (const std::exception &e) {
        error = QStringLiteral("%1: %2").arg(file, QString::fromUtf8(e.what()));
        return false;
    }
    const QString shortfall = oa::incompleteDecodeReason(reader);
    if (!shortfall.isEmpty()) {
        error = QStringLiteral("%1: %2").arg(file, shortfall);
        return false;
    }
    return true;
}

// The property as the writer writes it back unchanged; false when that is not possible.
bool carriedProperty(const oa::PropRecord &p, oa::WritePropRecord &out, QString &why)
{
    if (p.ownerType != -1) {
        why = QStringLiteral("property %1 belongs to another object (type %2)").arg(p.name).arg(p.ownerType);
        return false;
    }
    out = oa::WritePropRecord();
    out.name = p.name;
    out.valueType = p.valueType;
    out.owner = p.ownerIndex;
    if (p.value.isEmpty()) {
        why = QStringLiteral("property %1 has no value").arg(p.name);
        return false;
    }
    switch (oa::PropValueType(p.valueType)) {
    case oa::PropValueType::Int: out.intValue = qint32(quint32(p.valueBits)); return true;
    case oa::PropValueType::Float: {
        const quint32 bits = quint32(p.valueBits);
        std::memcpy(&out.floatValue, &bits, sizeof bits);
        return true;
    }
    case oa::PropValueType::String:
    case oa::PropValueType::Enum: out.stringValue = unquote(p.value); return true;
    case oa::PropValueType::App:
        out.appType = p.appType;
        out.appData = p.appData;
        return true;
    case oa::PropValueType::Double: std::memcpy(&out.doubleValue, &p.valueBits, sizeof out.doubleValue); return true;
    case oa::PropValueType::Boolean: out.boolValue = p.value == QLatin1String("true") ? 1 : 0; return true;
    case oa::PropValueType::IntRange:
    case oa::PropValueType::FloatRange:
    case oa::PropValueType::DoubleRange:
    case oa::PropValueType::Hier:
    case oa::PropValueType::Time:
    case oa::PropValueType::TimeRange: break;
    }
    why = QStringLiteral("property %1 has value type %2, which cannot be written back").arg(p.name).arg(p.valueType);
    return false;
}

// Whether a side file that did not open is simply not there, which holds no properties and is no
// error. (Its open tells, so a library without one is not asked about it twice on every load.)
bool absentSideFile(const QByteArray *image, const oa::OaDbReader &reader, QString &error)
{
    if (image || !reader.impl().fileMissing)
        return false;
    error.clear();
    return true;
}

bool readProperties(const QString &file, const QByteArray *image, QHash<QString, QString> &properties, QString &error)
{
    properties.clear();
    oa::OaDbReader reader;
    if (!openSideFile(file, image, reader, error))
        return absentSideFile(image, reader, error);
    properties = namedProperties(reader);
    return true;
}

bool readForRewrite(const QString &file, const QByteArray *image, QList<oa::WritePropRecord> &properties, QString &error)
{
    properties.clear();
    oa::OaDbReader reader;
    if (!openSideFile(file, image, reader, error))
        return absentSideFile(image, reader, error);
    // Written anew from what was read, a file read only in part would lose the rest.
    const QString shortfall = oa::sideFileShortfall(reader);
    if (!shortfall.isEmpty()) {
        error = QStringLiteral("%1: %2").arg(file, shortfall);
        return false;
    }
    return rewritableProperties(reader, file, properties, error);
}

} // namespace

bool readDataDm(const QString &file, QHash<QString, QString> &properties, QString &error)
{
    return readProperties(file, nullptr, properties, error);
}

bool readDataDmImage(const QByteArray &image, const QString &label, QHash<QString, QString> &properties,
                     QString &error)
{
    return readProperties(label, &image, properties, error);
}

bool readSideFileForRewrite(const QString &file, QList<oa::WritePropRecord> &properties, QString &error)
{
    return readForRewrite(file, nullptr, properties, error);
}

bool readSideFileImageForRewrite(const QByteArray &image, const QString &label, QList<oa::WritePropRecord> &properties,
                                 QString &error)
{
    return readForRewrite(label, &image, properties, error);
}

bool openSideFileImage(const QByteArray &image, const QString &label, oa::OaDbReader &reader, QString &error)
{
    return openSideFile(label, &image, reader, error);
}

QHash<QString, QString> namedProperties(oa::OaDbReader &reader)
{
    QHash<QString, QString> properties;
    for (const auto &property : reader.properties())
        if (!property.name.isEmpty())
            properties.insert(property.name, property.value);
    return properties;
}

bool rewritableProperties(oa::OaDbReader &reader, const QString &label, QList<oa::WritePropRecord> &properties,
                          QString &error)
{
    properties.clear();
    const oa::ObjectTableLists &lists = reader.objectTables(oa::ObjectList::Properties);
    if (lists.rangeProperties > 0) {
        error = QStringLiteral("%1: %2 properties with ranged values, which cannot be written back")
                    .arg(label)
                    .arg(lists.rangeProperties);
        return false;
    }
    qsizetype appBytes = 0;
    for (const oa::PropRecord &p : lists.properties) {
        oa::WritePropRecord carried;
        QString why;
        if (!carriedProperty(p, carried, why)) {
            properties.clear();
            error = QStringLiteral("%1: %2").arg(label, why);
            return false;
        }
        appBytes += carried.appData.size();
        properties.append(carried);
    }
    if (appBytes > oa::kMaxAppPropertyBytes) {
        properties.clear();
        error = QStringLiteral("%1: application values of %2 bytes, more than can be written back").arg(label).arg(appBytes);
        return false;
    }
    return true;
}

bool writeSideFile(const QString &file, const QList<oa::WritePropRecord> &properties, QString &error)
{
    return oa::writeDataDm(file, properties, error);
}

QString unquote(const QString &text)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}
