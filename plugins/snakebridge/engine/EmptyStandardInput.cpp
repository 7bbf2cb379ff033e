// The host's standard input set aside for script runs: one process-wide descriptor, counted runs.
#include "EmptyStandardInput.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>

namespace sb {

namespace {

std::mutex shieldMutex;
int activeRuns = 0;
int keptInput = -1;     // the host's descriptor 0 while runs are active; -1 when none is kept
int keptInputFlags = 0; // its descriptor flags (close-on-exec)

} // namespace

EmptyStandardInput::EmptyStandardInput()
{
    std::lock_guard<std::mutex> lock(shieldMutex);
    if (activeRuns++ > 0)
        return;
    // Close-on-exec and above the standard three: a child of the script inherits no copy of it.
    keptInput = fcntl(0, F_DUPFD_CLOEXEC, 3);
    if (keptInput < 0)
        return; // descriptor 0 is closed: the script can read nothing of the host's through it
    keptInputFlags = fcntl(0, F_GETFD);
    const int empty = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (empty >= 0 && dup2(empty, 0) == 0) {
        close(empty);
        return;
    }
    if (empty >= 0)
        close(empty);
    close(keptInput);
    keptInput = -1;
}

EmptyStandardInput::~EmptyStandardInput()
{
    std::lock_guard<std::mutex> lock(shieldMutex);
    if (--activeRuns > 0 || keptInput < 0)
        return;
    if (dup2(keptInput, 0) == 0 && keptInputFlags > 0)
        fcntl(0, F_SETFD, keptInputFlags);
    close(keptInput);
    keptInput = -1;
}

} // namespace sb
