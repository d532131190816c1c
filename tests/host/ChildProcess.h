#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace veltrane::host
{
// A program run in a child process (found on PATH unless the path has a "/"), its output going
// to a log file. The child is killed if it is still running when this goes, and also if the test
// process dies first, so that no test run leaves a process behind.
class ChildProcess
{
public:
    // `inheritedFd`, when not -1, stays open in the child (all other descriptors the test opens
    // are closed on exec).
    ChildProcess (const std::vector<std::string>& arguments, const juce::File& log, int inheritedFd = -1);
    ~ChildProcess();

    bool started() const noexcept { return pid > 0; }
    int id() const noexcept { return (int) pid; }

    bool hasExited();

    // The wait status (see waitpid) once the process has ended, or nothing after the timeout.
    std::optional<int> waitForExit (int timeoutMs);

    JUCE_DECLARE_NON_COPYABLE (ChildProcess)

private:
    pid_t pid = -1;
    std::optional<int> status;
};
} // namespace veltrane::host
