// Waiting for a condition on a running event loop: the one wait of the hosts' programs and of their tests.
#pragma once

#include <functional>

// Runs the event loop until `predicate` holds, testing it every millisecond; false after `timeoutMs`.
// Not QTest::qWaitFor: that one sleeps between passes, and a peer that writes a byte per turn of the
// loop would then crawl. Sockets and timers of a plug-in and of an in-process simulator all make
// progress while we wait.
bool waitUntil(const std::function<bool()> &predicate, int timeoutMs);
