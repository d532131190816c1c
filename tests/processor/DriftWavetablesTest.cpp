/*
 * Pins the shared drift wavetables returned by driftWavetables(). The first two tables keep fixed
 * sample values and extreme positions. Every table has a peak of exactly 1.0 at one entry, a
 * bounded minimum, zero mean, energy concentrated in low harmonics, and small first and second
 * differences around the wrap. Regenerating the tables must reproduce the shared set exactly, and
 * the tables must differ from each other.
 */
#include "processor/dsp/DriftWavetables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using veltrane::dsp::driftWavetables;
using veltrane::dsp::kDriftTableSize;
using veltrane::dsp::kNumDriftTables;

// One expected sample: which table, which entry, and its value to within 1e-6.
struct PinnedValue
{
    int table;
    int index;
    float value;
};

// The values the drift has always used at these points.
constexpr PinnedValue kPinnedValues[] = {
    { 0, 0, -0.737828f },   { 0, 512, 0.073865f },  { 0, 1024, 0.348593f }, { 0, 1536, 0.740723f },
    { 0, 1425, 1.0f },      { 0, 2027, -0.878301f }, { 1, 0, -0.640596f },  { 1, 512, -0.426808f },
    { 1, 1024, -0.378248f }, { 1, 1536, 0.606411f }, { 1, 1438, 1.0f },     { 1, 1874, -0.793772f },
};

TEST (DriftWavetables, FirstTwoTablesHoldTheirPinnedValues)
{
    const auto& tables = driftWavetables();
    for (const auto& p : kPinnedValues)
        EXPECT_NEAR (tables[static_cast<size_t> (p.table)][static_cast<size_t> (p.index)], p.value, 1.0e-6)
            << "table " << p.table << " entry " << p.index;
}

TEST (DriftWavetables, ExtremesSitAtTheirIndices)
{
    struct Extremes { int table; int maxIndex; int minIndex; };
    // These indices match the 1.0 and minimum entries in kPinnedValues, so a table that shifts or
    // rescales fails both tests.
    constexpr Extremes pinned[] = { { 0, 1425, 2027 }, { 1, 1438, 1874 } };

    const auto& tables = driftWavetables();
    for (const auto& e : pinned)
    {
        const auto& t = tables[static_cast<size_t> (e.table)];
        EXPECT_EQ (std::max_element (t.begin(), t.end()) - t.begin(), e.maxIndex) << "table " << e.table;
        EXPECT_EQ (std::min_element (t.begin(), t.end()) - t.begin(), e.minIndex) << "table " << e.table;
    }
}

// Every table: maximum exactly 1.0 at a single entry, minimum in -0.88..-0.79, zero mean.
TEST (DriftWavetables, EveryTableHasTheRequiredRange)
{
    const auto& tables = driftWavetables();
    for (int ti = 0; ti < kNumDriftTables; ++ti)
    {
        const auto& t = tables[static_cast<size_t> (ti)];
        EXPECT_EQ (*std::max_element (t.begin(), t.end()), 1.0f) << "table " << ti;
        // Exactly one entry may equal 1.0, so the peak is unique rather than a clipped plateau.
        EXPECT_EQ (std::count (t.begin(), t.end(), 1.0f), 1) << "table " << ti;
        const auto minimum = *std::min_element (t.begin(), t.end());
        EXPECT_LE (minimum, -0.79f) << "table " << ti;
        EXPECT_GE (minimum, -0.88f) << "table " << ti;

        double sum = 0.0;
        for (auto v : t)
        {
            ASSERT_TRUE (std::isfinite (v));
            sum += v;
        }
        // The mean is zero within 1e-6, so the drift adds no constant offset.
        EXPECT_NEAR (sum / kDriftTableSize, 0.0, 1.0e-6) << "table " << ti;
    }
}

// Smooth and band-limited: nearly all energy in the first 40 harmonics, none above the 500th,
// and no step between neighbouring entries (including the wrap from the last to the first).
TEST (DriftWavetables, EveryTableIsSmoothAndBandLimited)
{
    const auto& tables = driftWavetables();
    const auto twoPi = 2.0 * 3.14159265358979323846;
    for (int ti = 0; ti < kNumDriftTables; ++ti)
    {
        const auto& t = tables[static_cast<size_t> (ti)];
        double total = 0.0, low = 0.0, high = 0.0;
        // A plain DFT over harmonics 1 to size/2 − 1. The DC term is left out because the mean
        // test already covers it.
        for (int k = 1; k < kDriftTableSize / 2; ++k)
        {
            double re = 0.0, im = 0.0;
            for (int n = 0; n < kDriftTableSize; ++n)
            {
                // Reducing k·n modulo the table size keeps the angle within one period, which
                // limits rounding error for high harmonics.
                const auto phase = twoPi * static_cast<double> ((k * n) % kDriftTableSize) / kDriftTableSize;
                re += t[static_cast<size_t> (n)] * std::cos (phase);
                im += t[static_cast<size_t> (n)] * std::sin (phase);
            }
            const auto e = re * re + im * im;
            total += e;
            if (k <= 40)
                low += e;
            if (k > 500)
                high += e;
        }
        // More than 99.9 % of the energy must lie in harmonics 1 to 40.
        EXPECT_GT (low / total, 0.999) << "table " << ti;
        // Energy above harmonic 500 must be under 1e-9 of the total, effectively none.
        EXPECT_LT (high / total, 1.0e-9) << "table " << ti;

        for (int n = 0; n < kDriftTableSize; ++n)
        {
            const auto a = t[static_cast<size_t> (n)];
            // The modulo wrap means the join from the last entry to the first is checked like any
            // other neighbour pair, so a looping read has no step.
            const auto b = t[static_cast<size_t> ((n + 1) % kDriftTableSize)];
            const auto c = t[static_cast<size_t> ((n + 2) % kDriftTableSize)];
            ASSERT_LT (std::abs (b - a), 0.02f) << "table " << ti << " entry " << n;
            // The second difference a − 2b + c bounds curvature, which catches kinks that a small
            // first difference alone would allow.
            ASSERT_LT (std::abs (c - 2.0f * b + a), 0.002f) << "table " << ti << " entry " << n;
        }
    }
}

TEST (DriftWavetables, GeneratorIsReproducible)
{
    const auto again = veltrane::dsp::generateDriftWavetables();
    // Regenerating must match the shared tables exactly, so the generator depends on no changing
    // state.
    EXPECT_TRUE (again == driftWavetables());
    // Comparing two pairs checks that tables are not copies of one another.
    EXPECT_FALSE (again[0] == again[1]);
    EXPECT_FALSE (again[2] == again[3]);
}
} // namespace
