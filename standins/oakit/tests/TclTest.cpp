// The kit's Tcl binding in a real Tcl 8.6 interpreter: commands, object values, class numbers and
// the parameterised-cell observer.
#include "KitFixture.h"

#include <tcl.h>

using namespace kittest;

namespace {

// Owns one Tcl interpreter for the scope of a test and deletes it on destruction.
struct Interp
{
    Tcl_Interp *interp = Tcl_CreateInterp();
    ~Interp() { Tcl_DeleteInterp(interp); }
    // Evaluates a script and returns the interpreter's result as text. An error message and a
    // normal result both arrive as that string, so the return code is written to code when one is
    // given.
    QString eval(const QByteArray &script, int *code = nullptr)
    {
        const int c = Tcl_Eval(interp, script.constData());
        if (code)
            *code = c;
        return QString::fromUtf8(Tcl_GetStringResult(interp));
    }
};

} // namespace

using KitTcl = KitTest;

TEST_F(KitTcl, CommandsTurnKitObjectsIntoValuesAndRefuseStaleOnes)
{
    Interp tcl;
    // Creates the engine for this interpreter and releases the returned reference at once; Oa_Init
    // then registers the oa:: commands.
    oaTcl::oaTclEngineFactory::create(tcl.interp)->release();
    ASSERT_EQ(Oa_Init(tcl.interp), TCL_OK);
    const QByteArray lib = uniqueName("tcl");
    oaLib *library = oaLib::create(name(lib.constData()), str(path(QStringLiteral("tcl"))));
    int code = -1;
    const QString handle = tcl.eval("set l [oa::LibFind " + lib + "]", &code);
    EXPECT_EQ(code, TCL_OK);
    // A library handle is a string starting with "oa:oaLib:0x".
    EXPECT_TRUE(handle.startsWith(QStringLiteral("oa:oaLib:0x"))) << handle.toStdString();
    EXPECT_EQ(tcl.eval("oa::getName $l"), QString::fromLatin1(lib));
    EXPECT_EQ(tcl.eval("oa::getType $l"), QStringLiteral("Lib"));
    // The string form alone finds the object again; a made-up handle does not.
    EXPECT_EQ(tcl.eval("oa::getName [string range $l 0 end]"), QString::fromLatin1(lib));
    EXPECT_EQ(tcl.eval("oa::getName oa:oaLib:0x7fffffff", &code), QStringLiteral("\"oa:oaLib:0x7fffffff\" is not a valid OpenAccess object"));
    EXPECT_EQ(code, TCL_ERROR);
    // An unknown library gives an empty result rather than an error.
    EXPECT_EQ(tcl.eval("oa::LibFind nosuch"), QString());
    EXPECT_EQ(tcl.eval("oa::getName", &code), QStringLiteral("wrong # args: should be \"oa::getName object\""));
    library->close();
    // After the library is closed, the same handle is refused with TCL_ERROR.
    tcl.eval("oa::getName $l", &code);
    EXPECT_EQ(code, TCL_ERROR);
}

TEST_F(KitTcl, ClassNumbersFollowTheReleaseAndKnowTheirBases)
{
    // Class number 1516 must resolve to the class named oaInst.
    const oaLang::ClassInfoBase *inst = oaLang::ClassInfoBase::getClassInfo(1516);
    ASSERT_NE(inst, nullptr);
    EXPECT_STREQ(inst->getName(), "oaInst");
    const oaLang::ClassInfoBase *scalar = oaLang::ObjectInfo::get(oaType(oacScalarInstType));
    ASSERT_NE(scalar, nullptr);
    EXPECT_STREQ(scalar->getName(), "oaScalarInst");
    // isBase is asked of the base with the derived class as argument: oaInst is a base of
    // oaScalarInst, not the reverse, and not of a scalar net.
    EXPECT_TRUE(inst->isBase(scalar));
    EXPECT_FALSE(scalar->isBase(inst));
    EXPECT_FALSE(inst->isBase(oaLang::ObjectInfo::get(oaType(oacScalarNetType))));
    // An invalid type has no class info.
    EXPECT_EQ(oaLang::ObjectInfo::get(oaType(oacInvalidType)), nullptr);
}

TEST_F(KitTcl, TheObserverSeesSuperMastersOpenWhileItIsEnabled)
{
    const QByteArray lib = uniqueName("observed");
    oaLib::open(name(lib.constData()), str(sampleLibraryDir()));
    {
        Interp tcl;
        oaTcl::oaTclEngineFactory::create(tcl.interp)->release();
        oaTcl::oaTclPcellObserver *observer = oaTcl::oaTclPcellObserver::obj;
        ASSERT_NE(observer, nullptr);
        EXPECT_TRUE(observer->isEnabled());
        // Both cells are opened, but only contact_cross is expected to be recorded.
        oaDesign::open(name(lib.constData()), name("contact_cross"), name("layout"), 'r')->close();
        oaDesign::open(name(lib.constData()), name("resistor"), name("layout"), 'r')->close();
        // The recorded entry has the form library/cell/view.
        EXPECT_EQ(tcl.eval("set ::oa::pcellObserved"), QString::fromLatin1(lib) + QStringLiteral("/contact_cross/layout"));
        observer->disable();
        oaDesign::open(name(lib.constData()), name("contact_cross"), name("layout"), 'r')->close();
        // While the observer is disabled, the reopen adds nothing, so the list still has one
        // element.
        EXPECT_EQ(tcl.eval("llength $::oa::pcellObserved"), QStringLiteral("1"));
        observer->enable();
    }
    // The observer goes with its interpreter.
    EXPECT_EQ(oaTcl::oaTclPcellObserver::obj, nullptr);
    // With no observer left, opening the cell again must still work.
    oaDesign::open(name(lib.constData()), name("contact_cross"), name("layout"), 'r')->close();
}
