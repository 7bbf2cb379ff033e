// The Tcl bridge: the kit's commands in the host's interpreter, evaluation of scripts and files,
// and kit objects as Tcl values.
#include "oaPlugInMain.h"

#include "kit/KitFailures.h"
#include "release/ReleaseForms.h"

#include <tcl.h>

using namespace OpenAccess_4;
using namespace oalink;

namespace {

// Runs a kit step of the bridge; its failures are printed the way the kit's Tcl layer reports them.
template <class Body>
bool runTclStep(Body &&body)
{
    Failure failure;
    if (runCaught(body, &failure))
        return true;
    printKitException("Tcl", failure);
    return false;
}

} // namespace

void oaPlugInMain::attachTclEngine(Tcl_Interp *interp)
{
    runTclStep([&] {
        oaTcl::oaTclEngineFactory::create(interp)->release();
        const int result = Oa_Init(interp);
        if (result != 0)
            printLine("tcl oa init error: %d\n", result);
    });
}

void oaPlugInMain::initTcl(Tcl_Interp *interp) { attachTclEngine(interp); }

namespace {

// Scripts and file names cross as UTF-8, Tcl's own encoding: Latin-1 would turn every character
// outside it into "?".
int evaluate(Tcl_Interp *interp, const QString &text, int (*eval)(Tcl_Interp *, const char *))
{
    if (!interp)
        return TCL_ERROR;
    int code = -1;
    if (!runTclStep([&] { code = eval(interp, text.toUtf8().constData()); }))
        return -1;
    return code;
}

} // namespace

int oaPlugInMain::evalTcl(Tcl_Interp *interp, QString script) { return evaluate(interp, script, Tcl_Eval); }

int oaPlugInMain::evalTclFile(Tcl_Interp *interp, QString file) { return evaluate(interp, file, Tcl_EvalFile); }

Tcl_Obj *oaPlugInMain::toTclObject(oaObject *object)
{
    oaTcl::TclCnvBase converter;
    converter.initObj();
    const oaLang::ClassInfoBase *declared = oaLang::ClassInfoBase::getClassInfo(tclInstClassNumber());
    if (object) {
        const oaLang::ClassInfoBase *own = oaLang::ObjectInfo::get(object->getType());
        converter.setValue(object, own && declared && declared->isBase(own) ? own : declared);
    } else {
        converter.setValue(nullptr, declared);
    }
    return converter.getObj();
}
