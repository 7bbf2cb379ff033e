// Waiting for a condition on a running event loop.
#include "EventWait.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

bool waitUntil(const std::function<bool()> &predicate, int timeoutMs)
{
    // An already-true condition returns without running the loop.
    if (predicate())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (predicate())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start(1);
    loop.exec();
    // Tested again because the loop also quits on timeout, so the result reflects the condition
    // and not which timer fired.
    return predicate();
}
