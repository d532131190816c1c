/*
 * Probes AVX2 once at static initialisation and keeps the switch in a relaxed atomic that
 * runWithWidestVectors reads on every call.
 */
#include "processor/dsp/CompilerHints.h"

#include <atomic>

namespace veltrane
{
namespace
{
bool processorHasAvx2() noexcept
{
#if VELTRANE_WIDE_VECTORS
    // Also checks that the operating system saves the 256-bit registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
#else
    return false;
#endif
}

const bool avx2Available = processorHasAvx2();
std::atomic<bool> wideEnabled { avx2Available };
} // namespace

bool wideVectorsEnabled() noexcept
{
    return wideEnabled.load (std::memory_order_relaxed);
}

void setWideVectorsEnabled (bool enabled) noexcept
{
    // Anded with the probe result, so no request can turn the AVX2 path on where the processor
    // does not support it.
    wideEnabled.store (enabled && avx2Available, std::memory_order_relaxed);
}

const char* wideVectorsName() noexcept
{
    return wideVectorsEnabled() ? "AVX2" : "SSE2";
}
} // namespace veltrane
