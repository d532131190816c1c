// Compiled once per instruction set Highway targets (foreach_target.h includes this file again
// for each of them); the dispatch at the end picks the best one the processor supports.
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
namespace veltrane_svf
{
HWY_EXPORT (tangents);
} // namespace veltrane_svf

#include "processor/dsp/SvfTangents.h"

void svfTangents (const float* cutoffs, int numValues, double sampleRate, float* g) noexcept
{
    if (numValues > 0)
        HWY_DYNAMIC_DISPATCH (veltrane_svf::tangents) (cutoffs, numValues, sampleRate, g);
}
#endif
