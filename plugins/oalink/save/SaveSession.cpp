// The end of a save, saved or given up.
#include "save/SaveSession.h"

#include "kit/KitFailures.h"

#include <exception>

using namespace OpenAccess_4;

namespace oalink {

void SaveSession::close()
{
    // The save is over whether or not the kit manages to write it: what was opened is closed on
    // every way out, and the first failure is passed on. The technology was saved by the step that
    // changed it, before the design: one that could not be read or saved leaves the design file as
    // it was. It is closed after the design, whose vias still name its definitions.
    std::exception_ptr failure = techFailure;
    if (design) {
        if (!failure) {
            try {
                design->save();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        runSilently([&] { design->close(); });
    }
    if (tech && (tech->getMode() == 'a' || tech->getMode() == 'w'))
        runSilently([&] { tech->close(); });
    if (failure)
        std::rethrow_exception(failure);
}

void SaveSession::abandon()
{
    if (design && design->isOpen())
        runSilently([&] { design->close(); });
}

} // namespace oalink
