// The kit before and at set-up: every call is refused until oaDesignInit with the right revision.
#include <oakit/oaKit.h>
#include <oakit/oaKitTesting.h>

#include <gtest/gtest.h>

using namespace OpenAccess_4;

namespace {

// Runs body and returns the message of any oaException it throws, or an empty string when it
// returns normally; exceptions of other types are not caught here.
QString failureOf(void (*body)())
{
    try {
        body();
    } catch (const oaException &e) {
        return e.getMsg().text();
    }
    return QString();
}

} // namespace

TEST(KitSetUp, RefusesEveryCallBeforeSetUpThenTheWrongRevision)
{
    // Before oaDesignInit, both a lookup and opening the library definitions throw the same
    // not-set-up message.
    EXPECT_EQ(failureOf([] { oaLib::find(oaScalarName(oaNativeNS(), "any")); }),
              QStringLiteral("the kit is not set up: oaDesignInit has not been called"));
    EXPECT_EQ(failureOf([] { oaLibDefList::openLibs(); }),
              QStringLiteral("the kit is not set up: oaDesignInit has not been called"));
    // Each build offers only its own interface revision.
    EXPECT_EQ(failureOf([] { oaDesignInit(4, 39); }),
              QStringLiteral("interface revision 4.39 is not offered by this kit (OpenAccess 22.62 offers 6.684)"));
    // A refused revision leaves the kit not set up, so calls still fail as before.
    EXPECT_EQ(failureOf([] { oaLib::find(oaScalarName(oaNativeNS(), "any")); }),
              QStringLiteral("the kit is not set up: oaDesignInit has not been called"));
    EXPECT_EQ(failureOf([] { oaDesignInit(6, 684); }), QString());
    // Once set up, finding an unknown library returns null instead of throwing.
    EXPECT_EQ(failureOf([] { EXPECT_EQ(oaLib::find(oaScalarName(oaNativeNS(), "any")), nullptr); }), QString());
}

TEST(KitSetUp, AnArmedFaultFiresOnTheNthCallWithItsMessageAndKind)
{
    oaDesignInit(6, 684);
    const long before = oaKitCallCount();
    // Arms a fault for the third counted call: the first two lookups pass, the third throws
    // "injected", and afterwards nothing is pending.
    oaKitArmFault(3, "injected", 0);
    EXPECT_EQ(oaKitFaultPending(), 1);
    EXPECT_EQ(failureOf([] { oaLib::find(oaScalarName(oaNativeNS(), "a")); }), QString());
    EXPECT_EQ(failureOf([] { oaLib::find(oaScalarName(oaNativeNS(), "b")); }), QString());
    EXPECT_EQ(failureOf([] { oaLib::find(oaScalarName(oaNativeNS(), "c")); }), QStringLiteral("injected"));
    EXPECT_EQ(oaKitFaultPending(), 0);
    // Each lookup counts as exactly one call, so three lookups advance the count by three.
    EXPECT_EQ(oaKitCallCount() - before, 3);
    // Kind 1 makes the fault throw an oaLangException, which is caught as that type below.
    oaKitArmFault(1, "tcl side", 1);
    try {
        oaLib::find(oaScalarName(oaNativeNS(), "d"));
        FAIL() << "no fault";
    } catch (const oaLangException &e) {
        EXPECT_EQ(e.getMsg().text(), QStringLiteral("tcl side"));
    }
    // Disarmed: the next calls pass.
    oaKitArmFault(2, "never", 0);
    // Arming with a count of 0 cancels the fault armed just before, so "never" does not fire on
    // the next two calls.
    oaKitArmFault(0, "", 0);
    EXPECT_EQ(failureOf([] { oaLib::find(oaScalarName(oaNativeNS(), "e")); }), QString());
    EXPECT_EQ(failureOf([] { oaLib::find(oaScalarName(oaNativeNS(), "f")); }), QString());
}
