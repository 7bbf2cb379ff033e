// The test hook that adds figures to a design through the kit's own create functions.
#include "KitState.h"

#include <oakit/oaKitTesting.h>

namespace OpenAccess_4::oakit {

namespace {

// The layer, purpose, origin and height shared by every figure addFigure makes; for a path segment
// the height also gives its length and, divided by ten, its width.
struct Place
{
    oaLayerNum layer;
    oaPurposeNum purpose;
    oaPoint origin;
    oaDist height;
};

// An empty object name takes the first instance the top block iterates, and a non-empty one is
// looked up by name. Either way, a missing instance fails, and so does an empty block.
oaInst *namedOrFirstInst(oaBlock *top, const oaNativeNS &ns, const char *object)
{
    oaInst *inst = *object ? oaInst::find(top, oaSimpleName(ns, object)) : oaIter<oaInst>(top->getInsts()).getNext();
    if (!inst)
        fail(QStringLiteral("no instance %1").arg(QString::fromUtf8(object)));
    return inst;
}

// Text with an '=' creates a string property on owner, split at the first '=': "role=load" gives
// name "role" and value "load", and "a=b=c" gives "a" and "b=c". Without one, the whole text names
// a property owner already has, and the call fails when owner has no property list or none of that
// name.
oaProp *nameValueProp(oaObject *owner, const char *text)
{
    const QByteArray nameValue(text);
    const int at = nameValue.indexOf('=');
    if (at < 0) {
        const oakit::PropList *list = owner->propListIfAny();
        if (oaProp *prop = list ? list->find(nameValue) : nullptr)
            return prop;
        fail(QStringLiteral("no property %1").arg(QString::fromUtf8(nameValue)));
    }
    return oaStringProp::create(owner, oaString(nameValue.left(at)), oaString(nameValue.mid(at + 1)));
}

// Returns the first text display among the top block's shapes. A null design (an instance whose
// master is not bound) fails the same way as a master with no display.
oaTextDisplay *firstDisplay(oaDesign *design)
{
    if (design) {
        oaIter<oaShape> shapes(design->getTopBlock()->getShapes());
        while (oaShape *shape = shapes.getNext())
            if (auto *display = dynamic_cast<oaTextDisplay *>(shape))
                return display;
    }
    fail(QStringLiteral("the instance's master shows no text display"));
}

// Makes one figure of the kit type code in type on the design's top block. object names the
// terminal, net or instance it belongs to, and text carries the per-kind details: end styles, a
// property, "net", or a master cell name.
void addFigure(oaDesign *design, int type, const char *object, const char *text, const Place &at)
{
    const oaNativeNS ns;
    oaBlock *top = design->getTopBlock();
    const oaName name(ns, object);
    // Terminal and net are searched only for a non-empty name, so an empty object never matches a
    // figure's owner by its empty name.
    oaTerm *term = *object ? oaTerm::find(top, name) : nullptr;
    oaNet *net = *object ? oaNet::find(top, name) : nullptr;
    const oaTextAlign align(0);
    const oaOrient orient(0);
    const oaFont font;
    switch (type) {
    case oacPathSegType: {
        // The segment runs right from the origin for the height: origin (10,20) with height 100
        // ends at (110,20).
        const oaPoint end(at.origin.x() + at.height, at.origin.y());
        const QList<QByteArray> ends = QByteArray(text).split(' ');
        // Text such as "1 2" gives the two end style codes, and a missing or non-numeric word
        // reads as 0. The width is height / 10, so 100 gives 10 (integer division).
        const oaSegStyle style(at.height / 10, oaEndStyle(ends.value(0).toInt()), oaEndStyle(ends.value(1).toInt()));
        oaPathSeg *seg = oaPathSeg::create(top, at.layer, at.purpose, at.origin, end, style);
        if (net)
            seg->addToNet(net);
        return;
    }
    case oacPropDisplayType: {
        // The property's owner is the named terminal first, then the named net, then the instance
        // of that name, and the design itself when object is empty.
        oaObject *owner = term ? static_cast<oaObject *>(term) : net ? static_cast<oaObject *>(net) : nullptr;
        if (!owner)
            owner = *object ? static_cast<oaObject *>(namedOrFirstInst(top, ns, object)) : design;
        oaPropDisplay::create(nameValueProp(owner, text), at.layer, at.purpose, at.origin, align, orient, font,
                              at.height, oaTextDisplayFormat(2));
        return;
    }
    case oacAttrDisplayType: {
        // The attribute display always has a net: the named one, or one created under that name
        // when none exists.
        if (!net)
            net = oaNet::create(top, name);
        oaObject *shown = net;
        // Text "net" shows the net; anything else shows the named terminal, or a terminal of that
        // name newly created on the net.
        if (QByteArray(text) != "net")
            shown = term ? term : oaTerm::create(net, name);
        oaAttrDisplay::create(shown, 0, at.layer, at.purpose, at.origin, align, orient, font, at.height,
                              oaTextDisplayFormat(0));
        return;
    }
    case oacTextOverrideType: {
        // The override shows the first text display of the instance's master, so the master must
        // be bound and hold one.
        oaInst *inst = namedOrFirstInst(top, ns, object);
        oaTextOverride::create(inst, firstDisplay(inst->getMaster()), at.layer, at.purpose, at.origin, align, orient,
                               font, at.height);
        return;
    }
    case oacInstPropDisplayType: {
        oaInst *inst = namedOrFirstInst(top, ns, object);
        oaInstPropDisplay::create(inst, nameValueProp(inst, text), at.layer, at.purpose, at.origin, align, orient,
                                  font, at.height, oaTextDisplayFormat(2));
        return;
    }
    case oacInstAttrDisplayType:
        oaInstAttrDisplay::create(namedOrFirstInst(top, ns, object), 0, at.layer, at.purpose, at.origin, align,
                                  orient, font, at.height, oaTextDisplayFormat(1));
        return;
    case oacScalarInstType: {
        oaScalarName lib, view;
        design->getLibName(lib);
        design->getViewName(view);
        // The master is taken from the design's own library and view, with the cell named by text;
        // the instance is named by object and placed at the origin.
        oaScalarInst::create(top, lib, oaScalarName(ns, text), view, oaScalarName(ns, object), oaTransform(at.origin));
        return;
    }
    default:
        // Any other type code fails, so only the seven cases above can be made.
        fail(QStringLiteral("no figure of kit code %1 is made here").arg(type));
    }
}

} // namespace

} // namespace OpenAccess_4::oakit

// C entry point for tests: opens the named design for append, maps null object and text to empty
// strings, and adds the figure. It returns null on success, or the message of a thrown
// oaException.
extern "C" const char *oaKitAddFigure(const char *lib, const char *cell, const char *view, int type,
                                      const char *object, const char *text, unsigned layer, unsigned purpose, int x,
                                      int y, int size)
{
    using namespace OpenAccess_4;
    // Static, so the returned pointer stays valid after return until the next failing call
    // overwrites it.
    static QByteArray message;
    try {
        const oaNativeNS ns;
        oaDesign *design = oaDesign::open(oaScalarName(ns, lib), oaScalarName(ns, cell), oaScalarName(ns, view), 'a');
        oakit::addFigure(design, type, object ? object : "", text ? text : "",
                         oakit::Place{oaLayerNum(layer), oaPurposeNum(purpose), oaPoint(x, y), oaDist(size)});
        return nullptr;
    } catch (const oaException &e) {
        message = e.getMsg().bytes();
        return message.constData();
    }
}
