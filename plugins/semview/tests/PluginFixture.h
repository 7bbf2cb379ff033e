// The semview plug-in loaded through the background host stand-in, with the simulated microscope on
// 127.0.0.1 and a settings store of the test's own.
#pragma once

#include "BackgroundHost.h"
#include "SimulatedMicroscope.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtCore/QPointF>
#include <QtCore/QVariant>

// Bound of every wait: generous because a loaded 2-core machine under ASan can take seconds per frame;
// a wait that succeeds returns as soon as its condition holds.
inline constexpr int kWaitMs = 20000;

class PluginFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Alignment steps of the plug-in object.
    static constexpr int StepWaitingForView = 0;
    static constexpr int StepFirstPlacement = 1;
    static constexpr int StepTracking = 2;
    static constexpr int StepAligned = 50;

    // The plug-in object's state, read through its properties.
    QVariant state(const char *name) const { return host.object()->property(name); }
    int step() const { return state("alignmentStep").toInt(); }
    QList<QPointF> points() const;
    // Design names with a stored alignment, and one stored point list.
    QStringList storedNames() const { return state("alignmentMap").toMap().keys(); }
    QList<QPointF> storedAlignment(const QString &name) const;
    QPointF lastStage() const { return state("lastStage").toPointF(); }
    double lastViewField() const { return state("lastViewField").toDouble(); }

    // Activates the plug-in and connects it to the simulator through the panel; waits for the first
    // placement unless the simulator reports no view field.
    bool activateAndConnect();
    bool connectPanel();
    bool waitFor(const std::function<bool()> &predicate, int timeoutMs = kWaitMs);
    bool waitReceived(const QByteArray &name, qsizetype count, int timeoutMs = kWaitMs);
    // Moves the simulator's stage and waits until the plug-in has placed the image for it.
    bool moveStage(QPointF stage);
    // Commands received since `from`, without the poll, as "Name" or "Name/arguments".
    QStringList commandsSince(qsizetype from) const;
    // Lets the client's poll run twice, so anything it would send has arrived.
    void settle();

    static void store(const QString &key, const QVariant &value);
    static QVariant stored(const QString &key);

    QTemporaryDir settingsFolder;
    semsim::SimulatedMicroscope sim;
    BackgroundHost host;
};
