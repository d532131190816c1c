#pragma once

#include <cstddef>

// Counts heap allocations and frees made by the calling thread while a ScopedAllocationCount
// is alive. The processor test binary replaces the global operator new and delete for this;
// outside a count they behave as usual.
namespace veltrane::test
{
struct AllocationTally
{
    std::size_t allocations = 0;
    std::size_t frees = 0;
    std::size_t bytes = 0;       // requested by the allocations
    long long liveBytes = 0;     // allocated minus freed (malloc counter only)
};

class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    AllocationTally tally() const;

    // True when plain malloc is counted too (not under a sanitizer).
    static bool countsMalloc() noexcept;

private:
    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;
};
} // namespace veltrane::test
