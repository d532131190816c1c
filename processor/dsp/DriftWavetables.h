#pragma once

#include <array>

// The four slow waveforms the V3 drift reads: one period each, 2048 points, smooth and
// band-limited, zero mean, maximum exactly 1.0 and minimum between -0.88 and -0.79.
// Channel c reads table c modulo 4.
namespace veltrane::dsp
{
inline constexpr int kDriftTableSize = 2048;
inline constexpr int kNumDriftTables = 4;

using DriftTable = std::array<float, kDriftTableSize>;
using DriftTableSet = std::array<DriftTable, kNumDriftTables>;

// The shared, read-only tables. They are built by the generator below the first time this is
// called (the processor's constructor does that, so the audio thread never builds them).
const DriftTableSet& driftWavetables();

// Builds the tables from scratch; deterministic, the same result on every call.
DriftTableSet generateDriftWavetables();
} // namespace veltrane::dsp
