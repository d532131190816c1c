#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// Watches what one thread does that a real-time thread must not: lock a mutex, or enter the
// kernel. A sibling of AllocationCounter, for the same binary.
namespace veltrane::test
{
// Counts the blocking-lock calls (pthread_mutex_lock and _trylock, the rwlock locks, sem_wait)
// made by the calling thread while a ScopedLockCount is alive. std::mutex and
// juce::CriticalSection both end in pthread_mutex_lock. The processor test binary defines
// these functions itself and forwards to the C library's; locks the C library takes inside its
// own functions (malloc's, for one) are not seen.
struct LockTally
{
    std::size_t mutexLocks = 0; // pthread_mutex_lock and pthread_mutex_trylock
    std::size_t otherLocks = 0; // rwlock read and write locks, sem_wait

    std::size_t total() const noexcept { return mutexLocks + otherLocks; }
};

class ScopedLockCount
{
public:
    ScopedLockCount();
    ~ScopedLockCount();

    LockTally tally() const;

    // False under ThreadSanitizer, which intercepts these functions itself; then
    // unavailableReason says so.
    static bool available() noexcept;
    static const char* unavailableReason() noexcept;

private:
    ScopedLockCount (const ScopedLockCount&) = delete;
    ScopedLockCount& operator= (const ScopedLockCount&) = delete;
};

// The system calls a thread makes, seen by the kernel: a SyscallWatch starts a supervisor
// thread, then runs `body` on a thread of its own that installs a seccomp filter (on itself
// only) sending each of its system calls to the supervisor as a user notification. The
// supervisor lets every call go on unchanged and counts those made between begin() and end().
// vDSO calls (clock_gettime on most clocks) never enter the kernel and are not counted.
// One watch at a time.
class SyscallWatch
{
public:
    struct Tally
    {
        using Numbers = std::array<long, 8>;

        int count = 0;
        Numbers numbers {}; // the first calls' numbers (SYS_...), in order

        // "write, futex" and the like, for failure messages.
        std::string describe() const;
    };

    explicit SyscallWatch (std::function<void()> body);
    ~SyscallWatch(); // joins both threads

    // Waits until the watched thread runs `body` under the filter, or could not set it up;
    // returns an empty string, or why the watch is not available (then `body` never runs).
    std::string waitUntilWatching();

    // Waits for `body` to end, then stops the supervisor.
    void join();

    // On the watched thread: opens and closes a counting window. Neither makes a system call,
    // takes a lock or allocates.
    static void begin() noexcept;
    static Tally end() noexcept;

private:
    struct Threads;
    std::unique_ptr<Threads> threads;

    SyscallWatch (const SyscallWatch&) = delete;
    SyscallWatch& operator= (const SyscallWatch&) = delete;
};
} // namespace veltrane::test
