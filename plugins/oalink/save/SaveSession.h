// One save of the link plug-in, from its begin to its saveClose: the design and block it writes,
// the technology a via opened, and the objects its later steps find by name, net id or order.
#pragma once

#include <oakit/oaKit.h>

#include <QtCore/QHash>
#include <QtCore/QString>

#include <exception>

namespace oalink {

struct SaveSession
{
    // Set by the begin, once the view is emptied; the kit frees them with the close.
    OpenAccess_4::oaDesign *design = nullptr;
    OpenAccess_4::oaBlock *block = nullptr;
    // The design library's technology, opened by the first via of the save.
    OpenAccess_4::oaTech *tech = nullptr;
    // Why the technology could not be read or written for a via: the design then keeps what it held.
    std::exception_ptr techFailure;

    // Layout saves: nets, terminals and pins by the host's names, the bits given to each device.
    QHash<QString, OpenAccess_4::oaPin *> pinsByName;
    QHash<QString, OpenAccess_4::oaTerm *> termsByName;
    QHash<QString, OpenAccess_4::oaNet *> netsByName;
    QHash<QString, int> deviceBitCounts;

    // Schematic saves: the instance placed last (properties and connections go to it) and the
    // nets, terminals and pins by the host's net ids.
    OpenAccess_4::oaScalarInst *lastScalarInst = nullptr;
    OpenAccess_4::oaVectorInst *lastVectorInst = nullptr;
    OpenAccess_4::oaInst *currentInst = nullptr;
    QHash<int, OpenAccess_4::oaPin *> pinsByNetId;
    QHash<int, OpenAccess_4::oaTerm *> termsByNetId;
    QHash<int, OpenAccess_4::oaNet *> netsById;

    // The end of the save: the design is saved only when the technology is in order (a via that
    // made a definition saved the technology at once; a design naming a definition its technology
    // lacks would be written over the one on disk). Both are closed whatever the saves do, the
    // technology after the design; the first failure is rethrown.
    void close();
    // A save given up (begun again without its end): its design is closed unsaved.
    void abandon();
};

} // namespace oalink
