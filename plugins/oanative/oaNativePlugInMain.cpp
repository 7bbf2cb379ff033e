// The plug-in object's life: construction, init with the library ABI check, tracing, settings, Tcl.
#include "oaNativePlugInMain.h"

#include "PlugInTrace.h"

#include <diZedeLib/Abi.h>

#include <tcl.h>

#include <cstdarg>
#include <cstdio>

namespace {
// The library ABI this plug-in expects; init compares it with the version the loaded library
// reports.
constexpr unsigned kBuiltForAbi = 2;
}

// Every loader and saver gets the address of loaderOwner, which is declared before them in the
// class and so is built before they are.
oaNativePlugInMain::oaNativePlugInMain()
    : QObject(nullptr),
      layoutLoader(&loaderOwner),
      layoutSaver(&loaderOwner),
      netlistLoader(&loaderOwner),
      componentLoader(&loaderOwner),
      schematicLoader(&loaderOwner),
      schematicSaver(&loaderOwner)
{
}

oaNativePlugInMain::~oaNativePlugInMain() = default;

// The variadic arguments go on as a va_list; printLine decides by verbose whether anything is
// printed.
void oaNativePlugInMain::trace(const char *format, ...) const
{
    va_list args;
    va_start(args, format);
    PlugInTrace::printLine(verbose, format, args);
    va_end(args);
}

void oaNativePlugInMain::init(bool on)
{
    // The loaders take the flag through setters, the savers as a public field; the trace below
    // only shows when on is true.
    verbose = on;
    layoutLoader.setVerbose(on);
    netlistLoader.setVerbose(on);
    componentLoader.setVerbose(on);
    schematicLoader.setVerbose(on);
    layoutSaver.verbose = on;
    schematicSaver.verbose = on;

    const unsigned libAbi = oa::abiVersion();
    // On a mismatch init only reports to stderr and returns before its trace; the verbosity set
    // above stays.
    if (libAbi != kBuiltForAbi) {
        std::fprintf(stderr,
                     "zo22.xx: diZedeLib ABI mismatch (plugin=%u, lib=%u). Rebuild from project root: cd "
                     "diZedeLib && make && cd ../plugins/zo22.xx && make\n",
                     kBuiltForAbi, libAbi);
        return;
    }
    trace("zo22.xx native plugin init (no OA SDK)\n");
}

void oaNativePlugInMain::setTechnologyWarnings(bool on)
{
    technologyWarnings = on;
    // The plug-in keeps its own copy, and only the layout loader is told.
    layoutLoader.setTechnologyWarnings(on);
}

void oaNativePlugInMain::setLayerLimits(int layerCount, int datatypeCount)
{
    layerLimit = layerCount;
    datatypeLimit = datatypeCount;
    // Both limits go only to the layout loader.
    layoutLoader.setLayerLimits(layerCount, datatypeCount);
}

void oaNativePlugInMain::setGlobalNetPattern(QString regexp)
{
    globalNetPattern = regexp;
    componentLoader.setGlobalNetPattern(regexp);
}

void oaNativePlugInMain::setCellExists(bool exists) { cellExists = exists; }

void oaNativePlugInMain::setSaveMode(int mode) { saveMode = mode; }

// oanative adds no Tcl commands of its own.
void oaNativePlugInMain::initTcl(Tcl_Interp *) {}

// Tcl's own encoding is UTF-8, so texts cross as UTF-8: Latin-1 would lose every other character.
int oaNativePlugInMain::evalTclFile(Tcl_Interp *interp, QString file)
{
    // A null interpreter is answered with TCL_ERROR before Tcl is called.
    if (!interp)
        return TCL_ERROR;
    // The UTF-8 byte array lives until the end of this statement, so its data stays valid for the
    // whole call.
    return Tcl_EvalFile(interp, file.toUtf8().constData());
}

int oaNativePlugInMain::evalTcl(Tcl_Interp *interp, QString script)
{
    if (!interp)
        return TCL_ERROR;
    return Tcl_Eval(interp, script.toUtf8().constData());
}

// Always answers nullptr, whatever the four names.
void *oaNativePlugInMain::findInstance(QString, QString, QString, QString) { return nullptr; }
