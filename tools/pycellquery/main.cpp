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
    // The words as given: QCoreApplication takes its own options (-qmljsdebugger…) out of arguments(),
    // which would cost such a word its line.
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("quillory"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("quillory.com"));
    QCoreApplication::setApplicationName(QStringLiteral("layout"));

    const QSettings settings;

    const bool written = pycellquery::writeAnswers(words, settings, pycellquery::defaultPyCellRoots(), stdout);
    return written ? 0 : 1;
}
