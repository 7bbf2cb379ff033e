// The control panel: the generated form plus the status and detector-list slots.
#include "semControl.h"

#include <QtCore/QSignalBlocker>
#include <QtCore/QStringList>

namespace {

constexpr int ConnectionPage = 0;
constexpr int OperationPage = 1;

} // namespace

semControl::semControl(QWidget *parent) : QWidget(parent)
{
    setupUi(this);
    stackedWidget->setCurrentIndex(ConnectionPage);
}

QString semControl::developmentNote()
{
    return QStringLiteral("Under Development\n"
                          "\n"
                          "Please mail a screen copy\n"
                          "of this dialog to\n"
                          "semview-feedback@quillory.example\n"
                          "to support its development\n"
                          "\n"
                          "Thanks you!\n");
}

void semControl::setStatus(QString text)
{
    if (text.left(9) == QLatin1String("disconnec"))
        stackedWidget->setCurrentIndex(ConnectionPage);
    if (text.left(9) == QLatin1String("connected"))
        stackedWidget->setCurrentIndex(OperationPage);
    if (text.left(5) == QLatin1String("info:")) {
        constexpr qsizetype kMaxInfoLines = 16, kMaxInfoLength = 200;
        infoLines.append(text.mid(6, kMaxInfoLength));
        if (infoLines.size() > kMaxInfoLines)
            infoLines.removeFirst();
        infoText->setText(developmentNote() + QLatin1Char('\n') + infoLines.join(QLatin1Char('\n')));
        return;
    }
    statusDisplay->setText(text);
}

void semControl::detectorInfo(QString text, int currentDetector)
{
    QStringList items;
    int selected = 0;
    QString name;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::KeepEmptyParts)) {
        const QStringList parts = line.split(QLatin1Char('='), Qt::KeepEmptyParts);
        if (parts.size() != 2)
            continue;
        if (parts[0].contains(QLatin1String(".name"))) {
            name = parts[1];
            continue;
        }
        items << parts[1] + QStringLiteral(" - ") + name;
        if (parts[1].toInt() == currentDetector)
            selected = int(items.size()) - 1;
    }
    // Every answer replaces the list: a reconnect must not add the server's detectors a second time. The
    // list is refilled quietly, so the microscope is not switched to the first item on the way; the final
    // selection is announced once, and the client ignores it when it names the detector already in use.
    {
        const QSignalBlocker quiet(detector);
        detector->clear();
        detector->addItems(items);
        detector->setCurrentIndex(-1);
    }
    detector->setCurrentIndex(items.isEmpty() ? -1 : selected);
}
