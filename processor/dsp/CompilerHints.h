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

// For the entry point of each stage of the chain (and the passes below it that are not
// inlined): never inlined into the engine's sub-block driver, so a profile shows every stage on
// its own; one call per sub-block costs nothing.
#if defined(__GNUC__) || defined(__clang__)
 #define VELTRANE_STAGE_ENTRY __attribute__ ((noinline))
#elif defined(_MSC_VER)
 #define VELTRANE_STAGE_ENTRY __declspec (noinline)
#else
 #define VELTRANE_STAGE_ENTRY
#endif
