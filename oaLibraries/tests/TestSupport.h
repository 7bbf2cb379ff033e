// Helpers shared by the library tests: temporary trees, files, tree hashes, goldens, environment.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

namespace testsupport {

inline QString goldenPath(const QString &name)
{
    // OALIBRARIES_GOLDEN_DIR must be a string-literal macro, because it is joined with "/" by
    // literal concatenation.
    return QStringLiteral(OALIBRARIES_GOLDEN_DIR "/") + name;
}

inline QByteArray readBytes(const QString &file)
{
    QFile f(file);
    // A file that cannot be opened yields an empty array, which callers cannot tell apart from an
    // empty file.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

inline void writeBytes(const QString &file, const QByteArray &bytes)
{
    // Parent directories are created first, so a nested path can be written in one call. A failed
    // ASSERT returns only from this helper, and the calling test goes on running.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Compares with a golden file; OALIBRARIES_UPDATE_GOLDENS=1 rewrites the golden instead.
inline void expectGolden(const QString &name, const QByteArray &actual)
{
    const QString file = goldenPath(name);
    // Only the exact value 1 rewrites the golden; any other value compares against it.
    if (qEnvironmentVariableIntValue("OALIBRARIES_UPDATE_GOLDENS") == 1) {
        writeBytes(file, actual);
        return;
    }
    ASSERT_TRUE(QFileInfo::exists(file)) << "missing golden " << file.toStdString();
    EXPECT_EQ(readBytes(file).toStdString(), actual.toStdString()) << "golden " << name.toStdString();
}

// Hash of every entry below root: relative path, kind, link target and file bytes.
inline QByteArray treeHash(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(it.next());
    // Sorting makes the hash independent of the order in which the iterator happens to visit
    // entries.
    entries.sort();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QDir base(root);
    for (const QString &e : entries) {
        const QFileInfo info(e);
        hash.addData(base.relativeFilePath(e).toUtf8());
        // Links are tested before isDir, which follows links. A link is hashed only by its target
        // path, so changes behind it do not alter the hash.
        if (info.isSymLink())
            hash.addData("L:" + info.symLinkTarget().toUtf8());
        else if (info.isDir())
            hash.addData(QByteArrayView("D"));
        else
            hash.addData("F:" + readBytes(e));
        // The newline ends each entry's record, separating one entry's data from the next path.
        hash.addData(QByteArrayView("\n"));
    }
    return hash.result().toHex();
}

// Sets (or unsets, with nullopt) an environment variable for the life of the object.
class EnvGuard {
public:
    EnvGuard(const char *name, std::optional<QByteArray> value) : m_name(name)
    {
        // Whether the variable was set is stored separately because qgetenv returns the same empty
        // value for unset and set-to-empty, and the destructor must restore the right one.
        m_had = qEnvironmentVariableIsSet(name);
        m_old = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // Copying is disabled so that each saved value is restored exactly once.
    EnvGuard(const EnvGuard &) = delete;
    EnvGuard &operator=(const EnvGuard &) = delete;

private:
    const char *m_name;
    bool m_had = false;
    QByteArray m_old;
};

// Changes the current directory for the life of the object.
class CwdGuard {
public:
    // The previous directory is captured before the change. A failure of setCurrent is not
    // checked.
    explicit CwdGuard(const QString &dir) : m_old(QDir::currentPath()) { QDir::setCurrent(dir); }
    ~CwdGuard() { QDir::setCurrent(m_old); }

private:
    QString m_old;
};

// A view directory with a master.tag naming fileName and that design file.
inline void makeView(const QString &viewDir, const QString &fileName, bool withMasterTag = true)
{
    // The tag is a header line followed by the design file's name. With withMasterTag false, only
    // the design file is written.
    if (withMasterTag)
        writeBytes(viewDir + "/master.tag", "-- Master.tag File, Rev:1.0\n" + fileName.toUtf8() + "\n");
    writeBytes(viewDir + "/" + fileName, "design");
}

inline void makeLibrary(const QString &dir, const char *origFileSystem)
{
    // origFileSystem is written as an XML attribute of oaDMFileSys, and its value is what
    // mapOrigFileSystemPath reads back.
    writeBytes(dir + "/.oalib",
               QByteArray("<?xml version=\"1.0\"?>\n\n<Library DMSystem=\"oaDMFileSys\">\n"
                          "    <oaDMFileSys libReadOnly=\"No\"\n                 origFileSystem=\"")
                   + origFileSystem + "\"/>\n</Library>\n");
}

inline QString unescape(const QString &field)
{
    // The field "<empty>" stands for an empty string, since a table cell cannot otherwise be told
    // apart from no cell.
    if (field == QLatin1String("<empty>"))
        return QString();
    QString out = field;
    out.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    out.replace(QLatin1String("\\t"), QLatin1String("\t"));
    static const QRegularExpression kU(QStringLiteral("\\\\u([0-9a-fA-F]{4})"));
    QRegularExpressionMatch m;
    while ((m = kU.match(out)).hasMatch())
        out.replace(m.capturedStart(), m.capturedLength(), QChar(char16_t(m.captured(1).toUInt(nullptr, 16))));
    return out;
}

// Rows of a golden table: tab-separated, "--" starts a comment line.
inline QList<QStringList> tableRows(const QString &name)
{
    QList<QStringList> rows;
    const QByteArray data = readBytes(goldenPath(name));
    for (const QByteArray &line : data.split('\n')) {
        // Blank lines and lines starting with "--" are skipped. A missing table reads as empty,
        // giving zero rows, and callers catch that with their ASSERT_GE on the row count.
        if (line.isEmpty() || line.startsWith("--"))
            continue;
        QStringList fields;
        for (const QByteArray &f : line.split('\t'))
            fields.append(unescape(QString::fromUtf8(f)));
        rows.append(fields);
    }
    return rows;
}


} // namespace testsupport
