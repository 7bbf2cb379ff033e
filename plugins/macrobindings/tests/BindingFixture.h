// Shared fixture of the plug-in tests: the nine plug-ins loaded once through QPluginLoader and
// registered into one registry stand-in, with helpers to call a function through its trampoline.
#pragma once

#include "BindingLoader.h"
#include "MacroRegistryStandin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class BindingTest : public ::testing::Test
{
protected:
    struct Loaded
    {
        std::vector<std::unique_ptr<macrohost::LoadedBinding>> bindings;
        macrohost::MacroRegistryStandin registry;
        QString error;
    };

    static Loaded &loaded()
    {
        static Loaded *l = [] {
            auto *all = new Loaded; // lives to the end of the process, like the host's plug-ins
            all->bindings = macrohost::loadAllBindings(&all->registry, &all->error);
            return all;
        }();
        return *l;
    }

    void SetUp() override { ASSERT_TRUE(loaded().error.isEmpty()) << loaded().error.toStdString(); }

    static macrohost::MacroRegistryStandin &registry() { return loaded().registry; }

    static macrohost::LoadedBinding &binding(const QString &name)
    {
        for (auto &b : loaded().bindings)
            if (b->name == name)
                return *b;
        throw std::invalid_argument("not loaded: " + name.toStdString());
    }

    // Calls a function through its trampoline; the call must end with exactly one return operation and
    // no misuse of the frame.
    static macrohost::CallResult call(const std::string &name, std::vector<macrohost::MacroValue> args)
    {
        const macrohost::Registration *f = registry().function(name);
        if (!f) {
            ADD_FAILURE() << name << " is not registered";
            return {};
        }
        macrohost::CallResult r = registry().call(*f, std::move(args));
        expectClean(name, r);
        return r;
    }

    static void expectClean(const std::string &what, const macrohost::CallResult &r)
    {
        EXPECT_FALSE(r.exception) << what << ": " << r.exception.value_or("");
        for (const std::string &fault : r.faults)
            ADD_FAILURE() << what << ": " << fault;
        EXPECT_EQ(r.returns.size(), 1u) << what;
    }

    static std::int64_t integer(const std::string &name, std::vector<macrohost::MacroValue> args)
    {
        return call(name, std::move(args)).only().integer;
    }
    static double real(const std::string &name, std::vector<macrohost::MacroValue> args)
    {
        return call(name, std::move(args)).only().real;
    }
    static std::string text(const std::string &name, std::vector<macrohost::MacroValue> args)
    {
        const macrohost::CallResult r = call(name, std::move(args));
        EXPECT_TRUE(r.only().text) << name << " gave a null text";
        return r.only().text.value_or("(null)");
    }
    static void *pointer(const std::string &name, std::vector<macrohost::MacroValue> args)
    {
        return call(name, std::move(args)).only().pointer;
    }
};

inline macrohost::MacroValue I(std::int64_t v) { return macrohost::MacroValue::ofInt(v); }
inline macrohost::MacroValue D(double v) { return macrohost::MacroValue::ofDouble(v); }
inline macrohost::MacroValue T(std::string v) { return macrohost::MacroValue::ofText(std::move(v)); }
inline macrohost::MacroValue P(const void *p) { return macrohost::MacroValue::ofPointer(p); }
