// Shared fixture of the plug-in tests: the plug-in loaded once through the test host, a fresh fake
// host table per test, and helpers to run Python snippets.
#pragma once

#include "FakeHostApi.h"
#include "HostDriver.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>

class PluginTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (driver())
            return;
        auto d = std::make_unique<hostapi::HostDriver>();
        QString error;
        if (!d->load(&error))
            loadError() = error;
        else
            driver() = std::move(d);
    }

    void SetUp() override
    {
        ASSERT_TRUE(driver()) << "cannot load the scripting plug-in: " << loadError().toStdString();
        fake = std::make_unique<hostapi::FakeHostApi>();
        driver()->script()->setHostApi(fake->table());
    }

    void TearDown() override
    {
        if (driver())
            driver()->script()->setHostApi(nullptr);
    }

    // Runs source as a script file and returns the run.
    hostapi::ScriptRun run(const QString &source) { return driver()->runSource(source); }

    // Runs source and returns its output; the run must end with exit code 0.
    QString py(const QString &source)
    {
        const hostapi::ScriptRun r = run(source);
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        return r.output;
    }

    // The host calls made while running source, without the run notifications.
    QStringList callsOf(const QString &source, QString *output = nullptr)
    {
        fake->clearCalls();
        const QString out = py(source);
        if (output)
            *output = out;
        QStringList c = fake->calls();
        c.removeFirst(); // 2(file)
        c.removeFirst(); // 0(...)
        c.removeLast();  // 3()
        c.removeLast();  // 1()
        return c;
    }

    static std::unique_ptr<hostapi::HostDriver> &driver()
    {
        static std::unique_ptr<hostapi::HostDriver> d;
        return d;
    }
    static QString &loadError()
    {
        static QString e;
        return e;
    }

    std::unique_ptr<hostapi::FakeHostApi> fake;
};

// gtest prints QStrings readably.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
