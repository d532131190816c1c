#pragma once

// How often the threads of this process woke up, read from Linux's /proc. Header-only, so that
// the host tests (which link no product code) and the benchmarks share it.

#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <dirent.h>
#include <unistd.h>

namespace veltrane::test
{
struct ThreadActivity
{
    std::string name;             // as the kernel keeps it: at most 15 characters
    long long wakeUps = 0;        // voluntary context switches: each sleep that ended
    long long preemptions = 0;    // involuntary context switches
    double cpuSeconds = 0.0;      // user and system time
};

// Every thread of this process, by thread id. Empty where /proc is not there.
inline std::map<int, ThreadActivity> sampleThreadActivity()
{
    std::map<int, ThreadActivity> threads;
    DIR* tasks = ::opendir ("/proc/self/task");
    if (tasks == nullptr)
        return threads;

    const double ticksPerSecond = (double) ::sysconf (_SC_CLK_TCK);
    while (const auto* entry = ::readdir (tasks))
    {
        const int tid = std::atoi (entry->d_name);
        if (tid <= 0)
            continue;
        const auto dir = std::string ("/proc/self/task/") + entry->d_name;
        ThreadActivity activity;

        std::ifstream comm (dir + "/comm");
        std::getline (comm, activity.name);

        std::ifstream status (dir + "/status");
        for (std::string line; std::getline (status, line);)
        {
            std::istringstream fields (line);
            std::string key;
            long long value = 0;
            fields >> key >> value;
            if (key == "voluntary_ctxt_switches:")
                activity.wakeUps = value;
            else if (key == "nonvoluntary_ctxt_switches:")
                activity.preemptions = value;
        }

        // utime and stime are fields 14 and 15 of stat, counted after the name in parentheses
        // (which may hold spaces).
        std::ifstream statFile (dir + "/stat");
        std::string stat;
        std::getline (statFile, stat);
        const auto afterName = stat.rfind (')');
        if (afterName != std::string::npos)
        {
            std::istringstream fields (stat.substr (afterName + 2));
            std::string field;
            long long utime = 0, stime = 0;
            for (int index = 3; index <= 15 && fields >> field; ++index)
            {
                if (index == 14)
                    utime = std::atoll (field.c_str());
                else if (index == 15)
                    stime = std::atoll (field.c_str());
            }
            activity.cpuSeconds = (double) (utime + stime) / ticksPerSecond;
        }

        threads[tid] = activity;
    }
    ::closedir (tasks);
    return threads;
}

// The ids of this process's threads.
inline std::set<int> threadIds()
{
    std::set<int> ids;
    for (const auto& entry : sampleThreadActivity())
        ids.insert (entry.first);
    return ids;
}

// Tells which threads have appeared since it last looked (or since it was made).
class NewThreads
{
public:
    NewThreads() : known (threadIds()) {}

    std::set<int> take()
    {
        std::set<int> added;
        for (int tid : threadIds())
            if (known.insert (tid).second)
                added.insert (tid);
        return added;
    }

private:
    std::set<int> known;
};

// CPU time used by the whole process so far (every thread, user and system).
inline double processCpuSeconds()
{
    timespec t {};
    ::clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}
} // namespace veltrane::test
