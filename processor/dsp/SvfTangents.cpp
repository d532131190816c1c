// Compiled once per instruction set below (foreach_target.h includes this file again for each of
// them); the dispatch at the end picks the best one the processor supports. Only Highway's
// headers are used: the dispatch is our own, so the plug-in needs no Highway library at run
// time. AVX-512, AVX2 (with FMA), SSE4 and the build's baseline.
#ifndef HWY_DISABLED_TARGETS
 #define HWY_DISABLED_TARGETS (HWY_SSSE3 | HWY_AVX3_DL)
#endif
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "processor/dsp/SvfTangents.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

#include <cmath>

HWY_BEFORE_NAMESPACE();
namespace veltrane_svf
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

void tangents (const float* cutoffs, int numValues, double sampleRate, float* g)
{
    const hn::ScalableTag<double> d;
    const hn::Rebind<float, decltype (d)> df;
    const int lanes = (int) hn::Lanes (d);
    const auto pi = hn::Set (d, 3.141592653589793238);
    const auto rate = hn::Set (d, sampleRate);

    int i = 0;
    for (; i + lanes <= numValues; i += lanes)
    {
        // (pi x cutoff) / rate, in that order, as the filter forms its argument.
        const auto x = hn::Div (hn::Mul (pi, hn::PromoteTo (d, hn::LoadU (df, cutoffs + i))), rate);
        const auto t = hn::Div (hn::Sin (d, x), hn::Cos (d, x));
        hn::StoreU (hn::DemoteTo (df, t), df, g + i);
    }
    for (; i < numValues; ++i)
        g[i] = (float) std::tan (3.141592653589793238 * cutoffs[i] / sampleRate);
}
} // namespace HWY_NAMESPACE
} // namespace veltrane_svf
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
 #include "processor/dsp/SvfTangents.h"

namespace
{
using TangentsFunction = void (*) (const float*, int, double, float*);

// The same feature sets Highway's own dispatch asks for: its AVX3 target is x86-64-v4
// (AVX-512 F, VL, DQ, BW, CD), its AVX2 target x86-64-v3 (AVX2, FMA, BMI1/2, F16C, LZCNT,
// MOVBE), its SSE4 target x86-64-v2 with AES and CLMUL. The checks
// include the operating system's support for the wider registers.
TangentsFunction pickTangents() noexcept
{
 #if HWY_ARCH_X86 && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
  #if (HWY_TARGETS & HWY_AVX3)
    if (__builtin_cpu_supports ("x86-64-v4"))
        return &veltrane_svf::N_AVX3::tangents;
  #endif
  #if (HWY_TARGETS & HWY_AVX2)
    if (__builtin_cpu_supports ("x86-64-v3"))
        return &veltrane_svf::N_AVX2::tangents;
  #endif
  #if (HWY_TARGETS & HWY_SSE4)
    if (__builtin_cpu_supports ("x86-64-v2") && __builtin_cpu_supports ("aes") && __builtin_cpu_supports ("pclmul"))
        return &veltrane_svf::N_SSE4::tangents;
  #endif
 #endif
    return &veltrane_svf::HWY_STATIC_DISPATCH (tangents);
}

// Picked once when the library loads, before any audio runs.
const TangentsFunction chosenTangents = pickTangents();
} // namespace

void svfTangents (const float* cutoffs, int numValues, double sampleRate, float* g) noexcept
{
    if (numValues > 0)
        chosenTangents (cutoffs, numValues, sampleRate, g);
}
#endif
