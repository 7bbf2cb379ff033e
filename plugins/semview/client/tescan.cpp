// The microscope client: connection sequence, poll, scan set-up, answer handling and image assembly.
#include "tescan.h"

#include "SemAnswer.h"
#include "SemFields.h"

#include <QtCore/QSignalBlocker>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpSocket>

#include <cstdio>
#include <cstdlib>

using sem::Command;

namespace {

// The data connection uses the next port, so connectToHost refuses this value, and triggerTimer
// wraps the registered port once it passes it.
constexpr int MaxPort = 65535;

// Server texts in diagnostics: bytes outside printable ASCII become '.', so a peer cannot drive the terminal.
QByteArray printable(QByteArrayView bytes)
{
    QByteArray out = bytes.toByteArray();
    for (char &c : out) {
        // Keeps 0x20 to 0x7e, the printable ASCII range, so tabs and line breaks are replaced too.
        if (uchar(c) < 0x20 || uchar(c) > 0x7e)
            c = '.';
    }
    return out;
}

// Appends what the socket holds to the input without an intermediate copy.
void pull(QTcpSocket &socket, sem::SemInput &input)
{
    const qint64 available = socket.bytesAvailable();
    if (available <= 0)
        return;
    // Reserves exactly what the socket reports. When a read returns less, or -1, commitAppend
    // trims the reserved tail and keeps only the bytes actually read.
    const qint64 got = socket.read(input.reserveAppend(available), available);
    input.commitAppend(qMax<qint64>(got, 0));
}

// The first part of `text` split at `separator` as an integer, when there are at least two parts.
std::optional<int> leadingNumber(const QString &text, QChar separator)
{
    // Empty parts are kept, so a leading separator gives an empty first part that fails toInt. For
    // example, "3 - SE" split at '-' gives "3 " and " SE", which reads as 3.
    const QStringList parts = text.split(separator, Qt::KeepEmptyParts);
    if (parts.size() < 2)
        return std::nullopt;
    bool ok = false;
    const int value = parts.first().trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

// The first registered port is 40154 plus an even offset from 0 to 5998, so it lies between 40154
// and 46152.
tescan::tescan(int detector, int dwellTime, int imageSize, QObject *parent)
    : QObject(parent), pollTimer(new QTimer(this)), commandSocket(new QTcpSocket(this)),
      dataSocket(new QTcpSocket(this)), registeredDataPort(DataPortBase + 2 * (std::rand() % 3000)),
      scan(imageSize), currentDetector(detector), currentDwellTime(dwellTime)
{
    if (!sem::ScanImage::validSize(imageSize))
        printf("image size %d out of range, using %d\n", imageSize, scan.size());
    connect(pollTimer, &QTimer::timeout, this, &tescan::triggerTimer);
    connect(commandSocket, &QTcpSocket::connected, this, &tescan::connected);
    connect(commandSocket, &QTcpSocket::disconnected, this, &tescan::disconnected);
    connect(commandSocket, &QTcpSocket::readyRead, this, &tescan::read);
    connect(commandSocket, &QTcpSocket::errorOccurred, this, &tescan::commandSocketError);
    connect(dataSocket, &QTcpSocket::connected, this, &tescan::connectedData);
    connect(dataSocket, &QTcpSocket::disconnected, this, &tescan::disconnected);
    connect(dataSocket, &QTcpSocket::readyRead, this, &tescan::readData);
    connect(dataSocket, &QTcpSocket::errorOccurred, this, &tescan::dataSocketError);
    pollTimer->start(PollMilliseconds);
}

tescan::~tescan()
{
    pollTimer->stop();
    abortSockets();
}

// ---- message building ----

void tescan::beginCommand(const QString &name)
{
    outgoing.begin(name.toLatin1(), flag);
}

void tescan::addInt(int value)
{
    outgoing.addInt(value);
}

void tescan::addFloat(double value)
{
    outgoing.addFloat(value);
}

void tescan::sendCommand()
{
    const QByteArray &message = outgoing.finish();
    // Commands given while the connection is down (the panel works offline too) are dropped, not queued.
    if (commandSocket->state() == QAbstractSocket::ConnectedState)
        commandSocket->write(message);
}

void tescan::send(Command command, std::initializer_list<qint32> arguments)
{
    outgoing.begin(sem::commandName(command), flag);
    for (qint32 value : arguments)
        outgoing.addInt(value);
    sendCommand();
}

void tescan::dtSelect(int channel, int detector)
{
    send(Command::DtSelect, {channel, detector});
}

void tescan::scScanXY(int a0, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8)
{
    send(Command::ScScanXY, {a0, a1, a2, a3, a4, a5, a6, a7, a8});
}

void tescan::setViewField(float millimetres)
{
    outgoing.begin(sem::commandName(Command::SetViewField), flag);
    outgoing.addFloat(double(millimetres));
    sendCommand();
}

void tescan::stgMoveTo(double x, double y, double z, double rotation, double tilt)
{
    outgoing.begin(sem::commandName(Command::StgMoveTo), flag);
    for (double value : {x, y, z, rotation, tilt})
        outgoing.addFloat(value);
    sendCommand();
}

void tescan::sendScan()
{
    const int n = scan.size();
    scScanXY(0, n, n, 0, 0, n - 1, n - 1, 0, currentDwellTime);
}

void tescan::sendDetectorSelection()
{
    dtSelect(0, currentDetector);
    send(Command::DtEnable, {0, 1, 8});
}

// ---- connection sequence ----

void tescan::connectToHost(const QString &host, int port)
{
    serverHost = host;
    serverPort = port;
    // Signals stay blocked while aborting, so the old session's disconnection slot does not run.
    // clearInputs advances the session counter so that a looping reader stops.
    abortSockets();
    clearInputs();
    // 65535 is refused because the data connection is made to port + 1.
    if (port < 1 || port >= MaxPort) {
        failSession(QStringLiteral("connection failed: port %1 out of range").arg(port));
        return;
    }
    // Constructed makes commandSocketError treat an error as a failed connect that ends the
    // session with a status text.
    clientState = Constructed;
    commandSocket->connectToHost(host, quint16(port), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    emit setStatus(QStringLiteral("connecting..."));
}

void tescan::connected()
{
    // The registration answer arrives in a later read, after this slot has set CommandUp, so
    // handleAnswer accepts it.
    send(Command::TcpRegDataPort, {registeredDataPort});
    clientState = CommandUp;
    emit setStatus(QStringLiteral("connecting data channel..."));
    send(Command::DtEnumDetectors);
}

void tescan::startDataConnection()
{
    clientState = DataConnecting;
    {
        // Aborting an earlier data socket must not reach disconnected(), which would close the
        // command connection of the session being built.
        const QSignalBlocker quiet(dataSocket);
        dataSocket->abort();
    }
    dataInput.clear();
    dataSocket->connectToHost(serverHost, quint16(serverPort + 1), QIODevice::ReadWrite,
                              QAbstractSocket::AnyIPProtocol);
}

void tescan::connectedData()
{
    clientState = DataUp;
    emit setStatus(QStringLiteral("connected"));
    send(Command::TcpGetVersion);
    send(Command::TcpGetSWVersion);
    // A scan that ran before the reconnection is restarted as startScan does. Here flag stays 9
    // until an image at pixel 0 or the next poll resets it.
    if (scanRunning) {
        send(Command::ScStopScan);
        sendDetectorSelection();
        flag = 9;
        send(Command::DtAutoSignal, {0});
        sendScan();
        emit setStatus(QStringLiteral("start scanning"));
    }
}

void tescan::disconnected()
{
    // Closing the sockets below notifies this slot again, at once or when a socket has flushed: one
    // pass per session is enough. The panel's button always gets its status text.
    const bool fromSocket = sender() == commandSocket || sender() == dataSocket;
    // fromSocket separates socket notifications from direct calls; only notifications are ignored
    // once Disconnected.
    if (closing || (fromSocket && clientState == Disconnected))
        return;
    // closing guards against disconnectFromHost emitting disconnected() synchronously and
    // re-entering this slot.
    closing = true;
    emit setStatus(QStringLiteral("disconnected..."));
    dataSocket->disconnectFromHost();
    commandSocket->disconnectFromHost();
    closing = false;
    clientState = Disconnected;
    // Partial messages of the old connections would corrupt the first messages of the next ones.
    clearInputs();
}

void tescan::commandSocketError()
{
    // Only an error while the first connect is pending ends the session; errors later on are
    // printed and the session goes on.
    if (clientState == Constructed && commandSocket->state() != QAbstractSocket::ConnectedState)
        failSession(QStringLiteral("connection failed: ") + commandSocket->errorString());
    else
        printf("command connection: %s\n", printable(commandSocket->errorString().toLatin1()).constData());
}

void tescan::dataSocketError()
{
    // The same rule holds for the data connection: only a failed connect in DataConnecting ends
    // the session.
    if (clientState == DataConnecting && dataSocket->state() != QAbstractSocket::ConnectedState)
        failSession(QStringLiteral("data connection failed: ") + dataSocket->errorString());
    else
        printf("data connection: %s\n", printable(dataSocket->errorString().toLatin1()).constData());
}

void tescan::failSession(const QString &status)
{
    printf("%s\n", printable(status.toLatin1()).constData());
    abortSockets();
    clearInputs();
    clientState = Disconnected;
    emit setStatus(status);
}

void tescan::dropSession(const QString &reason)
{
    // A session the server broke ends as a disconnection: the panel leaves the controls of the
    // session for its connection page on a text that begins as the disconnection's does.
    failSession(QStringLiteral("disconnected... connection dropped: ") + reason);
}

void tescan::abortSockets()
{
    for (QTcpSocket *socket : {dataSocket, commandSocket}) {
        // Blocked so that abort emits neither disconnected() nor errorOccurred into this object.
        const QSignalBlocker quiet(socket);
        socket->abort();
    }
}

void tescan::clearInputs()
{
    commandInput.clear();
    dataInput.clear();
    // read() and readData() compare this counter after each handled message and stop when it has
    // changed, because the buffers their views point into were cleared.
    ++session;
}

// ---- poll and scan set-up ----

void tescan::triggerTimer()
{
    // Of the states that occur, only CommandUp lies in 2..8, so the registration is repeated while
    // its answer is awaited.
    if (clientState >= 2 && clientState <= 8) {
        // The registration is repeated with a fresh port until the server answers; the number stays a port.
        registeredDataPort += 2;
        // The port stays even, so 65534 + 2 = 65536 is above MaxPort and wraps to 40154.
        if (registeredDataPort > MaxPort)
            registeredDataPort = DataPortBase;
        send(Command::TcpRegDataPort, {registeredDataPort});
    }
    if (clientState >= 2) {
        // The poll always goes out with flag 0, which also ends a flag 9 left by a scan set-up.
        flag = 0;
        send(Command::StgGetPosition);
        send(Command::GetViewField);
    }
}

void tescan::startScan()
{
    // The order is stop, then detector selection, then DtAutoSignal and the scan with flag 9; the
    // flag returns to 0 afterwards.
    flag = 0;
    send(Command::ScStopScan);
    scanRunning = true;
    sendDetectorSelection();
    flag = 9;
    emit setStatus(QStringLiteral("optimizing contrast"));
    send(Command::DtAutoSignal, {0});
    sendScan();
    flag = 0;
}

void tescan::stopScan()
{
    scanRunning = false;
    emit setStatus(QStringLiteral("scanning stoped"));
    flag = 0;
    send(Command::ScStopScan);
}

void tescan::setDetector(QString text)
{
    const std::optional<int> number = leadingNumber(text, QLatin1Char('-'));
    // An unparseable text, or the detector already in use, sends nothing.
    if (!number || *number == currentDetector)
        return;
    currentDetector = *number;
    emit setStatus(QStringLiteral("set detector"));
    flag = 0;
    send(Command::DtGetGainBlack, {0});
    send(Command::ScStopScan);
    sendDetectorSelection();
    // When no scan runs, flag stays 9 until the next poll sets it to 0.
    flag = 9;
    if (scanRunning) {
        send(Command::DtAutoSignal, {0});
        sendScan();
        flag = 0;
    }
}

void tescan::setDewellTime(QString text)
{
    // For example, "200 ns" split at 'n' gives "200 " and "s", which reads as 200.
    const std::optional<int> value = leadingNumber(text, QLatin1Char('n'));
    if (!value || *value == currentDwellTime)
        return;
    // Checked after the equality test, so a refused value leaves the current dwell time unchanged.
    if (*value <= 0) {
        printf("dwell time %d ns refused\n", *value);
        return;
    }
    emit setStatus(QStringLiteral("adjust dwell"));
    currentDwellTime = *value;
    flag = 0;
    send(Command::ScStopScan);
    flag = 9;
    if (scanRunning) {
        sendScan();
        flag = 0;
    }
}

void tescan::setImageSize(int size)
{
    if (size == scan.size())
        return;
    if (!sem::ScanImage::validSize(size)) {
        printf("image size %d refused (1 to %d)\n", size, sem::MaxImageSize);
        return;
    }
    emit setStatus(QStringLiteral("adjust size"));
    // Image messages that arrive later for the old size are checked against the new size in
    // writeImage.
    scan.reset(size);
    flag = 0;
    send(Command::ScStopScan);
    flag = 9;
    if (scanRunning) {
        sendScan();
        flag = 0;
    }
}

// ---- command connection ----

void tescan::read()
{
    if (clientState == Disconnected) {
        // Drained so that the bytes of a closed session do not accumulate in the socket.
        commandSocket->readAll(); // late bytes of a closed session
        return;
    }
    pull(*commandSocket, commandInput);
    // Snapshot of the session counter, because handleAnswer emits signals whose receivers may end
    // or restart the session.
    const quint64 current = session;
    sem::MessageView message;
    for (;;) {
        const sem::SemInput::Status status = commandInput.take(message);
        // NeedMore leaves a partial message in the input for the next readyRead.
        if (status == sem::SemInput::Status::NeedMore)
            break;
        // Oversized means a body length above MaxCommandBody (1 MiB); message.name is still valid
        // because peekHeader filled it.
        if (status == sem::SemInput::Status::Oversized) {
            dropSession(QStringLiteral("answer %1 announces %2 bytes")
                            .arg(QString::fromLatin1(printable(message.name)))
                            .arg(message.bodyLength));
            return;
        }
        handleAnswer(message);
        if (session != current)
            return; // a signal's receiver ended or restarted the session; the input is gone
    }
    commandInput.compact();
}

void tescan::handleAnswer(const sem::MessageView &message)
{
    using Kind = sem::Answer::Kind;
    const sem::Answer answer = sem::decodeAnswer(message);
    const QByteArray name = printable(answer.name);
    switch (answer.kind) {
    case Kind::DataPortRegistered:
        // Only the answer the session waits for opens the data connection; a late or repeated one
        // must not tear down a data connection that is up or being made.
        if (clientState == CommandUp)
            startDataConnection();
        else
            printf("TcpRegDataPort answer ignored in state %d\n", clientState);
        return;
    case Kind::DetectorList:
        emit detectorInfo(QString::fromLatin1(answer.text), currentDetector);
        return;
    case Kind::Version:
        emit setStatus(QStringLiteral("info: Version: ") + QString::fromLatin1(answer.text));
        return;
    case Kind::SoftwareVersion:
        emit setStatus(QStringLiteral("info: SW-Version: ") + QString::fromLatin1(answer.text));
        return;
    case Kind::StagePosition:
        applyStagePosition(answer.stage);
        return;
    case Kind::ViewField:
        // Only a change emits zoomed(), and the first nonzero answer differs from the initial 0.
        if (answer.number != currentViewField) {
            currentViewField = answer.number;
            emit zoomed();
        }
        return;
    case Kind::ScanStarted:
        return;
    case Kind::WorkingDistance:
        printf("working distance: %f\n", answer.number);
        return;
    case Kind::GainBlack:
        printf("DtGetGainBlack gain: %s\n", printable(answer.text).constData());
        printf("DtGetGainBlack black: %s\n", printable(answer.second).constData());
        return;
    case Kind::Malformed:
        printf("malformed answer %s size: %u\n", name.constData(), answer.bodyLength);
        return;
    case Kind::Unsupported:
        printf("unsupported responce %s size: %u\n", name.constData(), answer.bodyLength);
        return;
    }
}

void tescan::applyStagePosition(const sem::StagePosition &position)
{
    // z and tilt are stored but not compared, so a change in only those emits nothing. No move
    // emits anything while currentViewField is 0.
    const bool moved = position.x != stage.x || position.y != stage.y || position.rotation != stage.rotation;
    stage = position;
    if (moved && currentViewField != 0)
        emit stageMoved();
}

// ---- data connection ----

void tescan::readData()
{
    if (clientState == Disconnected) {
        dataSocket->readAll();
        return;
    }
    pull(*dataSocket, dataInput);
    const quint64 current = session;
    int written = 0;
    sem::MessageView message;
    for (;;) {
        // The header is checked before its body is in, so a wrong name or an oversized length is
        // caught without waiting for the body. Because the name is tested first, a wrong name with
        // a huge length is dumped rather than ending the session.
        sem::SemInput::Status status = dataInput.peekHeader(message);
        if (status == sem::SemInput::Status::NeedMore)
            break;
        if (message.name != QByteArrayView("ScData")) {
            dumpDataHeader(message);
            // A header not named ScData drops the whole input, including the bytes after it;
            // reading resumes with the next bytes received.
            dataInput.clear();
            break;
        }
        if (status == sem::SemInput::Status::Oversized) {
            dropSession(QStringLiteral("image message announces %1 bytes").arg(message.bodyLength));
            return;
        }
        // NeedMore here means the body is still incomplete, and the header stays in the input for
        // the next readyRead.
        if (dataInput.take(message) != sem::SemInput::Status::Ready)
            break;
        if (writeImage(message))
            ++written;
        if (session != current)
            return;
    }
    // Compacted before the notifications; a receiver that ends or restarts the session stops the
    // notifications that remain.
    dataInput.compact();
    // One notification per message written, after the whole batch is in the image.
    for (int i = 0; i < written && session == current; ++i)
        emit imageChanged();
}

bool tescan::writeImage(const sem::MessageView &message)
{
    const std::optional<sem::ImageChunk> chunk = sem::decodeImageChunk(message.body);
    if (!chunk) {
        printf("short image message: %u bytes\n", message.bodyLength);
        return false;
    }
    const auto *grey = reinterpret_cast<const uchar *>(chunk->pixels.data());
    // A false return is reported as a start outside the image, and nothing is counted then.
    if (!scan.write(chunk->firstPixel, grey, chunk->pixels.size())) {
        printf("image message starts at pixel %u, outside the %d x %d image\n", chunk->firstPixel, scan.size(),
               scan.size());
        return false;
    }
    // Counts only the pixel bytes that were written, not headers or refused messages.
    imageBytes += quint64(chunk->pixels.size());
    // An image message at pixel 0 resets the flag to 0 and, while scanning, shows the scanning
    // status.
    if (chunk->firstPixel == 0) {
        flag = 0;
        if (scanRunning)
            emit setStatus(QStringLiteral("scanning..."));
    }
    return true;
}

void tescan::dumpDataHeader(const sem::MessageView &message) const
{
    // All 32 header bytes are printed as signed values next to their printable character.
    for (qsizetype i = 0; i < sem::HeaderSize; ++i) {
        const char byte = message.header[i];
        printf("%d: %d %c\n", int(i), int(qint8(byte)), printable(QByteArrayView(&byte, 1)).at(0));
    }
    printf("command data %s\n", printable(message.name).constData());
}
