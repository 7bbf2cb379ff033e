// The end of a save, saved or given up.
#include "save/SaveSession.h"

#include "kit/KitFailures.h"

#include <exception>

using namespace OpenAccess_4;

namespace oalink {

void SaveSession::close()
{
    // The save is over whether or not the kit manages to write it: what was opened is closed on
    // every way out, and the first failure is passed on. Nothing is written unless everything can
    // be: a technology that could not be read or saved leaves the design file as it was.
    std::exception_ptr failure = techFailure;
    if (tech && (tech->getMode() == 'a' || tech->getMode() == 'w')) {
        if (!failure) {
            try {
                tech->save();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        runSilently([&] { tech->close(); });
    }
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
    if (failure)
        std::rethrow_exception(failure);
}

void SaveSession::abandon()
{
    if (design && design->isOpen())
        runSilently([&] { design->close(); });
}

} // namespace oalink
