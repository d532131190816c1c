/*
 * Implements the wake event on each platform's counting semaphore: a Win32 semaphore, a dispatch
 * semaphore on Apple systems, and an unnamed POSIX semaphore elsewhere. signal posts one count.
 * wait takes one count with a timeout, then drains any further counts without blocking, so several
 * signals before a wait give a single wake-up. The platform object lives in Impl, which the
 * constructor creates and the unique_ptr owns.
 */
#include "processor/dsp/RealtimeWakeEvent.h"

#if JUCE_WINDOWS
 #include <windows.h>
#elif JUCE_MAC || JUCE_IOS
 #include <dispatch/dispatch.h>
#else
 #include <cerrno>
 #include <ctime>
 #include <semaphore.h>
#endif

#if JUCE_WINDOWS
struct RealtimeWakeEvent::Impl
{
    // Starts at 0 with a very large maximum count, so posts pile up until a wait drains them.
    HANDLE semaphore = CreateSemaphoreW (nullptr, 0, 0x7fffffff, nullptr);
    ~Impl() { CloseHandle (semaphore); }
    void post() noexcept { ReleaseSemaphore (semaphore, 1, nullptr); }
    bool tryTake() noexcept { return WaitForSingleObject (semaphore, 0) == WAIT_OBJECT_0; }
    bool take (int ms) noexcept { return WaitForSingleObject (semaphore, (DWORD) ms) == WAIT_OBJECT_0; }
};
#elif JUCE_MAC || JUCE_IOS
struct RealtimeWakeEvent::Impl
{
    dispatch_semaphore_t semaphore = dispatch_semaphore_create (0);
    ~Impl() { dispatch_release (semaphore); }
    void post() noexcept { dispatch_semaphore_signal (semaphore); }
    bool tryTake() noexcept { return dispatch_semaphore_wait (semaphore, DISPATCH_TIME_NOW) == 0; }
    bool take (int ms) noexcept
    {
        // Milliseconds to nanoseconds; the int64_t cast keeps the product from overflowing int for
        // waits above about 2.1 seconds.
        return dispatch_semaphore_wait (semaphore, dispatch_time (DISPATCH_TIME_NOW, (int64_t) ms * 1000000)) == 0;
    }
};
#else
struct RealtimeWakeEvent::Impl
{
    sem_t semaphore;
    // A pshared argument of 0 shares the semaphore only among threads of this process.
    Impl() { sem_init (&semaphore, 0, 0); }
    ~Impl() { sem_destroy (&semaphore); }
    void post() noexcept { sem_post (&semaphore); }
    bool tryTake() noexcept { return sem_trywait (&semaphore) == 0; }
    bool take (int ms) noexcept
    {
        // The deadline is on the monotonic clock: a wall clock stepped back must not stretch
        // the wait.
       #if defined (__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 30))
        constexpr clockid_t clockId = CLOCK_MONOTONIC;
        auto timedWait = [this] (const timespec& deadline) { return sem_clockwait (&semaphore, clockId, &deadline); };
       #else
        constexpr clockid_t clockId = CLOCK_REALTIME; // no sem_clockwait before glibc 2.30
        auto timedWait = [this] (const timespec& deadline) { return sem_timedwait (&semaphore, &deadline); };
       #endif
        timespec deadline {};
        clock_gettime (clockId, &deadline);
        deadline.tv_sec += ms / 1000;
        deadline.tv_nsec += (long) (ms % 1000) * 1000000L;
        // Carries whole seconds out of tv_nsec. For example, ms 1500 at tv_nsec 800000000 adds 1 s
        // and gives tv_nsec 1300000000, which becomes one more second and 300000000.
        if (deadline.tv_nsec >= 1000000000L)
        {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        // An interrupted wait retries with the same absolute deadline, so interruptions do not
        // lengthen the total wait.
        for (;;)
        {
            if (timedWait (deadline) == 0)
                return true;
            if (errno != EINTR)
                return false;
        }
    }
};
#endif

RealtimeWakeEvent::RealtimeWakeEvent() : impl (std::make_unique<Impl>()) {}
RealtimeWakeEvent::~RealtimeWakeEvent() = default;

void RealtimeWakeEvent::signal() noexcept
{
    impl->post();
}

bool RealtimeWakeEvent::wait (int timeoutMilliseconds) noexcept
{
    // A negative timeout becomes 0, which only polls for a pending signal.
    if (! impl->take (juce::jmax (0, timeoutMilliseconds)))
        return false;
    while (impl->tryTake()) // merge signals that piled up while nobody waited
    {
    }
    return true;
}
