#pragma once

// Always inlined: a call inside a sample loop would keep that loop scalar, and with link-time
// optimisation the compiler otherwise tends to leave small helpers as calls.
#if defined(__GNUC__) || defined(__clang__)
 #define VELTRANE_ALWAYS_INLINE inline __attribute__ ((always_inline))
#elif defined(_MSC_VER)
 #define VELTRANE_ALWAYS_INLINE __forceinline
#else
 #define VELTRANE_ALWAYS_INLINE inline
#endif

// For the entry point of each stage of the chain: never inlined into the engine's sub-block
// driver, so a profile shows every stage on its own; one call per sub-block costs nothing. The
// passes below an entry are inlined into it (see runWithWidestVectors).
#if defined(__GNUC__) || defined(__clang__)
 #define VELTRANE_STAGE_ENTRY __attribute__ ((noinline))
#elif defined(_MSC_VER)
 #define VELTRANE_STAGE_ENTRY __declspec (noinline)
#else
 #define VELTRANE_STAGE_ENTRY
#endif

// Wider vectors for the sample loops, picked at run time. The build targets baseline x86-64
// (SSE2, four floats per register); runWithWidestVectors runs a stage's body compiled for AVX2
// (eight floats per register) when the processor and the operating system support it, and the
// plain build otherwise. Every call below the body is inlined into the AVX2 copy (flatten), so
// its loops are vectorised for AVX2 too, and no out-of-line function is ever built for AVX2
// alone: code the plain path shares cannot pick up AVX2 instructions.
//
// Only AVX2 is enabled, not FMA: each lane does the same IEEE single-precision operations in the
// same order as the plain build, so both copies give the same results bit for bit. (Enabling FMA
// would let the compiler fuse a * b + c and round once instead of twice.)
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
 #define VELTRANE_WIDE_VECTORS 1
 #define VELTRANE_WIDE_BODY __attribute__ ((target ("avx2"), flatten))
#else
 #define VELTRANE_WIDE_VECTORS 0
#endif

namespace veltrane
{
// True when the AVX2 copies run (set once at load time; tests may switch it to compare paths).
bool wideVectorsEnabled() noexcept;
void setWideVectorsEnabled (bool enabled) noexcept; // ignored where the processor lacks AVX2
const char* wideVectorsName() noexcept;             // "AVX2" or "SSE2"

#if VELTRANE_WIDE_VECTORS
template <typename Body>
VELTRANE_WIDE_BODY void runWideBody (Body& body) noexcept
{
    body();
}
#endif

template <typename Body>
inline void runWithWidestVectors (Body&& body) noexcept
{
#if VELTRANE_WIDE_VECTORS
    if (wideVectorsEnabled())
    {
        runWideBody (body);
        return;
    }
#endif
    body();
}
} // namespace veltrane
