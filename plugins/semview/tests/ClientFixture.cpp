// Client-against-simulator fixture.
#include "ClientFixture.h"

#include "EventWait.h"
#include "TestPattern.h"

#include <QtCore/QCoreApplication>

// The simulator must be listening before any client is made, since `connectClient` reads its
// command port.
void ClientFixture::SetUp()
{
    ASSERT_TRUE(sim.listen()) << sim.errorString().toStdString();
    sim.setFrameLimit(1);
}

// The client is destroyed before the simulator's connections are closed. The final event pass then
// lets the queued socket events run before the next test starts.
void ClientFixture::TearDown()
{
    client.reset();
    sim.closeConnections();
    QCoreApplication::processEvents();
}

// Assigning `client` destroys any earlier client, and its status connection goes with it. The new
// client's status texts are appended to `statuses` in the order they are emitted.
tescan &ClientFixture::makeClient(int detector, int dwellTime, int size, bool scanning)
{
    client = std::make_unique<tescan>(detector, dwellTime, size);
    client->setScanning(scanning);
    QObject::connect(client.get(), &tescan::setStatus, [this](const QString &text) { statuses << text; });
    return *client;
}

// Only the command port is given. Success means the client itself reached `DataUp` within the
// bound, so its data connection is up as well.
bool ClientFixture::connectClient(int timeoutMs)
{
    client->connectToHost(QStringLiteral("127.0.0.1"), sim.commandPort());
    return waitFor([this] { return client->state() == tescan::DataUp; }, timeoutMs);
}

bool ClientFixture::waitFor(const std::function<bool()> &predicate, int timeoutMs)
{
    return waitUntil(predicate, timeoutMs);
}

bool ClientFixture::waitReceived(const QByteArray &name, qsizetype count, int timeoutMs)
{
    return waitFor([&] { return sim.receivedCount(name) >= count; }, timeoutMs);
}

// The count is taken before sending, so an earlier barrier cannot satisfy this wait. For example,
// with 2 recorded, the wait ends at 3.
bool ClientFixture::clientBarrier()
{
    const qsizetype before = sim.receivedCount("TestBarrier");
    client->beginCommand(QStringLiteral("TestBarrier"));
    client->sendCommand();
    return waitReceived("TestBarrier", before + 1);
}

// The counter makes each text unique, so a status left by an earlier barrier never matches. The
// third call sends "barrier-3" and waits for "info: SW-Version: barrier-3".
bool ClientFixture::serverBarrier()
{
    const QString text = QStringLiteral("barrier-%1").arg(++barriers);
    sim.sendOnCommand(semsim::Answer("TcpGetSWVersion").text(text.toLatin1()).bytes());
    return waitFor([&] { return statuses.contains(QStringLiteral("info: SW-Version: ") + text); });
}

QString ClientFixture::frameMismatch(const QImage &image, int frame)
{
    return semsim::frameMismatch(image, frame);
}

bool ClientFixture::waitForFrame(int frame, int timeoutMs)
{
    return waitFor([&] { return frameMismatch(client->image(), frame).isEmpty(); }, timeoutMs);
}

// Index `from` counts every recorded message, including the skipped polls. For example,
// SetViewField with flag 0 and number 0.5 becomes "SetViewField/0/0.5".
QStringList ClientFixture::commandsSince(qsizetype from) const
{
    QStringList out;
    const QList<semsim::ReceivedMessage> &all = sim.received();
    for (qsizetype i = from; i < all.size(); ++i) {
        const semsim::WireMessage &m = all[i].message;
        if (m.name == "StgGetPosition" || m.name == "GetViewField" || m.name == "TestBarrier")
            continue;
        QStringList arguments;
        if (m.name == "SetViewField" || m.name == "StgMoveTo") {
            for (double v : all[i].numbers())
                arguments << QString::number(v, 'g', 7);
        } else {
            for (qint32 v : all[i].integers())
                arguments << QString::number(v);
        }
        out << QStringLiteral("%1/%2/%3").arg(QString::fromLatin1(m.name)).arg(m.flag).arg(arguments.join(u','));
    }
    return out;
}

bool ClientFixture::allowedState(int state)
{
    return state == tescan::Disconnected || state == tescan::Constructed || state == tescan::CommandUp ||
           state == tescan::DataConnecting || state == tescan::DataUp;
}
