// The macro registry stand-in: registrations, frames and the recording of what trampolines do.
#include "MacroRegistryStandin.h"

#include <algorithm>
#include <utility>

namespace macrohost {

namespace {

// Gives the first word of describe(); "?" appears only for a value outside the enum.
const char *kindName(RegistrationKind kind)
{
    switch (kind) {
    case RegistrationKind::Macro: return "macro";
    case RegistrationKind::Class: return "class";
    case RegistrationKind::Constructor: return "constructor";
    case RegistrationKind::Method: return "method";
    case RegistrationKind::Function: return "function";
    }
    return "?";
}

// For example, codes {5,5} give "(5,5)" and no codes give "()".
std::string codeList(const std::vector<MacroTypeCode> &codes)
{
    std::string s = "(";
    for (std::size_t i = 0; i < codes.size(); ++i)
        s += (i ? "," : "") + std::to_string(codes[i]);
    return s + ")";
}

// The return operation that ends a call of a callee with this result type.
ReturnOp returnOpOf(MacroTypeCode code)
{
    // deliver compares the return a trampoline makes against this mapping. A code outside the
    // switch maps to Void, so such a callee passes only with returnVoid.
    switch (code) {
    case MacroVoid: return ReturnOp::Void;
    case MacroBool: return ReturnOp::Bool;
    case MacroInt: return ReturnOp::Int;
    case MacroInt64: return ReturnOp::Int64;
    case MacroDouble: return ReturnOp::Double;
    case MacroText: return ReturnOp::String;
    case MacroPointer:
    case MacroConstPointer: return ReturnOp::Pointer;
    }
    return ReturnOp::Void;
}

ReturnEvent eventOf(ReturnOp op)
{
    ReturnEvent e;
    e.op = op;
    return e;
}

// The cast is valid only for frames this registry built. Every frame a trampoline receives through
// call or run is a StandinFrame.
StandinFrame &standin(MacroCallFrame *frame) { return *static_cast<StandinFrame *>(frame); }

} // namespace

// Constructors print their class name because registerConstructor gives them no name of their own.
std::string Registration::describe() const
{
    std::string s = kindName(kind);
    switch (kind) {
    case RegistrationKind::Macro: return s + " " + name + " " + text;
    case RegistrationKind::Class: return s + " " + name + " " + std::to_string(objectSize);
    case RegistrationKind::Constructor: return s + " " + className + " " + codeList(parameters);
    case RegistrationKind::Method:
        return s + " " + className + " " + name + " " + std::to_string(result) + codeList(parameters) +
               (flag ? " flag" : "");
    case RegistrationKind::Function: return s + " " + name + " " + std::to_string(result) + codeList(parameters);
    }
    return s;
}

// Fills both integer and real, so ofInt(3) also carries 3.0 for a double read.
MacroValue MacroValue::ofInt(std::int64_t v)
{
    MacroValue m;
    m.integer = v;
    m.real = static_cast<double>(v);
    return m;
}

// integer stays 0, so reading this value as an int gives 0.
MacroValue MacroValue::ofDouble(double v)
{
    MacroValue m;
    m.real = v;
    return m;
}

// text is set even when empty, so argString gives "" for ofText("") but null for a value with no
// text.
MacroValue MacroValue::ofText(std::string v)
{
    MacroValue m;
    m.text = std::move(v);
    return m;
}

MacroValue MacroValue::ofPointer(const void *p)
{
    MacroValue m;
    m.pointer = const_cast<void *>(p);
    return m;
}

MacroValue MacroValue::missing()
{
    MacroValue m;
    m.state = State::Missing;
    return m;
}

MacroValue MacroValue::throwing()
{
    MacroValue m;
    m.state = State::Throws;
    return m;
}

// Resets every recorded field so a frame that runs again starts from an empty record.
void CallResult::clear()
{
    returns.clear();
    argumentsRead.clear();
    askedForObject = false;
    faults.clear();
    exception.reset();
}

// none is a default Void event, so zero returns or several returns both look like a void return.
// Callers must check returns.size() to tell these cases apart.
const ReturnEvent &CallResult::only() const
{
    static const ReturnEvent none{};
    return returns.size() == 1 ? returns.front() : none;
}

// Frees every object still owned when the registry is destroyed.
MacroRegistryStandin::~MacroRegistryStandin() { releaseAll(); }

// ---- lookups ----

const Registration *MacroRegistryStandin::function(const std::string &name) const
{
    // Each lookup scans in registration order, so the first match wins.
    for (const Registration &r : m_registrations)
        if (r.kind == RegistrationKind::Function && r.name == name)
            return &r;
    return nullptr;
}

const Registration *MacroRegistryStandin::method(int classId, const std::string &name, int nth) const
{
    // nth counts down only on matches, so nth 1 gives the second method of that name in classId.
    for (const Registration &r : m_registrations)
        if (r.kind == RegistrationKind::Method && r.classId == classId && r.name == name && nth-- == 0)
            return &r;
    return nullptr;
}

const Registration *MacroRegistryStandin::classNamed(const std::string &name) const
{
    for (const Registration &r : m_registrations)
        if (r.kind == RegistrationKind::Class && r.name == name)
            return &r;
    return nullptr;
}

const Registration *MacroRegistryStandin::macro(const std::string &name) const
{
    for (const Registration &r : m_registrations)
        if (r.kind == RegistrationKind::Macro && r.name == name)
            return &r;
    return nullptr;
}

std::vector<const Registration *> MacroRegistryStandin::constructors(int classId) const
{
    std::vector<const Registration *> found;
    for (const Registration &r : m_registrations)
        if (r.kind == RegistrationKind::Constructor && r.classId == classId)
            found.push_back(&r);
    return found;
}

const Registration *MacroRegistryStandin::classById(int classId) const
{
    for (const Registration &r : m_registrations)
        if (r.kind == RegistrationKind::Class && r.classId == classId)
            return &r;
    return nullptr;
}

// ---- registration: everything the caller passes is copied ----

void MacroRegistryStandin::defineMacro(const char *name, const char *text)
{
    // A null name or text becomes an empty string. Every string is copied, so the binding may
    // reuse its buffers afterwards.
    Registration r;
    r.kind = RegistrationKind::Macro;
    r.name = name ? name : "";
    r.text = text ? text : "";
    m_registrations.push_back(std::move(r));
}

int MacroRegistryStandin::registerClass(const char *name, int objectSize, MacroDeleter deleter)
{
    Registration r;
    r.kind = RegistrationKind::Class;
    r.name = name ? name : "";
    // Class ids start at 1 and grow by one per class, so id 0 never names a class.
    r.classId = m_nextClassId++;
    r.objectSize = objectSize;
    r.deleter = deleter;
    m_registrations.push_back(std::move(r));
    // A deque keeps earlier elements at their addresses when pushing, which the Registration
    // pointers held by frames and lookups rely on.
    return m_registrations.back().classId;
}

void MacroRegistryStandin::addCallable(Registration r, int argCount, const MacroTypeCode *argTypes)
{
    // Parameters are copied only when argCount > 0 and argTypes is non-null. Otherwise the callee
    // registers with no parameters.
    if (argCount > 0 && argTypes)
        r.parameters.assign(argTypes, argTypes + argCount);
    // className fills only if the class was registered earlier. Functions carry classId 0, which
    // no class has, so theirs stays empty.
    if (const Registration *c = classById(r.classId))
        r.className = c->name;
    m_registrations.push_back(std::move(r));
}

void MacroRegistryStandin::registerConstructor(int classId, int argCount, const MacroTypeCode *argTypes,
                                               MacroTrampoline trampoline, void *record)
{
    Registration r;
    r.kind = RegistrationKind::Constructor;
    r.classId = classId;
    r.trampoline = trampoline;
    r.record = record;
    addCallable(std::move(r), argCount, argTypes);
}

void MacroRegistryStandin::registerMethod(int classId, const char *name, MacroTypeCode resultType, int argCount,
                                          const MacroTypeCode *argTypes, MacroTrampoline trampoline, void *record,
                                          bool flag)
{
    Registration r;
    r.kind = RegistrationKind::Method;
    r.classId = classId;
    r.name = name ? name : "";
    r.result = resultType;
    r.trampoline = trampoline;
    r.record = record;
    r.flag = flag;
    addCallable(std::move(r), argCount, argTypes);
}

void MacroRegistryStandin::registerFunction(const char *name, MacroTypeCode resultType, int argCount,
                                            const MacroTypeCode *argTypes, MacroTrampoline trampoline,
                                            void *record)
{
    Registration r;
    r.kind = RegistrationKind::Function;
    r.name = name ? name : "";
    r.result = resultType;
    r.trampoline = trampoline;
    r.record = record;
    addCallable(std::move(r), argCount, argTypes);
}

// ---- calls ----

StandinFrame MacroRegistryStandin::frame(const Registration &callee, std::vector<MacroValue> args, void *self)
{
    // The frame points at callee and this registry, so it must not outlive either.
    StandinFrame f;
    f.record = callee.record;
    f.registry = this;
    f.callee = &callee;
    f.args = std::move(args);
    f.self = self;
    return f;
}

const CallResult &MacroRegistryStandin::run(StandinFrame &f)
{
    // Clearing first makes each run of a reused frame independent of the last. objectMissing is
    // reset too, because deliver reads it.
    f.result.clear();
    f.objectMissing = false;
    // A count mismatch is recorded, but the trampoline still runs. Reads beyond either size are
    // then caught in argument().
    if (f.args.size() != f.callee->parameters.size())
        f.result.faults.push_back("frame has " + std::to_string(f.args.size()) + " arguments for " +
                                  std::to_string(f.callee->parameters.size()) + " parameters");
    // A MacroArgumentError from a throwing argument lands in exception like any other exception.
    // Returns delivered before the throw stay recorded.
    try {
        f.callee->trampoline(&f);
    } catch (const std::exception &e) {
        f.result.exception = e.what();
    } catch (...) {
        f.result.exception = "unknown exception";
    }
    return f.result;
}

// The frame lives only for this call, so args and self need to last only until it returns.
CallResult MacroRegistryStandin::call(const Registration &callee, std::vector<MacroValue> args, void *self)
{
    StandinFrame f = frame(callee, std::move(args), self);
    run(f);
    return std::move(f.result);
}

// Checks a read against the callee's parameters; null when there is no value to give.
const MacroValue *MacroRegistryStandin::argument(MacroCallFrame *frame, int index, MacroTypeCode expected,
                                                 const char *op)
{
    // Every read is logged first, even one that is out of range or of the wrong type.
    StandinFrame &f = standin(frame);
    f.result.argumentsRead.push_back(index);
    const auto &params = f.callee->parameters;
    // The index is checked against both parameters and args, because a frame may carry a different
    // number of each.
    if (index < 0 || static_cast<std::size_t>(index) >= params.size() ||
        static_cast<std::size_t>(index) >= f.args.size()) {
        f.result.faults.push_back(std::string(op) + " of argument " + std::to_string(index) + " out of range");
        return nullptr;
    }
    const MacroTypeCode code = params[index];
    // A type mismatch is recorded as a fault, but the value is still given. argPointer also
    // accepts a MacroConstPointer parameter. For example, argInt on a MacroInt64 parameter records
    // a fault and still returns the stored integer narrowed.
    const bool fits = code == expected || (expected == MacroPointer && code == MacroConstPointer);
    if (!fits)
        f.result.faults.push_back(std::string(op) + " of argument " + std::to_string(index) + " of type " +
                                  std::to_string(code));
    const MacroValue &v = f.args[index];
    // The read is already logged when this throws, so argumentsRead includes the failed index.
    if (v.state == MacroValue::State::Throws)
        throw MacroArgumentError("argument " + std::to_string(index) + " cannot be read");
    return v.state == MacroValue::State::Missing ? nullptr : &v;
}

int MacroRegistryStandin::argInt(MacroCallFrame *frame, int index)
{
    const MacroValue *v = argument(frame, index, MacroInt, "argInt");
    return v ? static_cast<int>(v->integer) : 0;
}

std::int64_t MacroRegistryStandin::argInt64(MacroCallFrame *frame, int index)
{
    const MacroValue *v = argument(frame, index, MacroInt64, "argInt64");
    return v ? v->integer : 0;
}

double MacroRegistryStandin::argDouble(MacroCallFrame *frame, int index)
{
    const MacroValue *v = argument(frame, index, MacroDouble, "argDouble");
    return v ? v->real : 0.0;
}

const char *MacroRegistryStandin::argString(MacroCallFrame *frame, int index)
{
    const MacroValue *v = argument(frame, index, MacroText, "argString");
    // Returns null both for a missing argument and for a value without text, such as an ofInt
    // value read as a string.
    return v && v->text ? v->text->c_str() : nullptr;
}

void *MacroRegistryStandin::argPointer(MacroCallFrame *frame, int index)
{
    const MacroValue *v = argument(frame, index, MacroPointer, "argPointer");
    return v ? v->pointer : nullptr;
}

void *MacroRegistryStandin::thisObject(MacroCallFrame *frame)
{
    StandinFrame &f = standin(frame);
    f.result.askedForObject = true;
    if (f.callee->kind != RegistrationKind::Method)
        f.result.faults.push_back("thisObject asked outside a method");
    // Recorded so deliver can accept returnVoid from a method whose object was null.
    f.objectMissing = f.self == nullptr;
    return f.self;
}

void MacroRegistryStandin::deliver(MacroCallFrame *frame, ReturnEvent event)
{
    StandinFrame &f = standin(frame);
    const Registration &callee = *f.callee;
    // A second return is a fault but is still appended, so returns keeps every event in order.
    if (!f.result.returns.empty())
        f.result.faults.push_back("a second return operation");
    if (callee.kind == RegistrationKind::Constructor) {
        // A constructor must end with exactly one kind of return: an object whose classId is its
        // own class, with owned equal to 1.
        if (event.op != ReturnOp::Object || event.classId != callee.classId || event.owned != 1)
            f.result.faults.push_back("a constructor must end with returnObject of its class, owned");
    } else {
        // A method that got null from thisObject may end with returnVoid whatever its result type.
        // For example, an int-returning method with no object that calls returnVoid records no
        // fault.
        const bool voidWithoutObject = f.objectMissing && event.op == ReturnOp::Void;
        if (event.op != returnOpOf(callee.result) && !voidWithoutObject)
            f.result.faults.push_back("return operation does not match result type " +
                                      std::to_string(callee.result));
    }
    f.result.returns.push_back(std::move(event));
}

void MacroRegistryStandin::returnVoid(MacroCallFrame *frame) { deliver(frame, eventOf(ReturnOp::Void)); }

void MacroRegistryStandin::returnInt(MacroCallFrame *frame, int value)
{
    ReturnEvent e = eventOf(ReturnOp::Int);
    e.integer = value;
    deliver(frame, std::move(e));
}

void MacroRegistryStandin::returnInt64(MacroCallFrame *frame, std::int64_t value)
{
    ReturnEvent e = eventOf(ReturnOp::Int64);
    e.integer = value;
    deliver(frame, std::move(e));
}

void MacroRegistryStandin::returnDouble(MacroCallFrame *frame, double value)
{
    ReturnEvent e = eventOf(ReturnOp::Double);
    e.real = value;
    deliver(frame, std::move(e));
}

void MacroRegistryStandin::returnBool(MacroCallFrame *frame, bool value)
{
    ReturnEvent e = eventOf(ReturnOp::Bool);
    e.integer = value;
    // The bool is stored as 0 or 1 in integer.
    deliver(frame, std::move(e));
}

void MacroRegistryStandin::returnString(MacroCallFrame *frame, const char *text)
{
    ReturnEvent e = eventOf(ReturnOp::String);
    e.rawText = text;
    // A null text leaves text as nullopt, while rawText keeps the pointer.
    if (text)
        e.text = text; // copied: the binding's buffer changes with its next call
    deliver(frame, std::move(e));
}

void MacroRegistryStandin::returnPointer(MacroCallFrame *frame, void *pointer)
{
    ReturnEvent e = eventOf(ReturnOp::Pointer);
    e.pointer = pointer;
    deliver(frame, std::move(e));
}

void MacroRegistryStandin::returnObject(MacroCallFrame *frame, void *object, int classId, int owned)
{
    ReturnEvent e = eventOf(ReturnOp::Object);
    e.pointer = object;
    e.classId = classId;
    e.owned = owned;
    // The object is taken into ownership only when its class is known, has a deleter, and the
    // pointer is non-null. A null object is still delivered but not kept.
    const Registration *cls = classById(classId);
    if (!cls || !cls->deleter)
        standin(frame).result.faults.push_back("returnObject of an unknown class " + std::to_string(classId));
    else if (object) {
        // m_owned is shared by every frame, and trampolines may return objects from several
        // threads.
        std::lock_guard<std::mutex> lock(m_ownedMutex);
        m_owned.push_back({object, cls->deleter});
    }
    deliver(frame, std::move(e));
}

// ---- owned objects ----

std::size_t MacroRegistryStandin::ownedObjects() const
{
    std::lock_guard<std::mutex> lock(m_ownedMutex);
    return m_owned.size();
}

bool MacroRegistryStandin::release(void *object)
{
    // The deleter runs after the lock is dropped. A deleter that calls back into release would
    // otherwise deadlock on the non-recursive mutex.
    Owned found{};
    {
        std::lock_guard<std::mutex> lock(m_ownedMutex);
        // Only the first entry for object is removed, so an object handed over twice needs two
        // releases.
        auto it = std::find_if(m_owned.begin(), m_owned.end(), [&](const Owned &o) { return o.object == object; });
        if (it == m_owned.end())
            return false;
        found = *it;
        m_owned.erase(it);
    }
    found.deleter(found.object);
    return true;
}

void MacroRegistryStandin::releaseAll()
{
    // Swapping under the lock empties the list before any deleter runs. Objects handed over while
    // the deleters run are kept for a later release.
    std::vector<Owned> all;
    {
        std::lock_guard<std::mutex> lock(m_ownedMutex);
        all.swap(m_owned);
    }
    for (const Owned &o : all)
        o.deleter(o.object);
}

} // namespace macrohost
