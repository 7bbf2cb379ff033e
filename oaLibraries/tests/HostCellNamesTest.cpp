// Host cell names: the names handed out, and the cell view a later save means by one.
#include <oaLibraries/HostCellNames.h>

#include <gtest/gtest.h>

namespace {

// The names a session handed out: top library w's cell pc (views layout and lay2), its cell pc_lay2,
// inv of two libraries, a cell of another library under top library w, a parameterised variant.
HostCellNames sessionNames()
{
    HostCellNames names;
    EXPECT_EQ(names.claim("pc_lay2", HostCellNames::identity("w", "pc", "lay2")), "pc_lay2");
    EXPECT_EQ(names.claim("pc_lay2", HostCellNames::identity("w", "pc_lay2", "layout")), "pc_lay2#2");
    EXPECT_EQ(names.claim("pc", HostCellNames::identity("w", "pc", "layout")), "pc");
    EXPECT_EQ(names.claim("inv", HostCellNames::identity("libY", "inv", "layout")), "inv");
    EXPECT_EQ(names.claim("inv", HostCellNames::identity("libX", "inv", "layout")), "inv#2");
    EXPECT_EQ(names.claim("INV_abs~std", HostCellNames::identity("std", "INV", "abs")), "INV_abs~std");
    EXPECT_EQ(names.claim("bridge~0123", HostCellNames::identity("w", "bridge", "layout", "0123")), "bridge~0123");
    return names;
}

} // namespace

TEST(HostCellNames, AGivenNameStandsForItsCellView)
{
    const HostCellNames names = sessionNames();
    struct Case {
        const char *lib, *cell, *view;
        const char *wantLib, *wantCell, *wantView;
    };
    const Case cases[] = {
        // The view a name leaves unsaid is its cell view's.
        {"w", "pc_lay2", "layout", "w", "pc", "lay2"},
        {"w", "pc_lay2#2", "layout", "w", "pc_lay2", "layout"},
        {"libX", "inv#2", "layout", "libX", "inv", "layout"},
        {"libY", "inv", "layout", "libY", "inv", "layout"},
        // No library: the name's own.
        {"", "inv#2", "layout", "libX", "inv", "layout"},
        // A name that carries its library ("~std") means it under any library the host names.
        {"w", "INV_abs~std", "layout", "std", "INV", "abs"},
        // Another view named by the host: that view of the name's cell (a schematic of inv#2 is
        // libX's inv schematic), also for a view written out in full.
        {"libX", "inv#2", "schematic", "libX", "inv", "schematic"},
        {"w", "pc_lay2", "lay2", "w", "pc", "lay2"},
        {"w", "pc", "lay2", "w", "pc", "lay2"},
        // A name composed with its view stands for no other view of its cell: with another view it
        // is the cell of that name (cell pc_lay2's schematic, not pc's).
        {"w", "pc_lay2", "schematic", "w", "pc_lay2", "schematic"},
        {"w", "INV_abs~std", "symbol", "w", "INV_abs~std", "symbol"},
        // The data operations name no view.
        {"w", "pc_lay2#2", "", "w", "pc_lay2", ""},
        // The same name in a library it was not given in is that library's cell.
        {"libZ", "inv#2", "layout", "libZ", "inv#2", "layout"},
        {"libX", "inv", "layout", "libX", "inv", "layout"},
        {"w", "INV_abs~std#2", "layout", "w", "INV_abs~std#2", "layout"},
        // Names never handed out, and a parameterised variant, pass as given.
        {"w", "top", "layout", "w", "top", "layout"},
        {"w", "pc_lay2#3", "layout", "w", "pc_lay2#3", "layout"},
        {"w", "bridge~0123", "layout", "w", "bridge~0123", "layout"},
    };
    for (const Case &c : cases) {
        const CellViewName got = names.resolve(c.lib, c.cell, c.view);
        SCOPED_TRACE(std::string(c.lib) + "/" + c.cell + "/" + c.view);
        EXPECT_EQ(got.lib, QString::fromLatin1(c.wantLib));
        EXPECT_EQ(got.cell, QString::fromLatin1(c.wantCell));
        EXPECT_EQ(got.view, QString::fromLatin1(c.wantView));
    }
}
