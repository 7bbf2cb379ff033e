// The call frames of the nine C-library binding tables as the macro interpreter hands them over:
// the input picks a constructor, method or function and gives each argument (present, missing, or
// a read that throws); pointers only ever point into memory the runner owns (EncodedCall.h).
#include "FuzzTarget.h"

#include "BindingTables.h"
#include "EncodedCall.h"

namespace {

// Every table registered once, as the host registers the loaded plug-ins (records live for the process).
macrohost::MacroRegistryStandin &registry()
{
    static macrohost::MacroRegistryStandin *r = [] {
        auto *registry = new macrohost::MacroRegistryStandin;
        for (const BindingTable *table : {&stdioBinding(), &mathBinding(), &timeBinding(), &ctypeBinding(),
                                          &cstringBinding(), &dummyBinding(), &stdlibBinding(), &errnoBinding(),
                                          &stdintBinding()})
            registerBindingTable(registry, *table);
        return registry;
    }();
    return *r;
}

} // namespace

PLANDREL_FUZZ_TARGET(macroFrames)
{
    const macrohost::EncodedCallOutcome outcome = macrohost::runEncodedCall(registry(), data, size);
    if (!outcome.ran)
        return 0;
    // The frame rules: no misuse of the frame, at most one return; a call that did not throw ends with
    // exactly one return unless it is a method called without its object.
    const macrohost::CallResult &r = outcome.result;
    if (!r.faults.empty())
        std::fprintf(stderr, "%s: %s\n", outcome.callee.c_str(), r.faults.front().c_str());
    FUZZ_CHECK(r.faults.empty());
    FUZZ_CHECK(r.returns.size() <= 1);
    FUZZ_CHECK(r.exception || outcome.callee.rfind("method", 0) == 0 || r.returns.size() == 1);
    return 0;
}
