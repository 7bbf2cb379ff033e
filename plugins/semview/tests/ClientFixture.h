// A client and the simulated microscope on 127.0.0.1, driven through a real event loop with bounded waits.
#pragma once

#include "SimulatedMicroscope.h"
#include "tescan.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <functional>
#include <memory>

// Bound of every wait: generous because a loaded 2-core machine under ASan can take seconds per frame;
// a wait that succeeds returns as soon as its condition holds.
inline constexpr int kWaitMs = 20000;

class ClientFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the client and records its status texts in `statuses`.
    tescan &makeClient(int detector = 1, int dwellTime = 500, int size = 16, bool scanning = false);
    // Connects to the simulator and waits for both connections.
    bool connectClient(int timeoutMs = kWaitMs);

    // Processes events until `predicate` holds; false after `timeoutMs`.
    static bool waitFor(const std::function<bool()> &predicate, int timeoutMs = kWaitMs);
    // Until the simulator has received `count` messages named `name` since it started recording.
    bool waitReceived(const QByteArray &name, qsizetype count, int timeoutMs = kWaitMs);
    // A message from the client that the simulator must record: everything sent before it has arrived.
    bool clientBarrier();
    // An answer that the client must show as a status: every answer sent before it has been handled.
    bool serverBarrier();
    // Until the live image equals frame `frame` of the simulator's pattern.
    bool waitForFrame(int frame, int timeoutMs = kWaitMs);
    // Where the image differs from the pattern's frame ("" when equal).
    static QString frameMismatch(const QImage &image, int frame);

    // Commands recorded from index `from` on, polls and barriers left out, each as "Name/flag/integers"
    // or "Name/flag/numbers" for the two commands with number arguments.
    QStringList commandsSince(qsizetype from) const;
    // The states the client may be in.
    static bool allowedState(int state);

    semsim::SimulatedMicroscope sim;
    std::unique_ptr<tescan> client;
    QStringList statuses;
    int barriers = 0;
};
