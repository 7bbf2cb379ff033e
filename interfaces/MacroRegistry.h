// The host macro interpreter's registry as the binding plug-ins see it: what they register (macros,
// classes, constructors, methods, functions) and how their trampolines read a call's arguments and
// deliver its result. The host implements it; virtual operations keep the host's slot order.
#pragma once

#include <cstdint>

// Type of a parameter or result as the registry knows it.
enum MacroTypeCode : int {
    MacroVoid = 0,         // results only
    MacroBool = 1,
    MacroInt = 2,          // 32-bit
    MacroInt64 = 3,
    MacroDouble = 4,
    MacroText = 5,         // const char*
    MacroPointer = 6,
    MacroConstPointer = 7  // pointer to constant data or to an object of a registered class
};

// The host's record of one call. Only the first member is known to the bindings: the record pointer
// handed over with the callee's registration. The host's own data follows it.
struct MacroCallFrame
{
    void *record;
};

using MacroTrampoline = void (*)(MacroCallFrame *frame);

// Frees an object of a registered class.
using MacroDeleter = void (*)(void *object);

// Names, texts and type-code arrays passed in live only during the call: the registry copies what it
// keeps. Argument indices count from 0. Any operation may throw; bindings let it pass.
class MacroRegistry
{
public:
    virtual ~MacroRegistry() = default;

    virtual void defineMacro(const char *name, const char *text) = 0;
    // Returns the class id used by the class's constructors, methods and returnObject.
    virtual int registerClass(const char *name, int objectSize, MacroDeleter deleter) = 0;
    // argTypes is null when argCount is 0.
    virtual void registerConstructor(int classId, int argCount, const MacroTypeCode *argTypes,
                                     MacroTrampoline trampoline, void *record) = 0;
    virtual void registerMethod(int classId, const char *name, MacroTypeCode resultType, int argCount,
                                const MacroTypeCode *argTypes, MacroTrampoline trampoline, void *record,
                                bool flag) = 0;
    virtual void registerFunction(const char *name, MacroTypeCode resultType, int argCount,
                                  const MacroTypeCode *argTypes, MacroTrampoline trampoline,
                                  void *record) = 0;
    // Host-side slots that no binding calls; declared to keep the slot order.
    virtual void reservedSlot6() = 0;
    virtual void reservedSlot7() = 0;

    virtual int argInt(MacroCallFrame *frame, int index) = 0;
    virtual std::int64_t argInt64(MacroCallFrame *frame, int index) = 0;
    virtual double argDouble(MacroCallFrame *frame, int index) = 0;
    virtual void reservedSlot11() = 0;
    // Null when the argument is missing.
    virtual const char *argString(MacroCallFrame *frame, int index) = 0;
    // For type codes 6 and 7.
    virtual void *argPointer(MacroCallFrame *frame, int index) = 0;
    // The object a method is called on; null when none.
    virtual void *thisObject(MacroCallFrame *frame) = 0;

    virtual void returnVoid(MacroCallFrame *frame) = 0;
    virtual void returnInt(MacroCallFrame *frame, int value) = 0;
    virtual void returnInt64(MacroCallFrame *frame, std::int64_t value) = 0;
    virtual void returnDouble(MacroCallFrame *frame, double value) = 0;
    virtual void returnBool(MacroCallFrame *frame, bool value) = 0;
    // The registry copies text; it may be null.
    virtual void returnString(MacroCallFrame *frame, const char *text) = 0;
    virtual void returnPointer(MacroCallFrame *frame, void *pointer) = 0;
    // Hands over object, allocated with the class's size, to be freed through the class's deleter.
    virtual void returnObject(MacroCallFrame *frame, void *object, int classId, int owned) = 0;
};
