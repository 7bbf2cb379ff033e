// Shared fixture of the plug-in tests: the plug-in loaded once through the test host, a fresh fake
// host table per test, and helpers to run Python snippets.
#pragma once

#include "FakeHostApi.h"
#include "HostDriver.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

// One script of a behaviour table: what it prints and the host calls it makes, in order.
struct BehaviourCase
{
    const char *name;
    const char *script;
    const char *output;
    QStringList calls;
};

inline QStringList q(std::initializer_list<const char *> l)
{
    QStringList out;
    for (const char *s : l)
        out.append(QString::fromUtf8(s));
    return out;
}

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

    // Runs every case in a fresh fake table (fresh object numbers) whose slots answer results, after
    // prelude; the case's output and host calls must be those of the table.
    void expectBehaviour(const std::vector<BehaviourCase> &cases, const char *prelude,
                         const std::vector<std::pair<int, int>> &results)
    {
        for (const BehaviourCase &c : cases) {
            SCOPED_TRACE(c.name);
            fake = std::make_unique<hostapi::FakeHostApi>();
            driver()->script()->setHostApi(fake->table());
            for (const auto &[slot, object] : results)
                fake->setResult(slot, object);
            py(QString::fromUtf8(prelude));
            QString output;
            const QStringList calls = callsOf(QString::fromUtf8(c.script) + QLatin1Char('\n'), &output);
            EXPECT_EQ(output, QString::fromUtf8(c.output));
            EXPECT_EQ(calls, c.calls);
        }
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
