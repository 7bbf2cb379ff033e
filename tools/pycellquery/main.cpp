// pycellquery: prints one line per command-line word from the host's settings.
#include "pycellroot.h"
#include "settingsquery.h"

#include <QCoreApplication>
#include <QSettings>

#include <cstdio>

namespace {

// Qt's warnings about a damaged store quote its content (type names, keys); the program keeps
// standard error silent so a caller that merges the streams still gets one line per word.
void dropQtMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(dropQtMessage);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("quillory"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("quillory.com"));
    QCoreApplication::setApplicationName(QStringLiteral("layout"));

    const QSettings settings;
    QStringList words = QCoreApplication::arguments();
    if (!words.isEmpty()) // argv may be empty when started through execve
        words.removeFirst();

    const bool written = pycellquery::writeAnswers(words, settings, pycellquery::defaultPyCellRoots(), stdout);
    return written ? 0 : 1;
}
