// Injected faults: each leaves the client alive, its buffers bounded, and its state one of 0, 1, 2, 9, 10.
#include "ClientFixture.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using Sim = semsim::SimulatedMicroscope;
using Faults = ClientFixture;

namespace {
constexpr qsizetype BufferBound = 64 * 1024;
}

// ---- faults the stream survives: the frame, the detector list and the stage still come through ----

struct SurvivableFault
{
    const char *name;
    Sim::Fault fault;
    int pixelsPerMessage;
};

class StreamFaults : public ClientFixture, public ::testing::WithParamInterface<SurvivableFault>
{
};

TEST_P(StreamFaults, SessionStillDeliversFramesAndAnswers)
{
    const SurvivableFault &p = GetParam();
    sim.setFaults(p.fault);
    sim.setPixelsPerMessage(p.pixelsPerMessage);
    sim.setFrameLimit(2);
    makeClient(1, 500, 16, true);
    QSignalSpy detectors(client.get(), &tescan::detectorInfo);
    QSignalSpy images(client.get(), &tescan::imageChanged);

    ASSERT_TRUE(connectClient(5000));
    ASSERT_TRUE(waitFor([&] { return sim.lastCompleteFrame() == 1; }, 5000));
    // Only well-formed image messages count, one notification each.
    const int messagesPerFrame = (16 * 16 + p.pixelsPerMessage - 1) / p.pixelsPerMessage;
    ASSERT_TRUE(waitFor([&] { return images.size() >= 2 * messagesPerFrame; }, 5000)) << images.size();
    EXPECT_EQ(frameMismatch(client->image(), 1), QString());
    EXPECT_EQ(images.size(), 2 * messagesPerFrame);
    ASSERT_TRUE(waitFor([&] { return detectors.size() == 1; }));
    EXPECT_EQ(detectors[0][0].toString().toLatin1(), Sim::detectorText());
    ASSERT_TRUE(waitFor([&] { return client->viewField() == Sim::DefaultViewField; }));
    EXPECT_EQ(client->stageX(), 12.5);
    EXPECT_EQ(client->state(), tescan::DataUp);
    EXPECT_LT(client->bufferedBytes(), BufferBound);
}

INSTANTIATE_TEST_SUITE_P(Faults, StreamFaults,
                         ::testing::Values(SurvivableFault{"OneByteWrites", Sim::OneByteWrites, 64},
                                           SurvivableFault{"BunchedMessages", Sim::BunchedMessages, 7},
                                           SurvivableFault{"UnknownNames", Sim::UnknownNames, 16384},
                                           SurvivableFault{"ShortImage", Sim::ShortImage, 100},
                                           SurvivableFault{"PixelIndexPastEnd", Sim::PixelIndexPastEnd, 100}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- a server that breaks the protocol: the connection is dropped as a disconnection ----

struct DroppingFault
{
    const char *name;
    Sim::Faults fault;     // injected by the simulator from the start
    bool scanning;
    QByteArray afterwards; // raw bytes sent on the command connection once the session is up
    const char *reason;
};

void PrintTo(const DroppingFault &fault, std::ostream *os)
{
    *os << fault.name;
}

class DroppedConnections : public ClientFixture, public ::testing::WithParamInterface<DroppingFault>
{
};

TEST_P(DroppedConnections, EndAsADisconnectionThatKeepsTheReason)
{
    const DroppingFault &p = GetParam();
    sim.setFaults(p.fault);
    makeClient(1, 500, 16, p.scanning);
    client->connectToHost("127.0.0.1", sim.commandPort());
    ASSERT_TRUE(waitFor([&] { return statuses.contains("connected"); }));
    if (!p.afterwards.isEmpty())
        sim.sendOnCommand(p.afterwards);
    const QString expected = QStringLiteral("disconnected... connection dropped: ") + QLatin1String(p.reason);
    ASSERT_TRUE(waitFor([&] { return statuses.last() == expected; })) << statuses.join(u'|').toStdString();
    // The panel switches to its connection page on a text that begins with "disconnec".
    EXPECT_EQ(statuses.last().left(9), "disconnec");
    EXPECT_EQ(client->state(), tescan::Disconnected);
    EXPECT_EQ(client->bufferedBytes(), 0);
    EXPECT_EQ(client->imageBytesReceived(), 0u);
    ASSERT_TRUE(waitFor([&] { return !sim.hasCommandConnection() && !sim.hasDataConnection(); }));
    EXPECT_EQ(statuses.count(expected), 1);

    // The user connects again without disconnecting first.
    sim.setFaults({});
    ASSERT_TRUE(connectClient());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DroppedConnections,
    ::testing::Values(
        DroppingFault{"HugeAnswer", Sim::HugeBodyCommand, false, {}, "answer TcpGetVersion announces 4294967280 bytes"},
        DroppingFault{"HugeImage", Sim::HugeBodyData, true, {}, "image message announces 4294967280 bytes"},
        DroppingFault{"AnswerOf2GiB", {}, false, semsim::Answer("TcpGetVersion").bytesAnnouncing(0x7ffffff0u),
                      "answer TcpGetVersion announces 2147483632 bytes"},
        // Another protocol on the port: the name is shown printable, the "length" is bytes 16-19 ("Host").
        DroppingFault{"Garbage", {}, false, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                      "answer GET / HTTP/1.1.. announces 1953722184 bytes"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- text fields running past their body: the answer is ignored, the stream goes on ----

TEST_F(Faults, TextPastTheBodyIsIgnoredAndTheStreamRecovers)
{
    sim.setFaults(Sim::TextPastBody);
    makeClient();
    QSignalSpy moved(client.get(), &tescan::stageMoved);
    QSignalSpy zoomed(client.get(), &tescan::zoomed);
    ASSERT_TRUE(connectClient());
    ASSERT_TRUE(waitReceived("GetViewField", 2, 2000));
    ASSERT_TRUE(serverBarrier());
    EXPECT_EQ(client->stageX(), 0.0);
    EXPECT_EQ(client->viewField(), 0.0);
    EXPECT_EQ(moved.size() + zoomed.size(), 0);
    EXPECT_TRUE(statuses.filter("info: Version:").isEmpty());
    EXPECT_TRUE(statuses.contains("info: SW-Version: 2.4.1 (simulated)"));

    sim.setFaults({});
    ASSERT_TRUE(waitFor([&] { return client->viewField() == Sim::DefaultViewField; }));
    EXPECT_EQ(client->stageX(), 12.5);
    EXPECT_EQ(client->state(), tescan::DataUp);
}

// ---- closed in the middle of a message: nothing of it survives into the next connection ----

TEST_F(Faults, ClosedMidAnswerThenReconnectParsesCleanly)
{
    sim.setFaults(Sim::CloseMidAnswer);
    makeClient();
    QSignalSpy detectors(client.get(), &tescan::detectorInfo);
    client->connectToHost("127.0.0.1", sim.commandPort());
    ASSERT_TRUE(waitFor([&] { return client->state() == tescan::Disconnected; }));
    EXPECT_EQ(statuses.last(), "disconnected...");
    EXPECT_EQ(detectors.size(), 0);
    EXPECT_EQ(client->bufferedBytes(), 0);

    sim.setFaults({});
    ASSERT_TRUE(connectClient());
    ASSERT_TRUE(waitFor([&] { return detectors.size() == 1; }));
    EXPECT_EQ(detectors[0][0].toString().toLatin1(), Sim::detectorText());
    ASSERT_TRUE(waitFor([&] { return client->viewField() == Sim::DefaultViewField; }));
}

TEST_F(Faults, ClosedMidImageThenReconnectGetsWholeFrames)
{
    sim.setFaults(Sim::CloseMidImage);
    makeClient(1, 500, 16, true);
    client->connectToHost("127.0.0.1", sim.commandPort());
    ASSERT_TRUE(waitFor([&] { return statuses.contains("disconnected..."); }));
    EXPECT_EQ(client->state(), tescan::Disconnected);
    EXPECT_EQ(client->imageBytesReceived(), 0u);

    EXPECT_EQ(sim.lastCompleteFrame(), -1);

    sim.setFaults({});
    ASSERT_TRUE(connectClient());
    // A scan still running from the first session may send a frame before the new scan's: the image
    // has to settle on the last whole frame sent, whichever that is.
    const auto showsLastFrame = [&] {
        const int frame = sim.lastCompleteFrame();
        return frame >= 0 && frameMismatch(client->image(), frame).isEmpty();
    };
    ASSERT_TRUE(waitFor(showsLastFrame))
        << frameMismatch(client->image(), sim.lastCompleteFrame()).toStdString();
}

// ---- connection failures are shown as failures ----

TEST_F(Faults, RefusedCommandPortIsReported)
{
    quint16 closedPort = 0;
    {
        Sim other;
        ASSERT_TRUE(other.listen());
        closedPort = other.commandPort();
    }
    makeClient();
    client->connectToHost("127.0.0.1", closedPort);
    EXPECT_EQ(statuses.last(), "connecting...");
    ASSERT_TRUE(waitFor([&] { return statuses.last().startsWith("connection failed: "); }));
    EXPECT_EQ(client->state(), tescan::Disconnected);
    EXPECT_FALSE(statuses.last().startsWith("connected")) << "the panel must stay on its connection page";
}

TEST_F(Faults, PortsOutsideTheRangeFailAtOnce)
{
    makeClient();
    for (int port : {0, -1, 65535, 70000}) {
        client->connectToHost("127.0.0.1", port);
        EXPECT_EQ(client->state(), tescan::Disconnected) << port;
        EXPECT_EQ(statuses.last(), QStringLiteral("connection failed: port %1 out of range").arg(port));
    }
}

TEST_F(Faults, RefusedDataPortIsReported)
{
    sim.setFaults(Sim::RefuseDataPort);
    makeClient();
    client->connectToHost("127.0.0.1", sim.commandPort());
    ASSERT_TRUE(waitFor([&] { return statuses.last().startsWith("data connection failed: "); }));
    EXPECT_EQ(client->state(), tescan::Disconnected);
    ASSERT_TRUE(waitFor([&] { return !sim.hasCommandConnection(); }));
    // The user can try again once the server listens.
    sim.setFaults({});
    ASSERT_TRUE(connectClient());
}

// ---- registration answers out of turn ----

TEST_F(Faults, LateRegistrationAnswersLeaveALiveSessionAlone)
{
    sim.setFaults(Sim::AnswerLate);
    sim.setLateMilliseconds(700);
    makeClient(1, 500, 16, true);
    QSignalSpy dataConnections(&sim, &Sim::dataConnected);
    ASSERT_TRUE(connectClient(3000));
    // The poll re-registered while the first answer was on its way; those answers arrive later.
    ASSERT_GE(sim.receivedCount("TcpRegDataPort"), 2);
    QTest::qWait(900);
    EXPECT_EQ(client->state(), tescan::DataUp);
    EXPECT_EQ(dataConnections.size(), 1);
    EXPECT_FALSE(statuses.contains("disconnected..."));
    ASSERT_TRUE(waitFor([&] { return sim.lastCompleteFrame() == 0; }));
    ASSERT_TRUE(waitForFrame(0)) << frameMismatch(client->image(), 0).toStdString();
}

TEST_F(Faults, RegistrationAnswerAfterTheDataConnectionIsIgnored)
{
    makeClient();
    QSignalSpy dataConnections(&sim, &Sim::dataConnected);
    ASSERT_TRUE(connectClient());
    sim.sendOnCommand(semsim::Answer("TcpRegDataPort").integer(0).bytes());
    ASSERT_TRUE(serverBarrier());
    EXPECT_EQ(client->state(), tescan::DataUp);
    EXPECT_EQ(dataConnections.size(), 1);
    EXPECT_TRUE(sim.hasDataConnection());
}

TEST_F(Faults, DataPortNumberStaysAPortAfterThousandsOfTicks)
{
    sim.setFaults(Sim::NeverRegister);
    makeClient();
    client->connectToHost("127.0.0.1", sim.commandPort());
    ASSERT_TRUE(waitFor([&] { return client->state() == tescan::CommandUp; }));
    int wraps = 0;
    int previous = client->dataPort();
    for (int tick = 0; tick < 13000; ++tick) {
        client->triggerTimer();
        const int port = client->dataPort();
        ASSERT_GE(port, tescan::DataPortBase) << tick;
        ASSERT_LE(port, 65535) << tick;
        ASSERT_EQ(port % 2, 0);
        if (port < previous)
            ++wraps;
        previous = port;
    }
    EXPECT_GE(wraps, 1);
    ASSERT_TRUE(waitReceived("TcpRegDataPort", 13001, 10000));
    for (const semsim::ReceivedMessage &r : sim.received("TcpRegDataPort")) {
        const qint32 port = r.integers().value(0);
        ASSERT_TRUE(port >= tescan::DataPortBase && port <= 65535) << port;
    }
}

TEST_F(Faults, DataPortMessageOtherThanImageDataClearsTheInputOnly)
{
    makeClient(1, 500, 16, false);
    ASSERT_TRUE(connectClient());
    // Exactly a header: complete at 32 bytes, so it does not linger in the input.
    sim.sendOnData(semsim::Answer("Unexpected").bytes());
    ASSERT_TRUE(serverBarrier());
    QTest::qWait(20);
    EXPECT_EQ(client->state(), tescan::DataUp);
    EXPECT_EQ(client->bufferedBytes(), 0);
    // Image data after it is taken again.
    client->startScan();
    ASSERT_TRUE(waitFor([&] { return sim.lastCompleteFrame() == 0; }));
    ASSERT_TRUE(waitForFrame(0));
}
