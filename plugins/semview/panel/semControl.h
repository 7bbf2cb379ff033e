// The microscope plug-in's control panel: connection, display mode, detector, dwell time, image size,
// wafer alignment and view synchronisation. The plug-in object wires its controls; the panel itself only
// shows status texts and the server's detector list.
#pragma once

#include "ui_semControlWidget.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class semControl : public QWidget, public Ui::semControlWidget
{
    Q_OBJECT

public:
    explicit semControl(QWidget *parent = nullptr);

    // The note above the server's "info:" lines.
    static QString developmentNote();

public Q_SLOTS:
    // "disconnec…" shows the connection page, "connected…" the operation page; "info:" lines collect in
    // infoText, every other text goes to the status label.
    void setStatus(QString text);
    // Replaces the detector list by the server's "key=value" lines: a key containing ".name" names the
    // detectors that follow, every other line adds "number - name". Selects the current detector's item.
    void detectorInfo(QString text, int currentDetector);

private:
    // The newest "info:" lines shown under the note, each cut to a length a panel can show: the server
    // may send any text, and answers nobody asked for, as often as it likes.
    QStringList infoLines;
};
