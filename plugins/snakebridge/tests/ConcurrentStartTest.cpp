// In a fresh process, two threads checking syntax at once start the interpreter exactly once; runs on two
// threads that overlap keep the host's standard input from both until the last of them ends.
#include "FakeHostApi.h"
#include "HostDriver.h"
#include "HostInputPipe.h"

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

// Run a begins and waits; only then run b begins, lets a end and reads descriptor 0 after a has ended: it is
// still empty for b. (A run's end must not hand the host's input back while another run goes on, nor the
// last run end with the empty descriptor in place.) Run a tells the test through a pipe that it has begun;
// run c only passes the word that a has ended. The runs go without a host table, so no notification is
// recorded from two threads.
TEST(ConcurrentStart, OverlappingRunsKeepTheHostsInputUntilTheLastEnds)
{
    hostapi::HostDriver driver;
    QString error;
    ASSERT_TRUE(driver.load(&error)) << error.toStdString();
    driver.script()->setHostApi(nullptr);
    int began[2];
    ASSERT_EQ(pipe(began), 0);
    const hostapi::ScriptRun setUp = driver.runSource(
        QStringLiteral("import threading\nb_began, a_ended = threading.Event(), threading.Event()\nb_read = None\n"));
    ASSERT_EQ(setUp.exitCode, 0) << setUp.output.toStdString();
    const QString a =
        driver.writeScript(QStringLiteral("import os\nos.write(%1, b'a')\nb_began.wait()\n").arg(began[1]));
    const QString b =
        driver.writeScript(QStringLiteral("import os\nb_began.set()\na_ended.wait()\nb_read = os.read(0, 10)\n"));
    const QString c = driver.writeScript(QStringLiteral("a_ended.set()\n"));

    const QByteArray hostLines("host line\n");
    const HostInputPipe hostInput(hostLines);
    ASSERT_TRUE(hostInput.ready());
    hostapi::ScriptRun runs[3];
    std::thread other([&] {
        runs[0] = driver.runFile(a);
        runs[2] = driver.runFile(c);
    });
    char word = 0;
    const bool aBegan = read(began[0], &word, 1) == 1;
    runs[1] = driver.runFile(b);
    other.join();
    close(began[0]);
    close(began[1]);
    EXPECT_TRUE(aBegan);
    for (const hostapi::ScriptRun &run : runs)
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(hostInput.inPlace());
    EXPECT_EQ(hostInput.rest(), hostLines);

    const hostapi::ScriptRun check = driver.runSource(QStringLiteral("print(b_read)\n"));
    EXPECT_EQ(check.output.toStdString(), "b''\n");
}
