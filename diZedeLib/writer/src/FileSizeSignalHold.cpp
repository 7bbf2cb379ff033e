// Writes past the process's file-size limit fail instead of ending the process.
#include "FileSizeSignalHold.h"

#include <cerrno>
#include <ctime>
#include <pthread.h>

namespace oa {

namespace {

sigset_t fileSizeSignal()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGXFSZ);
    return set;
}

} // namespace

FileSizeSignalHold::FileSizeSignalHold()
{
    const sigset_t set = fileSizeSignal();
    held = pthread_sigmask(SIG_BLOCK, &set, &previousMask) == 0;
}

FileSizeSignalHold::~FileSizeSignalHold()
{
    if (!held)
        return;
    // The writer's error was taken from errno already; the clean-up keeps it for the caller.
    const int savedErrno = errno;
    // A signal that was blocked before stays pending for whoever blocked it.
    if (!sigismember(&previousMask, SIGXFSZ)) {
        sigset_t pending;
        const sigset_t set = fileSizeSignal();
        const timespec noWait{0, 0};
        if (sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ)) {
            while (sigtimedwait(&set, nullptr, &noWait) < 0 && errno == EINTR) {
            }
        }
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    errno = savedErrno;
}

} // namespace oa
