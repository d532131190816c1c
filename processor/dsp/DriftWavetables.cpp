#include "processor/dsp/DriftWavetables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace veltrane::dsp
{
namespace
{
// Each table is a sum of harmonics 1..kHarmonics (so it has no DC and nothing above the
// 64th harmonic). It starts from a seeded random drift-like waveform whose harmonic amplitudes
// fall as 1/k^2, and is then moved, by the smallest change in curvature energy, onto a set of
// anchors: values at given points and flat tops/bottoms at the extremes. Tables 0 and 1 are
// anchored on the values the drift has always used; tables 2 and 3 on their own extremes.
constexpr int kHarmonics = 64;
constexpr int kRandomHarmonics = 40;
constexpr double kTwoPi = 6.283185307179586476925286766559;

struct Anchor
{
    int index;
    double value;
    bool flat; // the slope is zero there too (a maximum or a minimum)
};

struct Recipe
{
    std::uint32_t seed;
    double randomLevel;
    int maxIndex;
    int minIndex;
    double minValue;
    std::vector<Anchor> points; // further plain values
};

std::vector<Recipe> recipes()
{
    return {
        { 0x5EED0001u, 0.3, 1425, 2027, -0.878301,
          { { 0, -0.737828, false }, { 512, 0.073865, false }, { 1024, 0.348593, false }, { 1536, 0.740723, false } } },
        { 0x5EED0002u, 0.3, 1438, 1874, -0.793772,
          { { 0, -0.640596, false }, { 512, -0.426808, false }, { 1024, -0.378248, false }, { 1536, 0.606411, false } } },
        { 0x5EED0003u, 0.3, 301, 1187, -0.834, {} },
        { 0x5EED0004u, 0.3, 1733, 766, -0.812, {} },
    };
}

// Small deterministic generator (xorshift32) so the tables never depend on a library's RNG.
struct Xorshift
{
    std::uint32_t state;
    double next() // uniform in [0, 1)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double> (state) / 4294967296.0;
    }
};

// Solves the dense system m x = rhs in place (Gaussian elimination, partial pivoting).
bool solve (std::vector<std::vector<double>>& m, std::vector<double>& rhs)
{
    const auto n = rhs.size();
    for (size_t col = 0; col < n; ++col)
    {
        auto pivot = col;
        for (auto r = col + 1; r < n; ++r)
            if (std::abs (m[r][col]) > std::abs (m[pivot][col]))
                pivot = r;
        if (std::abs (m[pivot][col]) < 1e-300)
            return false;
        std::swap (m[col], m[pivot]);
        std::swap (rhs[col], rhs[pivot]);
        for (auto r = col + 1; r < n; ++r)
        {
            const auto f = m[r][col] / m[col][col];
            for (auto c = col; c < n; ++c)
                m[r][c] -= f * m[col][c];
            rhs[r] -= f * rhs[col];
        }
    }
    for (auto r = n; r-- > 0;)
    {
        for (auto c = r + 1; c < n; ++c)
            rhs[r] -= m[r][c] * rhs[c];
        rhs[r] /= m[r][r];
    }
    return true;
}

// Coefficients: [cos_1..cos_K, sin_1..sin_K].
using Coeffs = std::vector<double>;

std::vector<double> valueRow (int index)
{
    std::vector<double> row (2 * kHarmonics);
    for (int k = 1; k <= kHarmonics; ++k)
    {
        const auto phase = kTwoPi * static_cast<double> ((static_cast<long long> (k) * index) % kDriftTableSize)
                           / kDriftTableSize;
        row[static_cast<size_t> (k - 1)] = std::cos (phase);
        row[static_cast<size_t> (kHarmonics + k - 1)] = std::sin (phase);
    }
    return row;
}

std::vector<double> slopeRow (int index)
{
    std::vector<double> row (2 * kHarmonics);
    for (int k = 1; k <= kHarmonics; ++k)
    {
        const auto phase = kTwoPi * static_cast<double> ((static_cast<long long> (k) * index) % kDriftTableSize)
                           / kDriftTableSize;
        row[static_cast<size_t> (k - 1)] = -k * std::sin (phase);
        row[static_cast<size_t> (kHarmonics + k - 1)] = k * std::cos (phase);
    }
    return row;
}

double dot (const std::vector<double>& a, const std::vector<double>& b)
{
    double s = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        s += a[i] * b[i];
    return s;
}

// Moves c0 onto the anchors with the least change in sum k^4 |c_k|^2 (curvature energy).
Coeffs fitAnchors (const Coeffs& c0, const std::vector<Anchor>& anchors)
{
    std::vector<std::vector<double>> rows;
    std::vector<double> targets;
    for (const auto& a : anchors)
    {
        rows.push_back (valueRow (a.index));
        targets.push_back (a.value);
        if (a.flat)
        {
            rows.push_back (slopeRow (a.index));
            targets.push_back (0.0);
        }
    }

    std::vector<double> inverseWeight (2 * kHarmonics);
    for (int k = 1; k <= kHarmonics; ++k)
    {
        const auto w = 1.0 / std::pow (static_cast<double> (k), 4.0);
        inverseWeight[static_cast<size_t> (k - 1)] = w;
        inverseWeight[static_cast<size_t> (kHarmonics + k - 1)] = w;
    }

    const auto m = rows.size();
    std::vector<std::vector<double>> gram (m, std::vector<double> (m));
    std::vector<double> residual (m);
    for (size_t r = 0; r < m; ++r)
    {
        residual[r] = targets[r] - dot (rows[r], c0);
        for (size_t c = 0; c < m; ++c)
        {
            double s = 0.0;
            for (size_t j = 0; j < inverseWeight.size(); ++j)
                s += rows[r][j] * inverseWeight[j] * rows[c][j];
            gram[r][c] = s;
        }
    }

    auto c = c0;
    if (! solve (gram, residual))
        return c;
    for (size_t r = 0; r < m; ++r)
        for (size_t j = 0; j < c.size(); ++j)
            c[j] += inverseWeight[j] * rows[r][j] * residual[r];
    return c;
}

std::vector<double> render (const Coeffs& c)
{
    std::vector<double> cosTable (kDriftTableSize), sinTable (kDriftTableSize);
    for (int n = 0; n < kDriftTableSize; ++n)
    {
        cosTable[static_cast<size_t> (n)] = std::cos (kTwoPi * n / kDriftTableSize);
        sinTable[static_cast<size_t> (n)] = std::sin (kTwoPi * n / kDriftTableSize);
    }
    std::vector<double> out (kDriftTableSize, 0.0);
    for (int n = 0; n < kDriftTableSize; ++n)
    {
        double s = 0.0;
        for (int k = 1; k <= kHarmonics; ++k)
        {
            const auto idx = static_cast<size_t> ((k * n) % kDriftTableSize);
            s += c[static_cast<size_t> (k - 1)] * cosTable[idx] + c[static_cast<size_t> (kHarmonics + k - 1)] * sinTable[idx];
        }
        out[static_cast<size_t> (n)] = s;
    }
    return out;
}

// The maximum must be the only point at 1.0 and the minimum the only lowest point; any other
// local peak or trough must stay clearly away from them, so the shape has one top and one
// bottom where they are anchored.
bool extremesHold (const std::vector<double>& t, const Recipe& r)
{
    constexpr double margin = 0.03;
    for (int n = 0; n < kDriftTableSize; ++n)
    {
        const auto v = t[static_cast<size_t> (n)];
        const auto prev = t[static_cast<size_t> ((n + kDriftTableSize - 1) % kDriftTableSize)];
        const auto next = t[static_cast<size_t> ((n + 1) % kDriftTableSize)];
        if (n != r.maxIndex && (v >= 1.0 || (v >= prev && v >= next && v > 1.0 - margin)))
            return false;
        if (n != r.minIndex && (v <= r.minValue || (v <= prev && v <= next && v < r.minValue + margin)))
            return false;
    }
    return true;
}

Coeffs randomDrift (std::uint32_t seed, double level)
{
    Xorshift rng { seed == 0 ? 1u : seed };
    Coeffs c (2 * kHarmonics, 0.0);
    for (int k = 1; k <= kRandomHarmonics; ++k)
    {
        const auto amplitude = level / (static_cast<double> (k) * k) * (0.5 + rng.next());
        const auto phase = kTwoPi * rng.next();
        c[static_cast<size_t> (k - 1)] = amplitude * std::cos (phase);
        c[static_cast<size_t> (kHarmonics + k - 1)] = amplitude * std::sin (phase);
    }
    return c;
}

DriftTable makeTable (const Recipe& recipe)
{
    std::vector<Anchor> anchors = recipe.points;
    anchors.push_back ({ recipe.maxIndex, 1.0, true });
    anchors.push_back ({ recipe.minIndex, recipe.minValue, true });

    // Try seeded random starting shapes in a fixed order and keep the first one whose extremes
    // land where they are anchored; the plain smoothest fit (no random part) is the fallback.
    std::vector<double> values;
    bool found = false;
    for (std::uint32_t attempt = 0; attempt < 256 && ! found; ++attempt)
    {
        values = render (fitAnchors (randomDrift (recipe.seed + attempt * 0x9E3779B9u, recipe.randomLevel), anchors));
        found = extremesHold (values, recipe);
    }
    if (! found)
        values = render (fitAnchors (Coeffs (2 * kHarmonics, 0.0), anchors));

    DriftTable table {};
    for (int n = 0; n < kDriftTableSize; ++n)
        table[static_cast<size_t> (n)] = static_cast<float> (values[static_cast<size_t> (n)]);
    table[static_cast<size_t> (recipe.maxIndex)] = 1.0f; // exact, not 0.99999994 from rounding
    return table;
}
} // namespace

DriftTableSet generateDriftWavetables()
{
    DriftTableSet set {};
    const auto all = recipes();
    for (size_t t = 0; t < set.size(); ++t)
        set[t] = makeTable (all[t]);
    return set;
}

const DriftTableSet& driftWavetables()
{
    static const DriftTableSet tables = generateDriftWavetables();
    return tables;
}
} // namespace veltrane::dsp
