// An owned object that a script still holds when the interpreter is finalised (a translator, a simulator,
// plot data made or handed out) is freed then, exactly once, through the deleter the host table held
// when it was made; one dropped early was freed at once.
// The plug-in never finalises its interpreter; here the process does, as a host ending it would.
#include <Python.h> // before Qt, whose "slots" keyword it would clash with

#include "FakeHostApi.h"
#include "HostDriver.h"

#include <gtest/gtest.h>

TEST(Finalisation, OwnedObjectsStillHeldAreFreedOnceWhenTheInterpreterEnds)
{
    hostapi::HostDriver driver;
    QString error;
    ASSERT_TRUE(driver.load(&error)) << error.toStdString();
    hostapi::FakeHostApi fake;
    driver.script()->setHostApi(fake.table());

    const hostapi::ScriptRun run = driver.runSource(QStringLiteral("import PlandrelPy as P\n"
                                                                   "kept = P.layerTranslator()\n"
                                                                   "held = [P.layerTranslator()]\n"
                                                                   "dropped = P.layerTranslator()\n"
                                                                   "del dropped\n"));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(fake.count(876), 3);
    EXPECT_EQ(fake.count(877), 1);
    EXPECT_TRUE(fake.calls().contains(QStringLiteral("877(#102)")));

    // A simulator, plot data the script made and plot data a simulator handed out, each still held.
    fake.setResult(1058, 7);
    const hostapi::ScriptRun simulator = driver.runSource(QStringLiteral("sim = P.ngspice()\n"
                                                                         "plot = P.plotData()\n"
                                                                         "results = [sim.results()]\n"));
    ASSERT_EQ(simulator.exitCode, 0) << simulator.output.toStdString();

    fake.clearCalls();
    PyGILState_Ensure();
    ASSERT_EQ(Py_FinalizeEx(), 0);
    QStringList freed = fake.calls();
    freed.sort();
    EXPECT_EQ(freed, QStringList({QStringLiteral("1046(#103)"), QStringLiteral("1060(#104)"), QStringLiteral("1060(#7)"),
                                  QStringLiteral("877(#100)"), QStringLiteral("877(#101)")}));
    driver.script()->setHostApi(nullptr);
}
