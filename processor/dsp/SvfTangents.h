#pragma once

// The tangents that set a state-variable filter's cutoff, for a whole run of cutoffs at once:
// g[i] = tan (pi x cutoffs[i] / sampleRate), in double precision and rounded to float once, as
// SvfFilter works out its own (so each g[i] is what setCutoffFrequency (cutoffs[i]) gives, but
// for the last-place rounding of the double result, which float rounding hides in all but a
// vanishing share of cases). Vector sine and cosine from Google Highway, dispatched at run time
// to AVX-512, AVX2 or SSE4 when the processor has them. Every cutoff must lie above 0 and below half
// the sample rate. Real-time safe: no allocation, no lock, no system call.
void svfTangents (const float* cutoffs, int numValues, double sampleRate, float* g) noexcept;
