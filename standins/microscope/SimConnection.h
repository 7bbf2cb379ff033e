// One accepted connection of the simulated microscope: its received bytes and an outbox that can write
// as the client would normally see it, one byte per segment, or several messages bunched together.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

class QTcpSocket;

namespace semsim {

class SimConnection : public QObject
{
    Q_OBJECT

public:
    enum class Mode {
        Direct,   // every message written as it is sent
        OneByte,  // one byte per write, each flushed on its own turn of the event loop
        Bunched,  // everything sent within 30 ms goes out in one write
    };

    // Takes the socket over (it becomes a child).
    SimConnection(QTcpSocket *socket, QObject *parent);
    ~SimConnection() override;

    void setMode(Mode mode);
    void send(const QByteArray &bytes);
    // Sends `bytes` after `milliseconds`, unless the connection is gone by then.
    void sendLater(const QByteArray &bytes, int milliseconds);
    // Writes `bytes` at once, past the outbox, and closes once they are flushed.
    void sendAndClose(const QByteArray &bytes);
    void close();

    bool isOpen() const;
    // Bytes sent but not yet handed to the kernel.
    qint64 backlog() const;
    // Received bytes not yet parsed; the owner takes messages off its front.
    QByteArray &input() { return received; }

Q_SIGNALS:
    void bytesArrived();
    void drained();
    void closed();

private:
    void writeQueued();

    QPointer<QTcpSocket> socket;
    QByteArray received;
    QByteArray queue;
    qsizetype queueStart = 0; // bytes of the queue already written (one-byte mode)
    QTimer flushTimer;
    Mode mode = Mode::Direct;
};

} // namespace semsim
