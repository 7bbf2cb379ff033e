// Test helpers: while a FileSizeLimit lives, writes past a size fail (the process's file-size limit),
// as they do on a full disk; the limit and the signal it raises are restored afterwards. A child
// under a limit shows what a writer does to a process that left the signal at its default action.
#pragma once

#include "ForkedChildren.h"

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace oatest {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previous);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved{};
    void (*m_previous)(int) = nullptr;
};

// Runs body in a forked child whose writes are limited to bytes per file, SIGXFSZ at its default
// action (a write past the limit that raises it ends the child); body answers the child's exit
// code. The test process keeps its own limit and signal handling. What became of the child:
// "exit N", or "signal N" when a signal ended it.
inline std::string childUnderFileSizeLimit(rlim_t bytes, const std::function<int()> &body)
{
    return waitForChild(startChild([&] {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        return body();
    }));
}

// Whether the calling thread handles SIGXFSZ as a fresh process does: not blocked, none pending,
// the default action.
inline bool fileSizeSignalUntouched()
{
    sigset_t mask, pending;
    struct sigaction action {};
    return pthread_sigmask(SIG_BLOCK, nullptr, &mask) == 0 && !sigismember(&mask, SIGXFSZ) &&
           sigpending(&pending) == 0 && !sigismember(&pending, SIGXFSZ) && sigaction(SIGXFSZ, nullptr, &action) == 0 &&
           action.sa_handler == SIG_DFL;
}

} // namespace oatest
