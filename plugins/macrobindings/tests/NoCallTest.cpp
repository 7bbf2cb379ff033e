// The binding tables linked against counting C library calls: fixed results make no C call at all,
// while the ordinary cases reach the C library exactly once.
#include "BindingTables.h"
#include "CountingCLibrary.h"
#include "FixedCases.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace macrohost;

namespace {

// Fixture that puts all nine binding tables into one standin registry and holds real scratch
// blocks, a stream and a tm for the arguments that are present.
class NoCallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each table registers in list order. Later lookups by name therefore see every function
        // of every table, whatever header it came from.
        for (const BindingTable *t : {&stdioBinding(), &mathBinding(), &timeBinding(), &ctypeBinding(),
                                      &cstringBinding(), &dummyBinding(), &stdlibBinding(), &errnoBinding(),
                                      &stdintBinding()})
            registerBindingTable(&registry, *t);
        // The counters are zeroed after registration, so each test starts from zero whatever
        // registration itself counted.
        countingclib::reset();
    }

    // An unknown name adds a non-fatal failure and returns an empty CallResult. The loop that
    // called it still goes on to its remaining cases.
    CallResult call(const std::string &name, std::vector<MacroValue> args)
    {
        const Registration *f = registry.function(name);
        if (!f) {
            ADD_FAILURE() << name << " is not registered";
            return {};
        }
        return registry.call(*f, std::move(args));
    }

    MacroRegistryStandin registry;
    FixedScratch scratch;
};

// Counters are zeroed per case, so a total of 0 belongs to that case alone. The label and the
// names actually called appear in any failure message.
TEST_F(NoCallTest, FixedResultsMakeNoCall)
{
    for (const FixedCase &c : fixedCases(scratch)) {
        countingclib::reset();
        EXPECT_TRUE(givesFixedResult(c, call(c.function, c.args)));
        EXPECT_EQ(countingclib::total(), 0) << c.label << " called " << countingclib::calledNames();
    }
}

// Each case names the one C function it must reach, which may differ from the bound name: strtol
// reaches strtoll, asctime reaches asctime_r, and an overlapping memcpy reaches memmove.
TEST_F(NoCallTest, PresentInputsReachTheCLibraryOnce)
{
    unsigned char a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    unsigned char b[8] = {};
    struct Case
    {
        const char *function;
        std::vector<MacroValue> args;
        const char *cName;
    };
    const std::vector<Case> cases{
        {"fputs", {MacroValue::ofText("x"), MacroValue::ofPointer(scratch.stream)}, "fputs"},
        // A missing text is written as the empty text: still one call.
        {"fputs", {MacroValue::missing(), MacroValue::ofPointer(scratch.stream)}, "fputs"},
        {"fflush", {MacroValue::ofPointer(scratch.stream)}, "fflush"},
        {"fread", {MacroValue::ofPointer(b), MacroValue::ofInt(1), MacroValue::ofInt(1), MacroValue::ofPointer(scratch.stream)}, "fread"},
        {"memcpy", {MacroValue::ofPointer(b), MacroValue::ofPointer(a), MacroValue::ofInt(4)}, "memcpy"},
        // Overlapping blocks are copied as memmove does.
        {"memcpy", {MacroValue::ofPointer(a + 1), MacroValue::ofPointer(a), MacroValue::ofInt(4)}, "memmove"},
        {"memcmp", {MacroValue::ofPointer(a), MacroValue::ofPointer(b), MacroValue::ofInt(8)}, "memcmp"},
        {"strtol", {MacroValue::ofText("12"), MacroValue::ofInt(10)}, "strtoll"},
        {"mktime", {MacroValue::ofPointer(&scratch.tm)}, "mktime"},
        {"asctime", {MacroValue::ofPointer(&scratch.tm)}, "asctime_r"},
    };
    // Exactly one call of the named C function and a total of one means no other C call took
    // place, neither a second copy nor a helper.
    for (const Case &c : cases) {
        countingclib::reset();
        const CallResult r = call(c.function, c.args);
        EXPECT_TRUE(r.faults.empty() && !r.exception) << c.function;
        EXPECT_EQ(countingclib::calls(c.cName), 1) << c.function;
        EXPECT_EQ(countingclib::total(), 1) << c.function << " called " << countingclib::calledNames();
    }
    // Only the overlapping case writes into a. It moves the old a[0..3] up one place into a[1..4]
    // and leaves a[0] and a[5..7] as they were, which a forward byte-by-byte copy would not give.
    EXPECT_EQ(std::memcmp(a, "\1\1\2\3\4\6\7\10", 8), 0);
}

// The second Counter constructor takes one argument. The throwing value makes reading it raise,
// after the object has already been allocated.
TEST_F(NoCallTest, ConstructorFreesItsObjectWhenReadingTheValueThrows)
{
    const Registration *counter = registry.classNamed("Counter");
    ASSERT_TRUE(counter);
    const auto ctors = registry.constructors(counter->classId);
    ASSERT_EQ(ctors.size(), 2u);

    const CallResult r = registry.call(*ctors[1], {MacroValue::throwing()});
    EXPECT_TRUE(r.exception);
    EXPECT_TRUE(r.returns.empty());
    // One calloc and one free show that the object allocated before the argument read is released
    // on the exception path. The registry is left owning nothing.
    EXPECT_EQ(countingclib::calls("calloc"), 1);
    EXPECT_EQ(countingclib::calls("free"), 1);
    EXPECT_EQ(registry.ownedObjects(), 0u);
}

// The tm constructor allocates with calloc and hands the object to the registry. Nothing is freed
// until the registry releases it.
TEST_F(NoCallTest, HandedOverObjectsAreFreedThroughTheClassDeleter)
{
    const Registration *tm = registry.classNamed("tm");
    ASSERT_TRUE(tm);
    const CallResult r = registry.call(*registry.constructors(tm->classId).at(0), {});
    ASSERT_EQ(r.only().op, ReturnOp::Object);
    EXPECT_EQ(countingclib::calls("calloc"), 1);
    EXPECT_EQ(countingclib::calls("free"), 0);
    // release finds the owned pointer and frees it through the class deleter, which is counted as
    // the single free call.
    EXPECT_TRUE(registry.release(r.only().pointer));
    EXPECT_EQ(countingclib::calls("free"), 1);
}

} // namespace
