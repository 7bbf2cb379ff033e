// Test helper: several processes doing the same kind of work at the same moment, as several editor
// sessions sharing a library do. Each runs in a forked child of the test process.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace oatest {

// Forks a child that runs body and exits with its answer (output flushed). The child's pid; -1 when
// no child could be made.
inline pid_t startChild(const std::function<int()> &body)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int code = body();
        std::fflush(nullptr);
        _exit(code);
    }
    return pid;
}

// Waits for the child pid: "exit N", "signal N" when a signal ended it, or "no child".
inline std::string waitForChild(pid_t pid)
{
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid)
        return "no child";
    return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                               : "exit " + std::to_string(WEXITSTATUS(status));
}

// Forks count children, lets them all start body(index) together once every one exists, and waits
// for them. body answers the child's exit code (0 for success). What became of each child, in index
// order: "exit N", "signal N" when a signal ended it, or "no child".
inline std::vector<std::string> runChildrenAtOnce(int count, const std::function<int(int index)> &body)
{
    std::vector<std::string> results(count, "no child");
    int gate[2];
    if (pipe(gate) != 0)
        return results;
    std::vector<pid_t> pids(count, -1);
    for (int i = 0; i < count; ++i) {
        pids[i] = startChild([&] {
            close(gate[1]);
            char byte = 0;
            const ssize_t opened = read(gate[0], &byte, 1); // 0 once the parent closes its end
            close(gate[0]);
            return opened == 0 ? body(i) : 100;
        });
    }
    close(gate[0]);
    close(gate[1]);
    for (int i = 0; i < count; ++i)
        results[i] = waitForChild(pids[i]);
    return results;
}

} // namespace oatest
