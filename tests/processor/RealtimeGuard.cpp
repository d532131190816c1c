/*
 * Implements two probes for real-time code. ScopedLockCount counts blocking-lock calls per thread:
 * the test binary defines pthread_mutex_lock, the rwlock locks and the semaphore waits itself,
 * bumps a thread_local tally while counting is on, and forwards to the next definition found with
 * dlsym(RTLD_NEXT). SyscallWatch runs a body on its own thread under a seccomp filter that turns
 * each system call into a user notification. A supervisor thread, started first, answers each
 * notification with CONTINUE and, between begin() and end(), records the count and the first call
 * numbers in shared atomics. Both need Linux; lock counting is also off under ThreadSanitizer.
 */
#include "RealtimeGuard.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <tuple>
#include <vector>

#if defined(__linux__)
 #include <dlfcn.h>
 #include <linux/filter.h>
 #include <linux/seccomp.h>
 #include <poll.h>
 #include <pthread.h>
 #include <semaphore.h>
 #include <sys/ioctl.h>
 #include <sys/prctl.h>
 #include <sys/syscall.h>
 #include <unistd.h>
 #include <cerrno>
#endif

#if defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  // Either spelling of the ThreadSanitizer check sets the macro: clang's __has_feature, or GCC's
  // __SANITIZE_THREAD__ below.
  #define VELTRANE_UNDER_TSAN 1
 #endif
#endif
#if defined(__SANITIZE_THREAD__)
 #define VELTRANE_UNDER_TSAN 1
#endif

#if defined(__linux__) && ! defined(VELTRANE_UNDER_TSAN)
 // Locks are counted only where the pthread functions can be interposed and ThreadSanitizer is not
 // already intercepting them.
 #define VELTRANE_COUNT_LOCKS 1
#else
 #define VELTRANE_COUNT_LOCKS 0
#endif

//==============================================================================
// Locks
namespace
{
// Plain thread_locals of the executable: reaching them takes no call, lock or allocation.
thread_local bool lockCountingOn = false;
// Reset by each ScopedLockCount constructor; being thread_local, a count on one thread never
// includes locks taken on another.
thread_local veltrane::test::LockTally lockTally;
} // namespace

namespace veltrane::test
{
ScopedLockCount::ScopedLockCount()
{
    // Zeroing before switching on makes the tally start at this scope, not at an earlier one on
    // the same thread.
    lockTally = {};
    lockCountingOn = true;
}

ScopedLockCount::~ScopedLockCount()
{
    // Only the switch is cleared. Nested scopes on one thread share the switch and the tally, so
    // an inner scope resets the counts and, when it ends, stops counting for the outer one too.
    lockCountingOn = false;
}

LockTally ScopedLockCount::tally() const
{
    return lockTally;
}

bool ScopedLockCount::available() noexcept
{
    return VELTRANE_COUNT_LOCKS != 0;
}

const char* ScopedLockCount::unavailableReason() noexcept
{
    return VELTRANE_COUNT_LOCKS != 0 ? ""
                                     : "locks are not counted under ThreadSanitizer, which intercepts pthread_mutex_lock "
                                       "itself (the ASan and Debug builds count them)";
}
} // namespace veltrane::test

#if VELTRANE_COUNT_LOCKS
namespace
{
// The C library's functions, found once at static-initialisation time; a call made before that
// (another static initialiser) looks its function up itself. No function-local statics here:
// their guards may lock a mutex.
template <typename Fn>
Fn nextDefinition (std::atomic<Fn>& slot, const char* name) noexcept
{
    // Relaxed order is enough: a thread that finds the slot empty looks the name up and stores the
    // same pointer, so a race only repeats the lookup.
    if (auto fn = slot.load (std::memory_order_relaxed))
        return fn;
    // RTLD_NEXT skips this executable's own definitions and returns the next one in load order.
    auto fn = reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
    slot.store (fn, std::memory_order_relaxed);
    return fn;
}

using MutexFn = int (*) (pthread_mutex_t*);
using RwLockFn = int (*) (pthread_rwlock_t*);
using SemFn = int (*) (sem_t*);
using SemTimedFn = int (*) (sem_t*, const timespec*);

std::atomic<MutexFn> nextMutexLock { nullptr };
std::atomic<MutexFn> nextMutexTryLock { nullptr };
std::atomic<RwLockFn> nextRdLock { nullptr };
std::atomic<RwLockFn> nextWrLock { nullptr };
std::atomic<RwLockFn> nextTryRdLock { nullptr };
std::atomic<RwLockFn> nextTryWrLock { nullptr };
std::atomic<SemFn> nextSemWait { nullptr };
std::atomic<SemTimedFn> nextSemTimedWait { nullptr };

// Resolving every slot during static initialisation keeps the dlsym lookups out of later counted
// calls; the flag's value is unused and exists only to make the lambda run.
const bool lockFunctionsResolved = []
{
    nextDefinition (nextMutexLock, "pthread_mutex_lock");
    nextDefinition (nextMutexTryLock, "pthread_mutex_trylock");
    nextDefinition (nextRdLock, "pthread_rwlock_rdlock");
    nextDefinition (nextWrLock, "pthread_rwlock_wrlock");
    nextDefinition (nextTryRdLock, "pthread_rwlock_tryrdlock");
    nextDefinition (nextTryWrLock, "pthread_rwlock_trywrlock");
    nextDefinition (nextSemWait, "sem_wait");
    nextDefinition (nextSemTimedWait, "sem_timedwait");
    return true;
}();

// Reads and writes only thread_locals, so the wrappers add no call or lock of their own.
inline void noteMutexLock() noexcept
{
    if (lockCountingOn)
        ++lockTally.mutexLocks;
}

inline void noteOtherLock() noexcept
{
    if (lockCountingOn)
        ++lockTally.otherLocks;
}
} // namespace

// With C linkage and the C library's exact signatures, the dynamic linker binds calls to these
// names to the executable's definitions ahead of the library's.
extern "C"
{
int pthread_mutex_lock (pthread_mutex_t* m)
{
    // Counted before forwarding, so a lock that blocks or fails still counts once.
    noteMutexLock();
    return nextDefinition (nextMutexLock, "pthread_mutex_lock") (m);
}

int pthread_mutex_trylock (pthread_mutex_t* m)
{
    // A trylock counts as a mutex lock whether or not it gets the mutex.
    noteMutexLock();
    return nextDefinition (nextMutexTryLock, "pthread_mutex_trylock") (m);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* l)
{
    noteOtherLock();
    return nextDefinition (nextRdLock, "pthread_rwlock_rdlock") (l);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* l)
{
    noteOtherLock();
    return nextDefinition (nextWrLock, "pthread_rwlock_wrlock") (l);
}

int pthread_rwlock_tryrdlock (pthread_rwlock_t* l)
{
    noteOtherLock();
    return nextDefinition (nextTryRdLock, "pthread_rwlock_tryrdlock") (l);
}

int pthread_rwlock_trywrlock (pthread_rwlock_t* l)
{
    noteOtherLock();
    return nextDefinition (nextTryWrLock, "pthread_rwlock_trywrlock") (l);
}

int sem_wait (sem_t* s)
{
    // Semaphore waits go to otherLocks along with the rwlock locks.
    noteOtherLock();
    return nextDefinition (nextSemWait, "sem_wait") (s);
}

int sem_timedwait (sem_t* s, const timespec* deadline)
{
    noteOtherLock();
    return nextDefinition (nextSemTimedWait, "sem_timedwait") (s, deadline);
}
}
#endif

//==============================================================================
// System calls
namespace
{
// Follows the size of Tally::Numbers, eight in the header, so the shared array and the tally
// cannot drift apart.
constexpr int recordedNumbers = (int) std::tuple_size<veltrane::test::SyscallWatch::Tally::Numbers>::value;

// One watched thread at a time; the supervisor writes these, the watched thread reads them
// after its call has returned (the supervisor counts before it lets the call go on).
std::atomic<bool> syscallCountingOn { false };
// Index of the next call, written by the supervisor; it keeps counting past recordedNumbers, so a
// tally shows how many calls went unrecorded.
std::atomic<int> syscallCount { 0 };
std::array<std::atomic<long>, recordedNumbers> syscallNumbers {};

// Returns a short name for the listed call numbers and null for any other, which describe() then
// prints as "#" and the number.
const char* syscallName (long number)
{
   #if defined(__linux__)
    struct Name { long number; const char* name; };
    static const Name names[] = {
        { SYS_read, "read" }, { SYS_write, "write" }, { SYS_futex, "futex" }, { SYS_poll, "poll" },
        { SYS_ppoll, "ppoll" }, { SYS_clock_gettime, "clock_gettime" }, { SYS_gettimeofday, "gettimeofday" },
        { SYS_sched_yield, "sched_yield" }, { SYS_nanosleep, "nanosleep" }, { SYS_clock_nanosleep, "clock_nanosleep" },
        { SYS_getppid, "getppid" }, { SYS_gettid, "gettid" }, { SYS_mmap, "mmap" }, { SYS_munmap, "munmap" },
        { SYS_madvise, "madvise" }, { SYS_mprotect, "mprotect" }, { SYS_ioctl, "ioctl" }, { SYS_eventfd2, "eventfd2" },
        { SYS_sendto, "sendto" }, { SYS_recvfrom, "recvfrom" }, { SYS_rt_sigprocmask, "rt_sigprocmask" },
    };
    for (const auto& n : names)
        if (n.number == number)
            return n.name;
   #endif
    (void) number;
    return nullptr;
}
} // namespace

namespace veltrane::test
{
// Lists the recorded calls in order, at most recordedNumbers of them, and appends ", ..." when
// more were made; a count of 10 with eight recorded gives eight entries and then ", ...".
std::string SyscallWatch::Tally::describe() const
{
    std::string text;
    for (int i = 0; i < count && i < recordedNumbers; ++i)
    {
        if (! text.empty())
            text += ", ";
        if (const auto* name = syscallName (numbers[(size_t) i]))
            text += name;
        else
            text += "#" + std::to_string (numbers[(size_t) i]);
    }
    if (count > recordedNumbers)
        text += ", ...";
    return text;
}

void SyscallWatch::begin() noexcept
{
    // The count is reset before counting turns on. Slots past the new count keep numbers from an
    // earlier window, which describe() ignores because it stops at count.
    syscallCount.store (0);
    syscallCountingOn.store (true);
}

SyscallWatch::Tally SyscallWatch::end() noexcept
{
    // Switching off first stops further recording; the supervisor counts each call before letting
    // it continue, so every call this thread made before end() is already in the count.
    syscallCountingOn.store (false);
    Tally t;
    t.count = syscallCount.load();
    for (int i = 0; i < recordedNumbers; ++i)
        t.numbers[(size_t) i] = syscallNumbers[(size_t) i].load();
    return t;
}

#if defined(__linux__) && defined(SECCOMP_USER_NOTIF_FLAG_CONTINUE) && defined(SECCOMP_FILTER_FLAG_NEW_LISTENER)
namespace
{
// Issues the seccomp system call directly through syscall(); failure gives -1 with errno set.
long seccompCall (unsigned operation, unsigned flags, void* args)
{
    return syscall (SYS_seccomp, operation, flags, args);
}

// Answers the watched thread's notifications until `stop` is set, letting every call go on.
void superviseCalls (int listener, const std::atomic<bool>& stop)
{
    seccomp_notif_sizes sizes {};
    // When the kernel cannot report its structure sizes, the sizes from the headers are used
    // instead.
    if (seccompCall (SECCOMP_GET_NOTIF_SIZES, 0, &sizes) != 0)
        sizes = { (unsigned short) sizeof (seccomp_notif), (unsigned short) sizeof (seccomp_notif_resp),
                  (unsigned short) sizeof (seccomp_data) };
    // Each buffer takes the larger of the kernel's and the header's size, so a kernel that writes
    // more than this build's struct still fits.
    std::vector<unsigned char> requestBuffer (std::max<size_t> (sizes.seccomp_notif, sizeof (seccomp_notif)));
    std::vector<unsigned char> responseBuffer (std::max<size_t> (sizes.seccomp_notif_resp, sizeof (seccomp_notif_resp)));
    auto* request = reinterpret_cast<seccomp_notif*> (requestBuffer.data());
    auto* response = reinterpret_cast<seccomp_notif_resp*> (responseBuffer.data());

    while (! stop.load())
    {
        pollfd p { listener, POLLIN, 0 };
        // The 20 ms timeout lets the loop see `stop` even when no call arrives.
        if (poll (&p, 1, 20) <= 0)
            continue;
        if ((p.revents & POLLIN) == 0)
        {
            // POLLHUP: the watched thread has gone; `stop` follows once it is joined.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            continue;
        }

        // The notification buffer is cleared before each receive, as the kernel expects of it.
        std::memset (requestBuffer.data(), 0, requestBuffer.size());
        // A failed receive is skipped and the loop polls again.
        if (ioctl (listener, SECCOMP_IOCTL_NOTIF_RECV, request) != 0)
            continue;

        if (syscallCountingOn.load())
        {
            // Only the supervisor writes the count and the numbers, so a separate load and store
            // needs no read-modify-write.
            const auto index = syscallCount.load();
            // Past recordedNumbers only the count grows.
            if (index < recordedNumbers)
                syscallNumbers[(size_t) index].store (request->data.nr);
            syscallCount.store (index + 1);
        }

        std::memset (responseBuffer.data(), 0, responseBuffer.size());
        // The response must carry the request's id; CONTINUE with zeroed value and error has the
        // kernel run the call as it was made.
        response->id = request->id;
        response->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        ioctl (listener, SECCOMP_IOCTL_NOTIF_SEND, response); // ENOENT when the caller was interrupted
    }
}
} // namespace

// Owns both threads and what they share: listener becomes the notification descriptor once the
// filter is in place, setupError holds the errno if setup failed, and stop ends the supervisor
// loop.
struct SyscallWatch::Threads
{
    std::atomic<int> listener { -1 };
    std::atomic<int> setupError { 0 };
    std::atomic<bool> stop { false };
    std::thread supervisor, watched;
    // Makes join() run once, so an explicit join followed by the destructor's joins nothing twice.
    bool joined = false;

    explicit Threads (std::function<void()> body)
    {
        // Started before the filter exists, so that it is not under it.
        supervisor = std::thread ([this]
        {
            // Sleeps in 1 ms steps until the watched thread publishes a descriptor or an error;
            // after an error it returns without supervising.
            while (listener.load() < 0 && setupError.load() == 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            if (listener.load() >= 0)
                superviseCalls (listener.load(), stop);
        });

        watched = std::thread ([this, body = std::move (body)]
        {
            // Every call of this thread goes to the supervisor.
            sock_filter instructions[] = { BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF) };
            // The program length is taken from the array: one instruction here.
            sock_fprog program { (unsigned short) (sizeof (instructions) / sizeof (instructions[0])), instructions };

            // No-new-privileges must be set before an unprivileged thread may install a filter;
            // errno is stored, or EINVAL if errno is zero, so setupError is never zero after a
            // failure.
            if (prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
            {
                setupError.store (errno != 0 ? errno : EINVAL);
                return;
            }
            // Without the thread-sync flag the filter covers only this thread; NEW_LISTENER
            // returns the descriptor the supervisor receives notifications on.
            const auto fd = seccompCall (SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program);
            if (fd < 0)
            {
                setupError.store (errno != 0 ? errno : EINVAL);
                return;
            }
            listener.store ((int) fd); // no system call: the supervisor polls for it
            // From here on each system call of body waits until the supervisor answers it.
            body();
        });
    }

    void join()
    {
        if (joined)
            return;
        joined = true;
        // The watched thread is joined before stop is set: stopping the supervisor first would
        // leave the body's remaining calls unanswered, and this join would never return.
        watched.join();
        stop.store (true);
        supervisor.join();
        // The descriptor is closed only after both threads have ended, so the supervisor never
        // polls a closed one.
        if (listener.load() >= 0)
            close (listener.load());
    }
};

SyscallWatch::SyscallWatch (std::function<void()> body) : threads (std::make_unique<Threads> (std::move (body))) {}

// Destruction joins, so a watch going out of scope waits for body to finish.
SyscallWatch::~SyscallWatch()
{
    join();
}

// Returns empty once the filter is in place; otherwise a message with strerror of the stored
// errno.
std::string SyscallWatch::waitUntilWatching()
{
    while (threads->listener.load() < 0 && threads->setupError.load() == 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    if (const auto error = threads->setupError.load(); error != 0)
        return std::string ("seccomp user notifications are not available here: ") + std::strerror (error);
    return {};
}

void SyscallWatch::join()
{
    threads->join();
}
#else
// No seccomp user notifications: the body never runs.
struct SyscallWatch::Threads
{
};

// The body is dropped without running; waitUntilWatching says why.
SyscallWatch::SyscallWatch (std::function<void()>) : threads (std::make_unique<Threads>()) {}
SyscallWatch::~SyscallWatch() = default;

std::string SyscallWatch::waitUntilWatching()
{
    return "seccomp user notifications (Linux 5.5 or later, with their headers) are needed to watch system calls";
}

void SyscallWatch::join() {}
#endif
} // namespace veltrane::test
