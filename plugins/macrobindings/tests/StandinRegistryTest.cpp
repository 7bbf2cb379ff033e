// The registry stand-in itself: it keeps copies of what it is given, builds frames of every type code,
// reports misuse of a frame, and owns handed-over objects until it frees them through their deleter.
#include "EncodedCall.h"
#include "MacroRegistryStandin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace macrohost;

namespace {

// Counts calls of countingDeleter across the whole test binary, so the ownership test sets it back
// to zero before relying on it.
int deleted = 0;

// Records of the hand-made registrations: the registry the trampolines report to.
void *record(MacroRegistryStandin &r) { return static_cast<MacroRegistry *>(&r); }

// Frees with std::free because the only objects handed over in these tests come from std::calloc
// in the constructor trampoline.
void countingDeleter(void *object)
{
    ++deleted;
    std::free(object);
}

// A trampoline that reads every parameter by its code and returns the values as one text.
void echoAll(MacroCallFrame *frame)
{
    // frame->record is the pointer given as the last argument at registration, here record(r), so
    // the cast leads back to the same standin.
    auto *registry = static_cast<MacroRegistry *>(frame->record);
    // Valid only because the standin builds its frames as StandinFrame; callee is the registration
    // being called, whose parameter codes drive the reads below.
    auto &f = *static_cast<StandinFrame *>(frame);
    std::string s;
    for (std::size_t i = 0; i < f.callee->parameters.size(); ++i) {
        const int index = static_cast<int>(i);
        switch (f.callee->parameters[i]) {
        case MacroInt: s += std::to_string(registry->argInt(frame, index)); break;
        case MacroInt64: s += std::to_string(registry->argInt64(frame, index)); break;
        case MacroDouble: s += std::to_string(registry->argDouble(frame, index)); break;
        case MacroText: {
            const char *t = registry->argString(frame, index);
            s += t ? t : "(null)";
            break;
        }
        // Catches MacroPointer and MacroConstPointer, and any other code, printing only whether
        // the pointer is null.
        default: s += registry->argPointer(frame, index) ? "ptr" : "nullptr";
        }
        s += ";";
    }
    // The one return for every callee; registered under an int result type, this call is what the
    // mismatch fault reports.
    registry->returnString(frame, s.c_str());
}

void returnTwice(MacroCallFrame *frame)
{
    auto *registry = static_cast<MacroRegistry *>(frame->record);
    registry->returnInt(frame, 1);
    // The second return on the same frame is what yields the "a second return operation" fault.
    registry->returnInt(frame, 2);
}

TEST(StandinRegistryTest, KeepsCopiesOfNamesTextsAndCodes)
{
    MacroRegistryStandin r;
    auto name = std::make_unique<char[]>(16);
    auto text = std::make_unique<char[]>(16);
    auto codes = std::make_unique<MacroTypeCode[]>(3);
    std::strcpy(name.get(), "ANSWER");
    std::strcpy(text.get(), "42");
    r.defineMacro(name.get(), text.get());
    std::strcpy(name.get(), "Thing");
    const int id = r.registerClass(name.get(), 8, countingDeleter);
    std::strcpy(name.get(), "echo");
    codes[0] = MacroInt;
    codes[1] = MacroText;
    codes[2] = MacroConstPointer;
    r.registerFunction(name.get(), MacroText, 3, codes.get(), echoAll, record(r));
    std::strcpy(name.get(), "poke");
    r.registerMethod(id, name.get(), MacroVoid, 1, codes.get(), echoAll, record(r), false);
    // The method and constructor reuse the same codes array; their counts of 1 and 2 limit how
    // many codes each keeps, as the expected "(2)" and "(2,5)" show.
    r.registerConstructor(id, 2, codes.get(), echoAll, record(r));
    // The caller's buffers are overwritten, then freed.
    std::memset(name.get(), 'X', 15);
    std::memset(text.get(), 'Y', 15);
    // Had the registry kept the caller's pointer, these doubles or the freed memory would show up
    // in describe below.
    codes[0] = codes[1] = codes[2] = MacroDouble;
    name.reset();
    text.reset();
    codes.reset();

    // Registrations are listed in the order the calls were made, the class before the members that
    // name it.
    ASSERT_EQ(r.registrations().size(), 5u);
    EXPECT_EQ(r.registrations()[0].describe(), "macro ANSWER 42");
    EXPECT_EQ(r.registrations()[1].describe(), "class Thing 8");
    EXPECT_EQ(r.registrations()[2].describe(), "function echo 5(2,5,7)");
    EXPECT_EQ(r.registrations()[3].describe(), "method Thing poke 0(2)");
    EXPECT_EQ(r.registrations()[4].describe(), "constructor Thing (2,5)");
    EXPECT_EQ(r.macro("ANSWER")->text, "42");
}

TEST(StandinRegistryTest, FramesCarryEveryTypeCodeMissingAndThrowingArguments)
{
    MacroRegistryStandin r;
    const MacroTypeCode codes[] = {MacroInt, MacroInt64, MacroDouble, MacroText, MacroPointer, MacroConstPointer};
    r.registerFunction("echo", MacroText, 6, codes, echoAll, record(r));
    int x = 0;
    const Registration &echo = *r.function("echo");
    // 1LL << 40 is 1099511627776, so index 1 is read through argInt64; std::to_string prints 0.5
    // as "0.500000".
    CallResult res = r.call(echo, {MacroValue::ofInt(-7), MacroValue::ofInt(1LL << 40), MacroValue::ofDouble(0.5),
                                   MacroValue::ofText("hi"), MacroValue::ofPointer(&x), MacroValue::ofPointer(&x)});
    EXPECT_TRUE(res.faults.empty());
    EXPECT_EQ(res.only().text, "-7;1099511627776;0.500000;hi;ptr;ptr;");
    // argumentsRead lists each index in the order echoAll read it.
    EXPECT_EQ(res.argumentsRead, (std::vector<int>{0, 1, 2, 3, 4, 5}));

    // Missing values read as zero, a null text and a null pointer, and the call still completes
    // with a result.
    res = r.call(echo, std::vector<MacroValue>(6, MacroValue::missing()));
    EXPECT_EQ(res.only().text, "0;0;0.000000;(null);nullptr;nullptr;");

    std::vector<MacroValue> args(6, MacroValue::ofInt(1));
    // Reading index 3 raises the exception, so echoAll never reaches returnString and no return is
    // recorded.
    args[3] = MacroValue::throwing();
    res = r.call(echo, args);
    ASSERT_TRUE(res.exception);
    EXPECT_EQ(*res.exception, "argument 3 cannot be read");
    EXPECT_TRUE(res.returns.empty());
}

TEST(StandinRegistryTest, ReportsMisuseOfAFrame)
{
    MacroRegistryStandin r;
    const MacroTypeCode codes[] = {MacroDouble};
    r.registerFunction("twice", MacroInt, 0, nullptr, returnTwice, record(r));
    r.registerFunction("short", MacroText, 1, codes, echoAll, record(r));
    CallResult res = r.call(*r.function("twice"), {});
    EXPECT_EQ(res.faults, std::vector<std::string>{"a second return operation"});
    // A text result delivered for an int function.
    r.registerFunction("mismatch", MacroInt, 1, codes, echoAll, record(r));
    res = r.call(*r.function("mismatch"), {MacroValue::ofDouble(1)});
    ASSERT_EQ(res.faults.size(), 1u);
    EXPECT_EQ(res.faults[0], "return operation does not match result type 2");
    // A frame with fewer arguments than parameters, and a read beyond them.
    res = r.call(*r.function("short"), {});
    // Two faults: the frame holds no argument for the one parameter, and echoAll still reads index
    // 0.
    EXPECT_EQ(res.faults.size(), 2u);
}

TEST(StandinRegistryTest, OwnsHandedOverObjectsUntilItFreesThem)
{
    deleted = 0;
    {
        MacroRegistryStandin r;
        const int id = r.registerClass("Thing", 8, countingDeleter);
        // Captureless, so the lambda converts to the trampoline's function pointer type; each call
        // hands a fresh 8-byte object to the registry with the constructor's classId.
        r.registerConstructor(id, 0, nullptr, [](MacroCallFrame *frame) {
            auto *registry = static_cast<MacroRegistry *>(frame->record);
            const int classId = static_cast<StandinFrame *>(frame)->callee->classId;
            registry->returnObject(frame, std::calloc(1, 8), classId, 1);
        }, record(r));
        const Registration &ctor = *r.constructors(id).at(0);
        void *first = r.call(ctor, {}).only().pointer;
        r.call(ctor, {});
        EXPECT_EQ(r.ownedObjects(), 2u);
        EXPECT_TRUE(r.release(first));
        // A pointer already released is no longer owned, so the second release fails and the
        // deleter is not called again.
        EXPECT_FALSE(r.release(first));
        EXPECT_EQ(deleted, 1);
    }
    // Destroying the registry frees the object still owned, bringing the count to 2.
    EXPECT_EQ(deleted, 2);
}

TEST(StandinRegistryTest, EncodedCallsOnAnEmptyRegistryDoNothing)
{
    MacroRegistryStandin r;
    const std::uint8_t bytes[] = {1, 2, 3};
    // With nothing registered, neither these bytes nor a null, zero-length buffer run anything.
    EXPECT_FALSE(runEncodedCall(r, bytes, sizeof bytes).ran);
    EXPECT_FALSE(runEncodedCall(r, nullptr, 0).ran);
}

} // namespace
