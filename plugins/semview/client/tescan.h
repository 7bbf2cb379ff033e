// The client of the microscope's remote-control server: a command connection and a data connection on the
// next port, the answers turned into stage, view-field and detector state, the image data into a live image.
#pragma once

#include "ScanImage.h"
#include "SemFields.h"
#include "SemInput.h"
#include "SemMessage.h"
#include "SemProtocol.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <initializer_list>

class QTcpSocket;
class QTimer;

class tescan : public QObject
{
    Q_OBJECT

public:
    // Client states: only these values occur.
    static constexpr int Disconnected = 0;   // after a disconnection or a failed connection
    static constexpr int Constructed = 1;    // sockets made, not connected (also while connecting)
    static constexpr int CommandUp = 2;      // command connection up, data port being registered
    static constexpr int DataConnecting = 9; // registration answered, data connection being made
    static constexpr int DataUp = 10;        // both connections up

    static constexpr int DataPortBase = 40154;
    static constexpr int PollMilliseconds = 500;

    // dwellTime in nanoseconds per pixel; imageSize n outside 1..8192 gives 512.
    tescan(int detector, int dwellTime, int imageSize, QObject *parent = nullptr);
    ~tescan() override;

    // Stores host and port, drops any earlier connection and starts connecting the command socket.
    // A port outside 1..65534 (the data port is the next one) fails at once with a status text.
    void connectToHost(const QString &host, int port);

    // Message building: header with the current header flag, arguments, then the send.
    void beginCommand(const QString &name);
    void addInt(int value);
    void addFloat(double value);
    // Writes the message to the command connection; nothing is written while it is not up.
    void sendCommand();

    void dtSelect(int channel, int detector);
    void scScanXY(int a0, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);
    void setViewField(float millimetres);
    void stgMoveTo(double x, double y, double z, double rotation, double tilt);

    // What the plug-in object reads.
    const QImage &image() const { return scan.image(); }
    int imageSize() const { return scan.size(); }
    double stageX() const { return stage.x; }
    double stageY() const { return stage.y; }
    double stageZ() const { return stage.z; }
    double rotation() const { return stage.rotation; }
    double tilt() const { return stage.tilt; }
    double viewField() const { return currentViewField; }
    int state() const { return clientState; }
    QString host() const { return serverHost; }
    int port() const { return serverPort; }
    int detector() const { return currentDetector; }
    int dwellTime() const { return currentDwellTime; }
    bool scanning() const { return scanRunning; }
    void setScanning(bool on) { scanRunning = on; }

    int dataPort() const { return registeredDataPort; }
    quint8 headerFlag() const { return flag; }
    int pixelCursorX() const { return scan.cursorX(); }
    int pixelCursorY() const { return scan.cursorY(); }
    // Bytes the two inputs hold: bounded by the largest accepted message plus one read.
    qsizetype bufferedBytes() const { return commandInput.held() + dataInput.held(); }
    // Image bytes written into the live image since construction.
    quint64 imageBytesReceived() const { return imageBytes; }

Q_SIGNALS:
    void setStatus(QString text);
    void imageChanged();
    void detectorInfo(QString text, int detector);
    void stageMoved();
    void zoomed();

public Q_SLOTS:
    void triggerTimer();
    void connected();
    void connectedData();
    void disconnected();
    void read();
    void readData();
    void setDetector(QString text);
    void setDewellTime(QString text);
    void setImageSize(int size);
    void stopScan();
    void startScan();

private:
    void send(sem::Command command, std::initializer_list<qint32> arguments = {});
    void sendScan();
    void sendDetectorSelection();
    void handleAnswer(const sem::MessageView &message);
    void applyStagePosition(const sem::StagePosition &position);
    bool writeImage(const sem::MessageView &message);
    void dumpDataHeader(const sem::MessageView &message) const;
    void startDataConnection();
    void commandSocketError();
    void dataSocketError();
    // Ends the session quietly (no socket notifications), clears the inputs, and shows `status`.
    void failSession(const QString &status);
    // Ends a session the server broke (a message no client could hold): a disconnection whose status
    // keeps `reason`.
    void dropSession(const QString &reason);
    void abortSockets();
    void clearInputs();

    QTimer *pollTimer;
    QTcpSocket *commandSocket;
    QTcpSocket *dataSocket;
    sem::SemMessage outgoing;
    sem::SemInput commandInput{sem::MaxCommandBody};
    sem::SemInput dataInput{sem::MaxImageBody};
    quint8 flag = 0;
    int registeredDataPort;
    sem::ScanImage scan;
    sem::StagePosition stage;
    double currentViewField = 0;
    int clientState = Constructed;
    QString serverHost;
    int serverPort = 0;
    int currentDetector;
    int currentDwellTime;
    bool scanRunning = false;
    // Counts sessions: a reader that sees it change while it emits stops, its buffer being gone.
    quint64 session = 0;
    bool closing = false;
    quint64 imageBytes = 0;
};
