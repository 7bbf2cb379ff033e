// The simulated microscope: command answers, image stream and fault injection.
#include "SimulatedMicroscope.h"

#include <QtNetwork/QTcpSocket>

namespace semsim {

namespace {

// Largest body accepted on either connection; a larger announced body closes the command
// connection.
constexpr quint32 MaxCommandBody = 1u << 20;
// pump stops producing at this many unsent bytes and resumes when the data connection reports
// drained.
constexpr qint64 HighWater = 4 << 20; // bytes queued on the data connection before the stream waits
constexpr int MaxScanSize = 8192;

// faultFromName turns position i into the flag 1 << i, so this order is the bit order of the fault
// flags.
const char *const FaultNames[] = {
    "one-byte-writes", "bunched-messages", "unknown-names", "huge-body-command", "huge-body-data",
    "text-past-body",  "short-image",      "pixel-index-past-end", "close-mid-answer", "close-mid-image",
    "refuse-data-port", "never-register",  "answer-late",
};

// Twelve significant digits, e.g. 0.1 prints as "0.1" and not with binary noise.
QByteArray numberText(double value)
{
    return QByteArray::number(value, 'g', 12);
}

} // namespace

SimulatedMicroscope::SimulatedMicroscope(QObject *parent) : QObject(parent)
{
    connect(&commandServer, &QTcpServer::newConnection, this, &SimulatedMicroscope::acceptCommand);
    connect(&dataServer, &QTcpServer::newConnection, this, &SimulatedMicroscope::acceptData);
    holdTimer.setSingleShot(true);
    connect(&holdTimer, &QTimer::timeout, this, &SimulatedMicroscope::pump);
    // The clock measures the pacing deadlines in nextSendNs from here on.
    clock.start();
}

SimulatedMicroscope::~SimulatedMicroscope()
{
    closeConnections();
}

bool SimulatedMicroscope::listen(quint16 port)
{
    commandServer.close();
    dataServer.close();
    // With port 0 the system picks the command port; the next one must be free too, else try again.
    for (int attempt = 0; attempt < (port ? 1 : 64); ++attempt) {
        if (!commandServer.listen(QHostAddress::LocalHost, port)) {
            lastError = commandServer.errorString();
            continue;
        }
        const quint16 chosen = commandServer.serverPort();
        // A command port of 65535 has no next port, so that attempt fails.
        if (chosen < 65535 && dataServer.listen(QHostAddress::LocalHost, quint16(chosen + 1))) {
            dataPortNumber = quint16(chosen + 1);
            // The data port is opened and then closed so its number is remembered; setFaults can
            // reopen it later.
            if (activeFaults & RefuseDataPort)
                dataServer.close();
            return true;
        }
        lastError = dataServer.errorString();
        commandServer.close();
    }
    return false;
}

QStringList SimulatedMicroscope::faultNames()
{
    QStringList names;
    for (const char *name : FaultNames)
        names << QString::fromLatin1(name);
    return names;
}

std::optional<SimulatedMicroscope::Fault> SimulatedMicroscope::faultFromName(const QString &name)
{
    const int index = faultNames().indexOf(name);
    return index < 0 ? std::nullopt : std::optional<Fault>(Fault(1u << index));
}

void SimulatedMicroscope::setFaults(Faults faults)
{
    activeFaults = faults;
    if (faults & RefuseDataPort)
        dataServer.close();
    else if (!dataServer.isListening() && dataPortNumber)
        dataServer.listen(QHostAddress::LocalHost, dataPortNumber);
    // Connections already open switch their outbox mode at once.
    for (SimConnection *connection : {command.data(), data.data()}) {
        if (connection)
            connection->setMode(outboxMode());
    }
}

SimConnection::Mode SimulatedMicroscope::outboxMode() const
{
    // With both write faults set, one-byte writes win over bunching.
    if (activeFaults & OneByteWrites)
        return SimConnection::Mode::OneByte;
    if (activeFaults & BunchedMessages)
        return SimConnection::Mode::Bunched;
    return SimConnection::Mode::Direct;
}

void SimulatedMicroscope::setPixelsPerMessage(int pixels)
{
    pixelsPerMessage = qMax(1, pixels);
}

void SimulatedMicroscope::setFrameLimit(int frames)
{
    // 0 means no limit, since pump checks frameLimit only when it is non-zero.
    frameLimit = qMax(0, frames);
}

void SimulatedMicroscope::setPaced(bool on)
{
    paced = on;
}

void SimulatedMicroscope::setLateMilliseconds(int milliseconds)
{
    lateMs = qMax(0, milliseconds);
}

qsizetype SimulatedMicroscope::receivedCount(const QByteArray &name) const
{
    return counts.value(name);
}

QList<ReceivedMessage> SimulatedMicroscope::received(const QByteArray &name) const
{
    QList<ReceivedMessage> out;
    // record holds messages from both connections in arrival order.
    for (const ReceivedMessage &r : record) {
        if (r.message.name == name)
            out.append(r);
    }
    return out;
}

void SimulatedMicroscope::closeConnections()
{
    for (SimConnection *connection : {data.data(), command.data()}) {
        if (connection) {
            // Signals are cut first so the close does not run this object's slots, such as the
            // session-ending lambda. deleteLater allows this to be called from inside those slots.
            connection->disconnect(this);
            connection->close();
            connection->deleteLater();
        }
    }
    scanRunning = false;
}

void SimulatedMicroscope::sendOnCommand(const QByteArray &bytes)
{
    if (command)
        command->send(bytes);
}

void SimulatedMicroscope::sendOnData(const QByteArray &bytes)
{
    if (data)
        data->send(bytes);
}

QByteArray SimulatedMicroscope::detectorText()
{
    return QByteArrayLiteral("Detector.0.name=SE\nDetector.0.index=0\nDetector.1.name=BSE\nDetector.1.index=1\n"
                             "Detector.2.name=InBeam\nDetector.2.index=2");
}

QByteArray SimulatedMicroscope::versionText()
{
    return QByteArrayLiteral("SEM simulator 1.0");
}

QByteArray SimulatedMicroscope::swVersionText()
{
    return QByteArrayLiteral("2.4.1 (simulated)");
}

// ---- connections ----

void SimulatedMicroscope::adopt(QPointer<SimConnection> &slot, SimConnection *connection)
{
    // One client at a time: a new connection replaces the old one.
    if (slot) {
        // The replaced connection is detached before closing, so its closed signal cannot end the
        // new session.
        slot->disconnect(this);
        slot->close();
        slot->deleteLater();
    }
    slot = connection;
    connection->setMode(outboxMode());
}

void SimulatedMicroscope::acceptCommand()
{
    // Drains every pending connection; each replaces the one before, so only the last one stays.
    while (QTcpSocket *socket = commandServer.nextPendingConnection()) {
        auto *connection = new SimConnection(socket, this);
        adopt(command, connection);
        connect(connection, &SimConnection::bytesArrived, this, &SimulatedMicroscope::commandBytes);
        connect(connection, &SimConnection::closed, this, [this, connection] {
            // The session ends with its command connection.
            if (command == connection) {
                scanRunning = false;
                if (data) {
                    data->close();
                }
            }
        });
        emit commandConnected();
    }
}

void SimulatedMicroscope::acceptData()
{
    while (QTcpSocket *socket = dataServer.nextPendingConnection()) {
        auto *connection = new SimConnection(socket, this);
        adopt(data, connection);
        connect(connection, &SimConnection::bytesArrived, this, &SimulatedMicroscope::dataBytes);
        // Queued: the socket reports written bytes from inside its own writes, in the middle of a pump.
        connect(connection, &SimConnection::drained, this, &SimulatedMicroscope::pump, Qt::QueuedConnection);
        // A new data connection starts with a whole frame.
        frameBytes.clear();
        framePosition = 0;
        dataNoiseSent = false;
        emit dataConnected();
        // A scan already running continues on the new connection, from the start of a new frame.
        pump();
    }
}

void SimulatedMicroscope::commandBytes()
{
    if (!command)
        return;
    // A guarded copy tells whether handle() closed or replaced the connection while answering.
    QPointer<SimConnection> connection = command;
    qsizetype offset = 0;
    WireMessage message;
    Take taken;
    while ((taken = takeMessage(connection->input(), offset, message, MaxCommandBody)) == Take::Message) {
        record.append({ReceivedMessage::Channel::Command, message});
        counts[message.name] += 1;
        emit messageReceived(message.name);
        handle(message);
        if (command != connection)
            return; // closed or replaced while answering
    }
    // A TooLong header closes the connection without removing the bytes; parsing never goes on
    // past a message it refuses.
    if (taken == Take::TooLong) {
        connection->close();
        return;
    }
    // Parsed bytes are removed once per batch; an incomplete tail stays for the next arrival.
    connection->input().remove(0, offset);
}

void SimulatedMicroscope::dataBytes()
{
    // The client writes nothing on the data connection; whatever comes is recorded.
    if (!data)
        return;
    qsizetype offset = 0;
    WireMessage message;
    while (takeMessage(data->input(), offset, message, MaxCommandBody) == Take::Message) {
        record.append({ReceivedMessage::Channel::Data, message});
        counts[message.name] += 1;
        emit messageReceived(message.name);
    }
    data->input().remove(0, offset);
}

// ---- commands ----

void SimulatedMicroscope::answer(const QByteArray &bytes)
{
    if (!command)
        return;
    if (activeFaults & AnswerLate)
        command->sendLater(bytes, lateMs);
    else
        command->send(bytes);
}

void SimulatedMicroscope::handle(const WireMessage &message)
{
    const QByteArray &name = message.name;
    const QList<qint32> integers = integerArguments(message.body);
    if (name == "TcpRegDataPort") {
        // A missing argument reads as 0.
        registeredPort = integers.value(0);
        if (!(activeFaults & NeverRegister))
            answer(Answer(name).integer(0).bytes());
    } else if (name == "DtEnumDetectors") {
        const QByteArray full = Answer(name).text(detectorText()).bytes();
        if (activeFaults & CloseMidAnswer)
            command->sendAndClose(full.left(full.size() / 2));
        else
            answer(full);
    } else if (name == "TcpGetVersion") {
        if (activeFaults & HugeBodyCommand)
            answer(Answer(name).raw(QByteArray(256, 'x')).bytesAnnouncing(0xfffffff0u));
        else if (activeFaults & TextPastBody)
            answer(Answer(name).raw(le32(4096) + versionText()).bytes());
        else
            answer(Answer(name).text(versionText()).bytes());
    } else if (name == "TcpGetSWVersion") {
        answer(Answer(name).text(swVersionText()).bytes());
    } else if (name == "StgGetPosition") {
        answerStagePosition();
    } else if (name == "GetViewField") {
        if (activeFaults & TextPastBody)
            answer(Answer(name).raw(le32(0xffffffffu) + numberText(viewFieldMm)).bytes());
        else
            answer(Answer(name).text(numberText(viewFieldMm)).bytes());
    } else if (name == "ScScanXY") {
        answer(Answer(name).integer(0).bytes());
        startScan(integers);
    } else if (name == "ScStopScan") {
        scanRunning = false;
    } else if (name == "DtSelect") {
        // The detector index is the second integer argument.
        detector = integers.value(1);
    } else if (name == "StgMoveTo") {
        const QList<double> v = numberArguments(message.body);
        // Fewer than five numbers leaves the stage where it was.
        if (v.size() >= 5)
            stagePosition = {v[0], v[1], v[2], v[3], v[4]};
    } else if (name == "SetViewField") {
        const QList<double> v = numberArguments(message.body);
        // A missing or non-positive field of view is ignored.
        if (!v.isEmpty() && v[0] > 0)
            viewFieldMm = v[0];
    } else if (name == "DtGetGainBlack") {
        answer(Answer(name).text("42.5").text("17.25").bytes());
    }
    // DtEnable, DtAutoSignal and anything else are recorded and not answered.
}

// With UnknownNames, two unrequested messages precede the real answer, so a client must skip names
// it did not ask for.
void SimulatedMicroscope::answerStagePosition()
{
    const Stage &s = stagePosition;
    if (activeFaults & UnknownNames) {
        answer(Answer("SimUnknownCmd").raw(QByteArray(12, '\x7f')).bytes());
        answer(Answer("GetWD").text("10.5").bytes());
    }
    if (activeFaults & TextPastBody) {
        // The first length field claims far more than the body holds; the text has no ending zero.
        answer(Answer("StgGetPosition").raw(le32(1000) + numberText(s.x + 1)).bytes());
        return;
    }
    answer(Answer("StgGetPosition")
               .text(numberText(s.x))
               .text(numberText(s.y))
               .text(numberText(s.z))
               .text(numberText(s.rotation))
               .text(numberText(s.tilt))
               .bytes());
}

// ---- image stream ----

void SimulatedMicroscope::startScan(const QList<qint32> &arguments)
{
    // Arguments: 0, width, height, 0, 0, width - 1, height - 1, 0, dwell time. Square scans only.
    const int width = arguments.value(1), height = arguments.value(2);
    // A rejected size leaves the previous scan state as it was; the ScScanXY answer has already
    // been sent by then.
    if (width != height || width < 1 || width > MaxScanSize)
        return;
    size = width;
    // The test pattern is rebuilt only when the size changes.
    if (pattern.size() != size)
        pattern = TestPattern(size);
    dwellNs = qMax(0, arguments.value(8));
    scanRunning = true;
    framesThisScan = 0;
    frameBytes.clear();
    framePosition = 0;
    // The deadline starts at now, so the first message goes out without waiting.
    nextSendNs = clock.nsecsElapsed();
    pump();
}

// The body starts with five 4-byte integers: 0, the size, the first pixel index, the pixel count
// and 0. The pixels follow. Example: 8 pixels give a body length of 20 + 8 = 28.
QByteArray SimulatedMicroscope::imageMessage(quint32 firstPixel, const char *pixels, qsizetype count) const
{
    // Built in place: this runs once per message of an unthrottled stream.
    QByteArray message;
    message.reserve(WireHeaderSize + 20 + count);
    message.append("ScData", 6).append(10, '\0');
    message += le32(quint32(20 + count));
    message.append(12, '\0');
    message += le32(0) + le32(quint32(size)) + le32(firstPixel) + le32(quint32(count)) + le32(0);
    message.append(pixels, count);
    return message;
}

// Runs before each new frame; false tells pump to stop for now. The noise message is sent once per
// data connection, because acceptData resets dataNoiseSent, and holdTimer blocks pump for 100 ms
// and then runs it again. The huge-body message is sent once, guarded by hugeDataSent, and ends
// the scan.
bool SimulatedMicroscope::injectFrameFaults()
{
    if ((activeFaults & UnknownNames) && !dataNoiseSent) {
        dataNoiseSent = true;
        data->send(Answer("SimNoise").integer(1).integer(2).bytes());
        // The client drops everything buffered with a foreign message: let it arrive on its own.
        holdTimer.start(100);
        return false;
    }
    if ((activeFaults & HugeBodyData) && !hugeDataSent) {
        hugeDataSent = true;
        data->send(Answer("ScData").raw(QByteArray(4096, '\x55')).bytesAnnouncing(0xfffffff0u));
        scanRunning = false;
        return false;
    }
    // The first index past the last pixel, e.g. 10000 for a 100×100 scan.
    const quint32 end = quint32(size) * quint32(size);
    const QByteArray eight(8, '\x10');
    // ShortImage and PixelIndexPastEnd are injected before every frame, not just once.
    if (activeFaults & ShortImage)
        data->send(Answer("ScData").raw(QByteArray(10, '\x01')).bytes());
    if (activeFaults & PixelIndexPastEnd) {
        data->send(imageMessage(end, eight.constData(), eight.size()));
        data->send(imageMessage(0xffffffffu, eight.constData(), eight.size()));
    }
    return true;
}

void SimulatedMicroscope::pump()
{
    // The timer being active means a pause is in progress, whether for pacing or after injected
    // noise; its timeout calls pump again.
    if (!scanRunning || !data || !data->isOpen() || holdTimer.isActive())
        return;
    const qsizetype total = qsizetype(size) * size;
    // Produces messages until the backlog reaches HighWater; the drained signal, queued to this
    // object, resumes pumping later.
    while (data->backlog() < HighWater) {
        if (frameLimit && framesThisScan >= frameLimit)
            return;
        if (frameBytes.isEmpty()) {
            if (!injectFrameFaults())
                return;
            currentFrame = nextFrame++;
            frameBytes = pattern.frame(currentFrame);
            framePosition = 0;
        }
        if (paced) {
            const qint64 now = clock.nsecsElapsed();
            if (now < nextSendNs) {
                // The wait is rounded down to whole milliseconds but is at least 1, so a deadline
                // under 1 ms away still yields to the event loop.
                holdTimer.start(int(qMax<qint64>(1, (nextSendNs - now) / 1000000)));
                return;
            }
        }
        // The last message of a frame can be shorter: for size 100 and 3000 pixels per message,
        // the counts are 3000, 3000, 3000 and 1000.
        const qsizetype count = qMin<qsizetype>(pixelsPerMessage, total - framePosition);
        const QByteArray message = imageMessage(quint32(framePosition), frameBytes.constData() + framePosition, count);
        // CloseMidImage acts only once, guarded by closedMidImage: half of one message, then the
        // close.
        if ((activeFaults & CloseMidImage) && !closedMidImage) {
            closedMidImage = true;
            data->sendAndClose(message.left(message.size() / 2));
            return;
        }
        data->send(message);
        framePosition += count;
        // Each pixel moves the next deadline by dwellNs; for example, 512 pixels at 1000 ns give
        // 512 µs.
        nextSendNs += qint64(count) * dwellNs;
        if (framePosition == total) {
            ++framesThisScan;
            lastFrame = currentFrame;
            // Emptying frameBytes makes the next loop turn start a new frame.
            frameBytes.clear();
            emit frameCompleted(lastFrame);
        }
    }
}

} // namespace semsim
