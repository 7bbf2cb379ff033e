// The kit's Tcl binding: engine set-up, the "oa" commands, Tcl values of kit objects, the pcell observer.
//
// Oa_Init adds commands in the namespace ::oa to an interpreter: LibFind, getName, getType,
// getLibName, getCellName, getViewName, getOrigin and getMaster. Kit objects cross as Tcl values
// that carry a handle; a handle whose object was destroyed or closed is refused.
#pragma once

#include <oakit/oaObject.h>

struct Tcl_Interp;
struct Tcl_Obj;

namespace OpenAccess_4 {

namespace oaLang {

// What the binding knows of one kit class: its number, name and base class.
class ClassInfoBase
{
public:
    static const ClassInfoBase *getClassInfo(int classNumber);
    // True when this class is other or one of other's bases.
    oaBoolean isBase(const ClassInfoBase *other) const;
    int getNumber() const { return number; }
    const char *getName() const { return name; }

    int number = 0;
    const char *name = "";
    const ClassInfoBase *base = nullptr;
};

class ObjectInfo
{
public:
    // The class of a kit type; null for types the binding does not know.
    static const ClassInfoBase *get(const oaType &type);
};

} // namespace oaLang

namespace oaTcl {

class oaTclEngine
{
public:
    void release();
    Tcl_Interp *interp = nullptr;
    int refCount = 1;
};

class oaTclEngineFactory
{
public:
    // The engine of an interpreter (made on first use); the caller releases its reference.
    static oaTclEngine *create(Tcl_Interp *interp);
};

// Turns kit objects into Tcl values and back.
class TclCnvBase
{
public:
    explicit TclCnvBase(Tcl_Interp *interp = nullptr, Tcl_Obj *object = nullptr);
    ~TclCnvBase();
    // Makes a fresh value (no object yet).
    void initObj();
    // Stores the object with its class in the value.
    void setValue(oaObject *object, const oaLang::ClassInfoBase *classInfo);
    Tcl_Obj *getObj() const { return value; }
    // The object a value carries; null when it carries none or its object is gone.
    static oaObject *objectOf(Tcl_Obj *value);
    static const oaLang::ClassInfoBase *classOf(Tcl_Obj *value);

private:
    [[maybe_unused]] Tcl_Interp *interp; // kept as the kit keeps it; this stand-in answers without it
    Tcl_Obj *value;
};

#if defined(OAKIT_ALL_RELEASES) || (defined(OA_KIT_RELEASE) && OA_KIT_RELEASE >= 2262)
// The observer that evaluates Tcl parameterised cells when a design opens (22.62 kits). While it
// is enabled, each super-master opened is appended ("lib/cell/view") to ::oa::pcellObserved of the
// interpreter that made it.
class oaTclPcellObserver
{
public:
    static oaTclPcellObserver *obj;
    oaBoolean isEnabled() const { return enabled; }
    void enable() { enabled = true; }
    void disable() { enabled = false; }

    Tcl_Interp *interp = nullptr;
    bool enabled = true;
};
#endif

} // namespace oaTcl
} // namespace OpenAccess_4

// Adds the kit's commands to the interpreter; TCL_OK (0) or TCL_ERROR.
extern "C" int Oa_Init(Tcl_Interp *interp);
