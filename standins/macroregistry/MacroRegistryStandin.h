// The host's macro registry as a stand-in: keeps copies of every registration in order, builds call
// frames from typed argument values, and records what a trampoline does with a frame (arguments
// read, the object asked for, every return operation, misuse). Objects handed over by returnObject
// are owned by the registry and freed through their class's deleter.
#pragma once

#include <MacroRegistry.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace macrohost {

enum class RegistrationKind { Macro, Class, Constructor, Method, Function };

// One registration, as copied when it was made.
struct Registration
{
    RegistrationKind kind = RegistrationKind::Macro;
    std::string name;      // macro, class, method or function name; empty for a constructor
    std::string text;      // a macro's replacement text
    std::string className; // constructors and methods: their class's name
    int classId = 0;       // a class's own id; the class of a constructor or method
    int objectSize = 0;    // classes
    MacroDeleter deleter = nullptr;
    MacroTypeCode result = MacroVoid;
    std::vector<MacroTypeCode> parameters;
    MacroTrampoline trampoline = nullptr;
    void *record = nullptr;
    bool flag = false;     // registerMethod's flag

    // One line: "macro EOF -1", "class tm 56", "constructor Counter (2)", "method tm tm_sec 2()",
    // "function fopen 6(5,5)".
    std::string describe() const;
};

// Raised by an argument read that a value asks to fail.
struct MacroArgumentError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// One argument of a call. The accessor the trampoline uses must match the callee's type code.
struct MacroValue
{
    enum class State { Present, Missing, Throws };
    State state = State::Present;
    std::int64_t integer = 0;
    double real = 0;
    std::optional<std::string> text;
    void *pointer = nullptr;

    static MacroValue ofInt(std::int64_t v);
    static MacroValue ofDouble(double v);
    static MacroValue ofText(std::string v);
    static MacroValue ofPointer(const void *p);
    static MacroValue missing();  // reads give 0, null text or null pointer
    static MacroValue throwing(); // reads throw MacroArgumentError
};

enum class ReturnOp { Void, Int, Int64, Double, Bool, String, Pointer, Object };

struct ReturnEvent
{
    ReturnOp op = ReturnOp::Void;
    std::int64_t integer = 0; // Int, Int64, Bool
    double real = 0;
    std::optional<std::string> text; // String, copied; nullopt for a null text
    const char *rawText = nullptr;   // where the binding's text lay (its buffer), for tests
    void *pointer = nullptr;         // Pointer, Object
    int classId = 0;                 // Object
    int owned = 0;                   // Object
};

// What one call did.
struct CallResult
{
    std::vector<ReturnEvent> returns;
    std::vector<int> argumentsRead; // indices, in the order read
    bool askedForObject = false;
    std::vector<std::string> faults; // the binding misused the frame
    std::optional<std::string> exception; // what escaped the trampoline

    void clear();
    // The single return event; a fault when there is not exactly one.
    const ReturnEvent &only() const;
};

class MacroRegistryStandin;

// A call frame as the stand-in builds it: the record first, as the host's frames have it.
struct StandinFrame : MacroCallFrame
{
    MacroRegistryStandin *registry = nullptr;
    const Registration *callee = nullptr;
    std::vector<MacroValue> args;
    void *self = nullptr;
    bool objectMissing = false; // thisObject answered null
    CallResult result;
};

class MacroRegistryStandin : public MacroRegistry
{
public:
    MacroRegistryStandin() = default;
    ~MacroRegistryStandin() override; // frees the objects handed over
    MacroRegistryStandin(const MacroRegistryStandin &) = delete;
    MacroRegistryStandin &operator=(const MacroRegistryStandin &) = delete;

    const std::deque<Registration> &registrations() const { return m_registrations; }
    // The first function, method of classId, class or macro of that name; null when none.
    const Registration *function(const std::string &name) const;
    const Registration *method(int classId, const std::string &name, int nth = 0) const;
    const Registration *classNamed(const std::string &name) const;
    const Registration *macro(const std::string &name) const;
    // The constructors of classId in registration order.
    std::vector<const Registration *> constructors(int classId) const;

    // Calls callee's trampoline with a frame of args (and self for a method). Exceptions are caught
    // and recorded.
    CallResult call(const Registration &callee, std::vector<MacroValue> args, void *self = nullptr);

    // A frame built once and run many times (benchmarks, threads); run clears its result first.
    StandinFrame frame(const Registration &callee, std::vector<MacroValue> args, void *self = nullptr);
    const CallResult &run(StandinFrame &frame);

    // Objects handed over by returnObject and not yet released.
    std::size_t ownedObjects() const;
    // Frees object through its class's deleter; false when the registry does not own it.
    bool release(void *object);
    void releaseAll();

    // MacroRegistry
    void defineMacro(const char *name, const char *text) override;
    int registerClass(const char *name, int objectSize, MacroDeleter deleter) override;
    void registerConstructor(int classId, int argCount, const MacroTypeCode *argTypes,
                             MacroTrampoline trampoline, void *record) override;
    void registerMethod(int classId, const char *name, MacroTypeCode resultType, int argCount,
                        const MacroTypeCode *argTypes, MacroTrampoline trampoline, void *record,
                        bool flag) override;
    void registerFunction(const char *name, MacroTypeCode resultType, int argCount, const MacroTypeCode *argTypes,
                          MacroTrampoline trampoline, void *record) override;
    void reservedSlot6() override {}
    void reservedSlot7() override {}
    int argInt(MacroCallFrame *frame, int index) override;
    std::int64_t argInt64(MacroCallFrame *frame, int index) override;
    double argDouble(MacroCallFrame *frame, int index) override;
    void reservedSlot11() override {}
    const char *argString(MacroCallFrame *frame, int index) override;
    void *argPointer(MacroCallFrame *frame, int index) override;
    void *thisObject(MacroCallFrame *frame) override;
    void returnVoid(MacroCallFrame *frame) override;
    void returnInt(MacroCallFrame *frame, int value) override;
    void returnInt64(MacroCallFrame *frame, std::int64_t value) override;
    void returnDouble(MacroCallFrame *frame, double value) override;
    void returnBool(MacroCallFrame *frame, bool value) override;
    void returnString(MacroCallFrame *frame, const char *text) override;
    void returnPointer(MacroCallFrame *frame, void *pointer) override;
    void returnObject(MacroCallFrame *frame, void *object, int classId, int owned) override;

private:
    struct Owned
    {
        void *object;
        MacroDeleter deleter;
    };

    const Registration *classById(int classId) const;
    void addCallable(Registration r, int argCount, const MacroTypeCode *argTypes);
    const MacroValue *argument(MacroCallFrame *frame, int index, MacroTypeCode expected, const char *op);
    void deliver(MacroCallFrame *frame, ReturnEvent event);

    std::deque<Registration> m_registrations; // stable addresses: frames point into it
    int m_nextClassId = 1;
    mutable std::mutex m_ownedMutex; // trampolines may run on several threads at once
    std::vector<Owned> m_owned;
};

} // namespace macrohost
