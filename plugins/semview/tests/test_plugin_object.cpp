// The plug-in object as the host meets it: identifiers, activation, settings, refresh, display modes,
// and the panel's lifetime.
#include "PluginFixture.h"

#include "TestPattern.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtCore/QMetaMethod>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtTest/QSignalSpy>

namespace {

// Lists public methods of one kind declared by this class only; starting at methodOffset leaves
// out those of QObject.
QStringList methodSignatures(const QMetaObject *meta, QMetaMethod::MethodType type)
{
    QStringList out;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() == type && m.access() == QMetaMethod::Public)
            out << QString::fromLatin1(m.methodSignature());
    }
    return out;
}

// The slots that take no argument, invoked by name to check none of them breaks without a panel or
// a connection.
const char *const AllSlots[] = {"triggerTimer", "newImageData", "connectToSEM", "alignManuel", "alignAssist",
                                "cloneImage",   "updatePos",    "prepareImage", "displayChanged", "stageToView",
                                "viewToStage",  "align1",       "align2",       "align3",         "alignClear"};

} // namespace

using PluginObject = PluginFixture;

TEST_F(PluginObject, LoadsThroughPluginLoaderWithItsIdentifiers)
{
    EXPECT_EQ(host.metadataIid(), QStringLiteral("com.quillory.Plandrel.backgroundPlugIn/1.0"));
    EXPECT_EQ(host.metadataClassName(), QStringLiteral("backgroundSEM"));
    EXPECT_TRUE(host.loader().metaData().value(QStringLiteral("MetaData")).toObject().isEmpty());
    QObject *object = host.object();
    backgroundPlugIn *plugin = host.plugin();
    // The class name and QObject give the object itself; the interface names give the interface
    // part, which need not share its address.
    EXPECT_EQ(object->qt_metacast("backgroundSEM"), static_cast<void *>(object));
    EXPECT_EQ(object->qt_metacast("backgroundPlugIn"), static_cast<void *>(plugin));
    EXPECT_EQ(object->qt_metacast("com.quillory.Plandrel.backgroundPlugIn/1.1"), static_cast<void *>(plugin));
    EXPECT_EQ(object->qt_metacast("com.quillory.Plandrel.backgroundPlugIn/1.0"), nullptr);
    EXPECT_EQ(object->qt_metacast("QObject"), static_cast<void *>(object));
    EXPECT_EQ(object->qt_metacast(nullptr), nullptr);
    EXPECT_EQ(plugin->pluginName(), QStringLiteral("TeScan SEM"));
    EXPECT_EQ(object->metaObject()->className(), QByteArray("backgroundSEM"));
    // No parent: the loader holds the instance.
    EXPECT_EQ(object->parent(), nullptr);

    // Lists compare in order, so the declaration order counts.
    EXPECT_EQ(methodSignatures(object->metaObject(), QMetaMethod::Signal),
              (QStringList{"imageUpdate()", "posUpdate()", "addWidget(QWidget*,QString)", "removeWidget(QWidget*)",
                           "centerImage()", "requestAlignManuel()", "requestAlignAssist()", "requestCloneImage()",
                           "requestView()", "requestDefaultMode()", "requestDesignName()"}));
    EXPECT_EQ(methodSignatures(object->metaObject(), QMetaMethod::Slot),
              (QStringList{"triggerTimer()", "newImageData()", "connectToSEM()", "newImageSize(QString)", "alignManuel()",
                           "alignAssist()", "cloneImage()", "updatePos()", "prepareImage()", "displayChanged()",
                           "stageToView()", "viewToStage()", "align1()", "align2()", "align3()", "alignClear()"}));

    // One object while it lives; a new one after it is gone.
    EXPECT_EQ(host.loader().instance(), object);
    // After the object is gone the loader makes a new one, which the test deletes itself.
    host.destroyObject();
    QObject *fresh = host.loader().instance();
    ASSERT_NE(fresh, nullptr);
    delete fresh;
}

TEST_F(PluginObject, BeforeActivationNothingIsTouchedAndNothingBreaks)
{
    // Step -1 and display mode 2, the cross, are the values before activation.
    EXPECT_EQ(step(), -1);
    EXPECT_EQ(state("displayMode").toInt(), 2);
    EXPECT_TRUE(host.plugin()->backgroundImage().isNull());

    host.placement = {11, 22, 3, 4, 0.5, 0.25, 30};
    // Inactive, the object leaves the reported placement as it was.
    host.reportPlacement();
    EXPECT_EQ(host.placement.x, 11);
    EXPECT_EQ(host.placement.scaleY, 4);
    EXPECT_EQ(host.placement.rotation, 30);

    host.reportView();
    EXPECT_TRUE(points().isEmpty());
    // The design name is kept even while inactive.
    host.plugin()->setDesignName(QStringLiteral("chipA"));
    EXPECT_EQ(state("designName").toString(), QStringLiteral("chipA"));
    // Every slot runs without a panel or a client.
    for (const char *slot : AllSlots)
        EXPECT_TRUE(QMetaObject::invokeMethod(host.object(), slot)) << slot;
    EXPECT_TRUE(QMetaObject::invokeMethod(host.object(), "newImageSize", Q_ARG(QString, QStringLiteral("768x768"))));
    host.reportView(); // a stage-to-view request without a client
    EXPECT_EQ(host.count("addWidget"), 0);
    EXPECT_EQ(host.placement.x, 11);
}

TEST_F(PluginObject, FirstActivationWithDefaultSettings)
{
    host.activate();
    ASSERT_NE(host.panel(), nullptr);
    // The panel is offered to the host under this name.
    EXPECT_EQ(host.panelName, QStringLiteral("TESCAN"));
    EXPECT_EQ(host.panel()->metaObject()->className(), QByteArray("semControl"));
    ASSERT_GE(host.log().size(), 2);
    EXPECT_EQ(host.log().first().name, QByteArray("addWidget"));
    EXPECT_EQ(host.log().last().name, QByteArray("imageUpdate"));
    EXPECT_EQ(host.control<QLineEdit>("host")->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(host.control<QSpinBox>("port")->value(), 8300);
    EXPECT_EQ(host.control<QComboBox>("dwellTime")->currentText(), QStringLiteral("500ns"));
    EXPECT_EQ(host.control<QComboBox>("imageSize")->currentText(), QStringLiteral("512x512"));
    EXPECT_TRUE(host.control<QRadioButton>("displayCross")->isChecked());
    // Scan and alignment controls stay disabled until a connection exists.
    for (const char *name : {"detector", "dwellTime", "imageSize", "freezeButton", "align1", "align2", "align3", "alignClear"})
        EXPECT_FALSE(host.control<QWidget>(name)->isEnabled()) << name;
    EXPECT_EQ(step(), StepWaitingForView);
    // Not placed yet: a fully transparent 1 × 1 picture.
    const QImage image = host.plugin()->backgroundImage();
    ASSERT_EQ(image.size(), QSize(1, 1));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);

    // A second activation creates nothing and says nothing.
    QWidget *panel = host.panel();
    // A second activation emits no signal and keeps the same panel.
    const qsizetype signalCount = host.log().size();
    host.deactivate();
    host.activate();
    EXPECT_EQ(host.log().size(), signalCount);
    EXPECT_EQ(host.panel(), panel);
}

TEST_F(PluginObject, FirstActivationReadsTheStoredSettings)
{
    store(QStringLiteral("tescan/detector"), 1);
    store(QStringLiteral("tescan/dwelltime"), 1000);
    store(QStringLiteral("tescan/imageSize"), 768);
    store(QStringLiteral("tescan/display"), 1);
    store(QStringLiteral("tescan/port"), 8411);
    store(QStringLiteral("tescan/host"), QStringLiteral("sem-lab"));
    // An entry is a name followed by eight numbers; "x;1" has too few and is dropped, leaving only
    // "chipA".
    store(QStringLiteral("tescan/alignMap"), QStringList{QStringLiteral("chipA;1;2;3;4;5;6;7;8"), QStringLiteral("x;1")});
    host.activate();
    EXPECT_EQ(host.control<QLineEdit>("host")->text(), QStringLiteral("sem-lab"));
    EXPECT_EQ(host.control<QSpinBox>("port")->value(), 8411);
    EXPECT_EQ(host.control<QComboBox>("dwellTime")->currentText(), QStringLiteral("1000ns"));
    EXPECT_EQ(host.control<QComboBox>("imageSize")->currentText(), QStringLiteral("768x768"));
    EXPECT_TRUE(host.control<QRadioButton>("displayBox")->isChecked());
    // Stored display 1 is the box; 0 is live and 2 the cross, as the other tests store them.
    EXPECT_EQ(state("displayMode").toInt(), 1);
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("chipA")});
    // Loading the settings changed nothing the settings hold.
    EXPECT_EQ(stored(QStringLiteral("tescan/port")).toInt(), 8411);
}

TEST_F(PluginObject, StoredScansTheMicroscopeCannotMakeStartWithTheDefaults)
{
    // At 8192 × 8192 pixels and 100 ns a pixel a frame takes 67,108,864 × 100 ns ≈ 6.7 s, so size
    // and dwell fall back to 512 and 500. A size of 0 or a negative dwell is replaced alone; 768
    // at 2000 ns is kept.
    const struct
    {
        int size, dwell, expectedSize, expectedDwell;
    } cases[] = {
        {8192, 100, 512, 500},    // 6.7 s a frame
        {100000, 0, 512, 500},    // 40 GB of pixels at no dwell time
        {0, 300, 512, 300},
        {1024, -5, 1024, 500},
        {768, 2000, 768, 2000},
    };
    for (const auto &c : cases) {
        store(QStringLiteral("tescan/imageSize"), c.size);
        store(QStringLiteral("tescan/dwelltime"), c.dwell);
        // Display 0 is live, so a scan is sent.
        store(QStringLiteral("tescan/display"), 0);
        const qsizetype from = sim.received().size();
        ASSERT_TRUE(activateAndConnect()) << c.size;
        ASSERT_TRUE(waitFor([&] { return !sim.received("ScScanXY").isEmpty() && sim.received().size() > from; }));
        const QList<qint32> scan = sim.received("ScScanXY").constLast().integers();
        const int n = c.expectedSize;
        // The scan carries 0, n, n, 0, 0, n - 1, n - 1, 0 and the dwell time.
        EXPECT_EQ(scan, (QList<qint32>{0, n, n, 0, 0, n - 1, n - 1, 0, c.expectedDwell})) << c.size << " " << c.dwell;
        // A freshly loaded object reads the settings again at its first activation; the unit scale
        // of 1e-9 is set for it as well.
        host.destroyObject();
        sim.closeConnections();
        sim.clearReceived();
        QString error;
        ASSERT_TRUE(host.load(host.loader().fileName(), &error));
        host.plugin()->setUnitScale(1e-9);
    }
}

TEST_F(PluginObject, SettingsAreWrittenAfterASessionEvenWhenItWasDisconnected)
{
    ASSERT_TRUE(activateAndConnect());
    host.control<QComboBox>("imageSize")->setCurrentText(QStringLiteral("1024x1024"));
    host.click("displayBox");
    ASSERT_TRUE(host.click("disconnectButton"));
    ASSERT_TRUE(waitFor([&] { return !sim.hasCommandConnection(); }));
    // A failed attempt afterwards does not replace the server that worked.
    host.control<QSpinBox>("port")->setValue(1);
    ASSERT_TRUE(host.click("connectButton"));
    ASSERT_TRUE(waitFor([&] { return host.control<QLabel>("statusDisplay")->text().startsWith(QStringLiteral("connection failed")); }));
    host.destroyObject();
    EXPECT_EQ(stored(QStringLiteral("tescan/imageSize")).toInt(), 1024);
    // The stored port is the simulator's, not the failed 1.
    EXPECT_EQ(stored(QStringLiteral("tescan/port")).toInt(), sim.commandPort());
    EXPECT_EQ(stored(QStringLiteral("tescan/host")).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(stored(QStringLiteral("tescan/detector")).toInt(), 0);
    EXPECT_EQ(stored(QStringLiteral("tescan/dwelltime")).toInt(), 500);
    // Display 1: the box clicked during the session.
    EXPECT_EQ(stored(QStringLiteral("tescan/display")).toInt(), 1);
    EXPECT_TRUE(QSettings().contains(QStringLiteral("tescan/alignMap")));
}

TEST_F(PluginObject, ADroppedConnectionBringsBackTheConnectionPage)
{
    // The huge answer announces 4294967280, which is 2^32 - 16. The 48 bytes of 0xee put 16 such
    // bytes in the name, shown as dots, and read as the length give 0xeeeeeeee, which is
    // 4008636142.
    const struct
    {
        const char *name;
        semsim::SimulatedMicroscope::Faults fault;
        QByteArray afterwards; // sent on the command connection once the operation page shows
        const char *status;
    } cases[] = {
        {"huge answer", semsim::SimulatedMicroscope::HugeBodyCommand, {},
         "disconnected... connection dropped: answer TcpGetVersion announces 4294967280 bytes"},
        {"garbage", {}, QByteArray(48, '\xee'),
         "disconnected... connection dropped: answer ................ announces 4008636142 bytes"},
    };
    host.activate();
    QStackedWidget *pages = host.control<QStackedWidget>("stackedWidget");
    QLabel *status = host.control<QLabel>("statusDisplay");
    ASSERT_TRUE(pages && status);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sim.setFaults(c.fault);
        // Counts page switches for this case only.
        QSignalSpy shown(pages, &QStackedWidget::currentChanged);
        host.control<QLineEdit>("host")->setText(QStringLiteral("127.0.0.1"));
        host.control<QSpinBox>("port")->setValue(sim.commandPort());
        ASSERT_TRUE(host.click("connectButton"));
        ASSERT_TRUE(waitFor([&] { return !shown.isEmpty(); }));
        if (!c.afterwards.isEmpty())
            sim.sendOnCommand(c.afterwards);
        ASSERT_TRUE(waitFor([&] { return status->text() == QLatin1String(c.status); }))
            << status->text().toStdString();
        // The operation page was shown, then the connection page came back with its connect button.
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown[0][0].toInt(), 1);
        EXPECT_EQ(pages->currentIndex(), 0);
        EXPECT_EQ(pages->currentWidget(), host.control<QWidget>("page"));
        // Waits until the simulator sees the connection closed, so the next case starts without
        // one.
        ASSERT_TRUE(waitFor([&] { return !sim.hasCommandConnection(); }));
    }
    // Connect is offered again, and works, without pressing disconnect.
    sim.setFaults({});
    // Connecting works again without a disconnect click.
    ASSERT_TRUE(connectPanel());
    ASSERT_TRUE(waitFor([&] { return pages->currentIndex() == 1; }));
    EXPECT_EQ(status->text(), QStringLiteral("connected"));
}

TEST_F(PluginObject, SettingsAreNotWrittenWithoutAConnection)
{
    host.activate();
    host.control<QSpinBox>("port")->setValue(1); // nothing listens there
    host.click("connectButton");
    host.click("displayNone");
    waitFor([&] { return host.control<QLabel>("statusDisplay")->text().startsWith(QStringLiteral("connection failed")); });
    host.destroyObject();
    // With no connection made, no key at all is written, not even the display mode clicked.
    EXPECT_TRUE(QSettings().allKeys().isEmpty());
}

TEST_F(PluginObject, EveryStoredAlignmentIsWrittenBack)
{
    QStringList texts;
    for (int i = 0; i < 150; ++i)
        texts << QStringLiteral("design%1;%2;1;2;3;4;5;6;7").arg(i, 3, 10, QLatin1Char('0')).arg(i);
    // "%3B" is an escaped ';': the name is read as "lib;cell;layout" and written back in its
    // escaped form.
    texts << QStringLiteral("lib%3Bcell%3Blayout;1;2;3;4;5;6;7;8");
    store(QStringLiteral("tescan/alignMap"), texts);
    ASSERT_TRUE(activateAndConnect());
    EXPECT_EQ(storedNames().size(), 151);
    EXPECT_TRUE(storedNames().contains(QStringLiteral("lib;cell;layout")));
    host.destroyObject();
    // All 151 entries come back unchanged and in their order.
    EXPECT_EQ(stored(QStringLiteral("tescan/alignMap")).toStringList(), texts);
}

TEST_F(PluginObject, RefreshAsksForANewImageEveryFiveSecondsWhileActive)
{
    // The timer alone must produce the image update.
    host.respond = false; // a host that stops asking: only the timer speaks
    host.activate();
    QTimer *timer = host.object()->findChild<QTimer *>(QStringLiteral("refreshTimer"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 5000);
    EXPECT_TRUE(timer->isActive());
    host.deactivate();
    // Deactivation stops the timer.
    EXPECT_FALSE(timer->isActive());
    // Measured from the request that restarted the timer: activation does not restart a running one.
    QElapsedTimer clock;
    clock.start();
    // An image request restarts the timer even while inactive, and the following activation leaves
    // it running.
    host.plugin()->backgroundImage(); // every image request restarts it
    EXPECT_TRUE(timer->isActive());
    EXPECT_GT(timer->remainingTime(), 4500);

    host.recorder().clear();
    host.activate();
    ASSERT_TRUE(waitFor([&] { return host.count("imageUpdate") > 0; }, 8000));
    // The update comes about 5 s after that request; 4700 ms allows a coarse timer firing up to 5%
    // early (4750 ms).
    EXPECT_GE(clock.elapsed(), 4700); // a coarse timer may fire up to 5% early
    EXPECT_FALSE(timer->isActive()); // single shot: the host's next request restarts it
}

TEST_F(PluginObject, DisplayModesSwitchTheScanAndThePicture)
{
    ASSERT_TRUE(activateAndConnect());
    const QStringList scanControls{"detector", "dwellTime", "imageSize", "freezeButton"};
    // Cross, after the first placement: the cross picture at the scan's size.
    ASSERT_EQ(host.image.size(), QSize(512, 512));
    // Columns 255 and 256 of row 10 lie on either side of the centre line inside the vertical bar:
    // white left, black right.
    EXPECT_EQ(host.image.pixel(255, 10), qRgba(255, 255, 255, 255));
    EXPECT_EQ(host.image.pixel(256, 10), qRgba(0, 0, 0, 255));
    // Row 10, column 10 is outside both bars: the grey background at alpha 50.
    EXPECT_EQ(host.image.pixel(10, 10), qRgba(100, 100, 100, 50));

    qsizetype from = sim.received().size();
    // Live enables the scan controls and starts a scan.
    ASSERT_TRUE(host.click("displayLive"));
    for (const QString &name : scanControls)
        EXPECT_TRUE(host.control<QWidget>(qPrintable(name))->isEnabled()) << qPrintable(name);
    ASSERT_TRUE(waitFor([&] { return semsim::frameMismatch(host.image, 0).isEmpty(); }))
        << semsim::frameMismatch(host.image, 0).toStdString();
    EXPECT_TRUE(commandsSince(from).contains(QStringLiteral("ScScanXY")));

    from = sim.received().size();
    ASSERT_TRUE(host.click("displayNone"));
    settle();
    // None sends only the scan stop and disables the scan controls.
    EXPECT_EQ(commandsSince(from), QStringList{QStringLiteral("ScStopScan")});
    for (const QString &name : scanControls)
        EXPECT_FALSE(host.control<QWidget>(qPrintable(name))->isEnabled()) << qPrintable(name);
    EXPECT_EQ(qAlpha(host.image.pixel(256, 256)), 0);

    from = sim.received().size();
    ASSERT_TRUE(host.click("displayBox"));
    EXPECT_EQ(host.image.pixel(256, 256), qRgba(100, 100, 100, 128));
    ASSERT_TRUE(host.click("displayCross"));
    EXPECT_EQ(host.image.pixel(255, 10), qRgba(255, 255, 255, 255));
    // Clicking the mode already chosen sends nothing.
    ASSERT_TRUE(host.click("displayCross")); // the same mode again: nothing happens
    settle();
    EXPECT_TRUE(commandsSince(from).isEmpty()) << commandsSince(from).join(u' ').toStdString();
    host.destroyObject();
    // Display 2, the cross, is stored last.
    EXPECT_EQ(stored(QStringLiteral("tescan/display")).toInt(), 2);
}

TEST_F(PluginObject, TheLiveImageTheHostReceivesIsTheMicroscopesFrame)
{
    store(QStringLiteral("tescan/display"), 0);
    ASSERT_TRUE(activateAndConnect());
    // Waits for the simulator's first complete frame before comparing.
    ASSERT_TRUE(waitFor([&] { return sim.lastCompleteFrame() == 0; }));
    // An empty mismatch text means the host's image equals frame 0.
    ASSERT_TRUE(waitFor([&] { return semsim::frameMismatch(host.image, 0).isEmpty(); }))
        << semsim::frameMismatch(host.image, 0).toStdString();
    EXPECT_EQ(host.image.size(), QSize(512, 512));
    // The clone button hands the host its copy of that image.
    ASSERT_TRUE(host.click("freezeButton"));
    ASSERT_EQ(host.clones.size(), 1);
    EXPECT_EQ(semsim::frameMismatch(host.clones.first(), 0), QString());
}

TEST_F(PluginObject, AReconnectReplacesTheDetectorListAndSelectsNoOtherDetector)
{
    store(QStringLiteral("tescan/detector"), 1);
    ASSERT_TRUE(activateAndConnect());
    QComboBox *detectors = host.control<QComboBox>("detector");
    // The simulator lists three detectors; the stored detector 1 is selected.
    ASSERT_TRUE(waitFor([&] { return detectors->count() == 3; }));
    EXPECT_EQ(detectors->currentText(), QStringLiteral("1 - BSE"));
    ASSERT_TRUE(host.click("disconnectButton"));
    ASSERT_TRUE(waitFor([&] { return !sim.hasCommandConnection(); }));
    ASSERT_TRUE(connectPanel());
    // The second detector list after reconnecting.
    ASSERT_TRUE(waitReceived("DtEnumDetectors", 2));
    settle();
    EXPECT_EQ(detectors->count(), 3);
    EXPECT_EQ(detectors->currentText(), QStringLiteral("1 - BSE"));
    // Refilling the list announced only the current detector, as the panel test requires.
    EXPECT_EQ(sim.receivedCount("DtSelect"), 0); // the microscope was never switched to detector 0 and back
}

TEST_F(PluginObject, ThePanelDeletedByTheHostIsNotDeletedAgain)
{
    ASSERT_TRUE(activateAndConnect());
    // The host deletes the panel when its window closes.
    host.closeWindow();
    ASSERT_EQ(host.panel(), nullptr);
    // Every slot still runs with the panel gone.
    for (const char *slot : AllSlots)
        EXPECT_TRUE(QMetaObject::invokeMethod(host.object(), slot)) << slot;
    host.plugin()->setDesignName(QStringLiteral("chipA"));
    host.reportPlacement();
    host.reportView();
    // Tracking goes on without the panel: the stage went to the view, and the image follows the stage.
    ASSERT_TRUE(waitReceived("StgMoveTo", 1));
    settle();
    EXPECT_TRUE(moveStage(QPointF(12.75, -3.25)));
    host.destroyObject(); // ASan reports a second delete of the panel here
    EXPECT_TRUE(QSettings().contains(QStringLiteral("tescan/imageSize")));
}

TEST_F(PluginObject, ANewImageSizeReachesTheClientAndTheComposedPicture)
{
    ASSERT_TRUE(activateAndConnect());
    // The scale and centre before the size change.
    const double scale = host.placement.scaleX;
    const QPointF centre = host.imageCentre();
    const qsizetype from = sim.received().size();
    host.recorder().clear();
    host.control<QComboBox>("imageSize")->setCurrentText(QStringLiteral("1024x1024"));
    // The picture is updated before anything else.
    EXPECT_EQ(host.log().first().name, QByteArray("imageUpdate"));
    EXPECT_GE(host.count("posUpdate"), 1);
    settle();
    EXPECT_TRUE(commandsSince(from).contains(QStringLiteral("ScStopScan")));
    // The cross is composed at the new size, drawn at half the scale around the same centre.
    ASSERT_EQ(host.image.size(), QSize(1024, 1024));
    // Twice the pixels at half the scale cover the same area: 1024 × s / 2 = 512 × s, around the
    // same centre.
    EXPECT_DOUBLE_EQ(host.placement.scaleX, scale / 2);
    EXPECT_NEAR(host.imageCentre().x(), centre.x(), 1e-6);
    EXPECT_NEAR(host.imageCentre().y(), centre.y(), 1e-6);
}
