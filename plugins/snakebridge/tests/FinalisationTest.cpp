// An owned object that a script still holds when the interpreter is finalised is freed then, exactly
// once, through the deleter the host table held when it was made; one dropped early was freed at once.
#include "../binding/Binder.h"
#include "../decl/classes/layerTranslator.h"

#include <pybind11/embed.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace py = pybind11;

namespace {

int tables[3];
int made = 0;
std::vector<void *> freed;

void *createTable() { return &tables[made++]; }
void deleteTable(void *table) { freed.push_back(table); }

} // namespace

SB_REGISTER_HOST_CLASS(layerTranslator)

PYBIND11_EMBEDDED_MODULE(finalisation, m) { sb::registerHostClass<sb::kind::layerTranslator>(m); }

TEST(Finalisation, OwnedObjectsStillHeldAreFreedOnceWhenTheInterpreterEnds)
{
    HostApiTable table{};
    table.slot[876] = reinterpret_cast<HostApiFunction>(&createTable);
    table.slot[877] = reinterpret_cast<HostApiFunction>(&deleteTable);
    sb::setHostApi(&table);
    {
        py::scoped_interpreter interpreter;
        py::exec("import finalisation as F\n"
                 "kept = F.layerTranslator()\n"
                 "dropped = F.layerTranslator()\n"
                 "held = [F.layerTranslator()]\n"
                 "del dropped\n");
        EXPECT_EQ(made, 3);
        EXPECT_EQ(freed, std::vector<void *>{&tables[1]});
    }
    std::vector<void *> sorted = freed;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<void *>{&tables[0], &tables[1], &tables[2]}));
    sb::setHostApi(nullptr);
}
