// Stage tracking and wafer alignment through the host stand-in and the simulated microscope: placement,
// the alignment steps on the panel, stored alignments, and moving the stage to the host's view.
#include "PluginFixture.h"

#include "AlignmentMap.h"

#include <QtCore/QSettings>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <cmath>

namespace {

constexpr double K = 1e6;       // design units per millimetre at 1 nm per design unit
constexpr double S0 = 976.5625; // design units per pixel: 0.5 mm over 512 pixels

// A wafer's true relation between stage and design: design = origin - scale × R(degrees) × (stage - pivot),
// optionally mirrored in x. Stage points of the tests have at most 7 significant digits, as the
// microscope reports them.
struct Wafer
{
    QPointF origin{100000, 50000};
    QPointF pivot{12.5, -3.25};
    double scale = K;
    double degrees = 0;
    bool mirrored = false;

    QPointF design(QPointF stage) const
    {
        QPointF v = stage - pivot;
        if (mirrored)
            v.setX(-v.x());
        const double t = degrees * M_PI / 180;
        return origin - scale * QPointF(v.x() * std::cos(t) - v.y() * std::sin(t), v.x() * std::sin(t) + v.y() * std::cos(t));
    }
    QPointF stage(QPointF design) const
    {
        const QPointF v = (origin - design) / scale;
        const double t = -degrees * M_PI / 180;
        QPointF r(v.x() * std::cos(t) - v.y() * std::sin(t), v.x() * std::sin(t) + v.y() * std::cos(t));
        if (mirrored)
            r.setX(-r.x());
        return pivot + r;
    }
};

const QPointF S1(12.5, -3.25), S2(13.1, -2.6), S3(12.2, -2.4), S4(13.7, -4.15);

} // namespace

class Tracking : public PluginFixture
{
protected:
    QPushButton *button(const char *name) const { return host.control<QPushButton>(name); }
    QString status() const { return host.control<QLabel>("statusDisplay")->text(); }
    static const char *alignButton(int pair)
    {
        static const char *const names[] = {"align1", "align2", "align3"};
        return names[pair - 1];
    }

    // The user's steps for one pair: stage to the point, start, drag the image onto the design feature,
    // confirm; the next placement records the pair.
    void recordPair(int pair, QPointF stage, QPointF design)
    {
        ASSERT_TRUE(moveStage(stage));
        ASSERT_TRUE(host.click(alignButton(pair))) << pair;
        ASSERT_EQ(step(), 10 + pair);
        host.dragImageCentreTo(design);
        ASSERT_TRUE(host.click(alignButton(pair))) << pair;
        ASSERT_EQ(step(), StepAligned);
    }

    void expectCentre(QPointF expected, double tolerance, const char *what)
    {
        const QPointF centre = host.imageCentre();
        EXPECT_NEAR(centre.x(), expected.x(), tolerance) << what;
        EXPECT_NEAR(centre.y(), expected.y(), tolerance) << what;
    }
};

TEST_F(Tracking, FirstPlacementCentresTheScanOnTheViewAndFollowsTheStage)
{
    host.view = {0.001, 250000, -125000, 800, 600};
    host.placement.rotation = 30;
    host.placement.shearX = 0.2;
    ASSERT_TRUE(activateAndConnect());
    EXPECT_DOUBLE_EQ(host.placement.scaleX, S0);
    EXPECT_DOUBLE_EQ(host.placement.scaleY, S0);
    EXPECT_EQ(host.placement.rotation, 0);
    EXPECT_EQ(host.placement.shearX, 0);
    expectCentre(QPointF(250000, -125000), 1e-6, "view centre");
    EXPECT_EQ(host.count("centerImage"), 1);
    EXPECT_TRUE(button("align1")->isEnabled());
    EXPECT_FALSE(button("align2")->isEnabled());
    EXPECT_EQ(points(), QList<QPointF>{QPointF(250000, -125000)});

    // The design moves against the stage: +0.5 mm in x moves the image centre by -500,000 units.
    ASSERT_TRUE(moveStage(S1 + QPointF(0.5, 0)));
    expectCentre(QPointF(250000 - 500000, -125000), 1e-3, "after +0.5 mm");
    ASSERT_TRUE(moveStage(S1 + QPointF(0.5, -0.25)));
    expectCentre(QPointF(250000 - 500000, -125000 + 250000), 1e-3, "after -0.25 mm in y");
}

TEST_F(Tracking, AViewFieldChangeScalesTheImageAndKeepsAStretchWithinTenPercent)
{
    ASSERT_TRUE(activateAndConnect());
    const QPointF centre = host.imageCentre();
    sim.setViewField(1.0);
    ASSERT_TRUE(waitFor([&] { return lastViewField() == 1.0; }));
    EXPECT_DOUBLE_EQ(host.placement.scaleX, 2 * S0);
    EXPECT_DOUBLE_EQ(host.placement.scaleY, 2 * S0);
    expectCentre(centre, 1e-6, "centre stays on the stage position");

    host.placement.scaleX *= 1.05; // the user stretched the image a little
    sim.setViewField(2.0);
    ASSERT_TRUE(waitFor([&] { return lastViewField() == 2.0; }));
    EXPECT_NEAR(host.placement.scaleX, 1.05 * 4 * S0, 1e-9);
    EXPECT_DOUBLE_EQ(host.placement.scaleY, 4 * S0);

    host.placement.scaleX *= 1.15 / 1.05;
    sim.setViewField(0.5);
    ASSERT_TRUE(waitFor([&] { return lastViewField() == 0.5; }));
    EXPECT_DOUBLE_EQ(host.placement.scaleX, S0); // 15 % off: back to the scan's own scale
    expectCentre(centre, 1e-6, "centre after snapping back");
}

TEST_F(Tracking, AnswersTooLargeToPlaceByLeaveTheHostsPlacementAsItIs)
{
    ASSERT_TRUE(activateAndConnect());
    const QPointF centre = host.imageCentre();
    const auto expectKept = [&](const char *what) {
        EXPECT_DOUBLE_EQ(host.placement.scaleX, S0) << what;
        EXPECT_DOUBLE_EQ(host.placement.scaleY, S0) << what;
        expectCentre(centre, 1e-6, what);
    };
    sim.setViewField(1e305);
    ASSERT_TRUE(waitFor([&] { return lastViewField() == 1e305; }));
    expectKept("a view field of 1e305 mm");
    ASSERT_TRUE(moveStage(S1 + QPointF(1e303, 0)));
    expectKept("a stage 1e303 mm away");

    // Sensible answers place the image again.
    sim.setViewField(0.5);
    ASSERT_TRUE(waitFor([&] { return lastViewField() == 0.5; }));
    ASSERT_TRUE(moveStage(S1 + QPointF(0.5, 0)));
    EXPECT_DOUBLE_EQ(host.placement.scaleX, S0);
    expectCentre(centre - QPointF(500000, 0), 1e-3, "after +0.5 mm");
}

TEST_F(Tracking, WhileThePairIsPlacedTheImageStaysWhereTheUserPutIt)
{
    ASSERT_TRUE(activateAndConnect());
    ASSERT_TRUE(host.click("align1"));
    EXPECT_TRUE(host.handPlacement);
    host.dragImageCentreTo(QPointF(-40000, 70000));
    ASSERT_TRUE(moveStage(S2));
    expectCentre(QPointF(-40000, 70000), 1e-6, "stage moved while placing");
    const double scale = host.placement.scaleX;
    sim.setViewField(0.6);
    ASSERT_TRUE(waitFor([&] { return lastViewField() == 0.6; }));
    EXPECT_NEAR(host.placement.scaleX, scale * 1.2, 1e-9);
    expectCentre(QPointF(-40000, 70000), 1e-6, "view field changed while placing");
}

TEST_F(Tracking, ThreePairsAlignAWaferRotatedByFortyDegrees)
{
    Wafer wafer;
    wafer.degrees = 40;
    wafer.scale = 1.04 * K;
    host.plugin()->setDesignName(QStringLiteral("wafer;A"));
    ASSERT_TRUE(activateAndConnect());

    // Pair 1: start, place by hand, confirm.
    host.recorder().clear();
    ASSERT_TRUE(host.click("align1"));
    EXPECT_EQ(step(), 11);
    EXPECT_EQ(host.count("requestAlignManuel"), 1);
    EXPECT_FALSE(host.control<QLabel>("align1status")->pixmap().isNull());
    EXPECT_EQ(button("align1")->text(), QStringLiteral("align"));
    for (const char *other : {"align2", "align3", "alignClear"})
        EXPECT_FALSE(button(other)->isEnabled()) << other;
    host.dragImageCentreTo(wafer.design(S1));
    ASSERT_TRUE(host.click("align1"));
    EXPECT_EQ(host.count("requestDefaultMode"), 1);
    EXPECT_FALSE(host.handPlacement);
    EXPECT_EQ(step(), StepAligned);
    EXPECT_EQ(button("align1")->text(), QStringLiteral("re-align"));
    EXPECT_TRUE(button("align2")->isEnabled());
    EXPECT_FALSE(button("align3")->isEnabled());
    EXPECT_TRUE(button("alignClear")->isEnabled());
    EXPECT_EQ(points(), (QList<QPointF>{wafer.design(S1), S1}));

    // Pair 2: a rotation and scale fitted exactly; the design's alignment is stored.
    recordPair(2, S2, wafer.design(S2));
    EXPECT_EQ(status(), QStringLiteral("alignment complete"));
    EXPECT_EQ(storedAlignment(QStringLiteral("wafer;A")).size(), 4);
    EXPECT_TRUE(button("align3")->isEnabled());
    ASSERT_TRUE(moveStage(S4));
    expectCentre(wafer.design(S4), 1e-3, "two pairs");

    // Pair 3: the affine fit at 40 degrees is accepted.
    recordPair(3, S3, wafer.design(S3));
    EXPECT_EQ(status(), QStringLiteral("alignment complete"));
    EXPECT_EQ(storedAlignment(QStringLiteral("wafer;A")).size(), 6);
    ASSERT_TRUE(moveStage(S1 + QPointF(-0.3, 0.45)));
    expectCentre(wafer.design(S1 + QPointF(-0.3, 0.45)), 1e-3, "three pairs");

    // Move the stage to the region the host shows.
    const QPointF view(-250000, 400000);
    host.view.x = int(view.x());
    host.view.y = int(view.y());
    const qsizetype moves = sim.receivedCount("StgMoveTo");
    ASSERT_TRUE(host.click("stageToView"));
    ASSERT_TRUE(waitReceived("StgMoveTo", moves + 1));
    const QList<double> move = sim.received("StgMoveTo").constLast().numbers();
    const QPointF target = wafer.stage(view);
    ASSERT_EQ(move.size(), 5);
    EXPECT_NEAR(move[0], target.x(), 1e-5);
    EXPECT_NEAR(move[1], target.y(), 1e-5);
    EXPECT_EQ(move[2], 10.0); // z, rotation and tilt as the stage had them
    EXPECT_EQ(move[3], 0.0);
    EXPECT_EQ(move[4], 0.0);
    ASSERT_TRUE(waitReceived("SetViewField", 1));
    EXPECT_NEAR(sim.received("SetViewField").constLast().numbers().value(0), 0.8, 1e-6);
    ASSERT_TRUE(waitFor([&] { return std::abs(host.imageCentre().x() - view.x()) < 20; }));
    expectCentre(view, 20, "stage moved to the view");

    host.destroyObject();
    const QStringList texts = QSettings().value(QStringLiteral("tescan/alignMap")).toStringList();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().startsWith(QStringLiteral("wafer%3BA;"))) << texts.first().toStdString();
    EXPECT_EQ(texts.first().count(u';'), 12);
}

TEST_F(Tracking, MirroredOrMisscaledPairsGiveAnAlignmentErrorAndTheOnePairAlignment)
{
    // Design and stage mirrored against each other: two pairs still fit a rotation, the third cannot.
    Wafer wafer;
    wafer.degrees = 75;
    wafer.mirrored = true;
    host.plugin()->setDesignName(QStringLiteral("chipB"));
    ASSERT_TRUE(activateAndConnect());
    recordPair(1, S1, wafer.design(S1));
    recordPair(2, S2, wafer.design(S2));
    ASSERT_EQ(status(), QStringLiteral("alignment complete"));
    const QList<QPointF> storedTwoPairs = storedAlignment(QStringLiteral("chipB"));
    ASSERT_EQ(storedTwoPairs.size(), 4);

    recordPair(3, S3, wafer.design(S3));
    EXPECT_EQ(status(), QStringLiteral("alignment error"));
    EXPECT_EQ(points().size(), 6); // the points stay ...
    EXPECT_EQ(storedAlignment(QStringLiteral("chipB")), storedTwoPairs); // ... but are not stored
    ASSERT_TRUE(moveStage(S4));
    expectCentre(wafer.design(S1) - K * (S4 - S1), 1e-3, "one-pair fallback");

    // Re-aligning pair 2 drives the stage back to it; placed at 800,000 units per millimetre it is off
    // the scale band as well.
    const QPointF d1 = wafer.design(S1);
    const QPointF tooShort = d1 + 0.8 * (wafer.design(S2) - d1);
    ASSERT_TRUE(host.click("align2"));
    EXPECT_EQ(step(), 12);
    expectCentre(wafer.design(S2), 1e-3, "image on the stored design point");
    ASSERT_TRUE(waitFor([&] { return lastStage() == S2; }));
    host.dragImageCentreTo(tooShort);
    ASSERT_TRUE(host.click("align2"));
    EXPECT_EQ(status(), QStringLiteral("alignment error"));
    EXPECT_EQ(storedAlignment(QStringLiteral("chipB")), storedTwoPairs);
}

TEST_F(Tracking, AStoredAlignmentIsRestoredForItsDesign)
{
    Wafer wafer;
    wafer.degrees = -120;
    wafer.origin = QPointF(0, 0);
    const QPointF d1 = wafer.design(S1), d2 = wafer.design(S2);
    store(QStringLiteral("tescan/alignMap"),
          QStringList{semview::encodeAlignment(QStringLiteral("chipA"), {d1, S1, d2, S2}),
                      semview::encodeAlignment(QStringLiteral("ch"), {d1, S1, d2, S2})});
    ASSERT_TRUE(activateAndConnect());
    ASSERT_TRUE(moveStage(S4));

    host.plugin()->setDesignName(QStringLiteral("ch")); // too short a name
    host.plugin()->setDesignName(QStringLiteral("chipZ")); // nothing stored
    EXPECT_EQ(step(), StepTracking);
    EXPECT_EQ(state("designName").toString(), QStringLiteral("chipZ"));

    host.recorder().clear();
    host.plugin()->setDesignName(QStringLiteral("chipA"));
    EXPECT_EQ(step(), StepAligned);
    EXPECT_EQ(status(), QStringLiteral("alignment complete"));
    EXPECT_GE(host.count("posUpdate"), 1);
    for (const char *name : {"align1", "align2", "align3", "alignClear"})
        EXPECT_TRUE(button(name)->isEnabled()) << name;
    ASSERT_TRUE(moveStage(S3));
    expectCentre(wafer.design(S3), 1e-3, "the restored alignment places the image");

    // Re-aligning a stored pair drives the stage to its stage point and the image to its design point.
    const qsizetype moves = sim.receivedCount("StgMoveTo");
    ASSERT_TRUE(host.click("align2"));
    ASSERT_TRUE(waitReceived("StgMoveTo", moves + 1));
    const QList<double> move = sim.received("StgMoveTo").constLast().numbers();
    EXPECT_NEAR(move.value(0), S2.x(), 1e-9);
    EXPECT_NEAR(move.value(1), S2.y(), 1e-9);
    EXPECT_EQ(step(), 12);
    expectCentre(d2, 1e-3, "image on the stored design point");
}

TEST_F(Tracking, ClearingTheAlignmentStartsOverFromTheHostsView)
{
    ASSERT_TRUE(activateAndConnect());
    recordPair(1, S1, QPointF(5000, 6000));
    host.view.x = 777;
    host.view.y = -888;
    ASSERT_TRUE(host.click("alignClear"));
    for (const char *name : {"align1", "align2", "align3"})
        EXPECT_EQ(button(name)->text(), QStringLiteral("start alignment")) << name;
    for (const char *name : {"align1status", "align2status", "align3status"})
        EXPECT_TRUE(host.control<QLabel>(name)->pixmap().isNull()) << name;
    EXPECT_TRUE(button("align1")->isEnabled());
    EXPECT_FALSE(button("align2")->isEnabled());
    EXPECT_FALSE(button("alignClear")->isEnabled());
    // The host answered requestView and the placement at once: placed again on its view.
    EXPECT_EQ(step(), StepTracking);
    EXPECT_EQ(points(), QList<QPointF>{QPointF(777, -888)});
    expectCentre(QPointF(777, -888), 1e-6, "placed on the view");
}

TEST_F(Tracking, TheStageIsNotMovedBeforeTheImageIsPlaced)
{
    sim.setViewField(0); // no view field yet: the image cannot be placed
    ASSERT_TRUE(activateAndConnect());
    ASSERT_EQ(step(), StepFirstPlacement);
    host.view = {0.001, 3000000, -2000000, 800, 600};
    ASSERT_TRUE(host.click("stageToView"));
    ASSERT_TRUE(waitReceived("SetViewField", 1));
    settle();
    EXPECT_EQ(sim.receivedCount("StgMoveTo"), 0); // not 3,000,000 mm
    // The view field just sent lets the image be placed; then the stage follows the view.
    ASSERT_TRUE(waitFor([&] { return step() == StepTracking; }));
    host.view.x = 300000;
    host.view.y = 0;
    const QPointF origin = points().value(0);
    ASSERT_TRUE(host.click("stageToView"));
    ASSERT_TRUE(waitReceived("StgMoveTo", 1));
    const QList<double> move = sim.received("StgMoveTo").constLast().numbers();
    EXPECT_NEAR(move.value(0), S1.x() - (300000 - origin.x()) / K, 1e-6);
    EXPECT_NEAR(move.value(1), S1.y() - (0 - origin.y()) / K, 1e-6);
}

TEST_F(Tracking, TheStageIsNotMovedThroughAnAlignmentWithoutInverse)
{
    host.plugin()->setUnitScale(1e12); // 1e-15 design units per millimetre: no usable inverse
    ASSERT_TRUE(activateAndConnect());
    ASSERT_TRUE(host.click("stageToView"));
    settle();
    EXPECT_EQ(sim.receivedCount("StgMoveTo"), 0);
    ASSERT_TRUE(host.click("viewToStage"));
    EXPECT_EQ(host.count("centerImage"), 2);
}
