// The surroundings of a design file in the report: the view's managed files and the data.dm properties
// of its view, cell and library.
#include <diZedeLib/TextReport.h>

#include <diZedeLib/OaError.h>
#include <diZedeLib/FormatVocabulary.h>

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace oa {

namespace {

// Finds the files and data.dm properties that surround a design file on disk. readMasterTag takes
// the database's directory as a view when it holds master.tag, takes the parent as the cell and
// walks up to the library root. listManagedFiles and reportDmProperties then use that result: the
// first lists the view's files by kind, leaving out auxiliary ones. The second opens the view,
// cell and library data.dm files, each with its own reader, and prints their top-level properties
// with the nested hierarchical ones expanded beneath. A side file that is missing or fails to read
// is passed over without a message.
constexpr int kMaxLibraryRootLevels = 32;
constexpr int kHierPropKind = 9;
constexpr int kStringPropKind = 4;
// A hierarchical property nested deeper than this is cut off, so a cyclic owner chain cannot recurse forever.
constexpr int kMaxPropDepth = 64;

// A directory that holds .oalib or lib.db counts as the library root.
bool isLibraryRoot(const QDir &dir) { return dir.exists(QStringLiteral(".oalib")) || dir.exists(QStringLiteral("lib.db")); }

// The properties of a side file, none for no file; no answer for a file that does not read (it does
// not open, or its tables do not decode): the report leaves its block out without a message, as it
// does every part of the surroundings it cannot read.
std::optional<QList<PropRecord>> readSideFileProps(const QString &file)
{
    // A missing path yields an empty list, and the section writer then prints nothing because it
    // finds no top-level property.
    if (!QFileInfo(file).isFile())
        return QList<PropRecord>();
    OaDbReader reader;
    if (!reader.open(file))
        return std::nullopt;
    // Decoding errors arrive as OaError and are turned into no answer.
    try {
        reader.ensureDecoded(kDecodeDataProps);
        return reader.properties();
    } catch (const OaError &) {
        return std::nullopt;
    }
}

// shown marks the properties of all already written: a property is written once, under the first
// hierarchical property that holds it, so rows that share a number cannot multiply the output.
QString formatDmPropertyAt(const PropRecord &prop, const QList<PropRecord> &all, const QString &indent, int depth,
                           std::vector<bool> &shown)
{
    const QString kind = propKindName(prop.valueType);
    if (prop.valueType == kHierPropKind) {
        // A property's children are the rows with owner type 0 whose owner index is its id minus
        // 1, so a property with id 5 collects the rows owned at index 4.
        const qint32 owner = prop.id == 0 ? -1 : qint32(prop.id - 1);
        QString body;
        // Once depth reaches the limit the loop does not run, and the property prints with an
        // empty body.
        for (qsizetype i = 0; depth < kMaxPropDepth && i < all.size(); ++i) {
            const PropRecord &child = all[i];
            // A row is skipped when already written or when it is the property itself, so a row
            // that owns itself is not nested inside itself.
            if (shown[size_t(i)] || child.ownerType != 0 || child.ownerIndex != owner || &child == &prop)
                continue;
            shown[size_t(i)] = true;
            // Children always use " - " as their indent, so deeper levels are not indented any
            // further.
            body += formatDmPropertyAt(child, all, QStringLiteral(" - "), depth + 1, shown);
        }
        return indent + prop.name + QLatin1Char('(') + kind + QStringLiteral("): {\n") + body + QStringLiteral("}\n");
    }
    QString value = prop.value;
    // A string value loses one pair of surrounding quotes, so "\"abc\"" becomes abc; a lone quote
    // is kept because the size must be at least 2.
    if (prop.valueType == kStringPropKind && value.size() >= 2 && value.startsWith(QLatin1Char('"'))
        && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return indent + prop.name + QLatin1Char('(') + kind + QStringLiteral("): ") + value + QLatin1Char('\n');
}

} // namespace

QString libraryRootDir(const QString &dir)
{
    QDir d(dir);
    // The walk stops at the first root found, at a missing directory, at the filesystem root or
    // after 32 levels; with no root found, the starting directory is returned as an absolute path.
    for (int level = 0; level < kMaxLibraryRootLevels; ++level) {
        if (!d.exists())
            break;
        if (isLibraryRoot(d))
            return d.absolutePath();
        if (!d.cdUp())
            break;
    }
    return QDir(dir).absolutePath();
}

MasterTagInfo readMasterTag(const QString &databasePath)
{
    MasterTagInfo info;
    const QFileInfo file(databasePath);
    if (databasePath.isEmpty() || !file.isFile())
        return info;
    QDir dir = file.absoluteDir();
    if (!dir.exists(QStringLiteral("master.tag")))
        return info;
    const QString viewDir = dir.absolutePath();
    const QString viewName = dir.dirName();
    // The view is the database's own directory and the cell is its parent's name; where cdUp
    // fails, no result is given.
    if (!dir.cdUp())
        return info;
    info.viewDir = viewDir;
    info.viewName = viewName;
    info.cellName = dir.dirName();
    info.libraryDir = libraryRootDir(dir.absolutePath());
    info.found = true;
    return info;
}

QString viewTypeForFileName(const QString &fileName)
{
    // The file name is matched case-insensitively against this list, and an unknown name gives an
    // empty type.
    static const std::pair<const char *, const char *> types[] = {
        {"layout.oa", "maskLayout"},         {"sch.oa", "schematic"},          {"symbol.oa", "schematicSymbol"},
        {"netlist.oa", "netlist"},           {"wafer.oa", "wafer"},            {"hierdesign.oa", "oaHierDesign"},
        {"verilog.vams", "verilogAMSText"},  {"vhdl.vhms", "VHDLAMSText"},     {"verilog.v", "verilogText"},
        {"vhdl.vhd", "VHDLText"},            {"veriloga.va", "verilogAText"},  {"verilog.sv", "systemVerilogText"},
        {"spectre.scs", "SPECTREText"},      {"spice.spc", "SPICEText"},       {"hspice.hsp", "HSPICEText"},
        {"netlist.cdl", "CDLText"}};
    const QString lower = fileName.toLower();
    for (const auto &[name, type] : types)
        if (lower == QLatin1String(name))
            return QString::fromLatin1(type);
    return QString();
}

QString managedFileKind(const QString &fileName)
{
    const QString type = viewTypeForFileName(fileName);
    if (!type.isEmpty())
        return type;
    // After the view types, data.dm and tech.db get kinds of their own; any other file is listed
    // under its own name.
    if (fileName.compare(QLatin1String("data.dm"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DMData");
    if (fileName.compare(QLatin1String("tech.db"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("techDB");
    return fileName;
}

bool isAuxiliaryFile(const QString &fileName)
{
    const QString lower = fileName.toLower();
    // Lock, cache, temporary and .nfs names are left out, as are names ending in + or -,
    // master.tag and .oa.txt files.
    return lower == QLatin1String("master.tag") || lower.endsWith(QLatin1String(".cdslck"))
        || lower.endsWith(QLatin1String(".oacache")) || lower.endsWith(QLatin1String(".tmp"))
        || lower.startsWith(QLatin1String(".nfs")) || fileName.endsWith(QLatin1Char('+'))
        || fileName.endsWith(QLatin1Char('-')) || lower.endsWith(QLatin1String(".oa.txt"));
}

QList<ManagedFile> listManagedFiles(const MasterTagInfo &info)
{
    QList<ManagedFile> files;
    if (!info.found)
        return files;
    const QFileInfoList entries = QDir(info.viewDir).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &e : entries)
        if (!isAuxiliaryFile(e.fileName()))
            files.append({managedFileKind(e.fileName()), e.absoluteFilePath()});
    // Entries come sorted by name, and the stable sort by kind, ignoring case, keeps that name
    // order within each kind.
    std::stable_sort(files.begin(), files.end(), [](const ManagedFile &a, const ManagedFile &b) {
        return a.kind.compare(b.kind, Qt::CaseInsensitive) < 0;
    });
    return files;
}

QList<const PropRecord *> topLevelProperties(const QList<PropRecord> &props)
{
    QList<const PropRecord *> top;
    for (const PropRecord &p : props)
        if (p.ownerType == -1)
            top.append(&p);
    return top;
}

QString formatDmProperty(const PropRecord &prop, const QList<PropRecord> &all, const QString &indent)
{
    // Each call starts a fresh shown vector, so two separate calls can each print the same child.
    std::vector<bool> shown(size_t(all.size()), false);
    return formatDmPropertyAt(prop, all, indent, 0, shown);
}

void writeDmPropertySection(QTextStream &out, const QString &title, const QList<PropRecord> &props)
{
    const QList<const PropRecord *> top = topLevelProperties(props);
    if (top.isEmpty())
        return;
    out << title << ":\n";
    // One shown vector spans the whole section, so a child reachable from two top-level properties
    // prints only under the first.
    std::vector<bool> shown(size_t(props.size()), false);
    for (const PropRecord *p : top)
        out << formatDmPropertyAt(*p, props, QString(), 0, shown);
}

void reportDmProperties(QTextStream &out, const MasterTagInfo &info)
{
    if (!info.found)
        return;
    const std::pair<QString, const char *> blocks[] = {
        {info.viewDir + QStringLiteral("/data.dm"), "view properties"},
        {info.viewDir + QStringLiteral("/../data.dm"), "cell properties"},
        {info.libraryDir + QStringLiteral("/data.dm"), "library properties"}};
    // A block that fails to read is skipped, and the remaining blocks are still tried.
    for (const auto &[file, title] : blocks) {
        if (const std::optional<QList<PropRecord>> props = readSideFileProps(file))
            writeDmPropertySection(out, QString::fromLatin1(title), *props);
    }
}

} // namespace oa
