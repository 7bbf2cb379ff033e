// A whole session against the simulated microscope: connect, register, detectors, versions, scan, a frame
// equal to the simulator's pattern, stage and view field through the poll, stage move, stop, reconnect.
#include "ClientFixture.h"

#include <QtTest/QSignalSpy>

using Session = ClientFixture;

TEST_F(Session, ConnectScanMoveStopReconnect)
{
    // The 1 comes back as the detector number in DtSelect and in the detectorInfo signal. The 32
    // and 500 come back in ScScanXY.
    makeClient(1, 500, 32, true);
    // The simulator stops after two frames, numbered 0 and 1.
    sim.setFrameLimit(2);
    QSignalSpy detectors(client.get(), &tescan::detectorInfo);
    QSignalSpy images(client.get(), &tescan::imageChanged);
    QSignalSpy moved(client.get(), &tescan::stageMoved);
    QSignalSpy zoomed(client.get(), &tescan::zoomed);
    QSignalSpy dataConnections(&sim, &semsim::SimulatedMicroscope::dataConnected);

    ASSERT_TRUE(connectClient());
    // Only the first four statuses are compared, and in this order. Later statuses such as
    // scanning arrive while frames come in.
    EXPECT_EQ(statuses.mid(0, 4), QStringList({"connecting...", "connecting data channel...", "connected",
                                                "start scanning"}));
    // This waits until the client has handled everything sent so far, so the command list below is
    // complete.
    ASSERT_TRUE(clientBarrier());
    const QString port = QString::number(client->dataPort());
    // The data port is registered first, then detectors and versions are queried. Only after that
    // does the scan setup run, ending in ScScanXY.
    EXPECT_EQ(commandsSince(0), QStringList({"TcpRegDataPort/0/" + port, "DtEnumDetectors/0/", "TcpGetVersion/0/",
                                             "TcpGetSWVersion/0/", "ScStopScan/0/", "DtSelect/0/0,1",
                                             "DtEnable/0/0,1,8", "DtAutoSignal/9/0",
                                             "ScScanXY/9/0,32,32,0,0,31,31,0,500"}));
    EXPECT_EQ(sim.registeredDataPort(), client->dataPort());
    // The client's data port must be an even number, no lower than tescan::DataPortBase.
    EXPECT_EQ(client->dataPort() % 2, 0);
    EXPECT_GE(client->dataPort(), tescan::DataPortBase);

    ASSERT_TRUE(waitFor([&] { return detectors.size() == 1; }));
    EXPECT_EQ(detectors[0][0].toString(), QString::fromLatin1(semsim::SimulatedMicroscope::detectorText()));
    // The second argument is the detector currently selected, here 1.
    EXPECT_EQ(detectors[0][1].toInt(), 1);
    ASSERT_TRUE(waitFor([&] {
        return statuses.contains("info: Version: SEM simulator 1.0") &&
               statuses.contains("info: SW-Version: 2.4.1 (simulated)");
    }));

    // Two frames: the second one, with its square moved, is what the live image shows.
    ASSERT_TRUE(waitFor([&] { return sim.lastCompleteFrame() == 1; }));
    // The live image must equal frame 1, the second frame of the simulator's pattern.
    ASSERT_TRUE(waitForFrame(1)) << frameMismatch(client->image(), 1).toStdString();
    EXPECT_FALSE(frameMismatch(client->image(), 0).isEmpty()) << "the square moves between frames";
    EXPECT_EQ(images.size(), 2) << "one notification per image message";
    EXPECT_TRUE(statuses.contains("scanning..."));
    // Two frames of 32 × 32 bytes each give 2048 bytes.
    EXPECT_EQ(client->imageBytesReceived(), 2u * 32 * 32);

    // The poll reads stage and view field. The first stage answer comes before the view field is known,
    // so it moves nothing.
    ASSERT_TRUE(waitFor([&] { return client->viewField() == semsim::SimulatedMicroscope::DefaultViewField; }));
    EXPECT_EQ(client->stageX(), 12.5);
    EXPECT_EQ(client->stageY(), -3.25);
    EXPECT_EQ(client->stageZ(), 10.0);
    // The view field changed once, from unknown to the default. The stage was answered before
    // that, so no stageMoved was emitted.
    EXPECT_EQ(zoomed.size(), 1);
    EXPECT_EQ(moved.size(), 0);

    // The arguments are x, y, z, rotation and tilt, and the simulator receives them in that order.
    client->stgMoveTo(1.5, 2.5, 11.0, 90.0, 0.0);
    ASSERT_TRUE(waitReceived("StgMoveTo", 1));
    EXPECT_EQ(sim.received("StgMoveTo").first().numbers(), QList<double>({1.5, 2.5, 11.0, 90.0, 0.0}));
    ASSERT_TRUE(waitFor([&] { return moved.size() == 1; }));
    EXPECT_EQ(client->stageX(), 1.5);
    EXPECT_EQ(client->rotation(), 90.0);

    client->setViewField(0.25f);
    ASSERT_TRUE(waitFor([&] { return zoomed.size() == 2; }));
    EXPECT_EQ(client->viewField(), 0.25);

    client->stopScan();
    ASSERT_TRUE(clientBarrier());
    EXPECT_FALSE(sim.scanning());
    // The status text is compared exactly as the client spells it.
    EXPECT_EQ(statuses.last(), "scanning stoped");

    // The disconnect handler is called directly. Its single status is checked against the sockets'
    // later notifications.
    client->disconnected();
    EXPECT_EQ(client->state(), tescan::Disconnected);
    EXPECT_EQ(statuses.last(), "disconnected...");
    ASSERT_TRUE(waitFor([&] { return !sim.hasCommandConnection(); }));
    EXPECT_EQ(statuses.count("disconnected..."), 1) << "the sockets' own notifications add nothing";

    // Reconnect: the same sequence again, then a scan started by hand.
    sim.clearReceived();
    // Clearing the statuses lets the second connect be checked on its own.
    statuses.clear();
    ASSERT_TRUE(connectClient());
    ASSERT_TRUE(waitFor([&] { return detectors.size() == 2; }));
    EXPECT_EQ(detectors[1][0].toString(), detectors[0][0].toString());
    // Each connect opens its own data connection, so there are two in total.
    EXPECT_EQ(dataConnections.size(), 2);
    client->startScan();
    // Frame numbering in the simulator goes on from the first session, so frames 2 and 3 belong to
    // this scan.
    ASSERT_TRUE(waitFor([&] { return sim.lastCompleteFrame() == 3; }));
    ASSERT_TRUE(waitForFrame(3)) << frameMismatch(client->image(), 3).toStdString();
    EXPECT_EQ(client->state(), tescan::DataUp);
}

TEST_F(Session, PollReportsOnlyRealChanges)
{
    // A view field of 0 means the client may not emit stage movements yet.
    sim.setViewField(0);
    makeClient();
    QSignalSpy moved(client.get(), &tescan::stageMoved);
    QSignalSpy zoomed(client.get(), &tescan::zoomed);
    ASSERT_TRUE(connectClient());

    // This waits for the next GetViewField request and then a server barrier, so one whole poll
    // round has been answered before checks run.
    auto poll = [&] {
        const qsizetype seen = sim.receivedCount("GetViewField");
        return waitReceived("GetViewField", seen + 1, 2000) && serverBarrier();
    };
    ASSERT_TRUE(poll());
    EXPECT_EQ(client->stageX(), 12.5) << "stored though nothing is emitted";
    EXPECT_EQ(moved.size(), 0) << "no stage signal while the view field is 0";
    EXPECT_EQ(zoomed.size(), 0) << "0 is no change";

    // Even a real x change stays silent while the view field is 0.
    sim.setStage({20.0, -3.25, 10.0, 0.0, 0.0});
    ASSERT_TRUE(poll());
    EXPECT_EQ(moved.size(), 0) << "view field still 0";

    sim.setViewField(0.5);
    ASSERT_TRUE(poll());
    EXPECT_EQ(zoomed.size(), 1);
    // Polling an unchanged view field must emit nothing.
    ASSERT_TRUE(poll());
    EXPECT_EQ(zoomed.size(), 1) << "the same view field again";

    // Only z and tilt change here. The client stores them, but they are not movements that emit
    // stageMoved.
    sim.setStage({20.0, -3.25, 12.0, 0.0, 15.0});
    ASSERT_TRUE(poll());
    EXPECT_EQ(moved.size(), 0) << "z and tilt alone move nothing";
    EXPECT_EQ(client->stageZ(), 12.0);
    EXPECT_EQ(client->tilt(), 15.0);

    // Each step changes exactly one of x, y or rotation, and each must emit one stageMoved.
    for (const semsim::SimulatedMicroscope::Stage &stage :
         {semsim::SimulatedMicroscope::Stage{21.0, -3.25, 12.0, 0.0, 15.0},
          semsim::SimulatedMicroscope::Stage{21.0, -4.0, 12.0, 0.0, 15.0},
          semsim::SimulatedMicroscope::Stage{21.0, -4.0, 12.0, 30.0, 15.0}}) {
        const qsizetype before = moved.size();
        sim.setStage(stage);
        ASSERT_TRUE(poll());
        EXPECT_EQ(moved.size(), before + 1) << "x, y or rotation changed";
    }
}

TEST_F(Session, LaterDetectorAnswersCarryTheCurrentDetector)
{
    makeClient(0);
    QSignalSpy detectors(client.get(), &tescan::detectorInfo);
    ASSERT_TRUE(connectClient());
    client->setDetector(QStringLiteral("2 - InBeam"));
    // An unprompted DtEnumDetectors answer is reported with the detector selected now, 2, not the
    // 0 from connect.
    sim.sendOnCommand(semsim::Answer("DtEnumDetectors").text("a.name=X\na.index=5").bytes());
    ASSERT_TRUE(waitFor([&] { return detectors.size() == 2; }));
    EXPECT_EQ(detectors[1][0].toString(), "a.name=X\na.index=5");
    EXPECT_EQ(detectors[1][1].toInt(), 2);
}

TEST_F(Session, ConnectWhileConnectedStartsOver)
{
    makeClient();
    QSignalSpy commandConnections(&sim, &semsim::SimulatedMicroscope::commandConnected);
    ASSERT_TRUE(connectClient());
    // A second connect while connected must make a fresh command connection and register the data
    // port again.
    ASSERT_TRUE(connectClient());
    EXPECT_EQ(commandConnections.size(), 2);
    EXPECT_EQ(sim.receivedCount("TcpRegDataPort"), 2);
    EXPECT_EQ(statuses.count("connecting..."), 2);
    EXPECT_FALSE(statuses.contains("disconnected...")) << "the old connection is dropped quietly";
    // After the restart the poll must still run and deliver the view field.
    ASSERT_TRUE(waitFor([&] { return client->viewField() == semsim::SimulatedMicroscope::DefaultViewField; }));
}
