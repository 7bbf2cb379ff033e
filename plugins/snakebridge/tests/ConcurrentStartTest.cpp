// In a fresh process, two threads checking syntax at once start the interpreter exactly once.
#include "FakeHostApi.h"
#include "HostDriver.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ConcurrentStart, TwoThreadsStartTheInterpreterOnce)
{
    hostapi::HostDriver driver;
    QString error;
    ASSERT_TRUE(driver.load(&error)) << error.toStdString();
    bool ok[2] = {false, false};
    QString messages[2];
    auto check = [&](int i) {
        int line = 0, column = 0;
        ok[i] = driver.syntax()->checkSyntax(QStringLiteral("x = (\n"), QString(), &line, &column, &messages[i]);
    };
    std::thread a(check, 0), b(check, 1);
    a.join();
    b.join();
    EXPECT_TRUE(ok[0]);
    EXPECT_TRUE(ok[1]);
    EXPECT_FALSE(messages[0].isEmpty());
    EXPECT_EQ(messages[0], messages[1]);

    // Later runs, on this thread, use the same interpreter.
    hostapi::FakeHostApi fake;
    driver.script()->setHostApi(fake.table());
    const hostapi::ScriptRun run = driver.runSource(QStringLiteral("import threading\nprint(threading.active_count())\n"));
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.output, QStringLiteral("1\n"));
    driver.script()->setHostApi(nullptr);
}
