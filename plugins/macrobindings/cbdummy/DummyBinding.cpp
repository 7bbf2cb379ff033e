// cbdummy: the example binding, one of each kind of registration: a function, a class with two
// constructors, methods with and without a result, and an int field.
#include "BindingTables.h"

#include <cstddef>

namespace {

struct Counter
{
    int n_;
};

// Wraps at 32 bits: unsigned arithmetic has no overflow.
int plus(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b)); }

void counterFromValue(Counter *counter, int value) { counter->n_ = value; }
int counterGet(Counter *counter) { return counter->n_; }
void counterSet(Counter *counter, int value) { counter->n_ = value; }

} // namespace

const BindingTable &dummyBinding()
{
    static const BindingTable table{
        {"dummybind.h"},
        {
            function<plus>("plus"),
            boundClass<Counter>("Counter"),
            constructor<Counter>(),
            constructor<Counter, counterFromValue>(),
            method<counterGet>("get"),
            method<counterSet>("set"),
            PLANDREL_INT_FIELD(Counter, n_),
        }};
    return table;
}
