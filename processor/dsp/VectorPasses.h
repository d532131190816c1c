#pragma once

// Passes over whole buffers whose AVX2 form the compiler does not find in the plain loops: table
// reads by index (vector gathers) and mixed float and double lanes. The AVX2 form is written
// with intrinsics and picked at run time with the other AVX2 copies (wideVectorsEnabled); each
// gives exactly the plain per-value function's results, so both paths agree bit for bit. The
// input and output may be the same buffer, but must not overlap otherwise.

namespace veltrane
{
// gains[i] = decibelsToGainSelect (decibels[i]).
void decibelsToGains (const float* decibels, float* gains, int numValues) noexcept;

// out[i] = libraryLog10 (in[i]) for positive finite values.
void libraryLog10s (const float* in, float* out, int numValues) noexcept;
} // namespace veltrane
