// The failure lines of the operations and the release of library access on every way out.
#include "kit/KitFailures.h"

using namespace OpenAccess_4;

namespace oalink {

// A Character failure prints the raised character itself; every other kind prints its message as
// Latin-1 bytes.
void printOperationFailure(const char *operation, const Failure &failure)
{
    if (failure.kind == Failure::Character)
        printLine("ERROR (%s): %c \n", operation, failure.character);
    else
        printLine("ERROR (%s): %s \n", operation, printable(failure.message).constData());
}

void printKitException(const char *operation, const Failure &failure)
{
    // Kit and Lang failures print without the operation's name; only the remaining kinds reach the
    // "ERROR (<operation>)" form.
    if (failure.kind == Failure::Kit)
        printLine("OpenAccess Exception: %s\n", printable(failure.message).constData());
    else if (failure.kind == Failure::Lang)
        printLine("oaTclException: %s\n", printable(failure.message).constData());
    else
        printOperationFailure(operation, failure);
}

AccessRelease::~AccessRelease()
{
    if (!lib)
        return;
    // Run silently because a destructor must not throw; the check skips a library no longer valid
    // or already holding no access.
    runSilently([&] {
        if (lib->isValid() && lib->getAccessLevel() != oacNoneLibAccessLevel)
            lib->releaseAccess();
    });
}

void takeReadAccess(oaLib *library, AccessRelease &release)
{
    constexpr oaUInt4 kAccessWait = 10;
    // Asks only when no access is held, so access the caller already had is never released by this
    // guard.
    if (library->getAccessLevel() == oacNoneLibAccessLevel) {
        // Recorded before the request, so if getAccess throws, the destructor still checks and
        // releases.
        release.lib = library;
        library->getAccess(oaLibAccess(library->isWritable() ? oacWriteLibAccess : oacReadLibAccess), kAccessWait);
    }
}

void giveBackAccess(oaLib *library, AccessRelease &release)
{
    // Nothing is released unless takeReadAccess took it; clearing lib stops the destructor
    // releasing a second time.
    if (release.lib) {
        library->releaseAccess();
        release.lib = nullptr;
    }
}

} // namespace oalink
