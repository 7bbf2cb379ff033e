// The host process started an interpreter of its own before loading the plug-in: runs and checks fail
// with a message instead of throwing or crashing.
#include <Python.h> // before Qt, whose "slots" keyword it would clash with

#include "FakeHostApi.h"
#include "HostDriver.h"

#include <gtest/gtest.h>

TEST(ForeignInterpreter, RunsAndChecksFailWithAMessage)
{
    Py_InitializeEx(0);
    hostapi::HostDriver driver;
    QString error;
    ASSERT_TRUE(driver.load(&error)) << error.toStdString();
    hostapi::FakeHostApi fake;
    driver.script()->setHostApi(fake.table());

    const hostapi::ScriptRun run = driver.runSource(QStringLiteral("print('never')\n"));
    EXPECT_TRUE(run.answered);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, QStringLiteral("The interpreter is already running"));
    EXPECT_TRUE(fake.calls().isEmpty()); // nothing ran, so no notifications

    int line = 5, column = 5;
    QString message;
    EXPECT_FALSE(driver.syntax()->checkSyntax(QStringLiteral("x = 1"), QString(), &line, &column, &message));
    EXPECT_EQ(line, 0);
    EXPECT_EQ(message, QStringLiteral("The interpreter is already running"));
    driver.script()->setHostApi(nullptr);
}
