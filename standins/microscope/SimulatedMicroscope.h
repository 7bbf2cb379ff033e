// A simulated microscope remote-control server on 127.0.0.1, for tests and hand runs: it records every
// message it receives, answers the commands, streams a deterministic test image on the data port
// (command port + 1), and injects faults on request.
#pragma once

#include "SimConnection.h"
#include "SimWire.h"
#include "TestPattern.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFlags>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>

#include <optional>

namespace semsim {

struct ReceivedMessage
{
    enum class Channel { Command, Data };
    Channel channel = Channel::Command;
    WireMessage message;

    QList<qint32> integers() const { return integerArguments(message.body); }
    QList<double> numbers() const { return numberArguments(message.body); }
};

class SimulatedMicroscope : public QObject
{
    Q_OBJECT

public:
    enum Fault : quint32 {
        OneByteWrites = 1 << 0,     // every byte on both connections in a segment of its own
        BunchedMessages = 1 << 1,   // several messages per segment (writes gathered for 30 ms)
        UnknownNames = 1 << 2,      // unknown answers (and an unasked GetWD) before each stage answer; a
                                    // foreign message on the data connection before the first frame
        HugeBodyCommand = 1 << 3,   // the version answer announces a body of almost 4 GiB
        HugeBodyData = 1 << 4,      // an image message announcing almost 4 GiB in place of the first frame
        TextPastBody = 1 << 5,      // stage, view-field and version answers whose text fields run past the body
        ShortImage = 1 << 6,        // an image message too short for its pixel index, before each frame
        PixelIndexPastEnd = 1 << 7, // image messages starting at pixel n × n and at 0xffffffff, before each frame
        CloseMidAnswer = 1 << 8,    // half the detector answer, then the command connection closes
        CloseMidImage = 1 << 9,     // half the first image message, then the data connection closes
        RefuseDataPort = 1 << 10,   // nothing listens on the data port
        NeverRegister = 1 << 11,    // the data port registration is never answered
        AnswerLate = 1 << 12,       // every command answer leaves after the late delay (default 1200 ms)
    };
    Q_DECLARE_FLAGS(Faults, Fault)

    struct Stage
    {
        double x = 12.5, y = -3.25, z = 10.0, rotation = 0.0, tilt = 0.0;
    };

    explicit SimulatedMicroscope(QObject *parent = nullptr);
    ~SimulatedMicroscope() override;

    // Listens on 127.0.0.1 only: commands on `port`, image data on port + 1. Port 0 picks a free pair.
    bool listen(quint16 port = 0);
    quint16 commandPort() const { return commandServer.serverPort(); }
    QString errorString() const { return lastError; }

    void setFaults(Faults faults);
    Faults faults() const { return activeFaults; }
    // The names used on the command line ("one-byte-writes", ...), in the order of the enum.
    static QStringList faultNames();
    static std::optional<Fault> faultFromName(const QString &name);

    void setPixelsPerMessage(int pixels);  // default 16384
    void setFrameLimit(int frames);        // frames per scan start; 0 = no limit (default)
    void setPaced(bool paced);             // a frame then takes n × n × dwell time (default: unpaced)
    void setLateMilliseconds(int milliseconds);

    const QList<ReceivedMessage> &received() const { return record; }
    QList<ReceivedMessage> received(const QByteArray &name) const;
    qsizetype receivedCount(const QByteArray &name) const;
    void clearReceived()
    {
        record.clear();
        counts.clear();
    }

    Stage stage() const { return stagePosition; }
    void setStage(const Stage &stage) { stagePosition = stage; }
    double viewField() const { return viewFieldMm; }
    void setViewField(double millimetres) { viewFieldMm = millimetres; }
    int scanSize() const { return size; }
    bool scanning() const { return scanRunning; }
    int lastCompleteFrame() const { return lastFrame; }
    int registeredDataPort() const { return registeredPort; }
    bool hasCommandConnection() const { return command && command->isOpen(); }
    bool hasDataConnection() const { return data && data->isOpen(); }
    void closeConnections();
    // Writes raw bytes on a connection, past the answer logic (tests build odd messages with `Answer`).
    void sendOnCommand(const QByteArray &bytes);
    void sendOnData(const QByteArray &bytes);

    static QByteArray detectorText();
    static QByteArray versionText();
    static QByteArray swVersionText();
    static constexpr double DefaultViewField = 0.5;

Q_SIGNALS:
    void messageReceived(QByteArray name);
    void commandConnected();
    void dataConnected();
    void frameCompleted(int frame);

private:
    void acceptCommand();
    void acceptData();
    void commandBytes();
    void dataBytes();
    void handle(const WireMessage &message);
    void answer(const QByteArray &bytes);
    void answerStagePosition();
    void startScan(const QList<qint32> &arguments);
    void pump();
    bool injectFrameFaults();
    QByteArray imageMessage(quint32 firstPixel, const char *pixels, qsizetype count) const;
    SimConnection::Mode outboxMode() const;
    void adopt(QPointer<SimConnection> &slot, SimConnection *connection);

    QTcpServer commandServer;
    QTcpServer dataServer;
    quint16 dataPortNumber = 0;
    QPointer<SimConnection> command;
    QPointer<SimConnection> data;
    QString lastError;
    Faults activeFaults;
    QList<ReceivedMessage> record;
    QHash<QByteArray, qsizetype> counts;

    Stage stagePosition;
    double viewFieldMm = DefaultViewField;
    int detector = 0;
    int registeredPort = 0;

    // Scan and stream state.
    int size = 0;
    int dwellNs = 500;
    bool scanRunning = false;
    int pixelsPerMessage = 16384;
    int frameLimit = 0;
    bool paced = false;
    int lateMs = 1200;
    int framesThisScan = 0;
    int nextFrame = 0;
    int lastFrame = -1;
    int currentFrame = -1;
    TestPattern pattern{1};
    QByteArray frameBytes;
    qsizetype framePosition = 0;
    bool dataNoiseSent = false;
    bool hugeDataSent = false;
    bool closedMidImage = false;
    QElapsedTimer clock;
    qint64 nextSendNs = 0;
    QTimer holdTimer;
};

} // namespace semsim

Q_DECLARE_OPERATORS_FOR_FLAGS(semsim::SimulatedMicroscope::Faults)
