/*
 * Counts the calling thread's heap allocations between the construction and destruction of a
 * ScopedAllocationCount. With glibc and no sanitizer, it replaces malloc, calloc, realloc and
 * free, forwards them to glibc's __libc_ entry points, and also tracks live bytes with
 * malloc_usable_size. Otherwise it replaces the global operator new and delete forms on top of
 * std::malloc and std::free. All state is thread-local, so each thread has its own tally and sees
 * none of the others' allocations.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__GLIBC__)
 #include <malloc.h>
#endif

// Where the C library allows it, malloc itself is counted, which also covers operator new
// (it allocates through malloc) and JUCE's HeapBlock. Under a sanitizer, which owns malloc,
// only operator new and delete are replaced.
#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define VELTRANE_SANITIZED 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 // GCC's macros for the same sanitizers.
 #define VELTRANE_SANITIZED 1
#endif

#if defined(__GLIBC__) && ! defined(VELTRANE_SANITIZED)
 #define VELTRANE_COUNT_MALLOC 1
#else
 #define VELTRANE_COUNT_MALLOC 0
#endif

namespace
{
// Thread-local, so a count started on one thread never sees another thread's allocations.
thread_local bool countingOn = false;
thread_local veltrane::test::AllocationTally threadTally;

inline void noteAllocation (std::size_t size) noexcept
{
    if (countingOn)
    {
        ++threadTally.allocations;
        // bytes sums the requested sizes, not the usable sizes.
        threadTally.bytes += size;
    }
}

inline void noteFree (void* p) noexcept
{
    // Freeing null is not counted.
    if (p != nullptr && countingOn)
        ++threadTally.frees;
}
} // namespace

namespace veltrane::test
{
ScopedAllocationCount::ScopedAllocationCount()
{
    // Each new count starts from zero.
    threadTally = {};
    countingOn = true;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    countingOn = false;
}

AllocationTally ScopedAllocationCount::tally() const
{
    return threadTally;
}

bool ScopedAllocationCount::countsMalloc() noexcept
{
    return VELTRANE_COUNT_MALLOC != 0;
}
} // namespace veltrane::test

#if VELTRANE_COUNT_MALLOC
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void __libc_free (void*);

static void noteLive (void* p, long long sign) noexcept
{
    if (p != nullptr && countingOn)
        threadTally.liveBytes += sign * (long long) malloc_usable_size (p);
}

void* malloc (std::size_t size)
{
    noteAllocation (size);
    auto* p = __libc_malloc (size);
    noteLive (p, 1);
    return p;
}

void* calloc (std::size_t n, std::size_t size)
{
    // Records n * size as the request.
    noteAllocation (n * size);
    auto* p = __libc_calloc (n, size);
    noteLive (p, 1);
    return p;
}

void* realloc (void* p, std::size_t size)
{
    // A realloc counts as one allocation and never as a free; the old block's usable size is read
    // before __libc_realloc, which may release it.
    noteAllocation (size);
    noteLive (p, -1);
    auto* q = __libc_realloc (p, size);
    noteLive (q, 1);
    return q;
}

void free (void* p)
{
    noteFree (p);
    // The usable size must be read before the block goes back to glibc.
    noteLive (p, -1);
    __libc_free (p);
}
}
#else
namespace
{
void* countedAllocate (std::size_t size)
{
    noteAllocation (size);
    // A zero-byte request gets one byte, so operator new still returns a distinct non-null
    // pointer.
    return std::malloc (size == 0 ? 1 : size);
}

void countedFree (void* p) noexcept
{
    noteFree (p);
    std::free (p);
}
} // namespace

void* operator new (std::size_t size)
{
    if (auto* p = countedAllocate (size))
        return p;
    // The throwing forms report failure with bad_alloc; the nothrow forms below return null
    // instead.
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    if (auto* p = countedAllocate (size))
        return p;
    throw std::bad_alloc();
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return countedAllocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return countedAllocate (size); }
void operator delete (void* p) noexcept { countedFree (p); }
void operator delete[] (void* p) noexcept { countedFree (p); }
void operator delete (void* p, std::size_t) noexcept { countedFree (p); }
void operator delete[] (void* p, std::size_t) noexcept { countedFree (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { countedFree (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { countedFree (p); }
#endif
