// Connection outbox modes of the simulated microscope.
#include "SimConnection.h"

#include <QtNetwork/QTcpSocket>

namespace semsim {

SimConnection::SimConnection(QTcpSocket *socket, QObject *parent) : QObject(parent), socket(socket)
{
    // As a child, the socket is deleted together with this object.
    socket->setParent(this);
    // Small writes must leave as small segments for the one-byte mode to mean anything.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    flushTimer.setSingleShot(true);
    connect(&flushTimer, &QTimer::timeout, this, &SimConnection::writeQueued);
    // Bytes accumulate in received until the owner parses and removes them through input().
    connect(socket, &QTcpSocket::readyRead, this, [this] {
        received += this->socket->readAll();
        emit bytesArrived();
    });
    // drained fires only once the outbox is empty, which tells a producer it can queue more.
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        if (queue.isEmpty())
            emit drained();
    });
    connect(socket, &QTcpSocket::disconnected, this, &SimConnection::closed);
}

SimConnection::~SimConnection()
{
    if (socket)
        socket->abort();
}

void SimConnection::setMode(Mode newMode)
{
    mode = newMode;
    // Leaving a delayed mode writes whatever is still queued at once, instead of waiting for the
    // timer.
    if (mode == Mode::Direct)
        writeQueued();
}

bool SimConnection::isOpen() const
{
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

qint64 SimConnection::backlog() const
{
    // Example: a 10-byte queue with queueStart 3 and 5 bytes in the socket's own buffer gives 7 +
    // 5 = 12.
    return queue.size() - queueStart + (socket ? socket->bytesToWrite() : 0);
}

void SimConnection::send(const QByteArray &bytes)
{
    if (!isOpen())
        return;
    // A direct write is allowed only with an empty queue; otherwise it would overtake bytes
    // already queued.
    if (mode == Mode::Direct && queue.isEmpty()) {
        socket->write(bytes);
        return;
    }
    queue += bytes;
    // The timer is not restarted while running, so in Bunched mode the 30 ms count from the first
    // queued message.
    if (!flushTimer.isActive())
        flushTimer.start(mode == Mode::Bunched ? 30 : 0);
}

void SimConnection::sendLater(const QByteArray &bytes, int milliseconds)
{
    QTimer::singleShot(milliseconds, this, [this, bytes] { send(bytes); });
}

void SimConnection::sendAndClose(const QByteArray &bytes)
{
    if (!isOpen())
        return;
    // Anything still queued is dropped; only `bytes` goes out before the close.
    queue.clear();
    queueStart = 0;
    socket->write(bytes);
    socket->disconnectFromHost(); // flushes what is written, then closes
}

void SimConnection::close()
{
    if (socket)
        socket->abort();
}

void SimConnection::writeQueued()
{
    if (!isOpen() || queue.isEmpty())
        return;
    // One byte is written and flushed, then a zero timer schedules the next byte on a later
    // event-loop turn. A 3-byte queue therefore takes three timer firings before the queue is
    // cleared.
    if (mode == Mode::OneByte) {
        socket->write(queue.constData() + queueStart, 1);
        socket->flush();
        if (++queueStart < queue.size()) {
            flushTimer.start(0);
            return;
        }
    } else {
        socket->write(queue.constData() + queueStart, queue.size() - queueStart);
    }
    queue.clear();
    queueStart = 0;
}

} // namespace semsim
