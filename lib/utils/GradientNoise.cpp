// Gradient noise tables and lookups.
#include "utils/GradientNoise.h"

#include "platform/sys/Rand.h"

#include <cmath>
#include <utility>

namespace {

// Computes gradient noise from tables that Initialize fills from the seed, which the noise
// functions trigger on first use. Each coordinate is split into two neighbouring lattice indexes
// with offsets, the permutation table turns the indexes into a gradient for each corner, and the
// products of gradients and offsets are blended with SCurve weights. FractalNoise2 adds up Noise2
// at several scales.
float SCurve(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

float Lerp(float w, float p, float q)
{
    return p + w * (q - p);
}

// A coordinate split into its two lattice indexes and its offsets from them. The coordinate is rounded to
// the nearest lattice point (ties to even), so the offset r0 lies between -0.5 and 0.5. The sum with the
// offset is taken in double precision: in float, points within 1/2048 of a half-integer would round to it.
struct Split {
    int b0, b1;
    float r0, r1;
};

Split SplitCoordinate(float c)
{
    const double t = static_cast<double>(c) + GradientNoise::kCoordinateOffset;
    const double rounded = std::nearbyint(t);
    // Coordinates too large (or not numbers) for an integer index take index 0; their offsets are
    // meaningless anyway.
    const int64_t whole = std::fabs(rounded) < 9.0e15 ? static_cast<int64_t>(rounded) : 0;
    Split split;
    // The mask wraps the lattice, also for negative coordinates: -1.25 becomes 4094.75 and rounds
    // to 4095, giving b0 = 1023, b1 = 0, r0 = -0.25 and r1 = -1.25.
    split.b0 = static_cast<int>(whole & GradientNoise::kLatticeMask);
    split.b1 = static_cast<int>((whole + 1) & GradientNoise::kLatticeMask);
    split.r0 = static_cast<float>(t - rounded);
    split.r1 = split.r0 - 1.0f;
    return split;
}

// A gradient component in -1..1 in steps of 1/1024.
float Component(uint32_t& state)
{
    return static_cast<float>(platform::NextRand(state) % 2048 - 1024) / 1024.0f;
}

} // namespace

void Normalize2(float vector[2])
{
    const float sum = vector[0] * vector[0] + vector[1] * vector[1];
    // Dividing by a zero length would give an infinite scale and turn the components into NaN.
    if (sum == 0.0f)
        return;
    const float scale = 1.0f / std::sqrt(sum);
    vector[0] *= scale;
    vector[1] *= scale;
}

void Normalize3(float vector[3])
{
    const float sum = vector[0] * vector[0] + vector[1] * vector[1] + vector[2] * vector[2];
    if (sum == 0.0f)
        return;
    const float scale = 1.0f / std::sqrt(sum);
    vector[0] *= scale;
    vector[1] *= scale;
    vector[2] *= scale;
}

GradientNoise::GradientNoise(int octaves, float frequency, float amplitude, uint32_t seed)
    : m_octaves(octaves), m_frequency(frequency), m_amplitude(amplitude), m_seed(seed)
{
}

void GradientNoise::Initialize()
{
    // All draws advance this one copy of the seed, so changing their order or number changes the
    // tables that a given seed produces.
    uint32_t state = m_seed;
    m_needsInitialization = false;
    for (int i = 0; i < kLatticeSize; ++i) {
        m_permutation[i] = i;
        m_gradient1[i] = Component(state);
        m_gradient2[i][0] = Component(state);
        m_gradient2[i][1] = Component(state);
        Normalize2(m_gradient2[i]);
        m_gradient3[i][0] = Component(state);
        m_gradient3[i][1] = Component(state);
        m_gradient3[i][2] = Component(state);
        Normalize3(m_gradient3[i]);
    }
    // Swapping only moves entries, so the table stays a permutation of 0 to 1023 and each entry is
    // a valid gradient index.
    for (int i = kLatticeSize - 1; i > 0; --i) {
        const int j = platform::NextRand(state) % kLatticeSize;
        std::swap(m_permutation[i], m_permutation[j]);
    }
    // Repeating the lattice lets index sums go unmasked: 1023 + 1023 = 2046 reads the same entry
    // as 1022. The last two passes copy entries 1024 and 1025, which the first two have written,
    // so the loop must run upwards.
    for (int i = 0; i < kLatticeSize + 2; ++i) {
        m_permutation[kLatticeSize + i] = m_permutation[i];
        m_gradient1[kLatticeSize + i] = m_gradient1[i];
        m_gradient2[kLatticeSize + i][0] = m_gradient2[i][0];
        m_gradient2[kLatticeSize + i][1] = m_gradient2[i][1];
        m_gradient3[kLatticeSize + i][0] = m_gradient3[i][0];
        m_gradient3[kLatticeSize + i][1] = m_gradient3[i][1];
        m_gradient3[kLatticeSize + i][2] = m_gradient3[i][2];
    }
}

float GradientNoise::Noise1(float x)
{
    EnsureInitialized();
    const Split s = SplitCoordinate(x);
    const float u = s.r0 * m_gradient1[m_permutation[s.b0]];
    const float v = s.r1 * m_gradient1[m_permutation[s.b1]];
    // At a whole-number x, r0 is 0, so both u and the weight are 0 and the noise is 0.
    return Lerp(SCurve(s.r0), u, v);
}

float GradientNoise::Noise2(const float point[2])
{
    EnsureInitialized();
    const Split x = SplitCoordinate(point[0]);
    const Split y = SplitCoordinate(point[1]);
    const int i = m_permutation[x.b0];
    const int j = m_permutation[x.b1];
    // The x entry plus the y index is looked up again, so a corner's gradient depends on both
    // axes. In the names, the first digit is the x side and the second the y side.
    const int b00 = m_permutation[i + y.b0];
    const int b10 = m_permutation[j + y.b0];
    const int b01 = m_permutation[i + y.b1];
    const int b11 = m_permutation[j + y.b1];

    const auto corner = [this](int b, float rx, float ry) {
        return rx * m_gradient2[b][0] + ry * m_gradient2[b][1];
    };
    const float sx = SCurve(x.r0);
    const float a = Lerp(sx, corner(b00, x.r0, y.r0), corner(b10, x.r1, y.r0));
    const float b = Lerp(sx, corner(b01, x.r0, y.r1), corner(b11, x.r1, y.r1));
    return Lerp(SCurve(y.r0), a, b);
}

float GradientNoise::Noise3(const float point[3])
{
    EnsureInitialized();
    const Split x = SplitCoordinate(point[0]);
    const Split y = SplitCoordinate(point[1]);
    const Split z = SplitCoordinate(point[2]);
    const int i = m_permutation[x.b0];
    const int j = m_permutation[x.b1];
    const int b00 = m_permutation[i + y.b0];
    const int b10 = m_permutation[j + y.b0];
    const int b01 = m_permutation[i + y.b1];
    const int b11 = m_permutation[j + y.b1];

    const auto corner = [this](int b, float rx, float ry, float rz) {
        return rx * m_gradient3[b][0] + ry * m_gradient3[b][1] + rz * m_gradient3[b][2];
    };
    const float sx = SCurve(x.r0);
    const float sy = SCurve(y.r0);
    // The square of the four corners at one z lattice value.
    const auto layer = [&](int bz, float rz) {
        // The z index is added without another permutation lookup; the sum is at most 2046 and
        // stays inside the doubled gradient table.
        const float a = Lerp(sx, corner(b00 + bz, x.r0, y.r0, rz), corner(b10 + bz, x.r1, y.r0, rz));
        const float b = Lerp(sx, corner(b01 + bz, x.r0, y.r1, rz), corner(b11 + bz, x.r1, y.r1, rz));
        return Lerp(sy, a, b);
    };
    const float c = layer(z.b0, z.r0);
    const float d = layer(z.b1, z.r1);
    return Lerp(SCurve(z.r0), c, d);
}

float GradientNoise::FractalNoise2(float point[2])
{
    // With frequency 0.5, amplitude 1 and three octaves, the point (4, 6) is sampled at (2, 3),
    // (4, 6) and (8, 12) with weights 1, 0.5 and 0.25, and the caller gets back (16, 24). Without
    // octaves the sum is 0, but the point is still scaled.
    point[0] *= m_frequency;
    point[1] *= m_frequency;
    float sum = 0.0f;
    float weight = m_amplitude;
    for (int octave = 0; octave < m_octaves; ++octave) {
        sum += Noise2(point) * weight;
        point[0] *= 2.0f;
        point[1] *= 2.0f;
        weight *= 0.5f;
    }
    return sum;
}
