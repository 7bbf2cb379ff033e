// What each slot of the client sends, with the header flag of each message, and what it shows.
#include "ClientFixture.h"

#include <QtTest/QSignalSpy>

using Commands = ClientFixture;

namespace {
// Status texts caused by an action, without the server's version lines and the stream's own text.
QStringList actionStatuses(const QStringList &all)
{
    // Drops the server's version lines, which begin with "info:", and the exact text "scanning..."
    // that image data shows, so each step is compared only with what its own slot reported.
    QStringList out;
    for (const QString &s : all) {
        if (!s.startsWith("info:") && s != "scanning...")
            out << s;
    }
    return out;
}
} // namespace

TEST_F(Commands, ScanSetUpSequences)
{
    // By the first step's commands, the client starts on detector 1 with dwell 500 and size 16,
    // not scanning.
    makeClient(1, 500, 16, false);
    ASSERT_TRUE(connectClient());
    ASSERT_TRUE(clientBarrier());

    struct Step
    {
        const char *what;
        std::function<void()> action;
        QStringList sent;
        QStringList shown;
        // This is the header flag expected right after the slot returns: 9 after a setting changed
        // while stopped, 0 otherwise.
        int flagAfter;
    };
    // ScScanXY arguments after the flag are 0, the size twice, 0, 0, the size minus one twice and
    // 0, and each step appends the dwell time.
    const QString scan16 = "ScScanXY/9/0,16,16,0,0,15,15,0,";
    // Steps run in order on one client, so each depends on the ones before. "same dwell time"
    // sends nothing only because the previous step set 1000ns, and rejected texts (no '-', no
    // number, no 'n', 0ns, size 0 or 8193) send nothing and keep the previous value.
    const Step steps[] = {
        {"start", [&] { client->startScan(); },
         {"ScStopScan/0/", "DtSelect/0/0,1", "DtEnable/0/0,1,8", "DtAutoSignal/9/0", scan16 + "500"},
         {"optimizing contrast"}, 0},
        {"detector already selected", [&] { client->setDetector("1 - BSE"); }, {}, {}, 0},
        {"detector text without '-'", [&] { client->setDetector("2"); }, {}, {}, 0},
        {"detector text without a number", [&] { client->setDetector("x - SE"); }, {}, {}, 0},
        {"new detector while scanning", [&] { client->setDetector(" 2 - InBeam"); },
         {"DtGetGainBlack/0/0", "ScStopScan/0/", "DtSelect/0/0,2", "DtEnable/0/0,1,8", "DtAutoSignal/9/0",
          scan16 + "500"},
         {"set detector"}, 0},
        {"dwell time while scanning", [&] { client->setDewellTime("1000ns"); },
         {"ScStopScan/0/", scan16 + "1000"}, {"adjust dwell"}, 0},
        {"same dwell time", [&] { client->setDewellTime("1000ns"); }, {}, {}, 0},
        {"dwell text without 'n'", [&] { client->setDewellTime("300"); }, {}, {}, 0},
        {"dwell time of 0", [&] { client->setDewellTime("0ns"); }, {}, {}, 0},
        {"image size while scanning", [&] { client->setImageSize(24); },
         {"ScStopScan/0/", "ScScanXY/9/0,24,24,0,0,23,23,0,1000"}, {"adjust size"}, 0},
        {"image size 0", [&] { client->setImageSize(0); }, {}, {}, 0},
        {"image size above the largest", [&] { client->setImageSize(8193); }, {}, {}, 0},
        {"stop", [&] { client->stopScan(); }, {"ScStopScan/0/"}, {"scanning stoped"}, 0},
        {"dwell time while stopped", [&] { client->setDewellTime("300ns"); }, {"ScStopScan/0/"},
         {"adjust dwell"}, 9},
        {"detector while stopped", [&] { client->setDetector("0 - SE"); },
         {"DtGetGainBlack/0/0", "ScStopScan/0/", "DtSelect/0/0,0", "DtEnable/0/0,1,8"}, {"set detector"}, 9},
        {"image size while stopped", [&] { client->setImageSize(16); }, {"ScStopScan/0/"}, {"adjust size"}, 9},
        {"view field",
         [&] {
             client->stopScan();
             client->setViewField(0.1f);
         },
         {"ScStopScan/0/", "SetViewField/0/0.1"}, {"scanning stoped"}, 0},
        {"stage move",
         [&] {
             client->stopScan();
             client->stgMoveTo(1.0, -2.0, 3.5, 45.0, 0.0);
         },
         {"ScStopScan/0/", "StgMoveTo/0/1,-2,3.5,45,0"}, {"scanning stoped"}, 0},
    };
    for (const Step &step : steps) {
        // Counts are taken before the action so only this step's commands and statuses are
        // compared.
        const qsizetype sentBefore = sim.received().size();
        const qsizetype shownBefore = statuses.size();
        step.action();
        // The flag is checked as soon as the slot returns, before waiting for the simulator.
        EXPECT_EQ(client->headerFlag(), step.flagAfter) << step.what;
        ASSERT_TRUE(clientBarrier()) << step.what;
        EXPECT_EQ(commandsSince(sentBefore), step.sent) << step.what;
        EXPECT_EQ(actionStatuses(statuses.mid(shownBefore)), step.shown) << step.what;
    }
    // The last accepted values are kept, including those set while stopped: detector 0, dwell 300
    // and size 16.
    EXPECT_EQ(client->detector(), 0);
    EXPECT_EQ(client->dwellTime(), 300);
    EXPECT_EQ(client->imageSize(), 16);
}

TEST_F(Commands, ViewFieldNumberTextOnTheWire)
{
    makeClient();
    ASSERT_TRUE(connectClient());
    client->setViewField(0.1f);
    // The body is one text field: the length 16 in little-endian order, then the 12 characters
    // padded with four zeros.
    ASSERT_TRUE(waitReceived("SetViewField", 1));
    // 0.1 in single precision widened to double still prints as 1.000000e-01 with six digits.
    EXPECT_EQ(sim.received("SetViewField").first().message.body,
              QByteArray("\x10\0\0\0" "1.000000e-01\0\0\0\0", 20));
}

TEST_F(Commands, ImageSizeChangeReplacesTheImageWithGrey)
{
    makeClient(1, 500, 16, true);
    client->setImageSize(40);
    ASSERT_EQ(client->image().size(), QSize(40, 40));
    // Samples every seventh column of every thirteenth row, and each sampled pixel must be grey
    // 100.
    for (int y = 0; y < 40; y += 13)
        for (int x = 0; x < 40; x += 7)
            EXPECT_EQ(client->image().pixel(x, y), qRgb(100, 100, 100));
}

TEST_F(Commands, CommandsWhileNotConnectedAreDropped)
{
    makeClient(1, 500, 16, false);
    // Slots called without a connection send nothing but still change the wanted state, as the
    // checks below show.
    client->startScan();
    client->setDetector("3 - X");
    client->stgMoveTo(1, 2, 3, 4, 5);
    client->triggerTimer();
    client->disconnected();
    EXPECT_EQ(client->state(), tescan::Disconnected);
    EXPECT_TRUE(client->scanning());
    EXPECT_EQ(client->detector(), 3);
    // The scan wanted offline starts with the connection.
    ASSERT_TRUE(connectClient());
    ASSERT_TRUE(waitReceived("ScScanXY", 1));
    // Integer 8 of ScScanXY is the dwell time, as in 0,16,16,0,0,15,15,0,500, and it is still the
    // starting 500.
    EXPECT_EQ(sim.received("ScScanXY").first().integers().value(8), 500);
    EXPECT_EQ(sim.received("DtSelect").first().integers(), QList<qint32>({0, 3}));
}

TEST_F(Commands, PollReregistersWithAFreshPortUntilAnswered)
{
    sim.setFaults(semsim::SimulatedMicroscope::NeverRegister);
    makeClient();
    client->connectToHost("127.0.0.1", sim.commandPort());
    ASSERT_TRUE(waitReceived("TcpRegDataPort", 3, 2500));
    const QList<semsim::ReceivedMessage> registrations = sim.received("TcpRegDataPort");
    const int first = registrations.first().integers().value(0);
    // Each tick re-registers on a port two above the last one: first, first+2, first+4.
    for (qsizetype i = 0; i < registrations.size(); ++i)
        EXPECT_EQ(registrations[i].integers().value(0), first + 2 * i);
    // Without an answer the data channel never comes up, so the state stays CommandUp.
    EXPECT_EQ(client->state(), tescan::CommandUp);
    EXPECT_EQ(statuses.last(), "connecting data channel...");
    // Every tick also polls the stage and the view field.
    EXPECT_GE(sim.receivedCount("StgGetPosition"), 2);
}
