// Writes past the process's file-size limit fail instead of ending the process.
#pragma once

#include <csignal>

namespace oa {

// While one lives, SIGXFSZ is blocked in the calling thread, so a write past the file-size limit
// fails with EFBIG instead of raising the signal, whose default action ends the process. On its end
// a SIGXFSZ the writes raised meanwhile is taken back and the thread's signal mask is restored:
// how the process handles the signal is left as it was.
class FileSizeSignalHold
{
public:
    FileSizeSignalHold();
    ~FileSizeSignalHold();
    FileSizeSignalHold(const FileSizeSignalHold &) = delete;
    FileSizeSignalHold &operator=(const FileSizeSignalHold &) = delete;

private:
    sigset_t previousMask;
    bool held = false;
};

} // namespace oa
