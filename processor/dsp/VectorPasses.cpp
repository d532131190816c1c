/*
 * Converts whole buffers of decibels to gains and of values to base-10 logarithms. Each pass runs
 * either a plain per-value loop or, when built with VELTRANE_WIDE_VECTORS and enabled at run time,
 * an AVX2 loop of eight values per step. Each AVX2 loop hands the last fewer-than-eight values to
 * the same per-value function the plain loop uses. The log pass splits each vector in two and
 * works out the natural logarithm in double precision, four lanes at a time.
 */
#include "processor/dsp/VectorPasses.h"

#include "processor/dsp/DspHelpers.h"
#include "processor/dsp/LibraryLog10.h"

#if VELTRANE_WIDE_VECTORS
 #include <immintrin.h>
#endif

namespace veltrane
{
namespace
{
void decibelsToGainsPlain (const float* decibels, float* gains, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        gains[i] = decibelsToGainSelect (decibels[i]);
}

void libraryLog10sPlain (const float* in, float* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = libraryLog10 (in[i]);
}

#if VELTRANE_WIDE_VECTORS
// decibelsToGainSelect's steps, eight values at a time.
__attribute__ ((target ("avx2"))) void decibelsToGainsAvx2 (const float* decibels, float* gains, int n) noexcept
{
    const float* table = decibelToGainTableData.data();
    const __m256 lowest = _mm256_set1_ps (-60.0f);
    const __m256 highest = _mm256_set1_ps (60.0f);
    const __m256 step = _mm256_set1_ps (0.01f);
    // The last start index whose following entry still lies in the table, so the gather from table
    // + 1 stays in bounds.
    const __m256i lastStart = _mm256_set1_epi32 (kDecibelTableSize - 2);
    const __m256 lastEntry = _mm256_set1_ps (table[kDecibelTableSize - 1]);

    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 dB = _mm256_loadu_ps (decibels + i);
        const __m256 inRange = _mm256_cmp_ps (dB, lowest, _CMP_GT_OQ); // false for NaN
        const __m256 limited = _mm256_blendv_ps (lowest, _mm256_min_ps (dB, highest), inRange);
        // The position counts one entry per 0.01 dB from -60 dB: for -59.995 dB, p is about 0.5,
        // the index is 0, and the result lies halfway between the first two entries.
        const __m256 p = _mm256_div_ps (_mm256_add_ps (limited, highest), step);
        const __m256i whole = _mm256_cvttps_epi32 (p);
        const __m256i index = _mm256_min_epi32 (whole, lastStart);
        const __m256 a = _mm256_i32gather_ps (table, index, 4);
        const __m256 b = _mm256_i32gather_ps (table + 1, index, 4);
        const __m256 interpolated = _mm256_add_ps (a, _mm256_mul_ps (_mm256_sub_ps (b, a), _mm256_sub_ps (p, _mm256_cvtepi32_ps (index))));
        // Positions beyond the last start take the final table entry instead of extrapolating.
        const __m256 pastTable = _mm256_castsi256_ps (_mm256_cmpgt_epi32 (whole, lastStart));
        const __m256 inTable = _mm256_blendv_ps (interpolated, lastEntry, pastTable);
        const __m256 top = _mm256_cmp_ps (dB, highest, _CMP_GE_OQ);
        // At or above +60 dB the gain is 1000, the linear value of +60 dB.
        const __m256 aboveLowest = _mm256_blendv_ps (inTable, _mm256_set1_ps (1000.0f), top);
        const __m256 isNaN = _mm256_cmp_ps (dB, dB, _CMP_UNORD_Q);
        // Lanes at or below -60 dB give 0.001; NaN lanes, which also fail the range test, give 1.
        const __m256 belowLowest = _mm256_blendv_ps (_mm256_set1_ps (0.001f), _mm256_set1_ps (1.0f), isNaN);
        _mm256_storeu_ps (gains + i, _mm256_blendv_ps (belowLowest, aboveLowest, inRange));
    }
    for (; i < n; ++i)
        gains[i] = decibelsToGainSelect (decibels[i]);
}

// libraryLog10's steps, eight values at a time (the logarithm's double-precision part four at
// a time).
__attribute__ ((target ("avx2"))) __m128 naturalLogAvx2 (__m128 z, __m128i index, __m128i k) noexcept
{
    using namespace libraryLog10Detail;
    // ln(z) = k * ln2 + logCentres[index] + ln(1 + r), where r = z / centre - 1 is small and ln(1
    // + r) is r plus r squared times a short polynomial.
    const __m256d zd = _mm256_cvtps_pd (z);
    const __m256d inverse = _mm256_i32gather_pd (inverseCentres, index, 8);
    const __m256d logC = _mm256_i32gather_pd (logCentres, index, 8);
    const __m256d r = _mm256_sub_pd (_mm256_mul_pd (zd, inverse), _mm256_set1_pd (1.0));
    const __m256d y0 = _mm256_add_pd (_mm256_mul_pd (_mm256_cvtepi32_pd (k), _mm256_set1_pd (ln2)), logC);
    const __m256d r2 = _mm256_mul_pd (r, r);
    __m256d y = _mm256_add_pd (_mm256_mul_pd (_mm256_set1_pd (poly1), r), _mm256_set1_pd (poly2));
    y = _mm256_add_pd (_mm256_mul_pd (_mm256_set1_pd (poly0), r2), y);
    return _mm256_cvtpd_ps (_mm256_add_pd (_mm256_mul_pd (y, r2), _mm256_add_pd (y0, r)));
}

__attribute__ ((target ("avx2"))) void libraryLog10sAvx2 (const float* in, float* out, int n) noexcept
{
    using namespace libraryLog10Detail;
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 x = _mm256_loadu_ps (in + i);
        const __m256 subnormal = _mm256_cmp_ps (x, _mm256_set1_ps (0x1p-126f), _CMP_LT_OQ);
        // Subnormals are scaled by 2^25 to get a normal exponent field; the 25 is taken back off
        // e.
        const __m256i bits = _mm256_castps_si256 (_mm256_blendv_ps (x, _mm256_mul_ps (x, _mm256_set1_ps (0x1p25f)), subnormal));
        const __m256i e = _mm256_sub_epi32 (_mm256_sub_epi32 (_mm256_srli_epi32 (bits, 23), _mm256_set1_epi32 (127)),
                                            _mm256_and_si256 (_mm256_castps_si256 (subnormal), _mm256_set1_epi32 (25)));
        // below is 1 when the unbiased exponent is negative; the mantissa m is then placed in
        // [0.5, 1) and the exponent raised by one. For example, 0.75 keeps m = 0.75 with exponent
        // 0, while 3 gives m = 1.5 with exponent 1.
        const __m256i below = _mm256_srli_epi32 (e, 31);
        const __m256 exponent = _mm256_cvtepi32_ps (_mm256_add_epi32 (e, below));
        const __m256i m = _mm256_or_si256 (_mm256_and_si256 (bits, _mm256_set1_epi32 (0x007fffff)),
                                           _mm256_slli_epi32 (_mm256_sub_epi32 (_mm256_set1_epi32 (0x7f), below), 23));

        const __m256i offset = _mm256_sub_epi32 (m, _mm256_set1_epi32 ((int) centreOffset));
        // Four bits of offset pick one of 16 centres; k counts the octaves between m and the
        // centre offset, and z is m with those octaves removed.
        const __m256i index = _mm256_and_si256 (_mm256_srli_epi32 (offset, 19), _mm256_set1_epi32 (15));
        const __m256i k = _mm256_srai_epi32 (offset, 23);
        const __m256 z = _mm256_castsi256_ps (_mm256_sub_epi32 (m, _mm256_and_si256 (offset, _mm256_set1_epi32 ((int) 0xff800000u))));

        const __m128 low = naturalLogAvx2 (_mm256_castps256_ps128 (z), _mm256_castsi256_si128 (index), _mm256_castsi256_si128 (k));
        const __m128 high = naturalLogAvx2 (_mm256_extractf128_ps (z, 1), _mm256_extracti128_si256 (index, 1),
                                            _mm256_extracti128_si256 (k, 1));
        // The two double-precision halves rejoin as one float vector, low lanes first.
        const __m256 ln = _mm256_set_m128 (high, low);

        // log10(2) is split into high and low parts; the low product is added to the logarithm
        // first, so the small terms keep their precision before the large exponent term goes in.
        const __m256 sum = _mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (inverseLn10), ln),
                                          _mm256_mul_ps (exponent, _mm256_set1_ps (log10Of2Low)));
        _mm256_storeu_ps (out + i, _mm256_add_ps (sum, _mm256_mul_ps (exponent, _mm256_set1_ps (log10Of2High))));
    }
    for (; i < n; ++i)
        out[i] = libraryLog10 (in[i]);
}
#endif
} // namespace

void decibelsToGains (const float* decibels, float* gains, int numValues) noexcept
{
#if VELTRANE_WIDE_VECTORS
    if (wideVectorsEnabled())
    {
        decibelsToGainsAvx2 (decibels, gains, numValues);
        return;
    }
#endif
    decibelsToGainsPlain (decibels, gains, numValues);
}

void libraryLog10s (const float* in, float* out, int numValues) noexcept
{
#if VELTRANE_WIDE_VECTORS
    if (wideVectorsEnabled())
    {
        libraryLog10sAvx2 (in, out, numValues);
        return;
    }
#endif
    libraryLog10sPlain (in, out, numValues);
}
} // namespace veltrane
