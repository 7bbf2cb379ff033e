// A throw-away home and settings store for running pycellquery as the host's user would.
#include "isolatedstore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcessEnvironment>
#include <QSettings>

// The folders are only made when the temporary directory was created; otherwise isValid() is
// false, and the tests assert on that first.
IsolatedStore::IsolatedStore()
{
    if (m_tmp.isValid()) {
        QDir().mkpath(home());
        QDir().mkpath(userConfigDir());
        QDir().mkpath(systemConfigDir());
    }
}

QString IsolatedStore::home() const { return m_tmp.filePath(QStringLiteral("home")); }
// The user config folder lies inside the home, so a file that the program writes there shows up in
// snapshot().
QString IsolatedStore::userConfigDir() const { return m_tmp.filePath(QStringLiteral("home/.config")); }
QString IsolatedStore::systemConfigDir() const { return m_tmp.filePath(QStringLiteral("etc-xdg")); }
// Qt's native format on Unix keeps the user store in
// XDG_CONFIG_HOME/<organisation>/<application>.conf.
QString IsolatedStore::userStoreFile() const { return userConfigDir() + QStringLiteral("/quillory/layout.conf"); }

bool IsolatedStore::write(const QMap<QString, QVariant> &values, bool systemScope)
{
    // This process's own environment is not isolated, so point Qt's store paths here; the
    // program finds the same files through XDG_CONFIG_HOME and XDG_CONFIG_DIRS.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userConfigDir());
    // setPath is process-wide, so every later QSettings in the test process uses these folders.
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, systemConfigDir());
    QSettings settings(QSettings::NativeFormat, systemScope ? QSettings::SystemScope : QSettings::UserScope,
                       QStringLiteral("quillory"), QStringLiteral("layout"));
    // Values keep their QVariant type, so an int is stored as a number and the program has to turn
    // it into text.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
    // sync() writes the file before the program runs and brings any write error into status().
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// hasCnpy only checks that the file exists, so creating an empty file is enough to make the
// directory count as an installation.
bool IsolatedStore::installCnpy(const QString &dir)
{
    if (!QDir().mkpath(dir + QStringLiteral("/bin")))
        return false;
    QFile cnpy(dir + QStringLiteral("/bin/cnpy"));
    return cnpy.open(QIODevice::WriteOnly);
}

QMap<QString, QByteArray> IsolatedStore::snapshot() const
{
    QMap<QString, QByteArray> files;
    // Hidden and system files are included, so files under the dot-folder ".config" and any
    // dotfile are counted too.
    QDirIterator it(m_tmp.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QByteArray digest;
        // An unreadable file stays in the map with an empty digest, so its appearance still
        // changes the snapshot.
        if (file.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
        files.insert(path, digest);
    }
    return files;
}

RunResult IsolatedStore::run(const QStringList &args, const QString &stdoutFile) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), userConfigDir());
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), systemConfigDir());

    QProcess process;
    process.setProcessEnvironment(env);
    // Running inside the temporary folder puts any file that the program creates by relative path
    // under the snapshot as well.
    process.setWorkingDirectory(m_tmp.path());
    if (!stdoutFile.isEmpty())
        process.setStandardOutputFile(stdoutFile);
    process.start(QStringLiteral(PYCELLQUERY_BIN), args);

    RunResult result;
    // After 60 seconds the process is killed, and the default RunResult (CrashExit, -1) is
    // returned so that the status checks fail.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.status = process.exitStatus();
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}
