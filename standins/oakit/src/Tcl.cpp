// The kit's Tcl binding: class information, Tcl values of kit objects, the "oa" commands and the
// parameterised-cell observer.
#include "DesignState.h"

#include <tcl.h>

#include <QtCore/QHash>

#include <cinttypes>
#include <cstdio>
#include <map>

namespace OpenAccess_4 {

using namespace oakit;

#if !defined(OAKIT_ALL_RELEASES)
#error "the kit is built with every release's declarations"
#endif

// One observer for the whole process; it is tied to the interpreter whose engine was created first
// while the release has an observer.
oaTcl::oaTclPcellObserver *oaTcl::oaTclPcellObserver::obj = nullptr;

namespace {

// The binding's classes with their bases; the instance class carries the release's number and
// the others are numbered around it.
struct ClassDef
{
    const char *name;
    const char *base;
    oaTypeEnum type; // oacInvalidType for classes without objects of their own
};

// Numbers are given by position, so adding or moving a row renumbers every class. Each base must
// be spelled as another row's name or no base is linked. oaInst sits at index 23, so with an
// instance number N, oaObject gets N - 23 and oaScalarInst gets N + 1.
const ClassDef kClasses[] = {
    {"oaObject", nullptr, oacInvalidType},      {"oaLib", "oaObject", oacLibType},
    {"oaCell", "oaObject", oacCellType},        {"oaCellView", "oaObject", oacCellViewType},
    {"oaView", "oaObject", oacViewType},        {"oaDesign", "oaObject", oacDesignType},
    {"oaBlock", "oaObject", oacBlockType},      {"oaFig", "oaObject", oacInvalidType},
    {"oaShape", "oaFig", oacInvalidType},       {"oaArc", "oaShape", oacArcType},
    {"oaDonut", "oaShape", oacDonutType},       {"oaDot", "oaShape", oacDotType},
    {"oaEllipse", "oaShape", oacEllipseType},   {"oaLine", "oaShape", oacLineType},
    {"oaPath", "oaShape", oacPathType},         {"oaPathSeg", "oaShape", oacPathSegType},
    {"oaPolygon", "oaShape", oacPolygonType},   {"oaRect", "oaShape", oacRectType},
    {"oaText", "oaShape", oacTextType},         {"oaEvalText", "oaText", oacEvalTextType},
    {"oaTextDisplay", "oaShape", oacInvalidType}, {"oaAttrDisplay", "oaTextDisplay", oacAttrDisplayType},
    {"oaRef", "oaFig", oacInvalidType},         {"oaInst", "oaRef", oacInvalidType},
    {"oaScalarInst", "oaInst", oacScalarInstType}, {"oaArrayInst", "oaInst", oacArrayInstType},
    {"oaVectorInst", "oaInst", oacVectorInstType}, {"oaVectorInstBit", "oaInst", oacVectorInstBitType},
    {"oaVia", "oaRef", oacInvalidType},         {"oaStdVia", "oaVia", oacStdViaType},
    {"oaCustomVia", "oaVia", oacCustomViaType}, {"oaNet", "oaObject", oacInvalidType},
    {"oaScalarNet", "oaNet", oacScalarNetType}, {"oaBusNet", "oaNet", oacBusNetType},
    {"oaBusNetBit", "oaNet", oacBusNetBitType}, {"oaBundleNet", "oaNet", oacBundleNetType},
    {"oaTerm", "oaObject", oacInvalidType},     {"oaScalarTerm", "oaTerm", oacScalarTermType},
    {"oaBusTerm", "oaTerm", oacBusTermType},    {"oaBusTermBit", "oaTerm", oacBusTermBitType},
    {"oaBundleTerm", "oaTerm", oacBundleTermType}, {"oaPin", "oaObject", oacPinType},
    {"oaInstTerm", "oaObject", oacInstTermType}, {"oaBoundary", "oaFig", oacInvalidType},
    {"oaPRBoundary", "oaBoundary", oacPRBoundaryType}, {"oaTech", "oaObject", oacTechType},
    {"oaLayer", "oaObject", oacInvalidType},    {"oaPhysicalLayer", "oaLayer", oacPhysicalLayerType},
    {"oaPurpose", "oaObject", oacPurposeType},  {"oaViaDef", "oaObject", oacInvalidType},
    {"oaStdViaDef", "oaViaDef", oacStdViaDefType}, {"oaCustomViaDef", "oaViaDef", oacCustomViaDefType},
};

// Lookup tables for the binding's classes. The maps and base links point into infos.
struct ClassTable
{
    std::vector<oaLang::ClassInfoBase> infos;
    QHash<int, const oaLang::ClassInfoBase *> byNumber;
    QHash<int, const oaLang::ClassInfoBase *> byType;

    ClassTable()
    {
        // If no row were named oaInst, numbering would start at the instance number itself.
        int instIndex = 0;
        for (int i = 0; i < int(std::size(kClasses)); ++i)
            if (std::string_view(kClasses[i].name) == "oaInst")
                instIndex = i;
        const int first = installedRelease().instClassNumber - instIndex;
        // infos is sized once, before any pointer into it is taken, and never resized again; that
        // keeps the base links and both maps valid.
        infos.resize(std::size(kClasses));
        for (int i = 0; i < int(std::size(kClasses)); ++i) {
            infos[i].number = first + i;
            infos[i].name = kClasses[i].name;
            for (int j = 0; j < int(std::size(kClasses)); ++j)
                if (kClasses[i].base && std::string_view(kClasses[j].name) == kClasses[i].base)
                    infos[i].base = &infos[j];
        }
        for (int i = 0; i < int(std::size(kClasses)); ++i) {
            byNumber.insert(infos[i].number, &infos[i]);
            // Only classes with a type of their own can be found by type; the others are reached
            // by number or as bases.
            if (kClasses[i].type != oacInvalidType)
                byType.insert(kClasses[i].type, &infos[i]);
        }
    }
};

const ClassTable &classes()
{
    // Built once, on the first call.
    static const ClassTable table;
    return table;
}

// --- the Tcl value type -----------------------------------------------------------------------------

void freeRep(Tcl_Obj *) {}

void dupRep(Tcl_Obj *src, Tcl_Obj *dst)
{
    dst->internalRep = src->internalRep;
    dst->typePtr = src->typePtr;
}

void updateString(Tcl_Obj *obj);
int setFromAny(Tcl_Interp *interp, Tcl_Obj *obj);

Tcl_ObjType kObjectType = {const_cast<char *>("oaObject"), freeRep, dupRep, updateString, setFromAny};

quint32 handleOf(Tcl_Obj *obj) { return quint32(reinterpret_cast<std::uintptr_t>(obj->internalRep.twoPtrValue.ptr1)); }

const oaLang::ClassInfoBase *classInfoOf(Tcl_Obj *obj)
{
    return static_cast<const oaLang::ClassInfoBase *>(obj->internalRep.twoPtrValue.ptr2);
}

// Handle 26 of class oaScalarInst gives "oa:oaScalarInst:0x1a", and a missing class prints as
// oaObject. The text goes into memory from Tcl_Alloc because Tcl frees the string itself.
void updateString(Tcl_Obj *obj)
{
    const oaLang::ClassInfoBase *info = classInfoOf(obj);
    const QByteArray text = QByteArray("oa:") + (info ? info->name : "oaObject") + ":0x"
                          + QByteArray::number(handleOf(obj), 16);
    obj->bytes = Tcl_Alloc(unsigned(text.size() + 1));
    std::memcpy(obj->bytes, text.constData(), std::size_t(text.size() + 1));
    obj->length = int(text.size());
}

// "oa:<class>:0x<handle>", as updateString writes it.
int setFromAny(Tcl_Interp *interp, Tcl_Obj *obj)
{
    // "oa:oaRect:0x1a" parses to handle 26 and class oaRect. A class name that is not in the table
    // fails, even when the handle parses.
    const QByteArray text(Tcl_GetString(obj));
    const QList<QByteArray> parts = text.split(':');
    bool ok = false;
    const quint32 handle = parts.size() == 3 && parts[0] == "oa" && parts[2].startsWith("0x")
                               ? parts[2].mid(2).toUInt(&ok, 16)
                               : 0;
    const oaLang::ClassInfoBase *info = nullptr;
    if (ok)
        for (const oaLang::ClassInfoBase &c : classes().infos)
            if (parts[1] == c.name)
                info = &c;
    if (!ok || !info) {
        // Without an interpreter the failure gives no message, which is how objectOf and classOf
        // probe a value quietly.
        if (interp)
            Tcl_SetObjResult(interp, Tcl_ObjPrintf("\"%s\" is not an OpenAccess object", text.constData()));
        return TCL_ERROR;
    }
    // The old type's rep is released before the fields are overwritten.
    if (obj->typePtr && obj->typePtr->freeIntRepProc)
        obj->typePtr->freeIntRepProc(obj);
    obj->internalRep.twoPtrValue.ptr1 = reinterpret_cast<void *>(std::uintptr_t(handle));
    obj->internalRep.twoPtrValue.ptr2 = const_cast<oaLang::ClassInfoBase *>(info);
    obj->typePtr = &kObjectType;
    return TCL_OK;
}

// The handle is made on first use and kept for the object's life. The same object always gives the
// same handle, and the destructor takes it out of the table.
quint32 handleFor(oaObject *object)
{
    Kit &k = kit();
    if (!object->tclHandle) {
        object->tclHandle = k.nextTclHandle++;
        k.tclHandles.insert(object->tclHandle, object);
    }
    return object->tclHandle;
}

Tcl_Obj *valueOf(oaObject *object)
{
    // A null object gives an empty Tcl value, so a failed lookup returns an empty string.
    if (!object)
        return Tcl_NewObj();
    oaTcl::TclCnvBase cnv;
    cnv.initObj();
    // A type with no class entry leaves the class null, and the value then prints as oaObject.
    cnv.setValue(object, oaLang::ObjectInfo::get(object->getType()));
    return cnv.getObj();
}

// --- commands ---------------------------------------------------------------------------------------

using Command = int (*)(Tcl_Interp *, int, Tcl_Obj *const[]);

oaObject *argObject(Tcl_Interp *interp, Tcl_Obj *arg)
{
    // Text that does not parse, an unknown handle, or a destroyed object all come back null here
    // and are reported through fail.
    oaObject *object = oaTcl::TclCnvBase::objectOf(arg);
    if (!object)
        fail(QStringLiteral("\"%1\" is not a valid OpenAccess object").arg(QString::fromUtf8(Tcl_GetString(arg))));
    (void)interp;
    return object;
}

Tcl_Obj *text(const QString &t) { return Tcl_NewStringObj(t.toUtf8().constData(), -1); }

// Tries each named class in turn; a design's name is "lib/cell/view", and any other object fails.
QString nameOf(oaObject *object)
{
    oaString s;
    if (auto *lib = dynamic_cast<oaLib *>(object)) {
        oaScalarName n;
        lib->getName(n);
        return n.kitText();
    }
    if (auto *cell = dynamic_cast<oaCell *>(object))
        return cell->name.kitText();
    if (auto *inst = dynamic_cast<oaInst *>(object))
        return QString::fromUtf8(inst->name.text());
    if (auto *net = dynamic_cast<oaNet *>(object))
        return QString::fromUtf8(net->name.text());
    if (auto *term = dynamic_cast<oaTerm *>(object))
        return QString::fromUtf8(term->name.text());
    if (auto *pin = dynamic_cast<oaPin *>(object))
        return pin->name.text();
    if (auto *layer = dynamic_cast<oaLayer *>(object))
        return layer->name.text();
    if (auto *design = dynamic_cast<oaDesign *>(object)) {
        oaScalarName lib, cell, view;
        design->getLibName(lib);
        design->getCellName(cell);
        design->getViewName(view);
        return lib.kitText() + QLatin1Char('/') + cell.kitText() + QLatin1Char('/') + view.kitText();
    }
    fail(QStringLiteral("a %1 has no name").arg(object->getType().getName().text()));
}

// The master names of an instance or a design.
QString masterName(oaObject *object, int which)
{
    oaScalarName n;
    if (auto *inst = dynamic_cast<oaInst *>(object)) {
        which == 0 ? inst->getLibName(n) : which == 1 ? inst->getCellName(n) : inst->getViewName(n);
        return n.kitText();
    }
    if (auto *design = dynamic_cast<oaDesign *>(object)) {
        which == 0 ? design->getLibName(n) : which == 1 ? design->getCellName(n) : design->getViewName(n);
        return n.kitText();
    }
    fail(QStringLiteral("a %1 has no library, cell and view").arg(object->getType().getName().text()));
}

int runCommand(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], int args, const char *usage,
               Tcl_Obj *(*body)(Tcl_Interp *, Tcl_Obj *const[]))
{
    // objc counts the command word too, so a command taking one argument needs objc of 2.
    if (objc != args + 1) {
        Tcl_WrongNumArgs(interp, 1, objv, usage);
        return TCL_ERROR;
    }
    // The body's result becomes the interpreter's result, and an oaException's message becomes the
    // error text.
    try {
        Tcl_SetObjResult(interp, body(interp, objv));
        return TCL_OK;
    } catch (const oaException &e) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj(e.getMsg(), -1));
        return TCL_ERROR;
    }
}

struct CommandDef
{
    const char *name;
    int args;
    const char *usage;
    Tcl_Obj *(*body)(Tcl_Interp *, Tcl_Obj *const[]);
};

// Each lambda must capture nothing, so that it converts to the plain function pointer body
// expects.
const CommandDef kCommands[] = {
    {"oa::LibFind", 1, "libName",
     [](Tcl_Interp *, Tcl_Obj *const v[]) {
         return valueOf(oaLib::find(oaScalarName(oaNativeNS(), Tcl_GetString(v[1]))));
     }},
    {"oa::getName", 1, "object", [](Tcl_Interp *i, Tcl_Obj *const v[]) { return text(nameOf(argObject(i, v[1]))); }},
    {"oa::getType", 1, "object",
     [](Tcl_Interp *i, Tcl_Obj *const v[]) { return text(argObject(i, v[1])->getType().getName().text()); }},
    {"oa::getLibName", 1, "object",
     [](Tcl_Interp *i, Tcl_Obj *const v[]) { return text(masterName(argObject(i, v[1]), 0)); }},
    {"oa::getCellName", 1, "object",
     [](Tcl_Interp *i, Tcl_Obj *const v[]) { return text(masterName(argObject(i, v[1]), 1)); }},
    {"oa::getViewName", 1, "object",
     [](Tcl_Interp *i, Tcl_Obj *const v[]) { return text(masterName(argObject(i, v[1]), 2)); }},
    {"oa::getOrigin", 1, "object",
     [](Tcl_Interp *i, Tcl_Obj *const v[]) {
         auto *ref = dynamic_cast<oaRef *>(argObject(i, v[1]));
         if (!ref)
             fail(QStringLiteral("only instances and vias have an origin"));
         oaPoint p;
         ref->getOrigin(p);
         // Gives the origin as the text "x y".
         return text(QStringLiteral("%1 %2").arg(p.x()).arg(p.y()));
     }},
    {"oa::getMaster", 1, "object",
     [](Tcl_Interp *i, Tcl_Obj *const v[]) {
         auto *ref = dynamic_cast<oaRef *>(argObject(i, v[1]));
         if (!ref)
             fail(QStringLiteral("only instances and vias have a master"));
         return valueOf(ref->getMaster());
     }},
};

// Each command gets its own proc instantiated with its index, so no client data is needed to find
// its entry.
template <std::size_t I>
int commandProc(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    const CommandDef &c = kCommands[I];
    return runCommand(interp, objc, objv, c.args, c.usage, c.body);
}

template <std::size_t... I>
void createCommands(Tcl_Interp *interp, std::index_sequence<I...>)
{
    (Tcl_CreateObjCommand(interp, kCommands[I].name, commandProc<I>, nullptr, nullptr), ...);
}

// One engine for each interpreter, kept until that interpreter is deleted.
std::map<Tcl_Interp *, std::unique_ptr<oaTcl::oaTclEngine>> &engines()
{
    static std::map<Tcl_Interp *, std::unique_ptr<oaTcl::oaTclEngine>> map;
    return map;
}

// Registered when an engine is first made. If the observer belongs to this interpreter it is
// deleted, so later notifications find no observer instead of a dead interpreter.
void interpDeleted(ClientData data, Tcl_Interp *interp)
{
    (void)data;
    engines().erase(interp);
    if (oaTcl::oaTclPcellObserver::obj && oaTcl::oaTclPcellObserver::obj->interp == interp) {
        delete oaTcl::oaTclPcellObserver::obj;
        oaTcl::oaTclPcellObserver::obj = nullptr;
    }
}

} // namespace

// --- class information --------------------------------------------------------------------------------

const oaLang::ClassInfoBase *oaLang::ClassInfoBase::getClassInfo(int classNumber)
{
    kitCall();
    // An unknown number gives null.
    return classes().byNumber.value(classNumber, nullptr);
}

oaBoolean oaLang::ClassInfoBase::isBase(const ClassInfoBase *other) const
{
    // Walks up from other through its bases, so a class also counts as its own base.
    for (const ClassInfoBase *c = other; c; c = c->base)
        if (c == this)
            return true;
    return false;
}

const oaLang::ClassInfoBase *oaLang::ObjectInfo::get(const oaType &type)
{
    kitCall();
    return classes().byType.value(type.value(), nullptr);
}

// --- engine and values ------------------------------------------------------------------------------------

void oaTcl::oaTclEngine::release()
{
    kitCall();
    // The count stops at zero while the engine has an interpreter; the engine itself is only freed
    // by interpDeleted.
    if (--refCount <= 0 && interp)
        refCount = 0; // the engine stays with its interpreter until the interpreter goes
}

oaTcl::oaTclEngine *oaTcl::oaTclEngineFactory::create(Tcl_Interp *interp)
{
    kitCall();
    if (!interp)
        failLang(QStringLiteral("no Tcl interpreter given"));
    // Repeated calls for the same interpreter return the same engine and raise its count each
    // time.
    std::unique_ptr<oaTclEngine> &engine = engines()[interp];
    if (!engine) {
        engine = std::make_unique<oaTclEngine>();
        engine->interp = interp;
        Tcl_CallWhenDeleted(interp, interpDeleted, nullptr);
        if (installedRelease().hasPcellObserver && !oaTclPcellObserver::obj) {
            oaTclPcellObserver::obj = new oaTclPcellObserver;
            oaTclPcellObserver::obj->interp = interp;
            // Creates the ::oa namespace so that notifyPcellObserver can append to a variable
            // inside it.
            Tcl_Eval(interp, "namespace eval ::oa {}");
        }
    }
    ++engine->refCount;
    return engine.get();
}

oaTcl::TclCnvBase::TclCnvBase(Tcl_Interp *interpIn, Tcl_Obj *object) : interp(interpIn), value(object) {}

oaTcl::TclCnvBase::~TclCnvBase() = default;

void oaTcl::TclCnvBase::initObj()
{
    kitCall();
    // A new value holds handle 0 and no class; its string is dropped so that it is regenerated as
    // "oa:oaObject:0x0" when next read.
    value = Tcl_NewObj();
    value->internalRep.twoPtrValue.ptr1 = nullptr;
    value->internalRep.twoPtrValue.ptr2 = nullptr;
    value->typePtr = &kObjectType;
    Tcl_InvalidateStringRep(value);
}

void oaTcl::TclCnvBase::setValue(oaObject *object, const oaLang::ClassInfoBase *classInfo)
{
    kitCall();
    if (!value)
        initObj();
    // A value already of another Tcl type is refused rather than converted.
    if (value->typePtr != &kObjectType)
        failLang(QStringLiteral("the Tcl value does not hold an OpenAccess object"));
    // A null object is stored as handle 0.
    value->internalRep.twoPtrValue.ptr1 = reinterpret_cast<void *>(std::uintptr_t(object ? handleFor(object) : 0));
    value->internalRep.twoPtrValue.ptr2 = const_cast<oaLang::ClassInfoBase *>(classInfo);
    Tcl_InvalidateStringRep(value);
}

oaObject *oaTcl::TclCnvBase::objectOf(Tcl_Obj *v)
{
    // Converting with no interpreter leaves no error message behind. Null comes back for text that
    // does not parse, an unknown handle, or a destroyed object.
    if (!v || Tcl_ConvertToType(nullptr, v, &kObjectType) != TCL_OK)
        return nullptr;
    oaObject *object = kit().tclHandles.value(handleOf(v), nullptr);
    return object && object->isValid() ? object : nullptr;
}

const oaLang::ClassInfoBase *oaTcl::TclCnvBase::classOf(Tcl_Obj *v)
{
    if (!v || Tcl_ConvertToType(nullptr, v, &kObjectType) != TCL_OK)
        return nullptr;
    // The class comes from the value alone; whether its handle still names a live object is not
    // checked.
    return classInfoOf(v);
}

namespace oakit {

void notifyPcellObserver(const QString &lib, const QString &cell, const QString &view)
{
    oaTcl::oaTclPcellObserver *observer = oaTcl::oaTclPcellObserver::obj;
    // Nothing is recorded unless an observer exists, is enabled and has an interpreter.
    if (!observer || !observer->enabled || !observer->interp)
        return;
    const QByteArray entry = (lib + QLatin1Char('/') + cell + QLatin1Char('/') + view).toUtf8();
    // Appends "lib/cell/view" as one more list element to the global ::oa::pcellObserved.
    Tcl_SetVar2(observer->interp, "::oa::pcellObserved", nullptr, entry.constData(),
                TCL_GLOBAL_ONLY | TCL_APPEND_VALUE | TCL_LIST_ELEMENT);
}

} // namespace oakit

} // namespace OpenAccess_4

using namespace OpenAccess_4;

// The package's Tcl entry point. It creates the ::oa namespace, registers every command, and
// provides package "oa" with the installed release's name as its version.
extern "C" int Oa_Init(Tcl_Interp *interp)
{
    oakit::kitCall();
    if (!interp)
        return TCL_ERROR;
    if (Tcl_Eval(interp, "namespace eval ::oa {}") != TCL_OK)
        return TCL_ERROR;
    createCommands(interp, std::make_index_sequence<std::size(kCommands)>());
    return Tcl_PkgProvide(interp, "oa", oakit::installedRelease().name);
}
