// A throw-away home and settings store for running pycellquery as the host's user would.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

// Result of one run of the program.
struct RunResult {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Owns a temporary folder with a home (HOME), a user config folder (XDG_CONFIG_HOME) and a
// system config folder (XDG_CONFIG_DIRS); the store is written with QSettings under the
// organisation "quillory" and the application "layout", in the native format.
class IsolatedStore {
public:
    IsolatedStore();

    bool isValid() const { return m_tmp.isValid(); }
    QString home() const;
    QString userConfigDir() const;
    QString systemConfigDir() const;
    // The file the user-scope store lives in.
    QString userStoreFile() const;

    // Writes the given keys into the user-scope (or system-scope) store and syncs it.
    bool write(const QMap<QString, QVariant> &values, bool systemScope = false);

    // Creates `dir` + "/bin/cnpy".
    static bool installCnpy(const QString &dir);

    // Every file under the temporary folder with the SHA-256 of its content.
    QMap<QString, QByteArray> snapshot() const;

    // Runs the program with `args` in the isolated environment; standard output goes to
    // `stdoutFile` instead of being captured when that is given.
    RunResult run(const QStringList &args, const QString &stdoutFile = QString()) const;

private:
    QTemporaryDir m_tmp;
};
