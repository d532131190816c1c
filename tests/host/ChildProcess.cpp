/*
 * Starts a program in a forked child whose stdout and stderr go to a truncated log file, then
 * tracks its end. The constructor does all string work before fork, since the child only makes
 * system calls before exec. hasExited polls waitpid without blocking and keeps the first status it
 * gets, because a reaped child cannot be waited on again. waitForExit repeats that poll every 20
 * ms, and the destructor kills and reaps a child still running.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace veltrane::host
{
ChildProcess::ChildProcess (const std::vector<std::string>& arguments, const juce::File& log, int inheritedFd)
{
    if (arguments.empty())
        return;

    // Everything the child needs is prepared before fork: between fork and exec the child may
    // only make plain system calls.
    std::vector<char*> argv;
    for (const auto& a : arguments)
        argv.push_back (const_cast<char*> (a.c_str()));
    // execvp needs the argument array ended by a null pointer.
    argv.push_back (nullptr);
    const auto logPath = log.getFullPathName().toStdString();
    // Taken before fork so that the child can tell whether its parent is still the one that
    // started it.
    const auto parent = ::getpid();

    // When fork fails, pid stays negative, so started() is false and the destructor does nothing.
    pid = ::fork();
    if (pid == 0)
    {
        ::prctl (PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, the child was reparented and would never
        // get the death signal, so it gives up.
        if (::getppid() != parent)
            ::_exit (127);
        // Only the descriptor returned by open closes on exec; the copies made by dup2 do not, so
        // the log survives as stdout and stderr.
        const int fd = ::open (logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0)
        {
            ::dup2 (fd, STDOUT_FILENO);
            ::dup2 (fd, STDERR_FILENO);
        }
        // Clearing FD_CLOEXEC is what keeps this one descriptor open across execvp.
        if (inheritedFd >= 0)
            ::fcntl (inheritedFd, F_SETFD, 0);
        ::execvp (argv[0], argv.data());
        ::_exit (127);
    }
}

ChildProcess::~ChildProcess()
{
    if (pid > 0 && ! hasExited())
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }
}

bool ChildProcess::hasExited()
{
    int waitStatus = 0;
    if (! status.has_value() && pid > 0 && ::waitpid (pid, &waitStatus, WNOHANG) == pid)
        status = waitStatus;
    return status.has_value();
}

std::optional<int> ChildProcess::waitForExit (int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! hasExited() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (20);
    return status;
}
} // namespace veltrane::host
