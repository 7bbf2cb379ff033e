// Bad input through the loaded plug-ins: the fixed-result table on the real C library, every callee
// with all arguments missing or unreadable, and random frames. Nothing may crash (the sanitizer build
// runs these too) and every call ends as the frame rules say.
#include "BindingFixture.h"
#include "EncodedCall.h"
#include "FixedCases.h"

#include <random>

using namespace macrohost;

namespace {

class BadInputTest : public BindingTest
{
protected:
    // Every constructor, method and function but fopen and puts, which the fixed cases cover and which
    // here would touch the file system or the output.
    static std::vector<const Registration *> callees()
    {
        std::vector<const Registration *> all;
        for (const Registration &r : registry().registrations())
            if (r.trampoline && r.name != "puts" && r.name != "fopen")
                all.push_back(&r);
        return all;
    }
};

TEST_F(BadInputTest, FixedResultsThroughThePlugins)
{
    FixedScratch scratch;
    for (const FixedCase &c : fixedCases(scratch))
        EXPECT_TRUE(givesFixedResult(c, registry().call(*registry().function(c.function), c.args)));
}

TEST_F(BadInputTest, EveryArgumentMissing)
{
    for (const Registration *r : callees()) {
        std::vector<MacroValue> args(r->parameters.size(), MacroValue::missing());
        const CallResult result = registry().call(*r, args);
        EXPECT_FALSE(result.exception) << r->describe();
        EXPECT_TRUE(result.faults.empty()) << r->describe() << ": " << (result.faults.empty() ? "" : result.faults[0]);
        // A method without an object is a field setter (no return) or ends with returnVoid.
        EXPECT_LE(result.returns.size(), 1u) << r->describe();
        if (r->kind != RegistrationKind::Method) {
            EXPECT_EQ(result.returns.size(), 1u) << r->describe();
        }
    }
    registry().releaseAll();
}

TEST_F(BadInputTest, AnArgumentReadThatThrowsPassesThroughWithoutAReturn)
{
    unsigned char block[64] = {};
    for (const Registration *r : callees()) {
        for (std::size_t bad = 0; bad < r->parameters.size(); ++bad) {
            std::vector<MacroValue> args(r->parameters.size(), MacroValue::missing());
            args[bad] = MacroValue::throwing();
            const CallResult result = registry().call(*r, args, block);
            EXPECT_TRUE(result.exception) << r->describe() << " argument " << bad;
            EXPECT_TRUE(result.returns.empty()) << r->describe();
            // Arguments are read in order and the first failure stops the call.
            EXPECT_EQ(result.argumentsRead.back(), static_cast<int>(bad)) << r->describe();
        }
    }
    EXPECT_EQ(registry().ownedObjects(), 0u) << "a constructor kept an object it did not hand over";
}

TEST_F(BadInputTest, RandomFrames)
{
    std::mt19937 random(21);
    std::vector<std::uint8_t> bytes;
    int ran = 0;
    for (int n = 0; n < 20000; ++n) {
        bytes.resize(random() % 64);
        for (auto &b : bytes)
            b = static_cast<std::uint8_t>(random());
        const EncodedCallOutcome outcome = runEncodedCall(registry(), bytes.data(), bytes.size());
        if (!outcome.ran)
            continue;
        ++ran;
        EXPECT_TRUE(outcome.result.faults.empty()) << outcome.callee << ": " << outcome.result.faults[0];
        EXPECT_LE(outcome.result.returns.size(), 1u) << outcome.callee;
        if (!outcome.result.exception && outcome.callee.rfind("method", 0) != 0) {
            EXPECT_EQ(outcome.result.returns.size(), 1u) << outcome.callee;
        }
    }
    EXPECT_GT(ran, 15000);
}

} // namespace
