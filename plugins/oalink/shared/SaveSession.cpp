// The end of a save, saved or given up.
#include "shared/SaveSession.h"

#include "KitFailures.h"

#include <exception>

using namespace OpenAccess_4;

namespace oalink {

void SaveSession::close()
{
    // The save is over whether or not the kit manages to write it: what was opened is closed on
    // every way out, and the first failure is passed on.
    std::exception_ptr failure;
    if (design) {
        try {
            design->save();
        } catch (...) {
            failure = std::current_exception();
        }
        runSilently([&] { design->close(); });
    }
    if (tech && (tech->getMode() == 'a' || tech->getMode() == 'w')) {
        try {
            tech->save();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        runSilently([&] { tech->close(); });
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
