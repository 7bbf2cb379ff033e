// Reading, creating and rewriting lib.defs, and the lookups on the definitions it holds.
#include <oaLibraries/LibDefs.h>

#include <oaLibraries/FileHead.h>
#include <oaLibraries/NameMapping.h>
#include <oaLibraries/PathExpansion.h>

#include <diZedeLib/writer/DesignWriter.h>
#include <diZedeLib/writer/FileUpdateLock.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

const char kLibDefsHeaderLine[] = "# OpenAccess library definitions (zo22.xx native plugin)";

namespace {

// A definition file is a short text; anything bigger is not one (and would only cost memory).
constexpr qint64 kMaxLibDefsBytes = 16 * 1024 * 1024;
// Distinct files included inside each other; deeper chains are not read.
constexpr int kMaxIncludeDepth = 64;

// Index where the comment of a line starts ("#", else "//"), or -1.
qsizetype commentStart(const QString &line)
{
    const qsizetype hash = line.indexOf(QLatin1Char('#'));
    return hash >= 0 ? hash : line.indexOf(QLatin1String("//"));
}

QString statementOf(const QString &line)
{
    const qsizetype c = commentStart(line);
    return (c >= 0 ? line.left(c) : line).trimmed();
}

QStringList wordsOf(const QString &statement)
{
    static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
    return statement.split(kBlanks, Qt::SkipEmptyParts);
}

bool isStatementKind(LibDefsLineKind kind)
{
    return kind == LibDefsLineKind::Define || kind == LibDefsLineKind::Include
        || kind == LibDefsLineKind::SoftInclude;
}

// Turns one line into its record; reads an included file at once so that its definitions land at
// the position of the INCLUDE line.
LibDefsLine parseLine(const QByteArray &bytes, const QString &base, LibDefsMap &definitions,
                      QSet<QString> &visited, int depth, const LibDefsFiles &files)
{
    LibDefsLine line;
    line.original = bytes;
    line.text = QString::fromUtf8(bytes);
    const QString statement = statementOf(line.text);
    if (statement.isEmpty()) {
        line.kind = line.text.trimmed().isEmpty() ? LibDefsLineKind::Blank : LibDefsLineKind::Verbatim;
        return line;
    }
    const QStringList words = wordsOf(statement);
    const QString keyword = words.first().toUpper();
    if (keyword == QLatin1String("DEFINE") && words.size() >= 3) {
        line.kind = LibDefsLineKind::Define;
        line.name = words.at(1);
        line.pathText = words.mid(2).join(QLatin1Char(' '));
        line.path = expandLibraryPath(line.pathText, base);
        definitions.insert(line.name, line.path);
    } else if ((keyword == QLatin1String("INCLUDE") || keyword == QLatin1String("SOFTINCLUDE"))
               && words.size() >= 2) {
        line.kind = keyword == QLatin1String("INCLUDE") ? LibDefsLineKind::Include : LibDefsLineKind::SoftInclude;
        line.pathText = words.at(1);
        line.path = expandLibraryPath(line.pathText, base);
        // A missing or unreadable included file is passed over: its lines are not kept either.
        QList<LibDefsLine> ignored;
        parseLibDefs(line.path, ignored, definitions, visited, depth + 1, nullptr, files);
    }
    // Everything else - ASSIGN, unknown keywords, and statements with too few words - stays
    // Verbatim, so a rewrite does not lose a line that merely looked malformed.
    return line;
}

} // namespace

bool LibDefs::hasLibrary(const QString &name) const
{
    return definitions.contains(name);
}

QString LibDefs::libraryDirectory(const QString &name) const
{
    return definitions.value(name);
}

QStringList LibDefs::libraryNames() const
{
    QStringList names = definitions.keys();
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString locateLibDefs()
{
    const QString local = QDir::current().absoluteFilePath(QStringLiteral("lib.defs"));
    if (QFileInfo::exists(local))
        return QDir::cleanPath(local);
    return QDir::cleanPath(QDir(QDir::homePath()).absoluteFilePath(QStringLiteral("lib.defs")));
}

const LibDefsFiles &fileSystemLibDefsFiles()
{
    static const LibDefsFiles kFiles{
        [](const QString &file) {
            const QString canonical = QFileInfo(file).canonicalFilePath();
            return !canonical.isEmpty() && QFileInfo(canonical).isFile() ? QDir::cleanPath(canonical) : QString();
        },
        [](const QString &file, qint64 maxBytes, QByteArray &bytes) {
            bool ok = false;
            bytes = readFileHead(file, maxBytes + 1, QIODevice::NotOpen, &ok);
            return ok;
        }};
    return kFiles;
}

bool parseLibDefs(const QString &file, QList<LibDefsLine> &lines, LibDefsMap &definitions,
                  QSet<QString> &visited, int depth, QByteArray *lineEnd, const LibDefsFiles &files)
{
    const QString canonical = files.canonical(file);
    if (canonical.isEmpty())
        return false;
    if (visited.contains(canonical))
        return true;
    if (depth > kMaxIncludeDepth)
        return true;
    visited.insert(canonical);

    QByteArray data;
    if (!files.read(file, kMaxLibDefsBytes, data) || data.size() > kMaxLibDefsBytes)
        return false;
    const QString base = QFileInfo(file).absolutePath();

    QList<QByteArray> rawLines = data.split('\n');
    if (!rawLines.isEmpty() && rawLines.last().isEmpty())
        rawLines.removeLast(); // the line end of the last line, not an extra empty line
    bool endSeen = false;
    for (qsizetype i = 0; i < rawLines.size(); ++i) {
        QByteArray bytes = rawLines.at(i);
        const bool hasEnd = i + 1 < rawLines.size() || data.endsWith('\n');
        const bool crlf = hasEnd && bytes.endsWith('\r');
        if (crlf)
            bytes.chop(1);
        if (hasEnd && !endSeen) {
            endSeen = true;
            if (lineEnd)
                *lineEnd = crlf ? QByteArray("\r\n") : QByteArray("\n");
        }
        lines.append(parseLine(bytes, base, definitions, visited, depth, files));
    }
    return true;
}

QString formatLibDefsLine(const LibDefsLine &line)
{
    const QString p = line.pathText.isEmpty() ? line.path : line.pathText;
    switch (line.kind) {
    case LibDefsLineKind::Define:
        return QStringLiteral("DEFINE %1 %2").arg(line.name, p);
    case LibDefsLineKind::Include:
        return QStringLiteral("INCLUDE %1").arg(p);
    case LibDefsLineKind::SoftInclude:
        return QStringLiteral("SOFTINCLUDE %1").arg(p);
    default:
        return line.text;
    }
}

bool LibDefs::reloadLibDefs(const QString &file)
{
    path = QDir::cleanPath(file);
    lines.clear();
    definitions.clear();
    lineEnd = "\n";
    QSet<QString> visited;
    return parseLibDefs(path, lines, definitions, visited, 0, &lineEnd);
}

bool LibDefs::loadOrCreateLibDefs()
{
    path = locateLibDefs();
    if (!QFileInfo::exists(path)) {
        // Never truncates a file that appeared in the meantime; a failed write leaves no file.
        QString error;
        if (!oa::createNewFile(path, QByteArray(kLibDefsHeaderLine) + '\n', error))
            return false;
    }
    return reloadLibDefs(path);
}

QByteArray LibDefs::serialized() const
{
    QByteArray out;
    for (const LibDefsLine &line : lines) {
        if (isStatementKind(line.kind) && line.text.isEmpty())
            out += formatLibDefsLine(line).toUtf8();   // made by defineLibrary
        else if (QString::fromUtf8(line.original) == line.text)
            out += line.original;                      // untouched: exactly as read
        else
            out += line.text.toUtf8();
        out += lineEnd;
    }
    return out;
}

bool LibDefs::saveLibDefs()
{
    if (path.isEmpty())
        return false;
    // Written beside the target and renamed over it, so readers never see half a file.
    QString error;
    return oa::commitFile(path, serialized(), error);
}

namespace {

// Whether "DEFINE name directory" reads back as exactly this name and directory.
bool definesRoundTrip(const QString &name, const QString &directory)
{
    if (!OaLibFs::isSafeName(name))
        return false;
    const QString line = QStringLiteral("DEFINE %1 %2").arg(name, directory);
    if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')) || commentStart(line) >= 0)
        return false;
    const QStringList words = wordsOf(statementOf(line));
    if (words.size() < 3 || words.at(1) != name || words.mid(2).join(QLatin1Char(' ')) != directory)
        return false;
    // Reading expands references and strips quotes: "/data/$HOME/x" would come back as another
    // directory. (Against "/", so that only that expansion can differ, for relative paths too.)
    return expandLibraryPath(directory, QStringLiteral("/")) == QDir::cleanPath(QLatin1Char('/') + directory);
}

} // namespace

bool LibDefs::canDefine(const QString &name, const QString &directory)
{
    // A name or directory that would corrupt the file (or a neighbouring line) is refused outright.
    return !name.isEmpty() && !directory.isEmpty() && definesRoundTrip(name, QDir::cleanPath(directory));
}

bool LibDefs::defineLibrary(const QString &name, const QString &directory)
{
    if (!canDefine(name, directory))
        return false;
    if (path.isEmpty())
        return false; // nowhere to write it: a definition held only in memory would pass for one on disk
    const QString d = QDir::cleanPath(directory);
    // The file as it is now, not as it was first read: another session may have defined libraries
    // since, and the rewrite keeps them. The lock keeps every other session's read, change and write
    // out of this one's, so none of them writes back a file read before this definition went in.
    // A file that cannot be read again is not rewritten.
    const oa::FileUpdateLock lock(path);
    if (!lock.locked())
        return false;
    LibDefs current;
    if (!current.reloadLibDefs(path))
        return false;
    *this = current;
    const QList<LibDefsLine> linesBefore = lines;
    const LibDefsMap definitionsBefore = definitions;

    // The last DEFINE of the name is the one a reader ends up with, unless an include after it
    // defines the name again; then only a new line at the end makes the change stick.
    qsizetype target = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LibDefsLine &line = lines.at(i);
        if (line.kind == LibDefsLineKind::Define && line.name == name)
            target = i;
        else if (target >= 0 && (line.kind == LibDefsLineKind::Include || line.kind == LibDefsLineKind::SoftInclude))
            target = -1;
    }
    if (target >= 0) {
        LibDefsLine &line = lines[target];
        const qsizetype c = commentStart(line.text);
        const QString comment = c >= 0 ? line.text.mid(c) : QString();
        line.path = d;
        line.pathText = d;
        line.text = formatLibDefsLine(line);
        if (!comment.isEmpty())
            line.text += QLatin1Char(' ') + comment; // the user's note about this library stays
    } else {
        LibDefsLine line;
        line.kind = LibDefsLineKind::Define;
        line.name = name;
        line.path = d;
        line.pathText = d;
        lines.append(line);
    }
    definitions.insert(name, d);
    if (saveLibDefs())
        return true;
    lines = linesBefore;
    definitions = definitionsBefore;
    return false;
}
