// Benchmark (run on demand): the cost of a call through a binding trampoline (argument reads and the
// return through the registry stand-in) next to the bare C call, for a few functions of each kind.
#include "BindingLoader.h"
#include "MacroRegistryStandin.h"

#include <QCoreApplication>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

using namespace macrohost;

namespace {

// Each timing runs 2,000,000 calls per round over five rounds and keeps the fastest round, so one
// slow round from scheduling or a cold cache does not count.
constexpr int calls = 2000000;
constexpr int rounds = 5;

// The inputs are volatile so the bare C loops cannot be folded into constants at compile time. The
// sinks are volatile so their results cannot be thrown away.
volatile int intInput = 97;
volatile double doubleInput = 2.0;
volatile std::int64_t sink = 0;
volatile double realSink = 0;

// Best time per call of body over several rounds, in nanoseconds.
double nanosPerCall(const std::function<void(int)> &loop)
{
    // This starts far above any real time, so the first round always replaces it.
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        loop(calls);
        // The round's time is taken in nanoseconds as a double and divided by the call count. For
        // example, 10 ms over 2,000,000 calls gives 5 ns per call.
        const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / calls);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // An optional first argument is the plug-in folder. Without it an empty string is passed on to
    // the loader as it is.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    MacroRegistryStandin registry;
    QString error;
    const auto loaded = loadAllBindings(&registry, &error, dir);
    // Any error text stops the run with exit code 2, which keeps load failures apart from code 1,
    // used for a misbehaving call or a missed goal.
    if (!error.isEmpty()) {
        std::printf("cannot load the plug-ins:\n%s", qPrintable(error));
        return 2;
    }

    // Static arrays are zero-initialized, so memcmp compares 64 equal zero bytes both through the
    // trampoline and bare.
    static unsigned char a[64], b[64];
    // The strtol bare loop captures this string by reference, so it must outlive every case.
    const std::string number = "1234567";
    struct Case
    {
        const char *label;
        const char *function;
        std::vector<MacroValue> args;
        std::function<void(int)> bare;
    };
    // The bare loops derive their constants from intInput (97) so the optimizer cannot see them.
    // intInput - 87 is base 10, and 64 - (97 - 97) is length 64, matching the trampoline
    // arguments.
    const std::vector<Case> cases{
        {"toupper(97)", "toupper", {MacroValue::ofInt(97)},
         [](int n) { for (int i = 0; i < n; ++i) sink = sink + std::toupper(intInput); }},
        {"sqrt(2.0)", "sqrt", {MacroValue::ofDouble(2.0)},
         [](int n) { for (int i = 0; i < n; ++i) realSink = realSink + std::sqrt(doubleInput); }},
        {"strtol(\"1234567\", 10)", "strtol", {MacroValue::ofText(number), MacroValue::ofInt(10)},
         [&](int n) { for (int i = 0; i < n; ++i) sink = sink + std::strtoll(number.c_str(), nullptr, intInput - 87); }},
        {"abs(-5)", "abs", {MacroValue::ofInt(-5)},
         [](int n) { for (int i = 0; i < n; ++i) sink = sink + std::abs(-intInput); }},
        {"memcmp(a, b, 64)", "memcmp", {MacroValue::ofPointer(a), MacroValue::ofPointer(b), MacroValue::ofInt(64)},
         [](int n) { for (int i = 0; i < n; ++i) sink = sink + std::memcmp(a, b, 64 - (intInput - 97)); }},
        {"plus(2, 3)", "plus", {MacroValue::ofInt(2), MacroValue::ofInt(3)},
         [](int n) { for (int i = 0; i < n; ++i) sink = sink + (intInput + 3); }},
    };

    std::printf("%-24s %14s %10s %12s\n", "call", "trampoline ns", "bare C ns", "difference");
    double worst = 0;
    for (const Case &c : cases) {
        // The frame is built once per case and run over and over, so the timing covers argument
        // reads and the return, not frame setup.
        StandinFrame frame = registry.frame(*registry.function(c.function), c.args);
        const double through = nanosPerCall([&](int n) {
            for (int i = 0; i < n; ++i)
                registry.run(frame);
        });
        // This is checked only after timing. The last run must have left no faults and exactly one
        // return value.
        if (!frame.result.faults.empty() || frame.result.returns.size() != 1) {
            std::printf("%s: the call through the trampoline misbehaved\n", c.label);
            return 1;
        }
        const double bare = nanosPerCall(c.bare);
        // Because worst starts at 0, a case where the trampoline is faster than the bare call
        // never lowers it.
        worst = std::max(worst, through - bare);
        std::printf("%-24s %14.1f %10.1f %12.1f\n", c.label, through, bare, through - bare);
    }
    std::printf("largest difference: %.1f ns per call (goal: within 100 ns)\n", worst);
    // Exit code 0 only when every case's difference is at most 100 ns.
    return worst <= 100 ? 0 : 1;
}
